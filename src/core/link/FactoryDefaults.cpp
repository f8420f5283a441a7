/*
 * Packs the factory defaults into the two write payloads: the general block is filled by hand at
 * fixed offsets, while the storing values are narrowed into a StoringParameterBlock and encoded by
 * EncodeStoringBlock.
 */
#include "link/FactoryDefaults.h"

#include "app/CodePage.h"
#include "config/StoringParameterBlock.h"
#include "link/CommandCodes.h"

namespace {

constexpr int GeneralParamsSize = 42;
constexpr int LocIdLength = 30;

char low8(int32_t value)
{
    return static_cast<char>(value & 0xFF);
}

} // namespace

QByteArray FactoryGeneralParamsPayload(const FactoryDefaults& d)
{
    QByteArray payload(GeneralParamsSize, '\0');
    payload[0] = static_cast<char>(Cmd::WriteGeneralParams);
    // The text is cut to 30 characters before conversion; any bytes it does not fill stay zero
    // from the payload's construction.
    const QByteArray text = CodePage::fromUnicode(QStringView(d.LocId).left(LocIdLength));
    payload.replace(1, text.size(), text);
    const int32_t fields[] = {d.Unit, d.MinInt, d.MaxInt,    d.MinSp,    d.MaxSp,   d.Limit,
                              d.Flash, d.Mode,  d.Tolerance, d.Schedule, d.AuxFlash};
    // The 11 fields take offsets 31 to 41, the last byte of the 42-byte payload.
    int at = 1 + LocIdLength;
    for (const int32_t value : fields)
        payload[at++] = low8(value);
    return payload;
}

QByteArray FactoryStoringParamsPayload(const FactoryDefaults& d)
{
    // Each field takes the low bits of its value.
    StoringParameterBlock block;
    block.CosDelta = static_cast<uint8_t>(d.CosDelta);
    block.Period = static_cast<uint8_t>(d.Period);
    block.LowestClass = static_cast<uint8_t>(d.AlsoHatar);
    block.ClassStep = static_cast<uint8_t>(d.Step);
    block.Height = static_cast<uint16_t>(d.Mag);
    block.Offset = static_cast<uint16_t>(d.Uttol);
    block.Distance = static_cast<uint16_t>(d.Tav);
    return EncodeStoringBlock(block);
}
