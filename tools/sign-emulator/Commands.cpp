/*
 * Implements the controller's basic commands over SignState.memory, and the table that dispatches
 * each frame on its first byte. Every handler gets the whole payload and returns its reply
 * payloads plus an optional note.
 */
#include "Commands.h"

#include <algorithm>

namespace emu {

namespace {

// Memory past 0x3FF reads as erased cells.
constexpr std::uint8_t kNoMemory = 0xFF;
constexpr std::size_t kReadLength = 16;
constexpr std::size_t kMaxWriteLength = 8;

CommandResult probe(SignState&, ByteView)
{
    return {{Bytes{'y'}}, {}};
}

CommandResult identification(SignState& state, ByteView)
{
    return {{state.ident.replyPayload()}, {}};
}

CommandResult readMemory(SignState& state, ByteView payload)
{
    if (payload.size() < 3) return {{}, "memory read without an address"};
    // The address is little endian: bytes 10 02 give 0x0210.
    const std::size_t address = payload[1] | (payload[2] << 8);
    // The reply echoes both address bytes and always carries 16 data bytes, with kNoMemory for
    // cells at or past kMemorySize.
    Bytes reply{']', payload[1], payload[2]};
    for (std::size_t i = 0; i < kReadLength; ++i)
        reply.push_back(address + i < kMemorySize ? state.memory[address + i] : kNoMemory);
    return {{reply}, {}};
}

CommandResult writeMemory(SignState& state, ByteView payload)
{
    if (payload.size() < 4) return {{}, "memory write without address and length"};
    const std::size_t address = payload[1] | (payload[2] << 8);
    std::size_t count = std::min<std::size_t>(payload[3], kMaxWriteLength);
    // The count is the smallest of the length byte, 8, and the data bytes actually sent, so length
    // 12 with 5 data bytes writes 5. Cells past kMemorySize are skipped, and ')' is sent either
    // way.
    count = std::min(count, payload.size() - 4);
    for (std::size_t i = 0; i < count; ++i)
        if (address + i < kMemorySize) state.memory[address + i] = payload[4 + i];
    return {{Bytes{')'}}, {}};
}

}  // namespace

void CommandTable::add(std::uint8_t code, CommandHandler handler)
{
    // A later add for the same code replaces the earlier handler.
    m_handlers[code] = std::move(handler);
}

const CommandHandler* CommandTable::find(std::uint8_t code) const
{
    // An empty std::function in a slot means that code has no handler.
    return m_handlers[code] ? &m_handlers[code] : nullptr;
}

void registerControllerCommands(CommandTable& table)
{
    table.add('Y', probe);
    table.add('N', identification);
    table.add('[', readMemory);
    table.add('(', writeMemory);
}

}  // namespace emu
