/*
 * Checks calendar date-times, computes weekdays and converts clock values to and from the sign's
 * byte payloads, with date and time fields sent as BCD and the weekday as a plain byte.
 * ClockBlock::At fills the weekday from the date, and DecodeReply builds its block through At with
 * zero seconds. Time zone hours go to and from text within TimezoneHoursMin and TimezoneHoursMax.
 */
#include "config/ClockCodec.h"

namespace ClockCodec {

namespace {

bool isLeapYear(int year)
{
    // Gregorian rule: 1900 is not a leap year, 2000 is.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month must already lie from 1 to 12; IsValidDateTime checks that before it calls this.
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

} // namespace

bool IsValidDateTime(int year, int month, int day, int hour, int minute, int second)
{
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month) &&
           hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

int SignWeekday(int year, int month, int day)
{
    // Sakamoto's method: 0 = Sunday.
    static constexpr int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 3)
        --year;
    // For 1 January 2000: year becomes 1999, then 1999 + 499 - 19 + 4 + 0 + 1 = 2484, and 2484 % 7
    // = 6, a Saturday.
    return (year + year / 4 - year / 100 + year / 400 + offsets[month - 1] + day) % 7;
}

ClockBlock ClockBlock::At(int year, int month, int day, int hour, int minute, int second)
{
    return {year, month, day, hour, minute, second, SignWeekday(year, month, day)};
}

std::vector<uint8_t> ClockBlock::Encode(bool withSeconds) const
{
    std::vector<uint8_t> payload;
    payload.push_back(withSeconds ? SetClockWithSeconds : SetClockWithoutSeconds);
    // year - 2000 for 2000..2127, in one byte.
    payload.push_back(ToBcd((Year + 48) % 256));
    payload.push_back(ToBcd(Month));
    payload.push_back(ToBcd(Day));
    payload.push_back(ToBcd(Hour));
    payload.push_back(ToBcd(Minute));
    if (withSeconds)
        payload.push_back(ToBcd(Second));
    payload.push_back(static_cast<uint8_t>(Weekday));
    return payload;
}

std::optional<ClockBlock> ClockBlock::DecodeReply(const uint8_t* payload, std::size_t size)
{
    if (!payload || size < ClockReplySize - 1)
        return std::nullopt;
    const int year = FromBcd(payload[1]);
    const int month = FromBcd(payload[2]);
    const int day = FromBcd(payload[3]);
    const int hour = FromBcd(payload[4]);
    const int minute = FromBcd(payload[5]);
    // A year that is not BCD is as wrong as any other field.
    if (year < 0 || !IsValidDateTime(2000 + year, month, day, hour, minute))
        return std::nullopt;
    // Seconds are not read from the reply, and the weekday is computed from the date rather than
    // read.
    return At(2000 + year, month, day, hour, minute, 0);
}

std::optional<ClockSettingsBlock> ClockSettingsBlock::FromMemoryBlock(const uint8_t* block, std::size_t length)
{
    if (!block || length < 2 + Size)
        return std::nullopt;
    // The first two bytes hold the block's address, low byte first; the settings bytes follow
    // them.
    const uint32_t address = block[0] | (static_cast<uint32_t>(block[1]) << 8);
    if (address != Address)
        return std::nullopt;
    std::array<uint8_t, Size> bytes{};
    for (std::size_t i = 0; i < Size; ++i)
        bytes[i] = block[2 + i];
    return ClockSettingsBlock(bytes);
}

std::string TimezoneText(int hours)
{
    return (hours > 0 ? "+" : "") + std::to_string(hours);
}

std::optional<int> TimezoneHoursFromText(const std::string& text)
{
    size_t i = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    // Three digits at most: no overflow on the way to the range check.
    if (i == text.size() || text.size() - i > 3)
        return std::nullopt;
    int value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    // text is not empty here, so text[0] is the sign or the first digit.
    if (text[0] == '-')
        value = -value;
    if (value < TimezoneHoursMin || value > TimezoneHoursMax)
        return std::nullopt;
    return value;
}

int TimezoneHoursFromBias(int biasMinutes)
{
    // Division cuts toward zero: -90 minutes gives -1, and 330 gives 5.
    return biasMinutes / 60;
}

} // namespace ClockCodec
