/*
 * Wraps a payload as start byte, total length, payload, CRC-8 over the length and payload, then
 * end byte, and checks such a frame back. Bytes past the stated length are ignored.
 */
#include "link/ControllerFrame.h"

#include "link/Crc8.h"

std::optional<QByteArray> buildControllerFrame(QByteArrayView payload)
{
    if (payload.size() > MaxPayload)
        return std::nullopt;

    // The length byte counts the whole frame, overhead included.
    const auto length = static_cast<uint8_t>(payload.size() + FrameOverhead);
    QByteArray frame;
    frame.reserve(length);
    frame.append(char(FrameStart));
    frame.append(char(length));
    frame.append(payload);
    frame.append(char(Crc8(QByteArrayView(frame).sliced(1))));
    frame.append(char(FrameEnd));
    return frame;
}

bool parseControllerFrame(QByteArrayView frame, QByteArray& payload)
{
    if (frame.size() < 2)
        return false;
    const int length = uint8_t(frame[1]);
    if (length < FrameOverhead || frame.size() < length)
        return false;
    if (uint8_t(frame[0]) != FrameStart || uint8_t(frame[length - 1]) != FrameEnd)
        return false;
    // Checks the CRC over length − 3 bytes from offset 1: the length byte and the payload.
    if (Crc8(frame.sliced(1, length - 3)) != uint8_t(frame[length - 2]))
        return false;
    payload = frame.sliced(2, length - FrameOverhead).toByteArray();
    return true;
}
