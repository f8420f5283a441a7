#pragma once

#include "Bytes.h"

#include <cstdint>
#include <optional>
#include <string>

namespace emu {

// The radar's framing on the same line: F3, payload, CRC-16 low then high, FC;
// between start and end each F3, FA or FC travels as FA and the byte XOR F0.
inline constexpr std::uint8_t kRadarStart = 0xF3;
inline constexpr std::uint8_t kRadarEnd = 0xFC;
inline constexpr std::uint8_t kRadarEscape = 0xFA;
// The longest radar frame the program sends (a firmware page, every byte escaped).
inline constexpr std::size_t kMaxRadarFrame = 1034;

// CRC-16/XMODEM: polynomial 0x1021, initial 0, MSB first, no reflection, no final XOR.
std::uint16_t crc16(ByteView bytes);

// crcXor spoils the CRC before it is escaped (the bad-crc fault).
Bytes encodeRadarFrame(ByteView payload, std::uint16_t crcXor = 0);

// The payload of a whole frame (start byte to end byte); nullopt with the reason
// when the frame is too short or its CRC is wrong.
std::optional<Bytes> decodeRadarFrame(ByteView frame, std::string& reason);

}  // namespace emu
