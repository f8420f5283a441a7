#pragma once

#include <QByteArray>

#include <cstdint>

// The sign's 1024-byte memory: read 16 bytes at a time ('['), written up to 8 ('(').
constexpr uint32_t MemoryAddressMin = 0;
constexpr uint32_t MemoryAddressMax = 0x3FF;
constexpr int MemoryBlockDataLength = 16;
constexpr int MemoryBlockLength = 2 + MemoryBlockDataLength;  // address low, high, data
constexpr uint32_t MemoryWriteMax = 8;

// Cells the program uses. Small signed settings are stored as value + 0xB0.
constexpr uint32_t ClockSettingsAddress = 104;   // 8 bytes, written back whole
constexpr uint32_t TimezoneAddress = 106;        // daylight-saving switch, also the time offset
constexpr uint32_t ModemTimeSyncAddress = 110;
constexpr uint32_t TimezoneHoursAddress = 111;
constexpr uint32_t ConfigBlockAddress = 0x200;   // six letters, see Identification.h
constexpr uint32_t DigitConfigAddress = 0x204;
constexpr uint32_t FlashTimingAddress = 0x220;   // On, Off, Delay

// Payloads of the two requests; only the start address is checked, by the sender.
QByteArray MemoryReadRequest(uint32_t address);
// At most MemoryWriteMax bytes of data go out, whatever length says.
QByteArray MemoryWriteRequest(uint32_t address, const uint8_t* data, uint32_t length);

// The address a memory block (']' reply without its code) is from.
inline uint32_t MemoryBlockAddress(const uint8_t* block)
{
    return block[0] | (static_cast<uint32_t>(block[1]) << 8);
}
