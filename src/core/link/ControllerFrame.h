#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <optional>

// Controller frame: start, LEN (whole frame up to and including the end byte),
// payload, CRC-8 over LEN and payload, end. The sign follows its frames with a
// line feed that LEN does not count.
inline constexpr uint8_t FrameStart = 0xAA;
inline constexpr uint8_t FrameEnd = 0x0D;
inline constexpr uint8_t FrameLineFeed = 0x0A;
inline constexpr int FrameOverhead = 4;  // start, LEN, CRC, end
inline constexpr int MaxPayload = 0xFF - FrameOverhead;  // LEN is one byte

// The frame around payload (its first byte is the command code); nullopt when
// the payload does not fit the LEN byte.
std::optional<QByteArray> buildControllerFrame(QByteArrayView payload);

// Checks a frame as it lies in the receive buffer (frame[0] is the start byte;
// bytes after LEN, such as the line feed, are not looked at). On success the
// payload is replaced by the frame's payload; on failure it is left alone.
// Never reads beyond the view: a view shorter than LEN is invalid.
bool parseControllerFrame(QByteArrayView frame, QByteArray& payload);
