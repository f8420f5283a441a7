#include "ConnectCommands.h"

#include <algorithm>
#include <array>

namespace emu {

namespace {

// State kept as scenario text under these keys, so that 'R' and 'S' (which
// store what they are sent under the same keys) are read back by 'A' and 'T'.
constexpr std::string_view kGeneralKey = "param.general";      // 41 bytes after the code
constexpr std::string_view kStoringKey = "storing.block";      // 10 bytes after the code
constexpr std::string_view kRadarInfoKey = "radar.info";       // quoted text

constexpr std::size_t kGeneralSize = 41;

Bytes defaultGeneral()
{
    Bytes b(kGeneralSize, 0);
    const std::string_view ident = "EMU SIGN";
    std::copy(ident.begin(), ident.end(), b.begin());
    // unit, light min/max, speed min/max, limit, flash, mode, tolerance, schedule, dot flash
    const std::array<std::uint8_t, 11> values{0, 1, 100, 10, 90, 50, 70, 12, 2, 0, 0};
    std::copy(values.begin(), values.end(), b.begin() + 30);
    return b;
}

Bytes defaultStoring()
{
    // cosine 100 %, 15 minutes, classes from 10 in steps of 10, 100 cm, 100 cm, 150 m
    return {100, 0, 10, 10, 100, 0, 100, 0, 150, 0};
}

CommandResult withCode(std::uint8_t code, const std::optional<Bytes>& data, const std::string& note)
{
    if (!data) return {{}, note};
    Bytes reply{code};
    reply.insert(reply.end(), data->begin(), data->end());
    return {{reply}, {}};
}

CommandResult generalParams(SignState& state, ByteView)
{
    std::string note;
    const auto data = keyBytes(state, kGeneralKey, defaultGeneral(), note);
    return withCode('a', data, note);
}

CommandResult storingParams(SignState& state, ByteView)
{
    std::string note;
    const auto data = keyBytes(state, kStoringKey, defaultStoring(), note);
    return withCode('t', data, note);
}

// "text" with \\, \" and \xHH; nullopt when it is not such a text.
std::optional<Bytes> unquote(std::string_view text)
{
    text = trim(text);
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') return std::nullopt;
    text = text.substr(1, text.size() - 2);
    Bytes out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out.push_back(static_cast<std::uint8_t>(text[i]));
            continue;
        }
        if (i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == '"')) {
            out.push_back(static_cast<std::uint8_t>(text[++i]));
        } else if (i + 3 < text.size() && text[i + 1] == 'x') {
            const auto byte = parseHex(text.substr(i + 2, 2));
            if (!byte) return std::nullopt;
            out.push_back((*byte)[0]);
            i += 3;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

CommandResult radarInformation(SignState& state, ByteView)
{
    Bytes text = {'R', 'Z', 'V', '-', 'E', 'M', 'U', ' ', '1', '.', '0', '0', '\n', 'C', 'A', 'P', '=', '1'};
    if (const std::string* value = findKey(state, kRadarInfoKey)) {
        const auto quoted = unquote(*value);
        if (!quoted) return {{}, std::string(kRadarInfoKey) + ": quoted text expected"};
        text = *quoted;
    }
    Bytes reply{0x0E};
    reply.insert(reply.end(), text.begin(), text.end());
    return {{reply}, {}};
}

}  // namespace

void registerConnectCommands(CommandTable& table)
{
    table.add('A', generalParams);
    table.add('T', storingParams);
}

void registerRadarCommands(CommandTable& table)
{
    table.add(0x0E, radarInformation);
}

}  // namespace emu
