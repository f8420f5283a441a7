#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace emu {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// "AA 05 4E": upper-case pairs separated by one blank.
std::string toHex(ByteView bytes);

// Accepts pairs with or without blanks or commas between them ("AA 05", "aa05", "AA,05").
std::optional<Bytes> parseHex(std::string_view text);

// Decimal or 0x-prefixed hexadecimal, no sign.
std::optional<long> parseNumber(std::string_view text);

std::string_view trim(std::string_view text);

}  // namespace emu
