#pragma once

#include "Bytes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace emu {

inline constexpr std::uint8_t kFrameStart = 0xAA;
inline constexpr std::uint8_t kFrameEnd = 0x0D;
inline constexpr std::uint8_t kLineFeed = 0x0A;
inline constexpr std::size_t kMaxPayload = 251;  // LEN is one byte

// Poly 0x31, init 0, MSB first, no reflection, no final XOR.
std::uint8_t crc8(ByteView bytes);

// AA, LEN, payload, CRC, 0D, then the line feed every frame from the sign carries.
Bytes encodeSignFrame(ByteView payload);

struct RxUnit {
    enum class Kind { Frame, BadFrame, Junk, RadarFrame };
    Kind kind = Kind::Junk;
    Bytes bytes;         // the whole frame (start byte to end byte), or the junk
    std::string reason;  // why a frame was refused
    Bytes radarPayload;  // of a RadarFrame, unescaped and without its CRC

    ByteView payload() const { return ByteView(bytes).subspan(2, bytes.size() - 4); }
};

// Cuts the byte stream from the program into frames. A start byte whose frame
// cannot be complete is treated as junk, so one stray 0xAA cannot swallow the
// frames behind it.
class FrameReader {
public:
    static constexpr std::int64_t kStaleUs = 300'000;

    std::vector<RxUnit> feed(ByteView bytes, std::int64_t nowUs);
    // Gives up on a partial frame that got no byte for kStaleUs.
    std::vector<RxUnit> expire(std::int64_t nowUs);
    // When expire() must next run, or -1 when nothing waits.
    std::int64_t deadlineUs() const;
    void reset();

private:
    void parse(std::vector<RxUnit>& out);
    void flushJunk(std::vector<RxUnit>& out);

    Bytes m_buffer;
    Bytes m_junk;
    std::int64_t m_lastByteUs = 0;
};

}  // namespace emu
