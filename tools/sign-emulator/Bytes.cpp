/*
 * Converts between bytes and the hex text used in logs and scenario values, and reads unsigned
 * numbers. hexDigit is the shared digit decoder: it returns -1 for anything other than 0-9, a-f or
 * A-F, so callers can reject the input.
 */
#include "Bytes.h"

#include <cctype>

namespace emu {

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string toHex(ByteView bytes)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i != 0) out += ' ';
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0x0F];
    }
    return out;
}

std::optional<Bytes> parseHex(std::string_view text)
{
    Bytes out;
    int high = -1;
    for (char c : text) {
        // Separators are allowed only between whole pairs: in "A 5" the blank follows a lone
        // digit, so the text fails.
        if (c == ' ' || c == '\t' || c == ',') {
            if (high >= 0) return std::nullopt;  // a lone digit
            continue;
        }
        const int d = hexDigit(c);
        if (d < 0) return std::nullopt;
        if (high < 0) {
            high = d;
        } else {
            out.push_back(static_cast<std::uint8_t>(high * 16 + d));
            high = -1;
        }
    }
    // An odd number of digits fails, while empty text gives an empty result rather than nullopt.
    if (high >= 0) return std::nullopt;
    return out;
}

std::optional<long> parseNumber(std::string_view text)
{
    text = trim(text);
    int base = 10;
    // Requiring more than two characters keeps a bare "0x" in base 10, where the 'x' then fails.
    // "0x1F" gives 31, but "1F" fails in base 10 because F is 15, which is not below 10.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty() || text.size() > 9) return std::nullopt;
    long value = 0;
    for (char c : text) {
        const int d = hexDigit(c);
        if (d < 0 || d >= base) return std::nullopt;
        value = value * base + d;
    }
    return value;
}

std::string_view trim(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

}  // namespace emu
