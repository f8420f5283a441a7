/*
 * Serves the sign's stored traffic records to a download over two commands, and builds those
 * records from scenario keys. storedRecords makes the list: seeded pseudo-random records, one per
 * storing interval from a start time, followed by records given as hex under numbered keys. An 'L'
 * request copies the records dated at or after its five-byte date into a Download object that both
 * handlers share, and answers with a header. Each 'O' then takes the next block from that copy
 * until a 'v' ends the download. A later 'L' rebuilds the list and starts again from the first
 * record.
 */
#include "DownloadCommands.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>

namespace emu {

namespace {

// Each record holds five BCD date bytes, then twenty two-byte counts from byte 5, then five
// summary bytes from byte 45 to byte 49.
constexpr std::size_t kRecordSize = 50;
constexpr std::size_t kIdentSize = 30;
// The record count goes out in two bytes, so the list is cut to this many records.
constexpr std::size_t kMaxRecords = 65535;
constexpr std::string_view kPrefix = "record.";
constexpr std::string_view kCountKey = "record.count";          // generated records
constexpr std::string_view kSeedKey = "record.seed";
constexpr std::string_view kStartKey = "record.start";          // "YYYY-MM-DD HH:MM" of the first generated one
constexpr std::string_view kPerBlockKey = "record.per-block";   // 0 to 4 records in each 'x'
constexpr std::string_view kGeneralKey = "param.general";
constexpr std::string_view kStoringKey = "storing.block";

// Puts two decimal digits in one byte, with the tens in the high nibble, so 37 becomes 0x37.
// Values outside 0 to 99, negatives included, give a nibble above 9, which fromBcd rejects.
std::uint8_t bcd(int value)
{
    return static_cast<std::uint8_t>((value / 10) << 4 | value % 10);
}

int fromBcd(std::uint8_t value)
{
    const int high = value >> 4, low = value & 0x0F;
    return high > 9 || low > 9 ? -1 : high * 10 + low;
}

using Minutes = std::chrono::sys_time<std::chrono::minutes>;

// Minutes since 1970 of five BCD bytes (year - 2000 first); empty when they make no date.
std::optional<Minutes> timeOf(const std::uint8_t* bytes)
{
    // A bad month or day is raised to 0 by std::max, and the date check below then rejects it. A
    // bad year, hour or minute is refused on the next line.
    int fields[5];
    for (int i = 0; i < 5; ++i) fields[i] = fromBcd(bytes[i]);
    if (fields[0] < 0 || fields[3] < 0 || fields[3] > 23 || fields[4] < 0 || fields[4] > 59) return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(2000 + fields[0]),
                                           std::chrono::month(static_cast<unsigned>(std::max(fields[1], 0))),
                                           std::chrono::day(static_cast<unsigned>(std::max(fields[2], 0)))};
    // Rejects impossible days, such as 31 in a 30-day month, and any month or day of 0.
    if (!date.ok()) return std::nullopt;
    return Minutes(std::chrono::sys_days(date)) + std::chrono::hours(fields[3]) + std::chrono::minutes(fields[4]);
}

void putTime(std::uint8_t* bytes, Minutes time)
{
    const auto day = std::chrono::floor<std::chrono::days>(time);
    const std::chrono::year_month_day date{day};
    // These are minutes since midnight, so 845 gives an hour byte of 0x14 and a minute byte of
    // 0x05.
    const auto minutes = (time - day).count();
    bytes[0] = bcd(static_cast<int>(date.year()) - 2000);
    bytes[1] = bcd(static_cast<int>(static_cast<unsigned>(date.month())));
    bytes[2] = bcd(static_cast<int>(static_cast<unsigned>(date.day())));
    bytes[3] = bcd(static_cast<int>(minutes / 60));
    bytes[4] = bcd(static_cast<int>(minutes % 60));
}

std::optional<Minutes> parseStart(const std::string& text)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    // The year bound keeps year - 2000 at two BCD digits. The other fields go through bcd and
    // timeOf, so an hour of 24 becomes 0x24 and is refused there.
    if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d", &y, &mo, &d, &h, &mi) != 5 || y < 2000 || y > 2099) return std::nullopt;
    const std::uint8_t bytes[5] = {bcd(y - 2000), bcd(mo), bcd(d), bcd(h), bcd(mi)};
    return timeOf(bytes);
}

