#pragma once

#include <cstdint>

// Packed BCD as the sign keeps dates and times: two decimal digits per byte.
namespace PackedBcd {

// v div 10 in the high nibble, v mod 10 in the low one, for 0..99. Any other
// value goes out as 0xFF, the empty marker: an unreadable field (-1) stays
// empty, and a year the sign cannot hold never reads as another year.
constexpr uint8_t ToBcd(int value)
{
    if (value < 0 || value > 99)
        return 0xFF;
    return static_cast<uint8_t>((value / 10) * 16 + value % 10);
}

// -1 when either nibble is not a decimal digit (0xFF, the empty marker, too).
constexpr int FromBcd(uint8_t byte)
{
    const int high = byte >> 4;
    const int low = byte & 0x0F;
    return high > 9 || low > 9 ? -1 : high * 10 + low;
}

} // namespace PackedBcd
