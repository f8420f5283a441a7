#pragma once

#include "config/PackedBcd.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The sign's clock on the wire and its clock settings in sign memory. Plain
// code: the clock window and the tests call it directly.
namespace ClockCodec {

// Packed BCD of the clock's fields.
using PackedBcd::FromBcd;
using PackedBcd::ToBcd;

// 0 = Sunday, 1 = Monday ... 6 = Saturday; the date must exist.
int SignWeekday(int year, int month, int day);
// Whether the values form a real date and time of day.
bool IsValidDateTime(int year, int month, int day, int hour, int minute, int second = 0);

// One clock setting or reading.
struct ClockBlock
{
    int Year = 2000;
    int Month = 1;
    int Day = 1;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;  // not sent in the 'J' form, not carried by 'i'
    int Weekday = 6; // 0 = Sunday

    // A calendar date and time with its weekday.
    static ClockBlock At(int year, int month, int day, int hour, int minute, int second);

    // '{' with seconds (8 bytes) or 'J' without (7 bytes).
    std::vector<uint8_t> Encode(bool withSeconds) const;

    // The reply 'i' (code byte first): year - 2000, month, day, hour, minute in
    // BCD, then the weekday (not used). Nothing when a field is not BCD or the
    // values are no real date and time, or the reply is too short.
    static std::optional<ClockBlock> DecodeReply(const uint8_t* payload, std::size_t size);
};

constexpr uint8_t SetClockWithSeconds = '{';
constexpr uint8_t SetClockWithoutSeconds = 'J';
constexpr std::size_t ClockReplySize = 7;  // 'i', year, month, day, hour, minute, weekday

// Eight bytes of sign memory from 104: the daylight-saving switch at 106, the
// modem time sync at 110, the time-zone hours + 0xB0 at 111. Everything else
// goes back as it was read.
class ClockSettingsBlock
{
public:
    static constexpr uint32_t Address = 104;
    static constexpr std::size_t Size = 8;
    static constexpr std::size_t DstIndex = 2;       // 106
    static constexpr std::size_t TimeSyncIndex = 6;  // 110
    static constexpr std::size_t HoursIndex = 7;     // 111
    static constexpr uint8_t DstOff = 0xAF;
    static constexpr uint8_t DstOnValue = 0xB0;
    static constexpr uint8_t TimeSyncOff = 0xB0;
    static constexpr int HoursBias = 0xB0;

    // From a memory block (address low, high, then the data): nothing when the
    // block is not the one at 104 or too short to hold the eight bytes.
    static std::optional<ClockSettingsBlock> FromMemoryBlock(const uint8_t* block, std::size_t length);
    explicit ClockSettingsBlock(const std::array<uint8_t, Size>& bytes)
        : bytes_(bytes)
    {
    }

    bool DstOn() const { return bytes_[DstIndex] != DstOff; }
    int TimezoneHours() const { return static_cast<int>(bytes_[HoursIndex]) - HoursBias; }
    // On for any value but 0xB0; written as 0xB0 (off) or 0xB1 (on).
    bool TimeSyncOn() const { return bytes_[TimeSyncIndex] != TimeSyncOff; }
    void SetTimeSync(bool on) { bytes_[TimeSyncIndex] = static_cast<uint8_t>(TimeSyncOff + (on ? 1 : 0)); }
    void SetDst(bool on) { bytes_[DstIndex] = on ? DstOnValue : DstOff; }
    // Written modulo 256: the byte holds what fits.
    void SetTimezoneHours(int hours) { bytes_[HoursIndex] = static_cast<uint8_t>((hours + HoursBias) & 0xFF); }

    const std::array<uint8_t, Size>& Bytes() const { return bytes_; }

private:
    std::array<uint8_t, Size> bytes_;
};

// "+2", "0", "-3": how the window shows time-zone hours.
std::string TimezoneText(int hours);

// The hours the sign keeps are the PC's bias (UTC = local time + hours), so
// UTC+14 is -14 and UTC-12 is +12; the field takes either sign up to 14.
constexpr int TimezoneHoursMin = -14;
constexpr int TimezoneHoursMax = 14;

// The hours of a typed time zone: a whole number (optional sign, digits only)
// from TimezoneHoursMin to TimezoneHoursMax; empty otherwise.
std::optional<int> TimezoneHoursFromText(const std::string& text);

// Whole hours of a time-zone bias in minutes (UTC = local time + bias),
// truncated toward zero: a bias of -330 (UTC+5:30) gives -5.
int TimezoneHoursFromBias(int biasMinutes);

} // namespace ClockCodec
