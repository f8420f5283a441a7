/*
 * Emulates the radar's variable store and bootloader from scenario keys in state.reserved. A
 * variable read returns a built-in default unless radar.var.NAME holds a number; a write stores
 * the value there as decimal text. takeRefusal counts refusals down in the radar.var-refuse.NAME
 * and radar.boot-refuse keys. Both bootloader lambdas capture one shared BootImage created at
 * registration, so pages written through 0x84 build up until 0x81 release writes the image out.
 * Nothing here clears the image, so it keeps every page written for as long as the table holds the
 * handlers.
 */
#include "RadarService.h"

#include <array>
#include <fstream>
#include <memory>

namespace emu {

namespace {

constexpr std::uint8_t kRefused = 0xFF;
constexpr std::size_t kImageSize = 65536;
constexpr std::size_t kPageBytes = 512;
constexpr std::size_t kPages = kImageSize / kPageBytes;

std::string* find(SignState& state, const std::string& key)
{
    for (auto& [k, v] : state.reserved)
        if (k == key) return &v;
    return nullptr;
}

void put(SignState& state, const std::string& key, const std::string& value)
{
    if (std::string* v = find(state, key)) *v = value;
    else state.reserved.emplace_back(key, value);
}

// Takes one refusal from a counter key; true when one was left.
bool takeRefusal(SignState& state, const std::string& key)
{
    std::string* value = find(state, key);
    if (!value) return false;
    const auto left = parseNumber(*value);
    if (!left || *left <= 0) return false;
    *value = std::to_string(*left - 1);
    return true;
}

// The radar's defaults of the variables the program walks.
long defaultValue(const std::string& name)
{
    static const std::pair<const char*, long> defaults[] = {{"HI", 199}, {"LO", 5},  {"SP", 199}, {"SF", 1},
                                                            {"ST", 99},  {"UN", 1},  {"BN", 15},  {"RS", 44},
                                                            {"RA", 33},  {"MO", 6}};
    // A name not in the table reads as 0.
    for (const auto& [n, v] : defaults)
        if (name == n) return v;
    return 0;
}

CommandResult getVariable(SignState& state, ByteView payload)
{
    if (payload.size() < 4) return {{}, "radar variable get without a name"};
    // The two-letter name is taken from payload bytes 2 and 3; byte 1 is not read.
    const std::string name(payload.begin() + 2, payload.begin() + 4);
    if (takeRefusal(state, "radar.var-refuse." + name))
        return {{Bytes{0x19, kRefused, payload[2], payload[3], 0, 0}}, "radar variable " + name + " refused"};
    long value = defaultValue(name);
    if (const std::string* stored = find(state, "radar.var." + name))
        if (const auto n = parseNumber(*stored)) value = *n;
    // The value goes out low byte first, cut to 16 bits; the default 199 gives C7 00.
    return {{Bytes{0x19, 0, payload[2], payload[3], static_cast<std::uint8_t>(value & 0xFF),
                   static_cast<std::uint8_t>((value >> 8) & 0xFF)}},
            {}};
}

CommandResult setVariable(SignState& state, ByteView payload)
{
    if (payload.size() < 6) return {{}, "radar variable set without name and value"};
    const std::string name(payload.begin() + 2, payload.begin() + 4);
    if (takeRefusal(state, "radar.var-refuse." + name))
        return {{Bytes{0x13, kRefused}}, "radar variable " + name + " refused"};
    // Two bytes, low first: 2C 01 stores 300, kept as decimal text that getVariable reads back.
    const long value = payload[4] | (payload[5] << 8);
    put(state, "radar.var." + name, std::to_string(value));
    return {{Bytes{0x13, 0}}, "radar variable " + name + " = " + std::to_string(value)};
}

// What the bootloader received since start: unwritten bytes stay 0xFF.
struct BootImage {
    std::array<std::uint8_t, kImageSize> bytes;
    BootImage() { bytes.fill(0xFF); }
};

CommandResult poll(SignState&, ByteView)
{
    return {{Bytes{0x82, 0}}, {}};
}

CommandResult writePage(BootImage& image, SignState& state, ByteView payload)
{
    // Accepts only a full page: command byte, page number and 512 data bytes, 514 in total.
    if (payload.size() != 2 + kPageBytes)
        return {{Bytes{0x82, 1}}, "radar page write of " + std::to_string(payload.size()) + " bytes refused"};
    const std::size_t page = payload[1];
    // The general refusal counter is used first; the per-page counter is checked only when the
    // general one has none left, so one request never consumes both.
    if (takeRefusal(state, "radar.boot-refuse") || takeRefusal(state, "radar.boot-refuse." + std::to_string(page)))
        return {{Bytes{0x82, 1}}, "radar page " + std::to_string(page) + " refused"};
    // The page number is a single byte, so pages 128 to 255 lie past the 64 KiB image; they are
    // acknowledged with status 0 but not stored.
    if (page >= kPages) return {{Bytes{0x82, 0}}, "radar page " + std::to_string(page) + " ignored"};
    std::copy(payload.begin() + 2, payload.end(), image.bytes.begin() + static_cast<long>(page * kPageBytes));
    return {{Bytes{0x82, 0}}, "radar page " + std::to_string(page) + " written"};
}

CommandResult release(const BootImage& image, SignState& state, ByteView)
{
    // Status 1 unless radar.release-status holds a number, which is cut to its low byte.
    std::uint8_t status = 1;
    if (const std::string* value = find(state, "radar.release-status"))
        if (const auto n = parseNumber(*value)) status = static_cast<std::uint8_t>(*n);
    std::string note = "radar bootloader release " + std::to_string(status);
    if (const std::string* out = find(state, "radar.firmware-out")) {
        // The path is trimmed and the file truncated; it receives all 65536 bytes, 0xFF wherever
        // no page arrived. The note reports whether the stream was still good after the write.
        std::ofstream file(std::string(trim(*out)), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(image.bytes.data()), static_cast<std::streamsize>(image.bytes.size()));
        note += file ? ", image written" : ", image NOT written";
    }
    return {{Bytes{0x82, status}}, note};
}

}  // namespace

void registerRadarServiceCommands(CommandTable& table)
{
    auto image = std::make_shared<BootImage>();
    table.add(0x18, getVariable);
    table.add(0x17, setVariable);
    table.add(0x80, poll);
    table.add(0x84, [image](SignState& state, ByteView payload) { return writePage(*image, state, payload); });
    table.add(0x81, [image](SignState& state, ByteView payload) { return release(*image, state, payload); });
}

}  // namespace emu
