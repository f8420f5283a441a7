/*
 * Checks the CRC-8 routine and the controller frame that is built and parsed around it. Crc8 has
 * two overloads, one taking a QByteArray and one taking a pointer and a length. A frame is the
 * start byte AA, then LEN, the payload, a CRC over LEN and the payload, and the end byte 0D. LEN
 * counts the whole frame from the start byte to the end byte. The parser reads one frame from the
 * front of a view and ignores any bytes after it. It leaves its output untouched when it refuses a
 * frame. Both parameterised suites name each case after its name field, through PrintTo and the
 * name generator.
 */
#include "link/CommandCodes.h"
#include "link/ControllerFrame.h"
#include "link/Crc8.h"
#include "support/ControllerBytes.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <vector>

namespace {

// One reference vector, holding the input bytes and the CRC that Crc8 must give for them.
struct CrcCase
{
    const char* name;
    QByteArray data;
    uint8_t crc;
};

// Gives readable output when a parameterised case fails.
void PrintTo(const CrcCase& c, std::ostream* os)
{
    *os << c.name;
}

class Crc8Vectors : public ::testing::TestWithParam<CrcCase>
{
};

TEST_P(Crc8Vectors, MatchesReference)
{
    const CrcCase& c = GetParam();
    EXPECT_EQ(Crc8(c.data), c.crc);
    // The pointer-and-length overload must agree with the QByteArray overload on every vector.
    EXPECT_EQ(Crc8(reinterpret_cast<const uint8_t*>(c.data.constData()), size_t(c.data.size())), c.crc);
}

// Worked value: the empty frame's LEN byte 04 gives C4, the CRC byte seen in the empty frame
// below. The bytes 05 'N' give 55, the CRC byte of the 'N' frame. An empty input gives 0, and so
// do all-zero bytes.
INSTANTIATE_TEST_SUITE_P(
    Crc8, Crc8Vectors,
    ::testing::Values(CrcCase{"abc", "abc", 0xA9}, CrcCase{"nothing", {}, 0x00},
                      CrcCase{"zeroBytes", bytesOf({0, 0, 0}), 0x00},
                      // A single 1 bit shifted out once leaves the polynomial.
                      CrcCase{"one", bytesOf({0x01}), 0x31},
                      CrcCase{"lengthOfEmptyFrame", bytesOf({0x04}), 0xC4},
                      CrcCase{"frameExampleN", bytesOf({0x05, 'N'}), 0x55},
                      CrcCase{"check", "123456789", 0xA2}),
    [](const auto& info) { return std::string(info.param.name); });

// This property lets a receiver run the CRC over LEN, the payload and the CRC byte together, and
// check that the result is zero.
TEST(Crc8, AppendingTheCrcGivesZero)
{
    // No initial value and no final XOR: the register ends empty over data plus its CRC.
    for (const QByteArray& data : {QByteArray("abc"), bytesOf({0xAA, 0x0D, 0x0A, 0xFF}), QByteArray(300, '\x5A')}) {
        QByteArray withCrc = data;
        withCrc.append(char(Crc8(data)));
        EXPECT_EQ(Crc8(withCrc), 0) << data.toHex().constData();
    }
}

TEST(ControllerFrameBuild, KnownFrames)
{
    // The 'N' frame traced through: AA, then LEN 05 (the 5 bytes of the frame), then 4E, then the
    // CRC 55 of 05 4E, then 0D. With no payload the frame shrinks to 4 bytes, and LEN is 04.
    EXPECT_EQ(buildControllerFrame("N"), bytesOf({0xAA, 0x05, 0x4E, 0x55, 0x0D}));
    EXPECT_EQ(buildControllerFrame({}), bytesOf({0xAA, 0x04, 0xC4, 0x0D}));
}

TEST(ControllerFrameBuild, LongestPayloadGivesLen255)
{
    // MaxPayload plus the 4 framing bytes makes 255, the largest value that fits in the LEN byte.
    const QByteArray payload(MaxPayload, 'R');
    const std::optional<QByteArray> frame = buildControllerFrame(payload);
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->size(), 255);
    EXPECT_EQ(uint8_t(frame->at(1)), 0xFF);
    // The CRC covers the 252 bytes from LEN through the last payload byte, and leaves out the
    // start byte.
    EXPECT_EQ(uint8_t(frame->at(253)), Crc8(QByteArrayView(*frame).sliced(1, 252)));
    EXPECT_EQ(uint8_t(frame->at(254)), FrameEnd);
}

TEST(ControllerFrameBuild, RefusesPayloadsThatDoNotFitLen)
{
    // One more byte than MaxPayload would need a LEN of 256, so building the frame returns an
    // empty optional instead.
    for (int length : {MaxPayload + 1, 256, 1000})
        EXPECT_FALSE(buildControllerFrame(QByteArray(length, 'A'))) << length;
}

