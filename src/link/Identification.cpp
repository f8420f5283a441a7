// The sign's identification: reply 'n', the firmware configuration block and
// the identification text.
#include "link/Identification.h"

#include "app/CodePage.h"
#include "app/MainForm.h"
#include "link/CommandCodes.h"
#include "link/ReplyPayload.h"
#include "link/SignMemory.h"
#include "link/VersionGates.h"
#include "service/MemoryReadForm.h"

#include <array>

QString FallbackText(const QString& base, uint8_t code)
{
    return base + QStringLiteral(" (%1) [0x%2]").arg(QString::number(code),
                                                      QString::number(code, 16).rightJustified(2, u'0').toUpper());
}

void TMainForm::RequestIdentification()
{
    (void)SendRequest(QByteArray(1, static_cast<char>(Cmd::ReadSystemInfo)), Reply::SystemInfo);
}

void TMainForm::MenuIdentReadClick()
{
    BeginUserExchange();
    RequestIdentification();
    if (TimeOut.Enabled())
        Exchange.IdentReadByUser = true;
}

void TMainForm::DecodeSystemInfo(const ReplyPayload& reply)
{
    namespace At = SystemInfoOffset;
    // Nothing of the sign before survives: a digit configuration or a data
    // collector of another sign would change limits and the download path.
    ClearSignVersionAndTexts();
    RadarTypeCode.clear();
    DstCode.clear();
    RadarInputCode.clear();
    DigitCode.clear();
    FwTypeCode.clear();
    DataCollectorCode.clear();
    DataCollectorText = ConfigAdatgyujt0;
    LabelAdatgyujt->setText(QStringLiteral("-"));

    const QByteArray id = reply.mid(At::FactoryId, At::FactoryIdLength);
    FactoryId = CodePage::toUnicode(id.left(id.indexOf('\0') < 0 ? id.size() : id.indexOf('\0')));

    SignVersionMajor = reply[At::Major];
    SignVersionMinor = reply[At::Minor];
    SignVersionNumber = VersionGates::combinedNumber(SignVersionMajor, SignVersionMinor);
    if (!IsExtendedFirmware())
        MenuMemoriaTerkep->setVisible(false);

    const auto setCollector = [this](const QString& code, const QString& text, const QString& label) {
        DataCollectorCode = code;
        DataCollectorText = text;
        LabelAdatgyujt->setText(label);
    };
    const QString noCollector = CodeText(0xFF);

    const uint8_t radar = reply[At::RadarType];
    RadarTypeCode = CodeText(radar);
    switch (radar) {
    case 1:
    case 2:
    case 4:
        RadarTypeText = radar == 1 ? Radar1 : radar == 2 ? Radar2 : Radar4;
        setCollector(QStringLiteral("S"), ConfigAdatgyujtS, AgyKVD);
        break;
    case 3:
        RadarTypeText = Radar3;
        setCollector(QStringLiteral("H"), ConfigAdatgyujtH, AgyDivoRedu);
        break;
    case ParameterisedCode:
        // Radar and collector come from the configuration block.
        RadarTypeText = RadarP;
        ParameterisedMask |= P_RT | P_DC;
        break;
    default:
        RadarTypeText = radar == 5 ? Radar5 : Radar0;
        setCollector(noCollector, ConfigAdatgyujt0, QStringLiteral("-"));
        break;
    }

    const uint8_t dst = reply[At::DstRule];
    DstCode = CodeText(dst);
    const QString* dstTexts[] = {&Idoszam0, &Idoszam1, &Idoszam2, &Idoszam3, &Idoszam4, &Idoszam5};
    if (dst <= 5) {
        DstText = *dstTexts[dst];
    } else if (dst == ParameterisedCode) {
        DstText = IdoszamP;
        ParameterisedMask |= P_TZ;
    } else {
        DstText = IdoszamI;
    }

    const uint8_t input = reply[At::RadarInput];
    RadarInputCode = CodeText(input);
    if (input == 1) {
        RadarInputText = Radarbemseb1;
    } else if (input == 2) {
        RadarInputText = Radarbemseb2;
    } else if (input == ParameterisedCode) {
        RadarInputText = RadarbemsebP;
        ParameterisedMask |= P_RU;
    } else {
        RadarInputText = Radarbemseb0;
    }

    if (!VersionGates::hasDigitAndFirmwareType(SignVersionNumber))
        return;

    const uint8_t digits = reply[At::DigitConfig];
    DigitCode = CodeText(digits);
    if (digits == '1' || digits == '2' || digits == '5') {
        DigitConfigText = digits == '1' ? ConfigDigit1 : digits == '2' ? ConfigDigit2 : ConfigDigit5;
    } else if (digits == ParameterisedCode) {
        DigitConfigText = ConfigDigitP;
        ParameterisedMask |= P_DG;
    } else {
        DigitConfigText = FallbackText(ConfigDigit0, digits);
    }

    const uint8_t fwType = reply[At::FirmwareType];
    FwTypeCode = CodeText(fwType);
    if (fwType == 'R') {
        FwTypeText = ConfigFWTypeR;
    } else if (fwType == 'L') {
        FwTypeText = ConfigFWTypeT;
    } else if (fwType == ParameterisedCode) {
        FwTypeText = ConfigFWTypeP;
        ParameterisedMask |= P_FT;
    } else {
        FwTypeText = FallbackText(ConfigFWType0, fwType);
    }
}

