/*
 * Bitwise CRC-8 with no table: each byte is XORed into the register, then shifted out one bit at a
 * time through the polynomial.
 */
#include "link/Crc8.h"

uint8_t Crc8(const uint8_t* data, size_t length)
{
    uint8_t crc = 0;
    for (size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80) ? static_cast<uint8_t>((crc << 1) ^ 0x31) : static_cast<uint8_t>(crc << 1);
    }
    return crc;
}

uint8_t Crc8(QByteArrayView data)
{
    return Crc8(reinterpret_cast<const uint8_t*>(data.data()), static_cast<size_t>(data.size()));
}
