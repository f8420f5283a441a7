// Sign memory reads and writes, sent through the memory-map window whoever asks.
#include "link/SignMemory.h"

#include "app/MainForm.h"
#include "link/CommandCodes.h"
#include "link/ConnectionState.h"
#include "link/ControllerLink.h"
#include "service/MemoryReadForm.h"

#include <algorithm>
#include <utility>

namespace {

// Unsigned: nothing lies below MemoryAddressMin (0).
bool validAddress(uint32_t address)
{
    return address <= MemoryAddressMax;
}

} // namespace

// An invalid address or a failed send returns false and leaves the stored addresses untouched.
// Only after a successful send does the last address become the previous one and the new address
// get recorded.
bool ControllerLink::readMemory(uint32_t address, MemoryReadCallback onBlock)
{
    if (!validAddress(address)) {
        form_.Prompts().message(MemoryReadForm->InvalidAddressText);
        return false;
    }
    if (!SendRequest(MemoryReadRequest(address), Reply::MemoryBlock))
        return false;
    form_.Connection().PreviousMemoryReadAddress = form_.Connection().LastMemoryReadAddress;
    form_.Connection().LastMemoryReadAddress = static_cast<int32_t>(address);
    // The block that answers it must carry this address.
    exchange_.MemoryReadAddress = static_cast<int32_t>(address);
    exchange_.OnBlock = std::move(onBlock);
    return true;
}

// Checks the address the same way as readMemory. The acknowledge callback is stored only after the
// request has gone out.
bool ControllerLink::writeMemory(uint32_t address, QByteArrayView bytes, ReplyCallback onAck)
{
    if (!validAddress(address)) {
        form_.Prompts().message(MemoryReadForm->InvalidAddressText);
        return false;
    }
    const QByteArray request = MemoryWriteRequest(address, reinterpret_cast<const uint8_t*>(bytes.data()),
                                                  static_cast<uint32_t>(bytes.size()));
    if (!SendRequest(request, Reply::MemoryWritten))
        return false;
    exchange_.OnAck = std::move(onAck);
    return true;
}

void TMemoryReadForm::ReadMemory(uint32_t address)
{
    MainForm->Link().readMemory(address);
}

void TMemoryReadForm::WriteMemory(uint32_t address, const uint8_t* data, uint32_t length)
{
    // The length is capped at MemoryWriteMax. A null pointer writes that many zero bytes instead
    // of reading data.
    const QByteArray bytes = data ? QByteArray(reinterpret_cast<const char*>(data), std::min(length, MemoryWriteMax))
                                  : QByteArray(std::min(length, MemoryWriteMax), '\0');
    MainForm->Link().writeMemory(address, bytes);
}
