/*
 * Emulates the radar's record store from scenario keys. radarRecords collects the radar.record.N
 * entries in ascending N and appends the synthetic records that radar.generate asks for. Three
 * handlers serve them: singlePage lays the records into fixed 24-byte slots, severalPages cuts the
 * whole store into 264-byte multi pages through multiPages, optionally spoiling one length byte as
 * radar.hostile-length says, and erase deletes the record keys from the state. Every request
 * rebuilds the record list from the state, so changed keys take effect on the next command.
 */
#include "RadarData.h"

#include <algorithm>
#include <map>

namespace emu {

namespace {

constexpr std::string_view kRecordPrefix = "radar.record.";
constexpr std::string_view kGenerateKey = "radar.generate";
constexpr std::string_view kEraseStatusKey = "radar.erase-status";
constexpr std::string_view kHostileKey = "radar.hostile-length";

constexpr std::uint8_t kMarker = 0xAA;
constexpr std::uint8_t kFill = 0xFF;
constexpr std::size_t kPageBytes = 264;
// A single page is 11 slots of 24 bytes (marker, length 24, 22 data bytes): 264 bytes after the
// reply code.
constexpr std::size_t kSlots = 11;
constexpr std::size_t kSlotBytes = 24;
constexpr std::size_t kSlotData = 22;
// A multi page ends with at least one 0xFF, the format version and 7 more header bytes.
constexpr std::size_t kHeaderBytes = 8;
constexpr std::uint8_t kFormatVersion = 1;
// severalPages sends at most this many pages and lowers a larger request to it.
constexpr std::size_t kMaxPagesPerReply = 30;
constexpr std::size_t kMinRecord = 5;  // time and unit
// With marker and length byte, a record of this size takes 255 bytes, the most a length byte can
// state.
constexpr std::size_t kMaxRecord = 253;  // the length byte counts marker and itself too

// Generated records: every 15 minutes from 2026-01-01 00:15 UTC, km/h, 17 counts.
constexpr std::uint32_t kGeneratedStart = 1767225600u + 900u;
constexpr std::uint32_t kGeneratedStep = 900u;
constexpr std::uint8_t kKmh = 3;
constexpr std::size_t kKmhClasses = 17;
// What 2048 single pages hold.
constexpr long kMaxGenerated = 2048 * 11;

// Record i has time start + 900·i, low byte first, unit kKmh, then 17 counts (3i + 5k) mod 251;
// for example i = 1, k = 2 gives 13. That makes 22 bytes, exactly one slot's data.
Bytes generatedRecord(std::uint32_t i)
{
    const std::uint32_t time = kGeneratedStart + kGeneratedStep * i;
    Bytes record{static_cast<std::uint8_t>(time), static_cast<std::uint8_t>(time >> 8),
                 static_cast<std::uint8_t>(time >> 16), static_cast<std::uint8_t>(time >> 24), kKmh};
    for (std::uint32_t k = 0; k < kKmhClasses; ++k) record.push_back(static_cast<std::uint8_t>((3 * i + 5 * k) % 251));
    return record;
}

// The record number whose length byte is replaced, and by what; nullopt without the key.
std::optional<std::pair<std::size_t, std::uint8_t>> hostileLength(const SignState& state, std::string& note)
{
    // The value is "N L": a record index, a space and a length byte. For example "3 0" makes
    // record 3's length byte 0 in the multi pages. A malformed value leaves a note and no
    // override. Single pages always write 24 as the length.
    const std::string* value = findKey(state, kHostileKey);
    if (!value) return std::nullopt;
    const std::string_view text = trim(*value);
    const auto space = text.find(' ');
    const auto index = parseNumber(text.substr(0, space));
    const auto length = space == std::string_view::npos ? std::nullopt : parseNumber(trim(text.substr(space + 1)));
    if (!index || !length || *length > 255) {
        note = std::string(kHostileKey) + ": record number and length byte expected";
        return std::nullopt;
    }
    return std::make_pair(static_cast<std::size_t>(*index), static_cast<std::uint8_t>(*length));
}

// 0x10: page p holds records 11p to 11p+10 in slots of AA, 24, 22 data bytes;
// unused slots and the page after the last record are 0xFF.
CommandResult singlePage(SignState& state, ByteView payload)
{
    // The page number is two bytes, low byte first: a payload of 11 02 00 asks for page 2.
    if (payload.size() < 3) return {{}, "radar page request without a page number"};
    std::string note;
    const auto records = radarRecords(state, note);
    const std::size_t page = payload[1] | (payload[2] << 8);
    Bytes reply{0x10};
    for (std::size_t slot = 0; slot < kSlots; ++slot) {
        const std::size_t index = page * kSlots + slot;
        if (index >= records.size()) {
            reply.insert(reply.end(), kSlotBytes, kFill);
            continue;
        }
        // Longer records are cut to 22 bytes and shorter ones are zero-padded, so each slot stays
        // 24 bytes long.
        Bytes data = records[index];
        data.resize(kSlotData, 0);
        reply.push_back(kMarker);
        reply.push_back(static_cast<std::uint8_t>(kSlotBytes));
        reply.insert(reply.end(), data.begin(), data.end());
    }
    return {{reply}, note};
}

// The multi pages of the whole store: records as AA, L, data, as many as fit a
// page, then 0xFF fill, the version and 7 header bytes (page, record count).
std::vector<Bytes> multiPages(const std::vector<Bytes>& records, std::optional<std::pair<std::size_t, std::uint8_t>> hostile)
{
    std::vector<Bytes> pages;
    std::size_t next = 0;
    while (next < records.size()) {
        Bytes page;
        std::size_t count = 0;
        // A record costs its data plus marker and length, and it is added only while at least one
        // 0xFF can remain before the header, which allows 255 bytes of records. Generated 22-byte
        // records take 24 bytes each: 10 fit (240), and an 11th would reach 264. Because
        // kMaxRecord + 2 is 255, every accepted record fits an empty page, so each pass places at
        // least one.
        while (next < records.size() && page.size() + records[next].size() + 2 <= kPageBytes - kHeaderBytes - 1) {
            const Bytes& data = records[next];
            // The length byte counts the marker and itself, so a 22-byte record gets 24.
            std::uint8_t length = static_cast<std::uint8_t>(data.size() + 2);
            if (hostile && hostile->first == next) length = hostile->second;
            page.push_back(kMarker);
            page.push_back(length);
            page.insert(page.end(), data.begin(), data.end());
            ++next;
            ++count;
        }
        // Fill up to 256 bytes; the 8-byte header then brings the page to 264: version, page
        // number low and high, record count, four zeros.
        page.resize(kPageBytes - kHeaderBytes, kFill);
        const std::size_t number = pages.size();
        const Bytes header{kFormatVersion, static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
                           static_cast<std::uint8_t>(count), 0, 0, 0, 0};
        page.insert(page.end(), header.begin(), header.end());
        pages.push_back(std::move(page));
    }
    return pages;
}

CommandResult severalPages(SignState& state, ByteView payload)
{
    if (payload.size() < 4) return {{}, "radar pages request without page and count"};
    std::string note;
    const auto records = radarRecords(state, note);
    const auto hostile = hostileLength(state, note);
    // first is little-endian from bytes 1 and 2 and the count is byte 3. Pages past the end of the
    // store are sent as 264 bytes of 0xFF, so the reply is always 1 + 264·count bytes; a count of
    // 0 gives just 0x24.
    const std::size_t first = payload[1] | (payload[2] << 8);
    std::size_t count = payload[3];
    if (count > kMaxPagesPerReply) {
        note = "radar pages request for " + std::to_string(count) + " pages: " + std::to_string(kMaxPagesPerReply) + " sent";
        count = kMaxPagesPerReply;
    }
    // Every page of the store is built on each request, not only the pages asked for.
    const auto pages = multiPages(records, hostile);
    Bytes reply{0x24};
    for (std::size_t p = first; p < first + count; ++p) {
        if (p < pages.size()) reply.insert(reply.end(), pages[p].begin(), pages[p].end());
        else reply.insert(reply.end(), kPageBytes, kFill);
    }
    return {{reply}, note};
}

CommandResult erase(SignState& state, ByteView)
{
    // radar.erase-status sets the reply's status byte, 0 by default; a value that is not a byte
    // gets no reply bytes, only a note. Status 0xFF is answered but leaves the records in place.
    std::uint8_t status = 0;
    if (const std::string* value = findKey(state, kEraseStatusKey)) {
        const auto n = parseNumber(*value);
        if (!n || *n > 255) return {{}, std::string(kEraseStatusKey) + ": byte expected"};
        status = static_cast<std::uint8_t>(*n);
    }
    if (status == 0xFF) return {{Bytes{0x13, status}}, "radar erase refused"};
    std::string dropped;
    // The count, generated records included, serves only the note. Afterwards every radar.record.*
    // key and radar.generate are gone, so later page requests get 0xFF pages.
    std::size_t count = radarRecords(state, dropped).size();
    std::erase_if(state.reserved, [](const auto& entry) {
        return entry.first.starts_with(kRecordPrefix) || entry.first == kGenerateKey;
    });
    return {{Bytes{0x13, status}}, "radar records erased: " + std::to_string(count)};
}

}  // namespace

std::vector<Bytes> radarRecords(const SignState& state, std::string& note)
{
    // A map, so records come out in ascending N whatever order the keys were written in; a
    // repeated N keeps its last value.
    std::map<long, Bytes> numbered;
    std::size_t generated = 0;
    for (const auto& [key, value] : state.reserved) {
        if (key == kGenerateKey) {
            const auto n = parseNumber(value);
            // A count above kMaxGenerated, or one that is not a number, is ignored with a note.
            // note keeps only the most recent problem found.
            if (!n || *n > kMaxGenerated) note = std::string(kGenerateKey) + ": count up to 22528 expected";
            else generated = static_cast<std::size_t>(*n);
            continue;
        }
        if (!key.starts_with(kRecordPrefix)) continue;
        const auto n = parseNumber(std::string_view(key).substr(kRecordPrefix.size()));
        auto bytes = parseHex(value);
        if (!n || !bytes || bytes->size() < kMinRecord || bytes->size() > kMaxRecord) {
            note = key + ": time, unit and counts as hex bytes expected";
            continue;
        }
        numbered[*n] = std::move(*bytes);
    }
    std::vector<Bytes> records;
    records.reserve(numbered.size() + generated);
    for (auto& [n, bytes] : numbered) records.push_back(std::move(bytes));
    for (std::size_t i = 0; i < generated; ++i) records.push_back(generatedRecord(static_cast<std::uint32_t>(i)));
    return records;
}

void registerRadarDataCommands(CommandTable& table)
{
    table.add(0x11, singlePage);
    table.add(0x23, severalPages);
    table.add(0x12, erase);
}

}  // namespace emu
