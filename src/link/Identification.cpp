// The sign's identification: reply 'n', the firmware configuration block and
// the identification text.
#include "link/Identification.h"

#include "app/CodePage.h"
#include "app/MainForm.h"
#include "app/MainFormTexts.h"
#include "link/CommandCodes.h"
#include "link/ReplyPayload.h"
#include "link/SignMemory.h"
#include "link/SignState.h"
#include "link/VersionGates.h"
#include "service/MemoryReadForm.h"

#include <array>

// Appends the code in decimal and as two upper-case hex digits to the base text, so a byte that
// matches no known value stays readable; for example, base "X" with code 10 gives "X (10) [0x0A]".
QString FallbackText(const QString& base, uint8_t code)
{
    return base + QStringLiteral(" (%1) [0x%2]").arg(QString::number(code),
                                                      QString::number(code, 16).rightJustified(2, u'0').toUpper());
}

// Sends the one-byte system-info command and arms the timeout for the SystemInfo reply. The result
// is dropped because SendRequest already ends the exchange and tells the user when the frame
// cannot be built.
void TMainForm::RequestIdentification()
{
    (void)SendRequest(QByteArray(1, static_cast<char>(Cmd::ReadSystemInfo)), Reply::SystemInfo);
}

// BeginUserExchange clears the exchange first, so the flag has to be set after the request. It is
// set only while the timeout runs, that is, when a reply is awaited. With it set, the
// identification text is shown to the user instead of going on to the settings read.
void TMainForm::MenuIdentReadClick()
{
    BeginUserExchange();
    RequestIdentification();
    if (TimeOut.Enabled())
        Exchange.IdentReadByUser = true;
}

