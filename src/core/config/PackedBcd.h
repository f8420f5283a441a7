#pragma once

#include <cstdint>

// Packed BCD as the sign keeps dates and times: two decimal digits per byte.
namespace PackedBcd {

// v div 10 in the high nibble, v mod 10 in the low one; the caller keeps the
// low 8 bits, so -1 goes out as 0xFF, the empty marker.
constexpr int ToBcd(int value)
{
    return (value / 10) * 16 + value % 10;
}

// -1 when either nibble is not a decimal digit (0xFF, the empty marker, too).
constexpr int FromBcd(uint8_t byte)
{
    const int high = byte >> 4;
    const int low = byte & 0x0F;
    return high > 9 || low > 9 ? -1 : high * 10 + low;
}

} // namespace PackedBcd
