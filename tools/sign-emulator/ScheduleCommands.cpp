/*
 * Serves the three weekly schedules and the special-day table from hex strings in state.reserved.
 * Each schedule is stored as five 9-byte rows whatever the sign's row length. rowSize picks 8 or 9
 * from schedule.row-size: reads send only that many bytes of each row, and writes of 8-byte rows
 * leave the ninth stored byte at 0. keyBytes supplies empty tables when a key is missing, and when
 * stored hex has the wrong length the handler returns a note and no reply bytes.
 */
#include "ScheduleCommands.h"

#include <string>

namespace emu {

namespace {

constexpr std::string_view kRowSizeKey = "schedule.row-size";
constexpr std::string_view kSpecialDaysKey = "special-day.records";  // ten 4-byte records

constexpr std::size_t kRows = 5;
constexpr std::size_t kFullRow = 9;
constexpr std::size_t kSpecialDays = 10;
constexpr std::size_t kSpecialDaySize = 4;

// One day type: its state key (five rows kept at 9 bytes; an 8-byte sign's
// rows get a 00 dot flash), its read and write codes and their replies.
struct Day {
    std::string_view key;
    std::string_view name;
    std::uint8_t read, readReply, write, writeReply;
};
constexpr Day kDays[] = {
    {"schedule.weekday", "weekday schedule", 'F', 'f', 'H', 'h'},
    {"schedule.saturday", "Saturday schedule", 'K', 'k', 'D', 'd'},
    {"schedule.sunday", "Sunday schedule", 'M', 'm', 'E', 'e'},
};

std::optional<std::size_t> rowSize(const SignState& state, std::string& note)
{
    const std::string* value = findKey(state, kRowSizeKey);
    // A missing key means 9-byte rows. Any value other than 8 or 9 blocks every schedule read and
    // write with a note.
    if (!value) return kFullRow;
    const auto n = parseNumber(*value);
    if (!n || (*n != 8 && *n != 9)) {
        note = std::string(kRowSizeKey) + ": 8 or 9 expected";
        return std::nullopt;
    }
    return static_cast<std::size_t>(*n);
}

// An empty schedule: each row starts with 0xFF and the rest is 0, 45 bytes in all.
Bytes emptyRows()
{
    Bytes rows(kRows * kFullRow, 0);
    for (std::size_t r = 0; r < kRows; ++r) rows[r * kFullRow] = 0xFF;
    return rows;
}

// Ten records of FF 00 00 00.
Bytes emptySpecialDays()
{
    Bytes days(kSpecialDays * kSpecialDaySize, 0);
    for (std::size_t d = 0; d < kSpecialDays; ++d) days[d * kSpecialDaySize] = 0xFF;
    return days;
}

CommandResult readSchedule(const Day& day, SignState& state)
{
    std::string note;
    const auto size = rowSize(state, note);
    // The stored value must be exactly 45 bytes, the 9-byte layout, even on an 8-byte sign.
    const auto rows = size ? keyBytes(state, day.key, emptyRows(), note) : std::nullopt;
    if (!rows) return {{}, note};
    Bytes reply{day.readReply};
    for (std::size_t r = 0; r < kRows; ++r) {
        const auto row = rows->begin() + static_cast<std::ptrdiff_t>(r * kFullRow);
        // For size 8 the ninth stored byte of each row is left out, making the reply 1 + 5·8 = 41
        // bytes.
        reply.insert(reply.end(), row, row + static_cast<std::ptrdiff_t>(*size));
    }
    return {{reply}, {}};
}

CommandResult writeSchedule(const Day& day, SignState& state, ByteView payload)
{
    std::string note;
    const auto size = rowSize(state, note);
    if (!size) return {{}, note};
    // For size 8, 41 bytes are expected, with rows at payload offsets 1, 9, 17, 25 and 33.
    const std::size_t expected = 1 + kRows * *size;
    if (payload.size() != expected)
        return {{}, std::string(day.name) + ": " + std::to_string(expected) + " bytes expected, " +
                        std::to_string(payload.size()) + " received"};
    // Rows keep the 9-byte stride in the state, so the ninth byte stays 0 when the sign sends 8.
    Bytes rows(kRows * kFullRow, 0);
    for (std::size_t r = 0; r < kRows; ++r)
        for (std::size_t i = 0; i < *size; ++i) rows[r * kFullRow + i] = payload[1 + r * *size + i];
    keepKey(state, day.key, rows);
    return {{Bytes{day.writeReply}}, {}};
}

CommandResult readSpecialDays(SignState& state, ByteView)
{
    std::string note;
    const auto days = keyBytes(state, kSpecialDaysKey, emptySpecialDays(), note);
    if (!days) return {{}, note};
    Bytes reply{'q'};
    reply.insert(reply.end(), days->begin(), days->end());
    return {{reply}, {}};
}

CommandResult writeSpecialDays(SignState& state, ByteView payload)
{
    const std::size_t expected = 1 + kSpecialDays * kSpecialDaySize;
    if (payload.size() != expected)
        return {{}, "special days: " + std::to_string(expected) + " bytes expected, " +
                        std::to_string(payload.size()) + " received"};
    // Stored without the command byte, which gives the 40 bytes readSpecialDays requires.
    keepKey(state, kSpecialDaysKey, Bytes(payload.begin() + 1, payload.end()));
    return {{Bytes{'p'}}, {}};
}

}  // namespace

void registerScheduleCommands(CommandTable& table)
{
    for (const Day& day : kDays) {
        // Each lambda refers to its element of the static kDays array, not to a copy.
        table.add(day.read, [&day](SignState& state, ByteView) { return readSchedule(day, state); });
        table.add(day.write, [&day](SignState& state, ByteView payload) { return writeSchedule(day, state, payload); });
    }
    table.add('Q', readSpecialDays);
    table.add('P', writeSpecialDays);
}

}  // namespace emu
