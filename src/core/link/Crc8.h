#pragma once

#include <QByteArrayView>

#include <cstddef>
#include <cstdint>

// CRC-8 of the controller frame: polynomial 0x31, initial value 0, MSB first,
// no reflection, no final XOR.
uint8_t Crc8(const uint8_t* data, size_t length);
uint8_t Crc8(QByteArrayView data);
