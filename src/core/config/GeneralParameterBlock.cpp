/*
 * Converts the general parameter block between its 42-byte wire form and the struct. Byte 0 is the
 * code, bytes 1 to 30 the identification, and bytes 31 to 41 the eleven one-byte values, in an
 * order that Decode and Encode must share.
 */
#include "config/GeneralParameterBlock.h"

#include <algorithm>

namespace {

constexpr uint8_t WriteCode = 'R';
// 31: the values follow the code byte and the 30 identification bytes.
constexpr std::size_t FirstValue = 1 + GeneralParameterBlock::IdentificationLength;

// Reading past size gives 0, so a short reply still decodes, with its missing values as 0.
uint8_t byteAt(const uint8_t* payload, std::size_t size, std::size_t index)
{
    return index < size ? payload[index] : 0;
}

} // namespace

GeneralParameterBlock GeneralParameterBlock::Decode(const uint8_t* payload, std::size_t size)
{
    GeneralParameterBlock b;
    // Starts at 1 because byte 0 is the reply code, which is not checked here.
    for (std::size_t i = 1; i <= IdentificationLength; ++i) {
        const uint8_t c = byteAt(payload, size, i);
        if (c == 0)
            break;
        b.Identification.push_back(static_cast<char>(c));
    }
    // Same order as the list in Encode; changing one without the other shifts every value.
    uint8_t* const fields[] = {&b.Unit,       &b.IntensityMin, &b.IntensityMax, &b.SpeedMin,
                               &b.SpeedMax,   &b.SpeedLimit,   &b.SpeedFlash,   &b.Mode,
                               &b.SlowDown,   &b.Schedule,     &b.DotFlash};
    std::size_t at = FirstValue;
    for (uint8_t* field : fields)
        *field = byteAt(payload, size, at++);
    return b;
}

std::array<uint8_t, GeneralParameterBlock::Size> GeneralParameterBlock::Encode() const
{
    // Zero-initialised, so an identification shorter than 30 bytes ends NUL padded.
    std::array<uint8_t, Size> out{};
    out[0] = WriteCode;
    const std::size_t length = std::min(Identification.size(), IdentificationLength);
    for (std::size_t i = 0; i < length; ++i)
        out[1 + i] = static_cast<uint8_t>(Identification[i]);
    const uint8_t fields[] = {Unit,     IntensityMin, IntensityMax, SpeedMin, SpeedMax, SpeedLimit,
                              SpeedFlash, Mode,       SlowDown,     Schedule, DotFlash};
    std::size_t at = FirstValue;
    for (const uint8_t value : fields)
        out[at++] = value;
    return out;
}
