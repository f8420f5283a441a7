#pragma once

#include "Bytes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace emu {

inline constexpr std::size_t kMemorySize = 1024;
inline constexpr std::size_t kFactoryIdSize = 16;

// What the sign tells about itself in its 'n' reply.
struct Identification {
    std::array<std::uint8_t, kFactoryIdSize> factoryId{};
    std::uint8_t major = 5;
    std::uint8_t minor = 137;
    std::uint8_t radarType = 2;
    std::uint8_t dstRule = 1;
    std::uint8_t radarUnit = 1;
    std::uint8_t digits = '5';
    std::uint8_t fwType = 'R';
    // Payload bytes after the reply code: 23 is the full block; older
    // firmware may send fewer, and extra bytes come from `tail`.
    std::size_t size = 23;
    Bytes tail;

    Bytes replyPayload() const;  // 'n' and the block
};

// Everything the sign keeps. Keys of state that later commands will use are
// kept verbatim so that a scenario survives a save unchanged.
struct SignState {
    Identification ident;
    std::array<std::uint8_t, kMemorySize> memory{};
    std::vector<std::pair<std::string, std::string>> reserved;

    static SignState defaults();
};

// One "key = value" line; '#' starts a comment line. False with a message on error.
bool applyScenarioLine(SignState& state, std::string_view line, std::string& error);

// Lines applied on top of the built-in defaults; the error names the line.
bool loadScenario(SignState& state, std::string_view text, std::string& error);

std::string formatScenario(const SignState& state);

// The value of a kept key, nullptr without one.
const std::string* findKey(const SignState& state, std::string_view key);
// Keeps bytes under a key, in hex, replacing its value.
void keepKey(SignState& state, std::string_view key, ByteView data);
// The bytes of a key, of the fallback's size, the fallback when the scenario
// has none; nullopt and a note when the value is not that.
std::optional<Bytes> keyBytes(const SignState& state, std::string_view key, const Bytes& fallback, std::string& note);

}  // namespace emu
