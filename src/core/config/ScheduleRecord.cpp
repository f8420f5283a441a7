/*
 * Converts a day's five schedule records between the sign's bytes and ScheduleRecord values. Both
 * directions lay the records end to end after one code byte, record n at offset 1 + n ×
 * recordSize. The recordSize passed must match the sign's form, 9 or 8.
 */
#include "config/ScheduleRecord.h"

namespace {

// Bytes past size read as 0, so a short reply still decodes without reading beyond the buffer.
uint8_t byteAt(const uint8_t* payload, std::size_t size, std::size_t index)
{
    return index < size ? payload[index] : 0;
}

} // namespace

DaySchedule DecodeSchedule(const uint8_t* payload, std::size_t size, int recordSize)
{
    DaySchedule day{};
    for (int n = 0; n < ScheduleRecord::PerDay; ++n) {
        // Example with 9-byte records: record 2 starts at byte 19.
        const std::size_t o = 1 + static_cast<std::size_t>(n * recordSize);
        const auto at = [&](std::size_t i) { return byteAt(payload, size, o + i); };
        ScheduleRecord& r = day[static_cast<std::size_t>(n)];
        r.Used = at(0) != ScheduleRecord::EmptyHour;
        // An unused slot's other bytes are not read, and its fields keep their default zeros.
        if (!r.Used)
            continue;
        r.Hour = at(0);
        r.Minute = at(1);
        r.SpeedMin = at(2);
        r.SpeedMax = at(3);
        r.SpeedLimit = at(4);
        r.SpeedFlash = at(5);
        r.Mode = at(6);
        r.SlowDown = at(7);
        // Only the 9-byte form carries the dot-flash byte, so shorter records decode it as 0.
        r.DotFlash = recordSize >= ScheduleRecord::FullSize ? at(8) : 0;
    }
    return day;
}

std::vector<uint8_t> EncodeSchedule(uint8_t code, const DaySchedule& records, int recordSize)
{
    // The buffer is zero-filled, so an unused slot goes out as 0xFF followed by zeros. Example: 1
    // + 5 × 9 = 46 bytes.
    std::vector<uint8_t> out(1 + static_cast<std::size_t>(ScheduleRecord::PerDay * recordSize), 0);
    out[0] = code;
    for (int n = 0; n < ScheduleRecord::PerDay; ++n) {
        const std::size_t o = 1 + static_cast<std::size_t>(n * recordSize);
        const ScheduleRecord& r = records[static_cast<std::size_t>(n)];
        if (!r.Used) {
            out[o] = ScheduleRecord::EmptyHour;
            continue;
        }
        const uint8_t fields[] = {r.Hour, r.Minute, r.SpeedMin, r.SpeedMax, r.SpeedLimit, r.SpeedFlash, r.Mode,
                                  r.SlowDown, r.DotFlash};
        // Only the first recordSize fields are written, so the 8-byte form drops DotFlash. The
        // FullSize bound keeps the index within the nine fields.
        for (int i = 0; i < recordSize && i < ScheduleRecord::FullSize; ++i)
            out[o + static_cast<std::size_t>(i)] = fields[i];
    }
    return out;
}