// Counts of one generated interval: a few vehicles, most of them in the middle classes.
Bytes generated(Minutes time, std::uint32_t& rng)
{
    const auto next = [&rng] {
        // A linear congruential generator whose state lives in the caller's rng. Successive
        // records continue one sequence, and each record uses 21 draws, so the same seed, count
        // and start give the same records.
        rng = rng * 1103515245u + 12345u;
        return (rng >> 16) & 0x7FFF;
    };
    Bytes record(kRecordSize, 0);
    putTime(record.data(), time);
    unsigned sum = 0, weighted = 0, top = 0, bottom = 0;
    for (unsigned k = 1; k <= 20; ++k) {
        // Classes 4 to 9 draw 0 to 39 vehicles and the other classes draw 0 to 3. A count
        // therefore stays under 256, and its high byte is always 0.
        const unsigned spread = k >= 4 && k <= 9 ? 40 : 4;
        const unsigned count = next() % spread;
        // The low byte comes first. Class k sits at bytes 3+2k and 4+2k: class 1 at bytes 5 and 6,
        // class 20 at bytes 43 and 44.
        record[5 + 2 * (k - 1)] = static_cast<std::uint8_t>(count & 0xFF);
        record[6 + 2 * (k - 1)] = static_cast<std::uint8_t>(count >> 8);
        sum += count;
        weighted += count * (10 * k - 5);
        if (count) {
            top = k;
            if (!bottom) bottom = k;
        }
    }
    // Each class is weighted by its midpoint 10k - 5. For example, 3 vehicles in class 4 and 1 in
    // class 5 give 150 / 4 = 37 here, 45 in the next byte, 50 as the top bound and 30 as the
    // bottom bound. An empty interval leaves all four bytes at 0, and the mean never exceeds 195,
    // so every value fits in a byte.
    record[45] = static_cast<std::uint8_t>(sum ? weighted / sum : 0);
    record[46] = static_cast<std::uint8_t>(sum ? weighted / sum + 8 : 0);
    record[47] = static_cast<std::uint8_t>(top * 10);
    record[48] = static_cast<std::uint8_t>(bottom ? bottom * 10 - 10 : 0);
    record[49] = static_cast<std::uint8_t>(next() & 0xFF);
    return record;
}

// One download in progress: its own copy of the records, the index of the next record to send, and
// whether blocks are still owed.
struct Download {
    std::vector<Bytes> records;
    std::size_t next = 0;
    bool active = false;
};

CommandResult startDownload(SignState& state, ByteView payload, Download& download)
{
    // Byte 0 is the command code. Bytes 1 to 5 are the BCD date that the download starts from.
    if (payload.size() < 6) return {{}, "download request: 6 bytes expected"};
    std::string error;
    std::vector<Bytes> all;
    if (!storedRecords(state, all, error)) return {{}, error};
    // When the request carries no valid date, every record is sent.
    const auto from = timeOf(payload.data() + 1);
    download.records.clear();
    for (Bytes& record : all) {
        // Records without a valid date go out too: the sign does not check them.
        const auto time = timeOf(record.data());
        if (!from || !time || *time >= *from) download.records.push_back(std::move(record));
    }
    download.next = 0;
    download.active = true;

    // The identification and byte 30 come from param.general when that key holds exactly 41 hex
    // bytes. Otherwise they are zeros with EMU SIGN at the front.
    Bytes general(41, 0);
    if (const std::string* value = findKey(state, kGeneralKey); value && parseHex(*value) && parseHex(*value)->size() == 41)
        general = *parseHex(*value);
    else
        std::copy_n("EMU SIGN", 8, general.begin());
    // These defaults apply when storing.block is absent or not 10 bytes long. storedRecords reads
    // byte 1 of the same key to set the interval between generated records, so the header and the
    // records agree.
    Bytes storing{0x64, 0x00, 0x0A, 0x0A, 0x64, 0x00, 0x64, 0x00, 0x96, 0x00};
    if (const std::string* value = findKey(state, kStoringKey); value && parseHex(*value) && parseHex(*value)->size() == 10)
        storing = *parseHex(*value);

    Bytes reply{'l', storing[1], storing[2], storing[3], general[30]};
    reply.insert(reply.end(), general.begin(), general.begin() + kIdentSize);
    // The count is at most 65535 because storedRecords cuts the list there, so two bytes, low byte
    // first, hold it.
    const std::size_t count = download.records.size();
    reply.push_back(static_cast<std::uint8_t>(count & 0xFF));
    reply.push_back(static_cast<std::uint8_t>(count >> 8));
    return {{reply}, "download from " + toHex(payload.subspan(1, 5)) + ": " + std::to_string(count) + " records"};
}

