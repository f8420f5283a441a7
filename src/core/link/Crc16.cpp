/*
 * Table-driven CRC-16: makeTable precomputes, at compile time, the register after shifting each
 * possible high byte through eight polynomial steps, so crc16Update handles a byte with one lookup
 * and crc16Buffer folds crc16Update over the bytes, starting from crc16Init.
 */
#include "link/Crc16.h"

#include <array>
#include <cstddef>

namespace {

constexpr std::array<uint16_t, 256> makeTable()
{
    std::array<uint16_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        uint16_t crc = static_cast<uint16_t>(i << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
        table[static_cast<std::size_t>(i)] = crc;
    }
    return table;
}

constexpr std::array<uint16_t, 256> Table = makeTable();

} // namespace

uint16_t crc16Init()
{
    return 0;
}

uint16_t crc16Update(uint16_t crc, uint8_t byte)
{
    return static_cast<uint16_t>((crc << 8) ^ Table[((crc >> 8) ^ byte) & 0xFF]);
}

uint16_t crc16Buffer(const uint8_t* data, uint16_t length)
{
    uint16_t crc = crc16Init();
    // length is uint16_t, so one call covers at most 65535 bytes.
    for (uint16_t i = 0; i < length; ++i)
        crc = crc16Update(crc, data[i]);
    return crc;
}
