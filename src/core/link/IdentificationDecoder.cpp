/*
 * Turns the sign's identification into a SignIdentity and back into text. systemInfo starts from a
 * fresh identity with default texts, reads the factory id and version, and maps each code byte
 * either to a text or, for 'P', to a bit in ParameterisedMask. configBlock takes such an identity
 * and refills only the flagged fields from the firmware configuration block letters. text renders
 * one line per field, and the two predicates read the decoded radar.
 */
#include "link/IdentificationDecoder.h"

#include "app/CodePage.h"
#include "link/DataCollector.h"
#include "link/Identification.h"
#include "link/ReplyPayload.h"
#include "link/SignText.h"
#include "link/VersionGates.h"

// Both gates delegate to VersionGates: the extended check passes all three version values, and the
// digit gate passes only the combined number.
bool SignIdentity::extendedFirmware() const
{
    return VersionGates::isExtendedFirmware(SignVersionMajor, SignVersionMinor, SignVersionNumber);
}

bool SignIdentity::hasDigitAndFirmwareType() const
{
    return VersionGates::hasDigitAndFirmwareType(SignVersionNumber);
}

// E.g. base "Digits" with code 7 gives "Digits (7) [0x07]", and with code 200 gives "Digits (200)
// [0xC8]".
QString FallbackText(const QString& base, uint8_t code)
{
    return base + QStringLiteral(" (%1) [0x%2]").arg(QString::number(code),
                                                      QString::number(code, 16).rightJustified(2, u'0').toUpper());
}