// Decodes the fixed offsets of the system-info reply. Each field byte is kept as its code text and
// mapped to a display text. A byte equal to ParameterisedCode sets a bit in ParameterisedMask,
// which means the real value sits in the configuration block. ContinueAfterSystemInfo then reads
// that block.
void TMainForm::DecodeSystemInfo(const ReplyPayload& reply)
{
    namespace At = SystemInfoOffset;
    // Nothing of the sign before survives: a digit configuration or a data
    // collector of another sign would change limits and the download path.
    ClearSignVersionAndTexts();
    // The codes are cleared one by one here, because ClearSignVersionAndTexts resets only the
    // version, the mask and the texts.
    Sign().RadarTypeCode.clear();
    Sign().DstCode.clear();
    Sign().RadarInputCode.clear();
    Sign().DigitCode.clear();
    Sign().FwTypeCode.clear();
    Sign().DataCollectorCode.clear();
    // The collector reads as none until the radar byte below decides otherwise.
    Sign().DataCollectorText = Texts().ConfigAdatgyujt0;
    LabelAdatgyujt->setText(QStringLiteral("-"));

    const QByteArray id = reply.mid(At::FactoryId, At::FactoryIdLength);
    // The factory id ends at its first NUL byte, or takes the whole field when there is none.
    Sign().FactoryId = CodePage::toUnicode(id.left(id.indexOf('\0') < 0 ? id.size() : id.indexOf('\0')));

    Sign().SignVersionMajor = reply[At::Major];
    Sign().SignVersionMinor = reply[At::Minor];
    // VersionGates tests this combined number below and in IdentificationText.
    Sign().SignVersionNumber = VersionGates::combinedNumber(Sign().SignVersionMajor, Sign().SignVersionMinor);
    if (!IsExtendedFirmware())
        MenuMemoriaTerkep->setVisible(false);

    // Keeps the collector code, its text and the window's label in step with each other.
    const auto setCollector = [this](const QString& code, const QString& text, const QString& label) {
        Sign().DataCollectorCode = code;
        Sign().DataCollectorText = text;
        LabelAdatgyujt->setText(label);
    };
    // This code text, made from 0xFF, is stored as the collector code of every radar without a
    // collector.
    const QString noCollector = CodeText(0xFF);

    const uint8_t radar = reply[At::RadarType];
    Sign().RadarTypeCode = CodeText(radar);
    // Radars 1, 2 and 4 use collector "S", radar 3 uses "H", and ParameterisedCode defers both
    // values to the configuration block. Radar 5 and every other value get no collector; only 5
    // has its own text, and the rest fall back to Radar0.
    switch (radar) {
    case 1:
    case 2:
    case 4:
        Sign().RadarTypeText = radar == 1 ? Texts().Radar1 : radar == 2 ? Texts().Radar2 : Texts().Radar4;
        setCollector(QStringLiteral("S"), Texts().ConfigAdatgyujtS, Texts().AgyKVD);
        break;
    case 3:
        Sign().RadarTypeText = Texts().Radar3;
        setCollector(QStringLiteral("H"), Texts().ConfigAdatgyujtH, Texts().AgyDivoRedu);
        break;
    case ParameterisedCode:
        // Radar and collector come from the configuration block.
        Sign().RadarTypeText = Texts().RadarP;
        // Both bits are always set together, and DecodeConfigBlock decodes radar and collector
        // only when its two bits agree.
        Sign().ParameterisedMask |= P_RT | P_DC;
        break;
    default:
        Sign().RadarTypeText = radar == 5 ? Texts().Radar5 : Texts().Radar0;
        setCollector(noCollector, Texts().ConfigAdatgyujt0, QStringLiteral("-"));
        break;
    }

    const uint8_t dst = reply[At::DstRule];
    Sign().DstCode = CodeText(dst);
    const QString* dstTexts[] = {&Texts().Idoszam0, &Texts().Idoszam1, &Texts().Idoszam2,
                                 &Texts().Idoszam3, &Texts().Idoszam4, &Texts().Idoszam5};
    // Values 0 to 5 index the text table directly; any other value that is not ParameterisedCode
    // shows the IdoszamI text.
    if (dst <= 5) {
        Sign().DstText = *dstTexts[dst];
    } else if (dst == ParameterisedCode) {
        Sign().DstText = Texts().IdoszamP;
        Sign().ParameterisedMask |= P_TZ;
    } else {
        Sign().DstText = Texts().IdoszamI;
    }

    const uint8_t input = reply[At::RadarInput];
    Sign().RadarInputCode = CodeText(input);
    if (input == 1) {
        Sign().RadarInputText = Texts().Radarbemseb1;
    } else if (input == 2) {
        Sign().RadarInputText = Texts().Radarbemseb2;
    } else if (input == ParameterisedCode) {
        Sign().RadarInputText = Texts().RadarbemsebP;
        Sign().ParameterisedMask |= P_RU;
    } else {
        Sign().RadarInputText = Texts().Radarbemseb0;
    }

    // Older firmware has no digit or firmware-type byte. Their codes stay cleared and their texts
    // keep the defaults set by ClearSignVersionAndTexts.
    if (!VersionGates::hasDigitAndFirmwareType(Sign().SignVersionNumber))
        return;

    const uint8_t digits = reply[At::DigitConfig];
    Sign().DigitCode = CodeText(digits);
    // Unlike the small numbers used above, the digit configuration arrives as the ASCII characters
    // '1', '2' or '5'.
    if (digits == '1' || digits == '2' || digits == '5') {
        Sign().DigitConfigText = digits == '1'   ? Texts().ConfigDigit1
                                 : digits == '2' ? Texts().ConfigDigit2
                                                 : Texts().ConfigDigit5;
    } else if (digits == ParameterisedCode) {
        Sign().DigitConfigText = Texts().ConfigDigitP;
        Sign().ParameterisedMask |= P_DG;
    } else {
        Sign().DigitConfigText = FallbackText(Texts().ConfigDigit0, digits);
    }

    const uint8_t fwType = reply[At::FirmwareType];
    Sign().FwTypeCode = CodeText(fwType);
    // A byte outside 'R', 'L' and ParameterisedCode keeps its raw value in the text through
    // FallbackText.
    if (fwType == 'R') {
        Sign().FwTypeText = Texts().ConfigFWTypeR;
    } else if (fwType == 'L') {
        Sign().FwTypeText = Texts().ConfigFWTypeT;
    } else if (fwType == ParameterisedCode) {
        Sign().FwTypeText = Texts().ConfigFWTypeP;
        Sign().ParameterisedMask |= P_FT;
    } else {
        Sign().FwTypeText = FallbackText(Texts().ConfigFWType0, fwType);
    }
}

// Compares display texts, not codes. It is true for Radar2 or Radar3, which come either from
// system-info codes 2 and 3 or from a configuration-block radar 'h' with collector S or H.
bool TMainForm::IsRazovudRadar() const
{
    return Sign().RadarTypeText == Texts().Radar2 || Sign().RadarTypeText == Texts().Radar3;
}

