/*
 * Converts the ten special-day records between the struct array and their wire form: a code byte,
 * then 4 bytes per record. A first byte of 0xFF marks an unused record in both directions.
 */
#include "config/HolidayRecord.h"

namespace {

constexpr uint8_t WriteCode = 'P';

uint8_t byteAt(const uint8_t* payload, std::size_t size, std::size_t index)
{
    return index < size ? payload[index] : 0;
}

} // namespace

SpecialDays DecodeSpecialDays(const uint8_t* payload, std::size_t size)
{
    SpecialDays days{};
    for (int n = 0; n < SpecialDayRecord::Count; ++n) {
        // Record n starts at 1 + 4n: record 2 at byte 9.
        const std::size_t o = 1 + static_cast<std::size_t>(n * SpecialDayRecord::Size);
        SpecialDayRecord& d = days[static_cast<std::size_t>(n)];
        d.Used = byteAt(payload, size, o) != SpecialDayRecord::EmptyYear;
        // The other bytes of an unused record are not read; they stay 0.
        if (!d.Used)
            continue;
        d.Year = byteAt(payload, size, o);
        d.Month = byteAt(payload, size, o + 1);
        d.Day = byteAt(payload, size, o + 2);
        d.Type = byteAt(payload, size, o + 3);
    }
    return days;
}

std::vector<uint8_t> EncodeSpecialDays(const SpecialDays& days)
{
    // 1 + 10 * 4 = 41 bytes, zero filled, so an unused record goes out as FF 00 00 00.
    std::vector<uint8_t> out(1 + SpecialDayRecord::Count * SpecialDayRecord::Size, 0);
    out[0] = WriteCode;
    for (int n = 0; n < SpecialDayRecord::Count; ++n) {
        const std::size_t o = 1 + static_cast<std::size_t>(n * SpecialDayRecord::Size);
        const SpecialDayRecord& d = days[static_cast<std::size_t>(n)];
        if (!d.Used) {
            out[o] = SpecialDayRecord::EmptyYear;
            continue;
        }
        // The bytes go out as held, already BCD; they are not checked here.
        out[o] = d.Year;
        out[o + 1] = d.Month;
        out[o + 2] = d.Day;
        out[o + 3] = d.Type;
    }
    return out;
}
