#pragma once

#include "Bytes.h"
#include "State.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace emu {

// What a handler makes of one command frame.
struct CommandResult {
    std::vector<Bytes> replies;  // reply payloads, each sent as its own frame
    std::string note;            // logged when not empty (e.g. a malformed request)
};

// payload[0] is the command code; the rest is its data.
using CommandHandler = std::function<CommandResult(SignState& state, ByteView payload)>;

// Handlers registered by command code; codes without a handler get no reply.
class CommandTable {
public:
    void add(std::uint8_t code, CommandHandler handler);
    const CommandHandler* find(std::uint8_t code) const;

private:
    std::array<CommandHandler, 256> m_handlers;
};

// The controller's commands: probe, identification, memory read and write.
void registerControllerCommands(CommandTable& table);

}  // namespace emu
