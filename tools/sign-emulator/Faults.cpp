/*
 * Turns fault rule text into Fault values and keeps the armed ones. One table maps each kind to
 * its rule name and to whether it takes a value, and parseFaultKind, faultKindName and parseFault
 * all search it, so a kind added there is known to all three. parseFault splits the rule into
 * words, reads the kind (with an optional "-once" suffix), then the options in any order, and at
 * the end fills in defaults or refuses values that are missing. FaultSet::take is called once per
 * reply and returns the faults that hit it, counting down those with a limit.
 */
#include "Faults.h"

#include <algorithm>

namespace emu {

namespace {

struct KindName {
    FaultKind kind;
    std::string_view name;
    bool takesValue;
};

// Every lookup returns the first entry whose name or kind matches. takesValue decides whether
// parseFault reads a bare word as the fault's value.
constexpr KindName kKinds[] = {
    {FaultKind::Silent, "silent", false},     {FaultKind::Delay, "delay", true},
    {FaultKind::BadCrc, "bad-crc", false},    {FaultKind::NoLineFeed, "no-lf", false},
    {FaultKind::Split, "split", true},        {FaultKind::Garbage, "garbage", true},
    {FaultKind::Double, "double", false},     {FaultKind::Hangup, "hangup", true},
    {FaultKind::Noise, "noise", true},        {FaultKind::Refusal, "refusal", false},
    {FaultKind::Stray, "stray", true},        {FaultKind::Copy, "copy", true},
};

// Given to "noise" when no value follows; it is stored in valueMs although it counts bytes.
constexpr int kDefaultNoiseBytes = 64;

// Used when "garbage" gets no bytes: none of them starts a frame.
const Bytes kDefaultGarbage{0x00, 0xFF, 0x55};

// Cuts at blanks and tabs. The loop ends only because trim removes the leading blanks left after
// each cut, so a run of blanks yields no empty word: "  delay  500 once" gives "delay", "500",
// "once".
std::vector<std::string_view> words(std::string_view text)
{
    std::vector<std::string_view> out;
    text = trim(text);
    while (!text.empty()) {
        const auto end = text.find_first_of(" \t");
        out.push_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : trim(text.substr(end));
    }
    return out;
}

}  // namespace

std::optional<FaultKind> parseFaultKind(std::string_view name)
{
    for (const auto& k : kKinds)
        if (k.name == name) return k.kind;
    return std::nullopt;
}

std::string_view faultKindName(FaultKind kind)
{
    for (const auto& k : kKinds)
        if (k.kind == kind) return k.name;
    // Reached only for a kind missing from kKinds.
    return "?";
}

std::string Fault::describe() const
{
    std::string out(faultKindName(kind));
    // Garbage and stray show their bytes in hex, the timed kinds their number, and the other kinds
    // only their name.
    if (kind == FaultKind::Garbage || kind == FaultKind::Stray) out += " " + toHex(garbage);
    else if (kind == FaultKind::Delay || kind == FaultKind::Split || kind == FaultKind::Hangup ||
             kind == FaultKind::Noise || kind == FaultKind::Copy)
        out += " " + std::to_string(valueMs);
    if (command) {
        // A printable code other than the blank is shown as itself, e.g. "cmd=N"; any other byte
        // is shown as "cmd=0x" followed by its hex.
        if (*command > 0x20 && *command < 0x7F) out += std::string(" cmd=") + static_cast<char>(*command);
        else out += " cmd=0x" + toHex(Bytes{*command});
    }
    // A remaining of -1 means no limit, so no count is shown.
    if (remaining >= 0) out += " count=" + std::to_string(remaining);
    return out;
}

std::optional<Fault> parseFault(std::string_view faultText, std::string& error)
{
    const auto w = words(faultText);
    if (w.empty()) {
        error = "empty fault";
        return std::nullopt;
    }
    std::string_view name = w[0];
    Fault fault;
    // "delay-once 500" is read as "delay 500 once". The suffix is stripped before the lookup, but
    // an unknown kind is reported as the user typed it.
    if (name.ends_with("-once")) {
        name.remove_suffix(5);
        fault.remaining = 1;
    }
    const auto* kind = std::find_if(std::begin(kKinds), std::end(kKinds), [&](const KindName& k) { return k.name == name; });
    if (kind == std::end(kKinds)) {
        error = "unknown fault '" + std::string(w[0]) + "'";
        return std::nullopt;
    }
    fault.kind = kind->kind;
    bool valueSeen = false;
    // Options may come in any order. A later "once" or "count=" replaces an earlier one.
    for (std::size_t i = 1; i < w.size(); ++i) {
        const std::string_view word = w[i];
        if (word == "once") {
            fault.remaining = 1;
        } else if (word.starts_with("count=")) {
            const auto n = parseNumber(word.substr(6));
            if (!n || *n < 1) {
                error = "count=N with N >= 1";
                return std::nullopt;
            }
            fault.remaining = static_cast<int>(*n);
        } else if (word.starts_with("cmd=")) {
            const std::string_view c = word.substr(4);
            // A single character is the code itself. A longer value must start with "0x" and be at
            // most 0xFF, so "cmd=78" is refused while "cmd=0x78" is accepted.
            if (c.size() == 1) {
                fault.command = static_cast<std::uint8_t>(c[0]);
            } else if (const auto n = parseNumber(c); n && c.starts_with("0x") && *n <= 0xFF) {
                fault.command = static_cast<std::uint8_t>(*n);
            } else {
                error = "cmd=C or cmd=0xHH";
                return std::nullopt;
            }
        } else if (kind->takesValue && !valueSeen) {
            valueSeen = true;
            if (fault.kind == FaultKind::Garbage || fault.kind == FaultKind::Stray) {
                const auto bytes = parseHex(word);
                if (!bytes || bytes->empty()) {
                    error = std::string(name) + " takes hex bytes without blanks, e.g. 00FF55";
                    return std::nullopt;
                }
                fault.garbage = *bytes;
            } else {
                const auto n = parseNumber(word);
                if (!n) {
                    error = "expected milliseconds, got '" + std::string(word) + "'";
                    return std::nullopt;
                }
                fault.valueMs = static_cast<int>(*n);
            }
        } else {
            error = "unexpected '" + std::string(word) + "'";
            return std::nullopt;
        }
    }
    // Defaults and checks that need every word read. "hangup" may omit its value and then keeps 0,
    // meaning the line does not come back. "copy" without a value keeps 0 and is refused just
    // below.
    if (fault.kind == FaultKind::Garbage && fault.garbage.empty()) fault.garbage = kDefaultGarbage;
    if (fault.kind == FaultKind::Noise && !valueSeen) fault.valueMs = kDefaultNoiseBytes;
    if (fault.kind == FaultKind::Stray && !valueSeen) {
        error = "stray needs the frame's payload in hex, e.g. 7800";
        return std::nullopt;
    }
    if ((fault.kind == FaultKind::Delay || fault.kind == FaultKind::Split) && !valueSeen) {
        error = std::string(name) + " needs milliseconds";
        return std::nullopt;
    }
    // At 0 ms a copy would only ever follow its original, which `double` covers.
    if (fault.kind == FaultKind::Copy && fault.valueMs <= 0) {
        error = "copy needs milliseconds above 0";
        return std::nullopt;
    }
    return fault;
}

void FaultSet::add(Fault fault)
{
    m_faults.push_back(std::move(fault));
}

void FaultSet::clear()
{
    m_faults.clear();
}

void FaultSet::clear(FaultKind kind)
{
    std::erase_if(m_faults, [kind](const Fault& f) { return f.kind == kind; });
}

// A fault without a command hits every reply. Each hit is copied before the count goes down, so a
// "once" fault is returned with remaining 1 and then erased. A fault with remaining -1 is never
// counted down and never erased. Example: count=2 hits two replies and is gone before the third.
std::vector<Fault> FaultSet::take(std::uint8_t command)
{
    std::vector<Fault> hit;
    for (Fault& f : m_faults) {
        if (f.command && *f.command != command) continue;
        hit.push_back(f);
        if (f.remaining > 0) --f.remaining;
    }
    std::erase_if(m_faults, [](const Fault& f) { return f.remaining == 0; });
    return hit;
}

}  // namespace emu
