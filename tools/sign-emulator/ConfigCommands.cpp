/*
 * Emulates the configuration commands. Written blocks are kept as hex text in SignState.reserved,
 * so scenarios can preset them and later reads return them, while the factory identifier goes into
 * state.ident instead. Each write needs an exact payload size and answers with one acknowledgement
 * byte. The modem read builds its reply from the stored keys or from defaults.
 */
#include "ConfigCommands.h"

#include <algorithm>
#include <string>

namespace emu {

namespace {

constexpr std::size_t kBluetoothSize = 33;  // 'C', name 16, password 16
constexpr std::size_t kFactoryIdSize = 17;  // 'G', identifier 16
constexpr std::size_t kModemWriteSize = 105;
constexpr std::size_t kModemSettingsSize = 104;  // PIN 4, APN 30, server 50, user 10, password 10
constexpr std::size_t kModemVersionSize = 10;
constexpr std::size_t kNameSize = 16;

constexpr std::string_view kBluetoothKey = "bluetooth.block";  // 32 bytes as sent
constexpr std::string_view kModemStateKey = "modem.state";     // number, 0 = off
constexpr std::string_view kModemSettingsKey = "modem.settings";  // 104 bytes as sent
constexpr std::string_view kModemVersionKey = "modem.version";    // up to 10 hex bytes, empty for none

const std::string* value(const SignState& state, std::string_view key)
{
    for (const auto& [k, v] : state.reserved)
        if (k == key) return &v;
    return nullptr;
}

void store(SignState& state, std::string_view key, const std::string& text)
{
    for (auto& [k, v] : state.reserved) {
        if (k == key) {
            v = text;
            return;
        }
    }
    state.reserved.emplace_back(std::string(key), text);
}

void putText(Bytes& bytes, std::size_t at, std::size_t width, std::string_view text)
{
    // At most width characters are copied, and the rest of the field keeps its zeros. A text of
    // the full width therefore has no terminating zero.
    std::copy_n(text.begin(), std::min(width, text.size()), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

Bytes defaultModemSettings()
{
    // The offsets follow the 104-byte layout: PIN at 0, APN at 4 and server at 34. The user at 84
    // and password at 94 stay zero.
    Bytes b(kModemSettingsSize, 0);
    putText(b, 0, 4, "1234");
    putText(b, 4, 30, "internet");
    putText(b, 34, 50, "10.0.0.1:5000");
    return b;
}

// Text up to its first zero, for the notes.
std::string textOf(ByteView field)
{
    // When the field has no zero, the whole field is taken.
    const auto end = std::find(field.begin(), field.end(), 0);
    return std::string(field.begin(), end);
}

CommandResult writeBluetooth(SignState& state, ByteView payload)
{
    if (payload.size() != kBluetoothSize) return {{}, "bluetooth: 33 bytes expected"};
    // The 32 bytes after the code are stored as hex, and only the name goes into the note.
    store(state, kBluetoothKey, toHex(payload.subspan(1)));
    // The password stays out of the log.
    return {{Bytes{'c'}}, "bluetooth name " + textOf(payload.subspan(1, kNameSize))};
}

CommandResult writeFactoryId(SignState& state, ByteView payload)
{
    if (payload.size() != kFactoryIdSize) return {{}, "factory identifier: 17 bytes expected"};
    std::copy(payload.begin() + 1, payload.end(), state.ident.factoryId.begin());
    return {{Bytes{'g'}}, "factory identifier " + textOf(payload.subspan(1))};
}

CommandResult readModemSettings(SignState& state, ByteView)
{
    long modemState = 1;
    if (const std::string* text = value(state, kModemStateKey)) {
        const auto n = parseNumber(*text);
        // A missing key gives state 1. A present key must parse as a number up to 255, or the
        // command sends no reply, only the note.
        if (!n || *n > 0xFF) return {{}, std::string(kModemStateKey) + ": 0 to 255 expected"};
        modemState = *n;
    }
    Bytes settings = defaultModemSettings();
    if (const std::string* text = value(state, kModemSettingsKey)) {
        const auto bytes = parseHex(*text);
        if (!bytes || bytes->size() != kModemSettingsSize)
            return {{}, std::string(kModemSettingsKey) + ": 104 hex bytes expected"};
        settings = *bytes;
    }
    Bytes version = {'V', '1', '.', '0', '7'};
    if (const std::string* text = value(state, kModemVersionKey)) {
        // Blank text means an empty version, which is sent as ten zero bytes; otherwise the text
        // must hold at most 10 hex bytes.
        const auto bytes = trim(*text).empty() ? std::optional<Bytes>(Bytes{}) : parseHex(*text);
        if (!bytes || bytes->size() > kModemVersionSize)
            return {{}, std::string(kModemVersionKey) + ": at most 10 hex bytes expected"};
        version = *bytes;
    }
    // The version is padded with zeros to 10 bytes, so the default "V1.07" gets five zeros. The
    // reply is 'w', the state byte, 104 settings bytes and 10 version bytes, 116 in all.
    version.resize(kModemVersionSize, 0);
    Bytes reply{'w', static_cast<std::uint8_t>(modemState)};
    reply.insert(reply.end(), settings.begin(), settings.end());
    reply.insert(reply.end(), version.begin(), version.end());
    return {{reply}, {}};
}

CommandResult writeModemSettings(SignState& state, ByteView payload)
{
    if (payload.size() != kModemWriteSize) return {{}, "modem settings: 105 bytes expected"};
    // The 104 bytes are stored in the same hex form that readModemSettings parses back. In the
    // note, the payload offsets are the field offsets plus one for the code byte, so the APN
    // starts at 5 and the server at 35.
    store(state, kModemSettingsKey, toHex(payload.subspan(1)));
    // PIN and APN password stay out of the log.
    return {{Bytes{'#'}}, "modem apn " + textOf(payload.subspan(5, 30)) + " server " + textOf(payload.subspan(35, 50))};
}

}  // namespace

void registerConfigCommands(CommandTable& table)
{
    table.add('C', writeBluetooth);
    table.add('G', writeFactoryId);
    table.add('W', readModemSettings);
    table.add('@', writeModemSettings);
}

}  // namespace emu
