/*
 * Handlers for four maintenance commands, each taking the state and the request payload and
 * returning the reply payloads with a log text. Parameter blocks are kept without their command
 * byte.
 */
#include "MaintenanceCommands.h"

#include <algorithm>
#include <string>

namespace emu {

namespace {

constexpr std::size_t kGeneralParamsSize = 42;
constexpr std::size_t kStoringParamsSize = 11;

// The parameter blocks are kept as the sign received them, under keys that
// the saved state carries.
constexpr std::string_view kGeneralKey = "param.general";
constexpr std::string_view kStoringKey = "storing.block";
constexpr std::string_view kRecordPrefix = "record.";

CommandResult eraseRecords(SignState& state, ByteView)
{
    // Removes every reserved entry whose key starts with "record." and still replies 'u' when none
    // was there.
    const auto erased = std::erase_if(state.reserved, [](const auto& entry) { return entry.first.starts_with(kRecordPrefix); });
    return {{Bytes{'u'}}, "records erased: " + std::to_string(erased)};
}

CommandResult writeGeneralParams(SignState& state, ByteView payload)
{
    // The size includes the command byte, so 41 parameter bytes are stored. A wrong size gives no
    // reply, only the log text.
    if (payload.size() != kGeneralParamsSize) return {{}, "general parameters: 42 bytes expected"};
    keepKey(state, kGeneralKey, payload.subspan(1));
    return {{Bytes{'r'}}, {}};
}

CommandResult writeStoringParams(SignState& state, ByteView payload)
{
    if (payload.size() != kStoringParamsSize) return {{}, "storing parameters: 11 bytes expected"};
    keepKey(state, kStoringKey, payload.subspan(1));
    // Little-endian 16-bit values: bytes 0x10 0x27 at offsets 5 and 6 give 10000. The fields at 5,
    // 7 and 9 fill the 11-byte payload to its end.
    const auto u16 = [&](std::size_t at) { return std::to_string(payload[at] | (payload[at + 1] << 8)); };
    return {{Bytes{'s'}}, "storing cos=" + std::to_string(payload[1]) + " period=" + std::to_string(payload[2]) +
                              " lowest=" + std::to_string(payload[3]) + " step=" + std::to_string(payload[4]) +
                              " height=" + u16(5) + " offset=" + u16(7) + " distance=" + u16(9)};
}

CommandResult resetBluetooth(SignState&, ByteView)
{
    // Returns no reply payload and leaves the state as it was.
    return {{}, "bluetooth module reset"};
}

}  // namespace

void registerMaintenanceCommands(CommandTable& table)
{
    table.add('U', eraseRecords);
    table.add('R', writeGeneralParams);
    table.add('S', writeStoringParams);
    table.add('Z', resetBluetooth);
}

}  // namespace emu
