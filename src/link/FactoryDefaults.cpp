/*
 * Builds the controller's two factory-default write payloads: each is a zero-filled array of fixed
 * size, whose first byte is the command code and whose other bytes hold the low bytes of the
 * defaults at fixed offsets.
 */
#include "link/FactoryDefaults.h"

#include "app/CodePage.h"
#include "link/CommandCodes.h"

namespace {

// One command byte, thirty location-id bytes and eleven one-byte fields: 1 + 30 + 11 = 42.
constexpr int GeneralParamsSize = 42;
// One command byte, four one-byte fields and three two-byte fields: 1 + 4 + 6 = 11.
constexpr int StoringParamsSize = 11;
constexpr int LocIdLength = 30;

char low8(int32_t value)
{
    return static_cast<char>(value & 0xFF);
}

// Little-endian: 0x1234 puts 0x34 at `at` and 0x12 at `at + 1`.
void putLow16(QByteArray& payload, int at, int32_t value)
{
    payload[at] = low8(value);
    payload[at + 1] = low8(value >> 8);
}

} // namespace

QByteArray FactoryGeneralParamsPayload(const FactoryDefaults& d)
{
    QByteArray payload(GeneralParamsSize, '\0');
    payload[0] = static_cast<char>(Cmd::WriteGeneralParams);
    const QByteArray text = CodePage::fromUnicode(QStringView(d.LocId).left(LocIdLength));
    // A shorter location id leaves the rest of its thirty bytes zero.
    payload.replace(1, text.size(), text);
    const int32_t fields[] = {d.Unit, d.MinInt, d.MaxInt,    d.MinSp,    d.MaxSp,   d.Limit,
                              d.Flash, d.Mode,  d.Tolerance, d.Schedule, d.AuxFlash};
    int at = 1 + LocIdLength;
    for (const int32_t value : fields)
        payload[at++] = low8(value);
    return payload;
}

QByteArray FactoryStoringParamsPayload(const FactoryDefaults& d)
{
    QByteArray payload(StoringParamsSize, '\0');
    payload[0] = static_cast<char>(Cmd::WriteStoringParams);
    payload[1] = low8(d.CosDelta);
    payload[2] = low8(d.Period);
    payload[3] = low8(d.AlsoHatar);
    payload[4] = low8(d.Step);
    putLow16(payload, 5, d.Mag);
    putLow16(payload, 7, d.Uttol);
    putLow16(payload, 9, d.Tav);
    return payload;
}
