#pragma once

// Byte helpers of the tests that speak the controller protocol.
#include "link/ControllerFrame.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

inline QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray out;
    for (const int v : values)
        out.append(static_cast<char>(v));
    return out;
}

// The sign's answer to a memory read: the code, the address low byte first and
// 16 bytes of memory (shorter data filled up with zeros).
inline QByteArray memoryBlockOf(uint32_t address, const QByteArray& data)
{
    return bytesOf({']', static_cast<int>(address & 0xFF), static_cast<int>((address >> 8) & 0xFF)}) +
           data.leftJustified(16, '\0');
}

// A reply as the sign sends it: the frame and its line feed.
inline QByteArray frameOf(const QByteArray& payload)
{
    return *buildControllerFrame(payload) + '\n';
}

// The payload of a frame the program wrote; the frame must be sound.
inline QByteArray payloadOf(const QByteArray& frame)
{
    QByteArray payload;
    EXPECT_TRUE(parseControllerFrame(frame, payload)) << frame.toHex(' ').constData();
    return payload;
}
