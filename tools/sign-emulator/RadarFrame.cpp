/*
 * Implements the radar framing. crc16 computes the checksum bit by bit. encodeRadarFrame appends
 * the checksum to the payload, low byte first, and escapes reserved bytes between the start and
 * end markers; decodeRadarFrame undoes the escaping and checks the CRC. The CRC covers only the
 * unescaped payload, and the CRC bytes are escaped like payload bytes, so a CRC byte equal to F3,
 * FA or FC still frames correctly.
 */
#include "RadarFrame.h"

namespace emu {

std::uint16_t crc16(ByteView bytes)
{
    std::uint16_t reg = 0;
    for (std::uint8_t b : bytes) {
        // Each byte enters the top of the register, followed by eight shifts; whenever the bit
        // shifted out was set, the polynomial is XORed in.
        reg ^= static_cast<std::uint16_t>(b << 8);
        for (int i = 0; i < 8; ++i) {
            const bool top = reg & 0x8000;
            reg = static_cast<std::uint16_t>(reg << 1);
            if (top) reg ^= 0x1021;
        }
    }
    return reg;
}

namespace {

bool needsEscape(std::uint8_t b)
{
    return b == kRadarStart || b == kRadarEscape || b == kRadarEnd;
}

}  // namespace

Bytes encodeRadarFrame(ByteView payload, std::uint16_t crcXor)
{
    Bytes body(payload.begin(), payload.end());
    const std::uint16_t crc = static_cast<std::uint16_t>(crc16(payload) ^ crcXor);
    body.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    body.push_back(static_cast<std::uint8_t>(crc >> 8));
    Bytes frame{kRadarStart};
    for (std::uint8_t b : body) {
        if (needsEscape(b)) {
            frame.push_back(kRadarEscape);
            frame.push_back(static_cast<std::uint8_t>(b ^ 0xF0));
        } else {
            frame.push_back(b);
        }
    }
    frame.push_back(kRadarEnd);
    return frame;
}

std::optional<Bytes> decodeRadarFrame(ByteView frame, std::string& reason)
{
    Bytes body;
    // The first and last bytes are taken as the markers and skipped. An FA is unescaped only when
    // a byte other than the end byte follows it; for example FA 03 becomes F3, since 0x03 ^ 0xF0 =
    // 0xF3.
    for (std::size_t i = 1; i + 1 < frame.size(); ++i) {
        if (frame[i] == kRadarEscape && i + 2 < frame.size()) {
            body.push_back(static_cast<std::uint8_t>(frame[i + 1] ^ 0xF0));
            ++i;
        } else {
            body.push_back(frame[i]);
        }
    }
    // At least one payload byte plus the two CRC bytes.
    if (body.size() < 3) {
        reason = "radar-short";
        return std::nullopt;
    }
    const std::size_t n = body.size() - 2;
    // The last two bytes are the CRC, low byte first, compared with the CRC of everything before
    // them.
    const std::uint16_t crc = static_cast<std::uint16_t>(body[n] | (body[n + 1] << 8));
    if (crc16(ByteView(body).first(n)) != crc) {
        reason = "radar-crc";
        return std::nullopt;
    }
    body.resize(n);
    return body;
}

}  // namespace emu