CommandResult nextBlock(SignState& state, Download& download)
{
    // An 'O' that comes before any 'L', or after the last block, gets 'v'. The download is then
    // closed, so every later 'O' also gets 'v'.
    if (!download.active || download.next >= download.records.size()) {
        download.active = false;
        return {{Bytes{'v'}}, {}};
    }
    std::size_t perBlock = 4;
    // A value that is not a number, or lies outside 0 to 4, leaves four records per block.
    if (const std::string* value = findKey(state, kPerBlockKey))
        if (const auto n = parseNumber(trim(*value)); n && *n >= 0 && *n <= 4) perBlock = static_cast<std::size_t>(*n);
    // With 10 records and four per block, the blocks hold 4, 4 and 2 records, and the next 'O'
    // gets 'v'.
    const std::size_t n = std::min(perBlock, download.records.size() - download.next);
    Bytes reply{'x', static_cast<std::uint8_t>(n)};
    for (std::size_t i = 0; i < n; ++i) {
        const Bytes& record = download.records[download.next++];
        reply.insert(reply.end(), record.begin(), record.end());
    }
    return {{reply}, {}};
}

}  // namespace

bool storedRecords(const SignState& state, std::vector<Bytes>& records, std::string& error)
{
    records.clear();
    long count = 0;
    if (const std::string* value = findKey(state, kCountKey)) {
        const auto n = parseNumber(trim(*value));
        // A negative count passes this check and generates no records, because the loop below
        // never runs.
        if (!n || *n > static_cast<long>(kMaxRecords)) {
            error = "record.count: 0 to 65535 expected";
            return false;
        }
        count = *n;
    }
    // Without record.seed the sequence starts from 1. A seed is cut to 32 bits by the cast.
    std::uint32_t rng = 1;
    if (const std::string* value = findKey(state, kSeedKey)) {
        const auto n = parseNumber(trim(*value));
        if (!n) {
            error = "record.seed: a number expected";
            return false;
        }
        rng = static_cast<std::uint32_t>(*n);
    }
    Minutes time = *parseStart("2026-03-01 00:00");
    if (const std::string* value = findKey(state, kStartKey)) {
        const auto start = parseStart(std::string(trim(*value)));
        if (!start) {
            error = "record.start: YYYY-MM-DD HH:MM expected";
            return false;
        }
        time = *start;
    }
    int periodMinutes = 15;
    if (const std::string* value = findKey(state, kStoringKey))
        if (const auto bytes = parseHex(*value); bytes && bytes->size() == 10) periodMinutes = (*bytes)[1] == 1 ? 30 : (*bytes)[1] == 2 ? 60 : 15;
    for (long i = 0; i < count; ++i, time += std::chrono::minutes(periodMinutes)) records.push_back(generated(time, rng));

    // Listed records: `record.N = 50 hex bytes`, sent in the order of N after the generated ones.
    std::map<long, Bytes> listed;
    // The named keys (count, seed, start, per-block) have suffixes that are not digits, so this
    // loop skips them.
    for (const auto& [key, value] : state.reserved) {
        if (!key.starts_with(kPrefix)) continue;
        const std::string_view rest = std::string_view(key).substr(kPrefix.size());
        // At most nine digits are allowed, so std::stol always fits. The map orders keys by
        // number, so record.2 goes before record.10. record.07 and record.7 fall on the same
        // entry, and whichever comes later in state.reserved wins.
        if (rest.empty() || rest.size() > 9 || !std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
        auto bytes = parseHex(value);
        // One malformed listed record fails the whole list, not just that key.
        if (!bytes || bytes->size() != kRecordSize) {
            error = key + ": 50 hex bytes expected";
            return false;
        }
        listed[std::stol(std::string(rest))] = std::move(*bytes);
    }
    for (auto& [index, bytes] : listed) records.push_back(std::move(bytes));
    // Listed records come last, so the cap removes them first.
    if (records.size() > kMaxRecords) records.resize(kMaxRecords);
    return true;
}

void registerDownloadCommands(CommandTable& table)
{
    // The two lambdas share one Download, so each 'O' continues what the last 'L' on this table
    // started.
    const auto download = std::make_shared<Download>();
    table.add('L', [download](SignState& state, ByteView payload) { return startDownload(state, payload, *download); });
    table.add('O', [download](SignState& state, ByteView) { return nextBlock(state, *download); });
}

}  // namespace emu
