#pragma once

#include "link/Crc16.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

// The radar's framing on the sign's line: F3, payload (first byte the radar
// command or reply code), CRC-16/XMODEM of the payload low byte first, FC.
// Between start and end every F3, FA or FC travels as FA and the byte XOR F0,
// so F3 and FC on the wire always mean start and end.
inline constexpr uint8_t RadarFrameStart = 0xF3;
inline constexpr uint8_t RadarFrameEnd = 0xFC;
inline constexpr uint8_t RadarFrameEscape = 0xFA;
// Start, CRC and end around the payload.
inline constexpr int RadarFrameOverhead = 4;


// The escaped frame of the payload, as written to the port.
QByteArray buildRadarFrame(QByteArrayView payload);

// Why a received frame was refused.
enum class RadarFrameFault {
    None,
    NoStart,        // the bytes do not begin with F3
    NoEnd,          // no FC: the frame is incomplete
    DanglingEscape, // FA right before the end byte
    TooShort,       // fewer than five bytes once unescaped
    BadCrc,
};

struct RadarFrameCheck
{
    RadarFrameFault fault = RadarFrameFault::NoStart;
    // The frame unescaped, F3 to FC: index 1 is the reply code, the CRC
    // bytes sit at size-3 and size-2. Empty when the frame is refused.
    QByteArray frame;
    // Bytes of the frame as received (escapes and framing), start to end byte.
    int wireLength = 0;

    bool valid() const { return fault == RadarFrameFault::None; }
    // The payload: reply code and what follows, without CRC and framing.
    QByteArrayView payload() const
    {
        return valid() ? QByteArrayView(frame).sliced(1, frame.size() - RadarFrameOverhead) : QByteArrayView();
    }
};

// Checks the one radar frame at the start of `received` (received[0] should be
// F3): it ends at the first FC, and a later F3 before that FC starts it anew
// (what came before was a broken frame). Bytes after the end byte are not
// looked at. Never reads outside the view.
RadarFrameCheck checkRadarFrame(QByteArrayView received);

const char* radarFrameFaultText(RadarFrameFault fault);