void TMainForm::ContinueAfterSystemInfo()
{
    // Any parameterised field hands the rest to the configuration-block read, and
    // ShowIdentification then finishes the same way but with (P) marks.
    if (Sign().ParameterisedMask != 0) {
        RequestConfigBlock();
        return;
    }
    const QString text = IdentificationText(false);
    // The log gets the text on one line, with each newline turned into a space.
    WriteLog(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    WriteLog(QStringLiteral("\r\n"));
    RadarMenu->menuAction()->setEnabled(Sign().RadarTypeCode == QStringLiteral("h") || IsRazovudRadar());
    if (Exchange.IdentReadByUser) {
        // The flag is cleared so that a later automatic identification goes on to the settings
        // read. The obsolete-program warning is shown only on a user's read, before the text
        // itself.
        Exchange.IdentReadByUser = false;
        if (VersionGates::isObsoleteProgram(Sign().SignVersionMajor, Texts().ObsoleteVersion))
            Prompts.message(Texts().ObsoleteTavenorMsg);
        Prompts.message(text);
        return;
    }
    Exchange.ParamFormRead = false;
    RequestSettings();
}

void TMainForm::RequestConfigBlock()
{
    // The callback runs when the MemoryBlock reply arrives; readMemory stores it together with the
    // address that block must carry.
    readMemory(ConfigBlockAddress, [this](const uint8_t* block, int length) { ShowIdentification(block, length); });
}

// Only the fields whose bit is set in ParameterisedMask are overwritten. In this block the codes
// are letters rather than the numbers of the system-info reply.
void TMainForm::DecodeConfigBlock(const uint8_t* bytes)
{
    namespace At = FwConfigOffset;
    const bool radarSet = Sign().ParameterisedMask & P_RT;
    const bool collectorSet = Sign().ParameterisedMask & P_DC;
    // When just one of the two bits is set, neither radar nor collector is changed. Only the raw
    // bytes are logged.
    if (radarSet != collectorSet) {
        WriteLog(QStringLiteral("Inconsistent fw config parameters: P_RT: %1 (%2) P_DC: %3 (%4)\r\n")
                     .arg(QString::number(Sign().ParameterisedMask & P_RT),
                          CodePage::toUnicode(QByteArrayView(bytes + At::Radar, 1)),
                          QString::number(Sign().ParameterisedMask & P_DC),
                          CodePage::toUnicode(QByteArrayView(bytes + At::DataCollector, 1))));
    } else if (radarSet) {
        // The collector is decoded first, because the text for radar 'h' depends on the collector
        // text.
        const uint8_t collector = bytes[At::DataCollector];
        Sign().DataCollectorCode = CodeText(collector);
        if (collector == 'H') {
            Sign().DataCollectorText = Texts().ConfigAdatgyujtH;
            LabelAdatgyujt->setText(Texts().AgyDivoRedu);
        } else if (collector == 'S') {
            Sign().DataCollectorText = Texts().ConfigAdatgyujtS;
            LabelAdatgyujt->setText(Texts().AgyKVD);
        } else {
            Sign().DataCollectorText = Texts().ConfigAdatgyujt0;
            LabelAdatgyujt->setText(QStringLiteral("-"));
        }
        const uint8_t radar = bytes[At::Radar];
        Sign().RadarTypeCode = CodeText(radar);
        if (radar == 'a') {
            Sign().RadarTypeText = Texts().Radar1;
        } else if (radar == 'b') {
            Sign().RadarTypeText = Texts().Radar4;
        } else if (radar == 'h') {
            // The same radar with the controller's collector or with its own.
            Sign().RadarTypeText = Sign().DataCollectorText == Texts().ConfigAdatgyujtS   ? Texts().Radar2
                                   : Sign().DataCollectorText == Texts().ConfigAdatgyujtH ? Texts().Radar3
                                                                                          : Texts().Radar0;
        } else {
            Sign().RadarTypeText = FallbackText(Texts().Radar0, radar);
        }
    }

    if (Sign().ParameterisedMask & P_RU) {
        const uint8_t input = bytes[At::RadarInput];
        Sign().RadarInputCode = CodeText(input);
        // 'K' and 'M' give the same texts as system-info input values 1 and 2.
        Sign().RadarInputText = input == 'K'   ? Texts().Radarbemseb1
                                : input == 'M' ? Texts().Radarbemseb2
                                               : FallbackText(Texts().Radarbemseb0, input);
    }

    if (Sign().ParameterisedMask & P_TZ) {
        const uint8_t dst = bytes[At::DstRule];
        Sign().DstCode = CodeText(dst);
        // The letters map to the texts of system-info values 0 to 5: '-' 0, 'E' 1, 'U' 2, 'W' 3,
        // 'N' 4, 'X' 5.
        switch (dst) {
        case '-':
            Sign().DstText = Texts().Idoszam0;
            break;
        case 'E':
            Sign().DstText = Texts().Idoszam1;
            break;
        case 'U':
            Sign().DstText = Texts().Idoszam2;
            break; // North America
        case 'W':
            Sign().DstText = Texts().Idoszam3;
            break;
        case 'N':
            Sign().DstText = Texts().Idoszam4;
            break; // Eastern Europe
        case 'X':
            Sign().DstText = Texts().Idoszam5;
            break;
        default:
            Sign().DstText = FallbackText(Texts().IdoszamI, dst);
            break;
        }
    }

    if (!VersionGates::hasDigitAndFirmwareType(Sign().SignVersionNumber))
        return;

    const uint8_t digits = bytes[At::DigitConfig];
    Sign().DigitCode = CodeText(digits);
    if (Sign().ParameterisedMask & P_DG) {
        Sign().DigitConfigText = digits == '1'   ? Texts().ConfigDigit1
                                 : digits == '2' ? Texts().ConfigDigit2
                                 : digits == '5' ? Texts().ConfigDigit5
                                                 : FallbackText(Texts().ConfigDigit0, digits);
    }
    if (Sign().ParameterisedMask & P_FT) {
        const uint8_t fwType = bytes[At::FirmwareType];
        Sign().FwTypeCode = CodeText(fwType);
        // Same mapping as the system-info branch: 'L' gives the ConfigFWTypeT text.
        Sign().FwTypeText = fwType == 'L'   ? Texts().ConfigFWTypeT
                            : fwType == 'R' ? Texts().ConfigFWTypeR
                                            : FallbackText(Texts().ConfigFWType0, fwType);
    }
}

// Builds one "label: value" line per field. With parameterisedMarks set, each field taken from the
// configuration block ends in " (P)". The factory id and version lines pass flag 0, so they are
// never marked. The digit and firmware-type lines appear only for versions that have those fields.
QString TMainForm::IdentificationText(bool parameterisedMarks) const
{
    const auto line = [&](QString label, const QString& value, int flag) {
        // The built-in labels end in ':', those of Lang.ini do not; the line adds its own.
        label = label.trimmed();
        // For example, the label "Radar :" becomes "Radar", and the line reads "Radar: value".
        while (label.endsWith(QLatin1Char(':')))
            label = label.chopped(1).trimmed();
        const bool mark = parameterisedMarks && (Sign().ParameterisedMask & flag);
        return QStringLiteral("%1: %2%3\n").arg(label, value, mark ? QStringLiteral(" (P)") : QString());
    };
    QString text = line(Texts().FactID, Sign().FactoryId, 0);
    text +=
        line(Texts().SWverzio, QStringLiteral("%1.%2").arg(Sign().SignVersionMajor).arg(Sign().SignVersionMinor), 0);
    text += line(Texts().ConfigAdatgyujtL, Sign().DataCollectorText, P_DC);
    text += line(Texts().RadarL, Sign().RadarTypeText, P_RT);
    text += line(Texts().RadarbemsebL, Sign().RadarInputText, P_RU);
    text += line(Texts().IdoszamL, Sign().DstText, P_TZ);
    if (VersionGates::hasDigitAndFirmwareType(Sign().SignVersionNumber)) {
        text += line(Texts().ConfigDigitL, Sign().DigitConfigText, P_DG);
        text += line(Texts().ConfigFWTypeL, Sign().FwTypeText, P_FT);
    }
    return text;
}

// Finishes the identification once the configuration block has arrived. The configuration starts
// at byte 2 of the block, and a short block is zero-filled: a length of 5 copies only three bytes.
// It then logs and shows the text with (P) marks, or goes on to the settings read, as
// ContinueAfterSystemInfo does, but without the obsolete-program warning.
void TMainForm::ShowIdentification(const uint8_t* block, int length)
{
    // Bytes the block does not hold read as 0.
    std::array<uint8_t, FwConfigOffset::Length> config{};
    for (int i = 0; i < FwConfigOffset::Length && 2 + i < length; ++i)
        config[static_cast<size_t>(i)] = block[2 + i];
    DecodeConfigBlock(config.data());

    const QString text = IdentificationText(true);
    WriteLog(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    WriteLog(QStringLiteral("\r\n"));
    RadarMenu->menuAction()->setVisible(Sign().RadarTypeCode == QStringLiteral("h") || IsRazovudRadar());
    if (Exchange.IdentReadByUser) {
        Exchange.IdentReadByUser = false;
        Prompts.message(text);
        return;
    }
    Exchange.ParamFormRead = false;
    RequestSettings();
}
