/*
 * Builds and checks the radar's F3 … FC frames. buildRadarFrame computes the CRC over the plain
 * payload, then escapes both payload and CRC bytes. checkRadarFrame finds the frame's bounds,
 * undoes the escapes and compares its own CRC with the two stored bytes. A received frame passes
 * only when each of these steps succeeds, and every refusal names the step that failed.
 */
#include "service/RadarFrame.h"

#include <array>

namespace {

// F3, FA and FC travel as 03, 0A and 0C after the escape byte; unescaping ORs F0 back in, which
// restores all three.
constexpr uint8_t EscapeXor = 0xF0;
// F3, reply code, two CRC bytes, FC.
constexpr int ShortestFrame = 5;

bool needsEscape(uint8_t b)
{
    return b == RadarFrameStart || b == RadarFrameEscape || b == RadarFrameEnd;
}

} // namespace

QByteArray buildRadarFrame(QByteArrayView payload)
{
    uint16_t crc = crc16Init();
    for (char c : payload)
        crc = crc16Update(crc, static_cast<uint8_t>(c));
    QByteArray frame;
    // The worst case: every payload and CRC byte escaped, plus the start and end bytes.
    frame.reserve(2 * (payload.size() + 2) + 2);
    frame.append(static_cast<char>(RadarFrameStart));
    const auto put = [&frame](uint8_t b) {
        if (needsEscape(b)) {
            frame.append(static_cast<char>(RadarFrameEscape));
            frame.append(static_cast<char>(b ^ EscapeXor));
        } else {
            frame.append(static_cast<char>(b));
        }
    };
    for (char c : payload)
        put(static_cast<uint8_t>(c));
    // Low byte first, each CRC byte escaped like the payload.
    put(static_cast<uint8_t>(crc & 0xFF));
    put(static_cast<uint8_t>(crc >> 8));
    frame.append(static_cast<char>(RadarFrameEnd));
    return frame;
}

RadarFrameCheck checkRadarFrame(QByteArrayView received)
{
    RadarFrameCheck check;
    // Anything not starting with F3 keeps the default NoStart.
    if (received.isEmpty() || static_cast<uint8_t>(received[0]) != RadarFrameStart)
        return check;
    qsizetype start = 0;
    qsizetype end = -1;
    for (qsizetype i = 1; i < received.size(); ++i) {
        const auto b = static_cast<uint8_t>(received[i]);
        if (b == RadarFrameEnd) {
            end = i;
            break;
        }
        // A start byte inside makes the earlier bytes a broken frame; counting restarts there, so
        // wireLength covers only the last frame.
        if (b == RadarFrameStart)
            start = i;
    }
    if (end < 0) {
        check.fault = RadarFrameFault::NoEnd;
        return check;
    }
    check.wireLength = static_cast<int>(end - start + 1);

    QByteArray frame;
    frame.reserve(end - start + 1);
    frame.append(static_cast<char>(RadarFrameStart));
    for (qsizetype i = start + 1; i < end; ++i) {
        auto b = static_cast<uint8_t>(received[i]);
        if (b == RadarFrameEscape) {
            // FA just before FC has no byte left to unescape.
            if (i + 1 >= end) {
                check.fault = RadarFrameFault::DanglingEscape;
                return check;
            }
            b = static_cast<uint8_t>(received[++i]) | EscapeXor;
        }
        frame.append(static_cast<char>(b));
    }
    frame.append(static_cast<char>(RadarFrameEnd));
    // Start, reply code, two CRC bytes and end.
    if (frame.size() < ShortestFrame) {
        check.fault = RadarFrameFault::TooShort;
        return check;
    }

    // For a 7-byte frame: payload at 1 to 3, CRC at 4 and 5, FC at 6.
    const qsizetype payloadSize = frame.size() - RadarFrameOverhead;
    uint16_t crc = crc16Init();
    for (qsizetype i = 1; i <= payloadSize; ++i)
        crc = crc16Update(crc, static_cast<uint8_t>(frame[i]));
    const uint16_t sent = static_cast<uint16_t>(static_cast<uint8_t>(frame[frame.size() - 3]) |
                                                (static_cast<uint8_t>(frame[frame.size() - 2]) << 8));
    if (crc != sent) {
        check.fault = RadarFrameFault::BadCrc;
        return check;
    }
    check.fault = RadarFrameFault::None;
    check.frame = std::move(frame);
    return check;
}

const char* radarFrameFaultText(RadarFrameFault fault)
{
    switch (fault) {
    case RadarFrameFault::None:
        return "valid";
    case RadarFrameFault::NoStart:
        return "no start byte";
    case RadarFrameFault::NoEnd:
        return "no end byte";
    case RadarFrameFault::DanglingEscape:
        return "escape before the end byte";
    case RadarFrameFault::TooShort:
        return "too short";
    case RadarFrameFault::BadCrc:
        return "CRC error";
    }
    // Reached only for a value outside the listed enumerators.
    return "?";
}
