/*
 * Holds the six rows of the firmware configuration dialog, maps block bytes to and from shown
 * text, and builds the 'R' payload that sets the radar speed unit. Each row gives a block address,
 * its ParameterisedFlags bit, text keys with defaults, and ';' lists of codes and hints. SplitList
 * splits these lists, and their items pair by index.
 */
#include "service/FwConfig.h"

#include "link/CommandCodes.h"
#include "link/Identification.h"

namespace FwConfig {

// Built once on the first call and returned by reference.
const std::array<Row, RowCount>& Rows()
{
    // The DST hints follow the identification's decoding: 'U' North America, 'N' Eastern Europe.
    static const std::array<Row, RowCount> rows{{
        {0x200, P_DC, "FWCFirmwareLabel", "Firmware", "FWCFirmwareCombo", "S;H", "FWCFirmwareComboHints",
         "KVD;Razovud", "FWCFirmwareEdit"},
        {0x201, P_RT, "FWCRadarLabel", "Radar", "FWCRadarCombo", "a;h;b", "FWCRadarComboHints",
         "Aldomar;Razovud;Bicycle counter", "FWCRadarEdit"},
        {0x202, P_RU, "FWCRadarUnitLabel", "Radar Unit", "FWCRadarUnitCombo", "K;M", "FWCRadarUnitComboHints",
         "km/h;mph", "FWCRadarUnitEdit"},
        {0x203, P_TZ, "FWCTzLabel", "DST Change", "FWCTzCombo", "-;E;W;U;N;X", "FWCTzComboHints",
         "No DST;EU;WestEU;US;EastEU;Mexico", "FWCTzEdit"},
        {0x204, P_DG, "FWCDigitLabel", "Digit", "FWCDigitCombo", "1;2;5", "FWCDigitComboHints",
         "2 digits, equiphase;2 digits, opp. phase;2.5 digits", "FWCDigitEdit"},
        {0x205, P_FT, "FWCFwTypeLabel", "Fw Type", "FWCFwTypeCombo", "R;L", "FWCFwTypeComboHints", "Release;Test",
         "FWCFwTypeEdit"},
    }};
    return rows;
}

QString CodeText(uint8_t code)
{
    // The byte becomes the code point of the same value, so 0xFF shows as 'ÿ' and CodeOfText gives
    // 0xFF back.
    return QString(QChar(static_cast<char16_t>(code)));
}

std::optional<uint8_t> CodeOfText(const QString& text)
{
    // Only the first character counts; the rest of the text is ignored.
    if (text.isEmpty() || text.front().unicode() > 0xFF)
        return std::nullopt;
    return static_cast<uint8_t>(text.front().unicode());
}

QStringList SplitList(const QString& text)
{
    // "a;;h" gives two items, "a" and "h".
    return text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

QByteArray GeneralParamsWithUnit(QByteArrayView reported, uint8_t radarUnitCode)
{
    constexpr int Length = 42;
    constexpr int UnitOffset = 31;
    // Command byte plus 41 reported bytes. Reported bytes beyond 41 are dropped, and missing ones
    // stay 0.
    QByteArray payload(Length, '\0');
    payload[0] = static_cast<char>(Cmd::WriteGeneralParams);
    for (qsizetype i = 0; i < reported.size() && i + 1 < Length; ++i)
        payload[i + 1] = reported[i];
    // Written after the copy, so it replaces reported byte 30.
    payload[UnitOffset] = static_cast<char>(radarUnitCode == KmhUnit ? 0 : 1);
    return payload;
}

} // namespace FwConfig
