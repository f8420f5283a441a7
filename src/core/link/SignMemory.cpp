/*
 * Builds the memory read and write payloads: the command byte and the address low byte then high
 * byte, plus a count byte and the data for writes.
 */
#include "link/SignMemory.h"

#include "link/CommandCodes.h"

#include <algorithm>
#include <array>

QByteArray MemoryReadRequest(uint32_t address)
{
    QByteArray payload(3, '\0');
    payload[0] = static_cast<char>(Cmd::ReadMemory);
    // Only the low 16 bits of the address go out.
    payload[1] = static_cast<char>(address & 0xFF);
    payload[2] = static_cast<char>((address >> 8) & 0xFF);
    return payload;
}

QByteArray MemoryWriteRequest(uint32_t address, const uint8_t* data, uint32_t length)
{
    // Length 12 sends 8 bytes with count byte 8.
    const uint32_t n = std::min(length, MemoryWriteMax);
    std::array<uint8_t, MemoryWriteMax> bytes{};
    // With null data, n zero bytes go out, because the buffer starts zeroed.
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
