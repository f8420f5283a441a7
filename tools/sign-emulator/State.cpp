/*
 * Holds the sign's state and its text form. SignState::defaults builds a starting identity and
 * memory image. applyScenarioLine applies one "key = value" line and loadScenario feeds it a whole
 * text line by line; formatScenario writes a state back in the same syntax so that it loads again.
 * Identification fields and memory bytes have their own parsers, while keys under the reserved
 * prefixes are kept as raw strings in state.reserved, in the order they were first set. findKey,
 * keepKey and keyBytes are the accessors command modules use on those entries: keepKey stores
 * bytes as hex, and keyBytes checks their length against a fallback.
 */
#include "State.h"

#include <cstdio>
#include <optional>

namespace emu {

namespace {

// Prefixes of state that later commands will own; kept, not yet used.
constexpr std::string_view kReservedPrefixes[] = {
    "param.", "schedule.", "special-day.", "clock.", "storing.", "bluetooth.",
    "modem.", "record.", "radar.", "firmware.", "bootloader.",
};

// Takes a quoted single character, so 'h' gives 0x68, or any number parseNumber accepts up to 255.
std::optional<std::uint8_t> parseByte(std::string_view text)
{
    text = trim(text);
    if (text.size() == 3 && text.front() == '\'' && text.back() == '\'')
        return static_cast<std::uint8_t>(text[1]);
    const auto n = parseNumber(text);
    if (!n || *n > 0xFF) return std::nullopt;
    return static_cast<std::uint8_t>(*n);
}

std::string formatByte(std::uint8_t b)
{
    // Printable characters other than quote and backslash are written as 'c', which parseByte
    // reads back; all other values, space included, are written as decimal.
    if (b >= 0x21 && b <= 0x7E && b != '\'' && b != '\\') return std::string("'") + static_cast<char>(b) + "'";
    return std::to_string(b);
}

int hexValue(char c)
{
    // Returns -1 for a character that is not a hex digit.
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "text" with \\, \" and \xHH, so that any byte can be written.
std::optional<Bytes> parseQuoted(std::string_view text)
{
    text = trim(text);
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') return std::nullopt;
    text = text.substr(1, text.size() - 2);
    Bytes out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // A bare quote inside the string is rejected; the only way to include one is \".
        if (c == '"') return std::nullopt;
        if (c != '\\') {
            out.push_back(static_cast<std::uint8_t>(c));
            continue;
        }
        if (++i >= text.size()) return std::nullopt;
        c = text[i];
        if (c == '\\' || c == '"') {
            out.push_back(static_cast<std::uint8_t>(c));
        } else if (c == 'x' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<std::uint8_t>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

std::string formatQuoted(ByteView bytes)
{
    std::string out = "\"";
    for (std::uint8_t b : bytes) {
        if (b == '"' || b == '\\') {
            out += '\\';
            out += static_cast<char>(b);
        } else if (b >= 0x20 && b <= 0x7E) {
            out += static_cast<char>(b);
        } else {
            // Other bytes are written as \xHH; buf holds those four characters and the terminator.
            char buf[5];
            std::snprintf(buf, sizeof buf, "\\x%02X", b);
            out += buf;
        }
    }
    return out + "\"";
}

bool setFactoryId(Identification& ident, const std::optional<Bytes>& bytes, std::string& error)
{
    // nullopt here means the value did not parse. A shorter identifier is zero-padded to 16 bytes.
    if (!bytes || bytes->size() > kFactoryIdSize) {
        error = "factory identifier: at most 16 bytes, quoted or hex";
        return false;
    }
    ident.factoryId.fill(0);
    std::copy(bytes->begin(), bytes->end(), ident.factoryId.begin());
    return true;
}

std::uint8_t* identByteField(Identification& ident, std::string_view key)
{
    // Maps the single-byte ident keys to their fields; nullptr lets applyScenarioLine try the
    // other keys.
    if (key == "ident.major") return &ident.major;
    if (key == "ident.minor") return &ident.minor;
    if (key == "ident.radar-type") return &ident.radarType;
    if (key == "ident.dst-rule") return &ident.dstRule;
    if (key == "ident.radar-unit") return &ident.radarUnit;
    if (key == "ident.digits") return &ident.digits;
    if (key == "ident.fw-type") return &ident.fwType;
    return nullptr;
}

}  // namespace

Bytes Identification::replyPayload() const
{
    // The block is the factory id followed by seven single-byte fields, 23 bytes, resized to size.
    // Size 20, for example, keeps the id, major, minor, radar type and DST rule. The reply is then
    // 'n', the block and the tail.
    Bytes block(factoryId.begin(), factoryId.end());
    block.insert(block.end(), {major, minor, radarType, dstRule, radarUnit, digits, fwType});
    block.resize(size);
    Bytes payload{'n'};
    payload.insert(payload.end(), block.begin(), block.end());
    payload.insert(payload.end(), tail.begin(), tail.end());
    return payload;
}

SignState SignState::defaults()
{
    SignState s;
    const std::string_view id = "EMU-0001";
    std::copy(id.begin(), id.end(), s.ident.factoryId.begin());
    // Clock settings: daylight saving on, network time sync off, zone +1 h.
    s.memory[0x6A] = 0xB0;
    s.memory[0x6E] = 0xB0;
    s.memory[0x6F] = 0xB1;
    // Configuration block: own collector, radar 'h', km/h, Central Europe, 2.5 digits, release.
    const std::string_view config = "ShKE5R";
    std::copy(config.begin(), config.end(), s.memory.begin() + 0x200);
    // Flash timing On, Off, Delay in base steps.
    s.memory[0x220] = 0xB5;
    s.memory[0x221] = 0xB5;
    s.memory[0x222] = 0xB0;
    return s;
}

bool applyScenarioLine(SignState& state, std::string_view line, std::string& error)
{
    line = trim(line);
    // Blank lines and lines starting with # are accepted and change nothing.
    if (line.empty() || line.front() == '#') return true;
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) {
        error = "expected key = value";
        return false;
    }
    // Only the first '=' splits the line, so the value may contain more of them.
    const std::string_view key = trim(line.substr(0, eq));
    const std::string_view value = trim(line.substr(eq + 1));

    // Order matters: exact ident keys are tested before the prefix tests, and memory.fill before
    // memory.ADDRESS.
    if (key == "ident.factory-id") return setFactoryId(state.ident, parseQuoted(value), error);
    if (key == "ident.factory-id.hex") return setFactoryId(state.ident, parseHex(value), error);
    if (std::uint8_t* field = identByteField(state.ident, key)) {
        const auto b = parseByte(value);
        if (!b) {
            error = "expected a byte: 0 to 255, 0xHH or 'c'";
            return false;
        }
        *field = *b;
        return true;
    }
    if (key == "ident.size") {
        const auto n = parseNumber(value);
        if (!n || *n > 23) {
            error = "ident.size: 0 to 23";
            return false;
        }
        state.ident.size = static_cast<std::size_t>(*n);
        return true;
    }
    if (key == "ident.tail") {
        const auto bytes = parseHex(value);
        if (!bytes || bytes->size() > 200) {
            error = "ident.tail: hex bytes";
            return false;
        }
        state.ident.tail = *bytes;
        return true;
    }
    if (key == "memory.fill") {
        const auto b = parseByte(value);
        if (!b) {
            error = "memory.fill: expected a byte";
            return false;
        }
        state.memory.fill(*b);
        return true;
    }
    if (key.starts_with("memory.")) {
        // ADDRESS is any form parseNumber accepts. A range that would end past kMemorySize is
        // rejected as a whole, leaving memory unchanged.
        const auto address = parseNumber(key.substr(7));
        const auto bytes = parseHex(value);
        if (!address || !bytes) {
            error = "memory.ADDRESS = hex bytes";
            return false;
        }
        if (static_cast<std::size_t>(*address) + bytes->size() > kMemorySize) {
            error = "memory range runs past 0x3FF";
            return false;
        }
        std::copy(bytes->begin(), bytes->end(), state.memory.begin() + *address);
        return true;
    }
    // Any key under a reserved prefix is accepted without checking its value. A repeated key is
    // overwritten in place and keeps its first position, so formatScenario writes it only once.
    for (std::string_view prefix : kReservedPrefixes) {
        if (key.starts_with(prefix)) {
            for (auto& [k, v] : state.reserved) {
                if (k == key) {
                    v = value;
                    return true;
                }
            }
            state.reserved.emplace_back(key, value);
            return true;
        }
    }
    error = "unknown key '" + std::string(key) + "'";
    return false;
}

bool loadScenario(SignState& state, std::string_view text, std::string& error)
{
    int lineNo = 0;
    // Stops at the first bad line, but the lines before it have already changed the state; line
    // numbers count from 1.
    while (!text.empty()) {
        ++lineNo;
        const auto nl = text.find('\n');
        const std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        std::string lineError;
        if (!applyScenarioLine(state, line, lineError)) {
            error = "line " + std::to_string(lineNo) + ": " + lineError;
            return false;
        }
    }
    return true;
}

std::string formatScenario(const SignState& state)
{
    const Identification& id = state.ident;
    std::string out = "# sign-emulator state\n";
    std::size_t idLength = kFactoryIdSize;
    while (idLength > 0 && id.factoryId[idLength - 1] == 0) --idLength;
    out += "ident.factory-id = " + formatQuoted(ByteView(id.factoryId.data(), idLength)) + "\n";
    out += "ident.major = " + std::to_string(id.major) + "\n";
    out += "ident.minor = " + std::to_string(id.minor) + "\n";
    out += "ident.radar-type = " + formatByte(id.radarType) + "\n";
    out += "ident.dst-rule = " + formatByte(id.dstRule) + "\n";
    out += "ident.radar-unit = " + formatByte(id.radarUnit) + "\n";
    out += "ident.digits = " + formatByte(id.digits) + "\n";
    out += "ident.fw-type = " + formatByte(id.fwType) + "\n";
    out += "ident.size = " + std::to_string(id.size) + "\n";
    if (!id.tail.empty()) out += "ident.tail = " + toHex(id.tail) + "\n";
    // The whole memory is written in 16-byte memory.0xAAA lines, so loading the text restores
    // every byte whatever memory.fill had set.
    for (std::size_t a = 0; a < kMemorySize; a += 16) {
        char key[32];
        std::snprintf(key, sizeof key, "memory.0x%03zX = ", a);
        out += key + toHex(ByteView(state.memory.data() + a, 16)) + "\n";
    }
    // Reserved entries are written verbatim, in their stored order.
    for (const auto& [k, v] : state.reserved) out += k + " = " + v + "\n";
    return out;
}

const std::string* findKey(const SignState& state, std::string_view key)
{
    for (const auto& [k, v] : state.reserved)
        if (k == key) return &v;
    return nullptr;
}

void keepKey(SignState& state, std::string_view key, ByteView data)
{
    // The value is stored as hex text, either replacing the existing entry in place or appended as
    // a new one.
    const std::string value = toHex(data);
    for (auto& [k, v] : state.reserved) {
        if (k == key) {
            v = value;
            return;
        }
    }
    state.reserved.emplace_back(std::string(key), value);
}

// fallback also gives the expected length. A missing key yields the fallback; a present one must
// parse as hex of exactly that size, or the result is nullopt with a note naming the size.
std::optional<Bytes> keyBytes(const SignState& state, std::string_view key, const Bytes& fallback, std::string& note)
{
    const std::string* value = findKey(state, key);
    if (!value) return fallback;
    auto bytes = parseHex(*value);
    if (!bytes || bytes->size() != fallback.size()) {
        note = std::string(key) + ": " + std::to_string(fallback.size()) + " hex bytes expected";
        return std::nullopt;
    }
    return bytes;
}

}  // namespace emu