TEST(ControllerFrame, EveryPayloadLengthRoundTrips)
{
    // The payload bytes are mixed with the length, so that payloads of different lengths also
    // differ in their content.
    for (int length = 0; length <= MaxPayload; ++length) {
        QByteArray payload;
        for (int i = 0; i < length; ++i)
            payload.append(char((i * 37 + length) & 0xFF));
        const std::optional<QByteArray> frame = buildControllerFrame(payload);
        ASSERT_TRUE(frame) << length;
        ASSERT_EQ(frame->size(), length + 4);
        QByteArray parsed;
        ASSERT_TRUE(parseControllerFrame(*frame, parsed)) << length;
        EXPECT_EQ(parsed, payload) << length;
    }
}

// Returns a copy of the frame with one byte replaced, to corrupt a single field of a valid frame.
QByteArray withByte(QByteArray frame, int index, int value)
{
    frame[index] = char(value);
    return frame;
}

// One parser input. The expected payload only counts when valid is true.
struct ParseCase
{
    const char* name;
    QByteArray buffer;
    int viewSize;  // how much of the buffer the parser is shown; -1 all of it
    bool valid;
    QByteArray payload;
};

void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << c.name;
}

class ParseControllerFrame : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(ParseControllerFrame, ValidityRule)
{
    const ParseCase& c = GetParam();
    // A viewSize below the buffer's length cuts the frame short, for example by dropping the
    // trailing line feed or the CRC and end byte.
    const int size = c.viewSize < 0 ? int(c.buffer.size()) : c.viewSize;
    // An exactly sized heap copy, so a read past the view trips the address sanitizer.
    const std::vector<char> exact(c.buffer.constBegin(), c.buffer.constBegin() + size);
    // A sentinel value, showing that a refused frame leaves the caller's payload as it was.
    QByteArray payload("untouched");
    const bool valid = parseControllerFrame(QByteArrayView(exact.data(), qsizetype(exact.size())), payload);
    EXPECT_EQ(valid, c.valid);
    EXPECT_EQ(payload, c.valid ? c.payload : QByteArray("untouched"));
}

// "nVERSION" has 8 bytes, so LEN is 12 (0x0C). The end byte 0D is at index 11 and the CRC at index
// 10, and frameOf adds a line feed at index 12.
const QByteArray SystemInfoReply = frameOf("nVERSION");  // AA 0C ... 0D 0A
// Filler made of end bytes. It gives the cases with a tiny LEN plenty of bytes to read, so they
// can only fail on the LEN value itself.
const QByteArray Garbage(12, '\x0D');

// With LEN 13, the frame would end on the trailing line feed, which is not 0D. Views of 11, 2 or 1
// bytes are shorter than LEN says.
INSTANTIATE_TEST_SUITE_P(
    Frames, ParseControllerFrame,
    ::testing::Values(
        ParseCase{"withLineFeed", SystemInfoReply, -1, true, "nVERSION"},
        ParseCase{"lineFeedMissing", SystemInfoReply, int(SystemInfoReply.size()) - 1, true, "nVERSION"},
        ParseCase{"bytesAfterFrameIgnored", SystemInfoReply + "trailing", -1, true, "nVERSION"},
        ParseCase{"emptyPayload", frameOf({}), -1, true, {}},
        ParseCase{"longest", frameOf(QByteArray(MaxPayload, '\xAA')), -1, true, QByteArray(MaxPayload, '\xAA')},
        ParseCase{"len0", bytesOf({0xAA, 0x00}) + Garbage, -1, false, {}},
        ParseCase{"len1", bytesOf({0xAA, 0x01}) + Garbage, -1, false, {}},
        ParseCase{"len2", bytesOf({0xAA, 0x02}) + Garbage, -1, false, {}},
        // LEN 3 with an end byte where LEN says and the CRC of zero bytes before it.
        ParseCase{"len3", bytesOf({0xAA, 0x03, 0x0D, 0x00, 0x0D}), -1, false, {}},
        ParseCase{"badStart", withByte(SystemInfoReply, 0, 0xAB), -1, false, {}},
        ParseCase{"badEnd", withByte(SystemInfoReply, 11, 0x0C), -1, false, {}},
        ParseCase{"badCrc", withByte(SystemInfoReply, 10, SystemInfoReply[10] ^ 0x01), -1, false, {}},
        ParseCase{"payloadByteFlipped", withByte(SystemInfoReply, 4, SystemInfoReply[4] ^ 0x80), -1, false, {}},
        ParseCase{"lenCountsTheLineFeed", withByte(SystemInfoReply, 1, 0x0D), -1, false, {}},
        ParseCase{"viewShorterThanLen", SystemInfoReply, int(SystemInfoReply.size()) - 2, false, {}},
        ParseCase{"onlyStartAndLen", SystemInfoReply, 2, false, {}},
        ParseCase{"onlyStart", SystemInfoReply, 1, false, {}},
        ParseCase{"empty", {}, -1, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
