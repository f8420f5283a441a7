// Sign memory reads and writes, sent through the memory-map window whoever asks.
#include "link/SignMemory.h"

#include "app/MainForm.h"
#include "link/CommandCodes.h"
#include "link/ConnectionState.h"
#include "link/ControllerLink.h"
#include "service/MemoryReadForm.h"

#include <algorithm>
#include <array>

QByteArray MemoryReadRequest(uint32_t address)
{
    QByteArray payload(3, '\0');
    payload[0] = static_cast<char>(Cmd::ReadMemory);
    payload[1] = static_cast<char>(address & 0xFF);
    payload[2] = static_cast<char>((address >> 8) & 0xFF);
    return payload;
}

QByteArray MemoryWriteRequest(uint32_t address, const uint8_t* data, uint32_t length)
{
    const uint32_t n = std::min(length, MemoryWriteMax);
    std::array<uint8_t, MemoryWriteMax> bytes{};
    if (data)
        std::copy_n(data, n, bytes.begin());
    QByteArray payload(4, '\0');
    payload[0] = static_cast<char>(Cmd::WriteMemory);
    payload[1] = static_cast<char>(address & 0xFF);
    payload[2] = static_cast<char>((address >> 8) & 0xFF);
    payload[3] = static_cast<char>(n);
    payload.append(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(n));
    return payload;
}

namespace {

// Unsigned: nothing lies below MemoryAddressMin (0).
bool validAddress(uint32_t address)
{
    return address <= MemoryAddressMax;
}

} // namespace

bool ControllerLink::readMemory(uint32_t address, MemoryReadCallback onBlock)
{
    if (!validAddress(address)) {
        form_.Prompts.message(MemoryReadForm->InvalidAddressText);
        return false;
    }
    if (!SendRequest(MemoryReadRequest(address), Reply::MemoryBlock))
        return false;
    form_.Connection().PreviousMemoryReadAddress = form_.Connection().LastMemoryReadAddress;
    form_.Connection().LastMemoryReadAddress = static_cast<int32_t>(address);
    // The block that answers it must carry this address.
    form_.Exchange.MemoryReadAddress = static_cast<int32_t>(address);
    form_.Exchange.OnBlock = std::move(onBlock);
    return true;
}

bool ControllerLink::writeMemory(uint32_t address, QByteArrayView bytes, ReplyCallback onAck)
{
    if (!validAddress(address)) {
        form_.Prompts.message(MemoryReadForm->InvalidAddressText);
        return false;
    }
    const QByteArray request = MemoryWriteRequest(address, reinterpret_cast<const uint8_t*>(bytes.data()),
                                                  static_cast<uint32_t>(bytes.size()));
    if (!SendRequest(request, Reply::MemoryWritten))
        return false;
    form_.Exchange.OnAck = std::move(onAck);
    return true;
}

void TMemoryReadForm::ReadMemory(uint32_t address)
{
    MainForm->Link().readMemory(address);
}

void TMemoryReadForm::WriteMemory(uint32_t address, const uint8_t* data, uint32_t length)
{
    const QByteArray bytes = data ? QByteArray(reinterpret_cast<const char*>(data), std::min(length, MemoryWriteMax))
                                  : QByteArray(std::min(length, MemoryWriteMax), '\0');
    MainForm->Link().writeMemory(address, bytes);
}
