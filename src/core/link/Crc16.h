#pragma once

#include <cstdint>

// CRC-16/XMODEM of the radar frame: polynomial 0x1021, initial value 0, MSB
// first, no reflection, no final XOR ("123456789" gives 0x31C3).
uint16_t crc16Init();
uint16_t crc16Update(uint16_t crc, uint8_t byte);
uint16_t crc16Buffer(const uint8_t* data, uint16_t length);
