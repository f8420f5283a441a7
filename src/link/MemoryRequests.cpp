// Sign memory reads and writes, sent through the memory-map window whoever asks.
#include "link/SignMemory.h"

#include "app/MainForm.h"
#include "link/CommandCodes.h"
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

void TMemoryReadForm::ReadMemory(uint32_t address)
{
    if (!validAddress(address)) {
        MainForm->Prompts.message(InvalidAddressText);
        return;
    }
    MainForm->SendRequest(MemoryReadRequest(address), Reply::MemoryBlock);
}

void TMemoryReadForm::WriteMemory(uint32_t address, const uint8_t* data, uint32_t length)
{
    if (!validAddress(address)) {
        MainForm->Prompts.message(InvalidAddressText);
        return;
    }
    MainForm->SendRequest(MemoryWriteRequest(address, data, length), Reply::MemoryWritten);
}