bool TMainForm::IsRazovudRadar() const
{
    return RadarTypeText == Radar2 || RadarTypeText == Radar3;
}

void TMainForm::ContinueAfterSystemInfo()
{
    if (ParameterisedMask != 0) {
        RequestConfigBlock();
        return;
    }
    const QString text = IdentificationText(false);
    WriteLog(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    WriteLog(QStringLiteral("\r\n"));
    RadarMenu->menuAction()->setEnabled(RadarTypeCode == QStringLiteral("h") || IsRazovudRadar());
    if (Exchange.IdentReadByUser) {
        Exchange.IdentReadByUser = false;
        if (VersionGates::isObsoleteProgram(SignVersionMajor, ObsoleteVersion))
            Prompts.message(ObsoleteTavenorMsg);
        Prompts.message(text);
        return;
    }
    Exchange.ParamFormRead = false;
    RequestSettings();
}

void TMainForm::RequestConfigBlock()
{
    readMemory(ConfigBlockAddress, [this](const uint8_t* block, int length) { ShowIdentification(block, length); });
}

void TMainForm::DecodeConfigBlock(const uint8_t* bytes)
{
    namespace At = FwConfigOffset;
    const bool radarSet = ParameterisedMask & P_RT;
    const bool collectorSet = ParameterisedMask & P_DC;
    if (radarSet != collectorSet) {
        WriteLog(QStringLiteral("Inconsistent fw config parameters: P_RT: %1 (%2) P_DC: %3 (%4)\r\n")
                     .arg(QString::number(ParameterisedMask & P_RT),
                          CodePage::toUnicode(QByteArrayView(bytes + At::Radar, 1)),
                          QString::number(ParameterisedMask & P_DC),
                          CodePage::toUnicode(QByteArrayView(bytes + At::DataCollector, 1))));
    } else if (radarSet) {
        const uint8_t collector = bytes[At::DataCollector];
        DataCollectorCode = CodeText(collector);
        if (collector == 'H') {
            DataCollectorText = ConfigAdatgyujtH;
            LabelAdatgyujt->setText(AgyDivoRedu);
        } else if (collector == 'S') {
            DataCollectorText = ConfigAdatgyujtS;
            LabelAdatgyujt->setText(AgyKVD);
        } else {
            DataCollectorText = ConfigAdatgyujt0;
            LabelAdatgyujt->setText(QStringLiteral("-"));
        }
        const uint8_t radar = bytes[At::Radar];
        RadarTypeCode = CodeText(radar);
        if (radar == 'a') {
            RadarTypeText = Radar1;
        } else if (radar == 'b') {
            RadarTypeText = Radar4;
        } else if (radar == 'h') {
            // The same radar with the controller's collector or with its own.
            RadarTypeText = DataCollectorText == ConfigAdatgyujtS   ? Radar2
                            : DataCollectorText == ConfigAdatgyujtH ? Radar3
                                                                    : Radar0;
        } else {
            RadarTypeText = FallbackText(Radar0, radar);
        }
    }

    if (ParameterisedMask & P_RU) {
        const uint8_t input = bytes[At::RadarInput];
        RadarInputCode = CodeText(input);
        RadarInputText = input == 'K'   ? Radarbemseb1
                         : input == 'M' ? Radarbemseb2
                                        : FallbackText(Radarbemseb0, input);
    }

    if (ParameterisedMask & P_TZ) {
        const uint8_t dst = bytes[At::DstRule];
        DstCode = CodeText(dst);
        switch (dst) {
        case '-': DstText = Idoszam0; break;
        case 'E': DstText = Idoszam1; break;
        case 'U': DstText = Idoszam2; break;  // North America
        case 'W': DstText = Idoszam3; break;
        case 'N': DstText = Idoszam4; break;  // Eastern Europe
        case 'X': DstText = Idoszam5; break;
        default: DstText = FallbackText(IdoszamI, dst); break;
        }
    }

    if (!VersionGates::hasDigitAndFirmwareType(SignVersionNumber))
        return;

    const uint8_t digits = bytes[At::DigitConfig];
    DigitCode = CodeText(digits);
    if (ParameterisedMask & P_DG) {
        DigitConfigText = digits == '1'   ? ConfigDigit1
                          : digits == '2' ? ConfigDigit2
                          : digits == '5' ? ConfigDigit5
                                          : FallbackText(ConfigDigit0, digits);
    }
    if (ParameterisedMask & P_FT) {
        const uint8_t fwType = bytes[At::FirmwareType];
        FwTypeCode = CodeText(fwType);
        FwTypeText = fwType == 'L'   ? ConfigFWTypeT
                     : fwType == 'R' ? ConfigFWTypeR
                                     : FallbackText(ConfigFWType0, fwType);
    }
}

QString TMainForm::IdentificationText(bool parameterisedMarks) const
{
    const auto line = [&](QString label, const QString& value, int flag) {
        // The built-in labels end in ':', those of Lang.ini do not; the line adds its own.
        label = label.trimmed();
        while (label.endsWith(QLatin1Char(':')))
            label = label.chopped(1).trimmed();
        const bool mark = parameterisedMarks && (ParameterisedMask & flag);
        return QStringLiteral("%1: %2%3\n").arg(label, value, mark ? QStringLiteral(" (P)") : QString());
    };
    QString text = line(FactID, FactoryId, 0);
    text += line(SWverzio, QStringLiteral("%1.%2").arg(SignVersionMajor).arg(SignVersionMinor), 0);
    text += line(ConfigAdatgyujtL, DataCollectorText, P_DC);
    text += line(RadarL, RadarTypeText, P_RT);
    text += line(RadarbemsebL, RadarInputText, P_RU);
    text += line(IdoszamL, DstText, P_TZ);
    if (VersionGates::hasDigitAndFirmwareType(SignVersionNumber)) {
        text += line(ConfigDigitL, DigitConfigText, P_DG);
        text += line(ConfigFWTypeL, FwTypeText, P_FT);
    }
    return text;
}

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
    RadarMenu->menuAction()->setVisible(RadarTypeCode == QStringLiteral("h") || IsRazovudRadar());
    if (Exchange.IdentReadByUser) {
        Exchange.IdentReadByUser = false;
        Prompts.message(text);
        return;
    }
    Exchange.ParamFormRead = false;
    RequestSettings();
}
