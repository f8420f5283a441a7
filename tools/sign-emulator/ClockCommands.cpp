/*
 * Emulates the sign's clock commands on top of the emulator's Clock. The time is kept as text
 * under clock.now in SignState.reserved, and SignClock pairs that text with the emulator time at
 * which it took effect, so the sign's time advances in whole seconds. Reads turn it into BCD
 * fields, while sets parse BCD and write the formatted text back. A clock.raw entry overrides the
 * read with fixed bytes. All three handlers share one SignClock, so a set is seen by the next
 * read.
 */
#include "ClockCommands.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>

namespace emu {

namespace {

constexpr std::string_view kNowKey = "clock.now";  // "YYYY-MM-DD HH:MM:SS" when last set
constexpr std::string_view kRawKey = "clock.raw";  // 6 hex bytes for 'i' after the code
constexpr std::string_view kDefaultNow = "2024-01-01 12:00:00";
constexpr std::size_t kWithSecondsSize = 8;     // '{' and its data
constexpr std::size_t kWithoutSecondsSize = 7;  // 'J' and its data
constexpr std::size_t kRawSize = 6;

using namespace std::chrono;

// Seconds since 1970 of a calendar date and time.
std::optional<std::int64_t> toSeconds(int y, int mo, int d, int h, int mi, int s)
{
    // Month and day are cast to unsigned, so a -1 from a bad BCD byte becomes a huge value that
    // date.ok() rejects, just like 30 February.
    const year_month_day date{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    if (!date.ok() || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) return std::nullopt;
    // The result is days since 1970 times 86400 plus the time of day: 1970-01-02 00:00:01 gives
    // 86400 + 1 = 86401.
    return sys_days{date}.time_since_epoch().count() * 86400LL + h * 3600 + mi * 60 + s;
}

struct CalendarTime {
    int year, month, day, hour, minute, second, weekday;  // weekday 0 = Sunday
};

CalendarTime fromSeconds(std::int64_t seconds)
{
    // floor rounds toward the earlier day, so a time before 1970 still gets a non-negative time of
    // day.
    const sys_days days{floor<std::chrono::days>(sys_seconds{std::chrono::seconds{seconds}}).time_since_epoch()};
    const year_month_day date{days};
    const std::int64_t inDay = seconds - days.time_since_epoch().count() * 86400LL;
    return {int(date.year()), static_cast<int>(unsigned(date.month())), static_cast<int>(unsigned(date.day())),
            static_cast<int>(inDay / 3600), static_cast<int>(inDay / 60 % 60), static_cast<int>(inDay % 60),
            static_cast<int>(weekday{days}.c_encoding())};
}

std::optional<std::int64_t> parseTime(std::string_view text)
{
    int y, mo, d, h, mi, s;
    char tail;
    const std::string copy(trim(text));
    // The trailing %c converts only when text follows the seconds, making the count 7, so any
    // trailing text rejects the time.
    if (std::sscanf(copy.c_str(), "%d-%d-%d %d:%d:%d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6) return std::nullopt;
    return toSeconds(y, mo, d, h, mi, s);
}

std::string formatTime(std::int64_t seconds)
{
    const CalendarTime t = fromSeconds(seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return text;
}

std::uint8_t toBcd(int value)
{
    return static_cast<std::uint8_t>(value / 10 * 16 + value % 10);
}

int fromBcd(std::uint8_t byte)
{
    // Either nibble above 9 gives -1, which toSeconds rejects: 0x24 gives 24, while 0x2A gives -1.
    return (byte >> 4) > 9 || (byte & 0x0F) > 9 ? -1 : (byte >> 4) * 10 + (byte & 0x0F);
}

std::string* find(SignState& state, std::string_view key)
{
    for (auto& [k, v] : state.reserved)
        if (k == key) return &v;
    return nullptr;
}

// The running clock: `clock.now` was the time at `baseUs` of the emulator's clock.
class SignClock {
public:
    explicit SignClock(const Clock& clock) : m_clock(clock), m_baseUs(clock.nowUs()) {}

    // The sign's time now; nothing when `clock.now` holds no time.
    std::optional<std::int64_t> now(SignState& state)
    {
        const std::string* value = find(state, kNowKey);
        const std::string text = value ? *value : std::string(kDefaultNow);
        // The text is parsed again only when it differs from the last one seen. A text that fails
        // to parse leaves m_seen unchanged, so it is tried again on the next call.
        if (!m_seen || text != *m_seen) {
            const auto parsed = parseTime(text);
            if (!parsed) return std::nullopt;
            // Read at start it runs from the start; set later, from then.
            if (m_seen) m_baseUs = m_clock.nowUs();
            m_baseSeconds = *parsed;
            m_seen = text;
        }
        return m_baseSeconds + (m_clock.nowUs() - m_baseUs) / 1'000'000;
    }

    void set(SignState& state, std::int64_t seconds)
    {
        const std::string text = formatTime(seconds);
        // Storing exactly the text held in m_seen keeps now() from rebasing on its next call.
        if (std::string* value = find(state, kNowKey)) *value = text;
        else state.reserved.emplace_back(std::string(kNowKey), text);
        m_seen = text;
        m_baseSeconds = seconds;
        m_baseUs = m_clock.nowUs();
    }

private:
    const Clock& m_clock;
    std::optional<std::string> m_seen;
    std::int64_t m_baseSeconds = 0;
    std::int64_t m_baseUs;
};

CommandResult readClock(SignClock& clock, SignState& state)
{
    // When clock.raw is present it wins over clock.now, and if it is malformed no reply is sent at
    // all.
    if (const std::string* raw = find(state, kRawKey)) {
        const auto bytes = parseHex(*raw);
        if (!bytes || bytes->size() != kRawSize) return {{}, std::string(kRawKey) + ": 6 hex bytes expected"};
        Bytes reply{'i'};
        reply.insert(reply.end(), bytes->begin(), bytes->end());
        return {{reply}, {}};
    }
    const auto now = clock.now(state);
    if (!now) return {{}, std::string(kNowKey) + ": YYYY-MM-DD HH:MM:SS expected"};
    const CalendarTime t = fromSeconds(*now);
    // The reply is BCD of year minus 2000, month, day, hour and minute, followed by the weekday as
    // a plain 0 to 6. Seconds are not reported, so 2024-03-05 14:07 gives 'i' 24 03 05 14 07 and
    // then the weekday.
    return {{Bytes{'i', toBcd(t.year - 2000), toBcd(t.month), toBcd(t.day), toBcd(t.hour), toBcd(t.minute),
                   static_cast<std::uint8_t>(t.weekday)}},
            {}};
}

// '{' and 'J': year - 2000, month, day, hour, minute, (second,) weekday.
CommandResult setClock(SignClock& clock, SignState& state, ByteView payload, bool withSeconds)
{
    const std::size_t size = withSeconds ? kWithSecondsSize : kWithoutSecondsSize;
    const std::uint8_t reply = withSeconds ? '}' : 'j';
    if (payload.size() < size)
        return {{}, withSeconds ? "clock with seconds: 8 bytes expected" : "clock without seconds: 7 bytes expected"};
    // This skips the code byte. For '{' the data is year, month, day, hour, minute, second and
    // weekday; the weekday byte is never read, so the date decides it. For example, '{' 24 01 15
    // 13 05 30 01 sets 2024-01-15 13:05:30.
    const ByteView data = payload.subspan(1, size - 1);
    const int year = fromBcd(data[0]);
    const int second = withSeconds ? fromBcd(data[5]) : 0;
    const auto seconds = year < 0 ? std::nullopt
                                  : toSeconds(2000 + year, fromBcd(data[1]), fromBcd(data[2]), fromBcd(data[3]),
                                              fromBcd(data[4]), second);
    // A sign acknowledges whatever it got; a time it cannot keep leaves its clock as it was.
    if (!seconds) return {{Bytes{reply}}, "clock not set: " + toHex(data)};
    clock.set(state, *seconds);
    return {{Bytes{reply}}, "clock set to " + toHex(data)};
}

}  // namespace

void registerClockCommands(CommandTable& table, const Clock& clock)
{
    // The shared_ptr lets each copied handler lambda reach the same SignClock.
    auto signClock = std::make_shared<SignClock>(clock);
    table.add('I', [signClock](SignState& state, ByteView) { return readClock(*signClock, state); });
    table.add('{', [signClock](SignState& state, ByteView payload) {
        return setClock(*signClock, state, payload, true);
    });
    table.add('J', [signClock](SignState& state, ByteView payload) {
        return setClock(*signClock, state, payload, false);
    });
}

}  // namespace emu