namespace IdentificationDecoder {

namespace {

// Sets code, text and label in one step, so that a branch cannot update one of them and miss
// another.
void setCollector(SignIdentity& s, const QString& code, const QString& text, const QString& label)
{
    s.DataCollectorCode = code;
    s.DataCollectorText = text;
    s.CollectorLabel = label;
}

QString shownLetter(uint8_t letter)
{
    return SignText::visible(CodePage::toUnicode(QByteArrayView(&letter, 1)));
}

} // namespace

SignIdentity systemInfo(const QByteArray& bytes, const IdentificationTexts& t)
{
    namespace At = SystemInfoOffset;
    const ReplyPayload reply(bytes);
    // Nothing of the sign before survives: a digit configuration or a data
    // collector of another sign would change limits and the download path.
    SignIdentity s;
    s.RadarTypeText = t.Radar[0];
    s.DstText = t.Idoszam[0];
    s.RadarInputText = t.Radarbemseb[0];
    s.DigitConfigText = t.ConfigDigit0;
    s.FwTypeText = t.ConfigFWType0;
    s.DataCollectorText = t.ConfigAdatgyujt0;
    s.CollectorLabel = NoCollectorLabel;

    // Sixteen bytes from offset 1, cut at the first zero byte; with no zero byte all sixteen are
    // kept.
    const QByteArray id = reply.mid(At::FactoryId, At::FactoryIdLength);
    s.FactoryId = CodePage::toUnicode(id.left(id.indexOf('\0') < 0 ? id.size() : id.indexOf('\0')));

    s.SignVersionMajor = reply[At::Major];
    s.SignVersionMinor = reply[At::Minor];
    s.SignVersionNumber = VersionGates::combinedNumber(s.SignVersionMajor, s.SignVersionMinor);

    const uint8_t radar = reply[At::RadarType];
    s.RadarTypeCode = CodeText(radar);
    // Here the radar codes are the numbers 1 to 5, with 'P' the one letter: 1, 2 and 4 give the
    // controller as collector, 3 the radar, 'P' defers both to the configuration block, and
    // anything else gets no collector.
    switch (radar) {
    case 1:
    case 2:
    case 4:
        s.RadarTypeText = t.Radar[radar];
        setCollector(s, DataCollector::OwnCode, t.ConfigAdatgyujtS, t.AgyKVD);
        break;
    case 3:
        s.RadarTypeText = t.Radar[3];
        setCollector(s, DataCollector::RadarCode, t.ConfigAdatgyujtH, t.AgyDivoRedu);
        break;
    case ParameterisedCode:
        // Radar and collector come from the configuration block.
        s.RadarTypeText = t.RadarP;
        s.ParameterisedMask |= P_RT | P_DC;
        break;
    default:
        // Code 5 has its own radar text but, like unknown codes, no collector; the collector code
        // is then neither OwnCode nor RadarCode.
        s.RadarTypeText = radar == 5 ? t.Radar[5] : t.Radar[0];
        setCollector(s, CodeText(0xFF), t.ConfigAdatgyujt0, NoCollectorLabel);
        break;
    }

    const uint8_t dst = reply[At::DstRule];
    s.DstCode = CodeText(dst);
    // Values 0 to 5 index the text table directly; e.g. 2 gives Idoszam[2].
    if (dst <= 5) {
        s.DstText = t.Idoszam[dst];
    } else if (dst == ParameterisedCode) {
        s.DstText = t.IdoszamP;
        s.ParameterisedMask |= P_TZ;
    } else {
        s.DstText = t.IdoszamI;
    }

    const uint8_t input = reply[At::RadarInput];
    s.RadarInputCode = CodeText(input);
    if (input == 1 || input == 2) {
        s.RadarInputText = t.Radarbemseb[input];
    } else if (input == ParameterisedCode) {
        s.RadarInputText = t.RadarbemsebP;
        s.ParameterisedMask |= P_RU;
    } else {
        s.RadarInputText = t.Radarbemseb[0];
    }

    // Older firmware: the digit and firmware type bytes are not read, and those fields keep the
    // defaults set at the start.
    if (!s.hasDigitAndFirmwareType())
        return s;

    const uint8_t digits = reply[At::DigitConfig];
    s.DigitCode = CodeText(digits);
    // These two bytes are ASCII letters, unlike the numeric radar, rule and input bytes above.
    if (digits == '1' || digits == '2' || digits == '5') {
        s.DigitConfigText = digits == '1' ? t.ConfigDigit1 : digits == '2' ? t.ConfigDigit2 : t.ConfigDigit5;
    } else if (digits == ParameterisedCode) {
        s.DigitConfigText = t.ConfigDigitP;
        s.ParameterisedMask |= P_DG;
    } else {
        s.DigitConfigText = FallbackText(t.ConfigDigit0, digits);
    }

    const uint8_t fwType = reply[At::FirmwareType];
    s.FwTypeCode = CodeText(fwType);
    if (fwType == 'R') {
        s.FwTypeText = t.ConfigFWTypeR;
    } else if (fwType == 'L') {
        s.FwTypeText = t.ConfigFWTypeT;
    } else if (fwType == ParameterisedCode) {
        s.FwTypeText = t.ConfigFWTypeP;
        s.ParameterisedMask |= P_FT;
    } else {
        s.FwTypeText = FallbackText(t.ConfigFWType0, fwType);
    }
    return s;
}

SignIdentity configBlock(SignIdentity s, QByteArrayView letters, const IdentificationTexts& t)
{
    namespace At = FwConfigOffset;
    // Offsets past the end of the block read as 0, so a short block yields fallback texts instead
    // of reading outside the view.
    const auto letter = [letters](int at) { return at < letters.size() ? static_cast<uint8_t>(letters[at]) : uint8_t{0}; };
    // Errors are rebuilt on each call, so they report only the block applied last.
    s.Errors.clear();
    const int mask = s.ParameterisedMask;
    const bool radarSet = mask & P_RT;
    const bool collectorSet = mask & P_DC;
    // Radar and collector are parameterised together. When only one bit is set, an error is
    // recorded and both keep their incoming values.
    if (radarSet != collectorSet) {
        const uint8_t radar = letter(At::Radar);
        const uint8_t collector = letter(At::DataCollector);
        s.Errors << QStringLiteral("Inconsistent fw config parameters: P_RT: %1 (%2) P_DC: %3 (%4)\r\n")
                        .arg(QString::number(mask & P_RT), shownLetter(radar), QString::number(mask & P_DC),
                             shownLetter(collector));
    } else if (radarSet) {
        // The collector is decided first because the text for radar 'h' depends on it.
        const QString collector = CodeText(letter(At::DataCollector));
        if (DataCollector::isRadarCollector(collector))
            setCollector(s, collector, t.ConfigAdatgyujtH, t.AgyDivoRedu);
        else if (collector == DataCollector::OwnCode)
            setCollector(s, collector, t.ConfigAdatgyujtS, t.AgyKVD);
        else
            setCollector(s, collector, t.ConfigAdatgyujt0, NoCollectorLabel);
        const uint8_t radar = letter(At::Radar);
        s.RadarTypeCode = CodeText(radar);
        if (radar == 'a') {
            s.RadarTypeText = t.Radar[1];
        } else if (radar == 'b') {
            s.RadarTypeText = t.Radar[4];
        } else if (radar == 'h') {
            // The same radar with the controller's collector or with its own.
            s.RadarTypeText = s.DataCollectorText == t.ConfigAdatgyujtS   ? t.Radar[2]
                              : s.DataCollectorText == t.ConfigAdatgyujtH ? t.Radar[3]
                                                                          : t.Radar[0];
        } else {
            s.RadarTypeText = FallbackText(t.Radar[0], radar);
        }
    }

    // Each remaining field is replaced only when its mask bit is set; otherwise the incoming text
    // stands.
    if (mask & P_RU) {
        const uint8_t input = letter(At::RadarInput);
        s.RadarInputCode = CodeText(input);
        // 'K' and 'M' map to the same texts as the numeric inputs 1 and 2 in systemInfo.
        s.RadarInputText = input == 'K'   ? t.Radarbemseb[1]
                           : input == 'M' ? t.Radarbemseb[2]
                                          : FallbackText(t.Radarbemseb[0], input);
    }

    // The letters map to the same table slots 0 to 5 that the numeric rules use in systemInfo.
    if (mask & P_TZ) {
        const uint8_t dst = letter(At::DstRule);
        s.DstCode = CodeText(dst);
        switch (dst) {
        case '-': s.DstText = t.Idoszam[0]; break;
        case 'E': s.DstText = t.Idoszam[1]; break;
        case 'U': s.DstText = t.Idoszam[2]; break;  // North America
        case 'W': s.DstText = t.Idoszam[3]; break;
        case 'N': s.DstText = t.Idoszam[4]; break;  // Eastern Europe
        case 'X': s.DstText = t.Idoszam[5]; break;
        default: s.DstText = FallbackText(t.IdoszamI, dst); break;
        }
    }

    if (!s.hasDigitAndFirmwareType())
        return s;

    const uint8_t digits = letter(At::DigitConfig);
    s.DigitCode = CodeText(digits);
    if (mask & P_DG) {
        s.DigitConfigText = digits == '1'   ? t.ConfigDigit1
                            : digits == '2' ? t.ConfigDigit2
                            : digits == '5' ? t.ConfigDigit5
                                            : FallbackText(t.ConfigDigit0, digits);
    }
    if (mask & P_FT) {
        const uint8_t fwType = letter(At::FirmwareType);
        s.FwTypeCode = CodeText(fwType);
        s.FwTypeText = fwType == 'L'   ? t.ConfigFWTypeT
                       : fwType == 'R' ? t.ConfigFWTypeR
                                       : FallbackText(t.ConfigFWType0, fwType);
    }
    return s;
}

QString text(const SignIdentity& s, const IdentificationTexts& t, bool parameterisedMarks)
{
    // E.g. "Radar:", "Radar :" and "Radar" all give "Radar: value". " (P)" is added only when
    // marks are asked for and the field's flag is in the mask, so flag 0 never marks.
    const auto line = [&](QString label, const QString& value, int flag) {
        // The built-in labels end in ':', those of Lang.ini do not; the line adds its own.
        label = label.trimmed();
        while (label.endsWith(QLatin1Char(':')))
            label = label.chopped(1).trimmed();
        const bool mark = parameterisedMarks && (s.ParameterisedMask & flag);
        return QStringLiteral("%1: %2%3\n").arg(label, value, mark ? QStringLiteral(" (P)") : QString());
    };
    QString text = line(t.FactID, SignText::visible(s.FactoryId), 0);
    text += line(t.SWverzio, QStringLiteral("%1.%2").arg(s.SignVersionMajor).arg(s.SignVersionMinor), 0);
    text += line(t.ConfigAdatgyujtL, s.DataCollectorText, P_DC);
    text += line(t.RadarL, s.RadarTypeText, P_RT);
    text += line(t.RadarbemsebL, s.RadarInputText, P_RU);
    text += line(t.IdoszamL, s.DstText, P_TZ);
    // Uses the same version gate as the decoders, so these two lines appear only when those fields
    // were read.
    if (s.hasDigitAndFirmwareType()) {
        text += line(t.ConfigDigitL, s.DigitConfigText, P_DG);
        text += line(t.ConfigFWTypeL, s.FwTypeText, P_FT);
    }
    return text;
}

bool isRazovudRadar(const SignIdentity& s, const IdentificationTexts& t)
{
    // Compares texts, not codes, so it matches whether the radar came from numeric code 2 or 3 or
    // from letter 'h' with a known collector.
    return s.RadarTypeText == t.Radar[2] || s.RadarTypeText == t.Radar[3];
}

bool offersRadarMenu(const SignIdentity& s, const IdentificationTexts& t)
{
    // Code 'h' also covers the case where no known collector was set and the radar text fell back
    // to Radar[0].
    return s.RadarTypeCode == QStringLiteral("h") || isRazovudRadar(s, t);
}

} // namespace IdentificationDecoder
