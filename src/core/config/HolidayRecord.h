#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// One special day as the sign keeps it: year - 2000, month and day in packed
// BCD, and the day whose schedule it runs (1 weekday, 6 Saturday, 0 Sunday).
struct SpecialDayRecord
{
    static constexpr int Size = 4;
    static constexpr int Count = 10;
    static constexpr uint8_t EmptyYear = 0xFF;

    bool Used = false;  // an unused record goes out as FF 00 00 00
    uint8_t Year = 0;
    uint8_t Month = 0;
    uint8_t Day = 0;
    uint8_t Type = 0;

    bool operator==(const SpecialDayRecord&) const = default;
};

using SpecialDays = std::array<SpecialDayRecord, SpecialDayRecord::Count>;

// The ten records after the reply code 'q'; bytes beyond size read as 0.
SpecialDays DecodeSpecialDays(const uint8_t* payload, std::size_t size);
// 'P' and the ten records: 41 bytes.
std::vector<uint8_t> EncodeSpecialDays(const SpecialDays& days);
