#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// One switch point of a weekly schedule as the sign keeps it: 9 bytes, or 8 on
// older signs, which have no dot-flash byte. Hour and minute are packed BCD.
struct ScheduleRecord
{
    static constexpr int FullSize = 9;
    static constexpr int ShortSize = 8;
    static constexpr int PerDay = 5;
    static constexpr uint8_t EmptyHour = 0xFF;

    bool Used = false;  // an unused slot goes out as 0xFF and zeros
    uint8_t Hour = 0;
    uint8_t Minute = 0;
    uint8_t SpeedMin = 0;
    uint8_t SpeedMax = 0;
    uint8_t SpeedLimit = 0;
    uint8_t SpeedFlash = 0;
    uint8_t Mode = 0;
    uint8_t SlowDown = 0;
    uint8_t DotFlash = 0;  // absent in the 8-byte form

    bool operator==(const ScheduleRecord&) const = default;
};

using DaySchedule = std::array<ScheduleRecord, ScheduleRecord::PerDay>;

// The five records after the reply code ('f', 'k', 'm'); a record is unused
// when its hour byte is 0xFF, and bytes beyond size read as 0.
DaySchedule DecodeSchedule(const uint8_t* payload, std::size_t size, int recordSize);
// The command ('H', 'D', 'E') with its five records: 46 bytes, or 41 with 8-byte records.
std::vector<uint8_t> EncodeSchedule(uint8_t code, const DaySchedule& records, int recordSize);
