// The radar frame, its CRC-16 and the readers of the radar's replies, on bytes alone.
#include "service/RadarDataPages.h"
#include "service/RadarFrame.h"
#include "service/RadarVariables.h"

#include <QList>

#include <gtest/gtest.h>

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so the literals below must hold
// hex digits alone to mean what they show.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// The unescaped frame of a payload, as the reply processor sees it.
QByteArray received(const QByteArray& payload)
{
    // The reply readers get the frame unescaped: start byte, payload, two CRC bytes, end byte. A
    // frame the checker refused would come back empty.
    return checkRadarFrame(buildRadarFrame(payload)).frame;
}

// A km/h record of a multi page: marker, length, time, unit 3 and 17 counts.
QByteArray kmhRecord(uint32_t time, char firstCount = 1)
{
    // The length byte 0x18 = 24 counts the whole record: marker and length (2), time (4), unit (1)
    // and 17 counts, leaving the 22 data bytes of a RadarRecordSpan.
    QByteArray r = hex("AA18");
    // The time goes low byte first.
    for (int i = 0; i < 4; ++i)
        r.append(static_cast<char>((time >> (8 * i)) & 0xFF));
    r.append('\x03');
    for (int k = 0; k < 17; ++k)
        r.append(static_cast<char>(firstCount + k));
    return r;
}

// One multi page: the records, 0xFF fill, version and 7 header bytes.
QByteArray multiPage(const QList<QByteArray>& records, char version = 1)
{
    QByteArray page;
    for (const QByteArray& r : records)
        page += r;
    // The records must total at most RadarPageBytes - 8, the room left before the version and the
    // 7 header bytes.
    page.append(RadarPageBytes - 8 - page.size(), '\xFF');
    page.append(version);
    page.append(7, '\x00');
    return page;
}

TEST(RadarCrc16, XmodemCheckValueAndTableSteps)
{
    const QByteArray check("123456789");
    // 0x31C3 is the CRC-16/XMODEM check value of "123456789"; an empty buffer gives 0, the
    // starting value.
    EXPECT_EQ(crc16Buffer(reinterpret_cast<const uint8_t*>(check.data()), 9), 0x31C3);
    EXPECT_EQ(crc16Buffer(nullptr, 0), 0);
    uint16_t crc = crc16Init();
    // Feeding the bytes one at a time must give the same CRC as the buffer call.
    for (char c : check)
        crc = crc16Update(crc, static_cast<uint8_t>(c));
    EXPECT_EQ(crc, 0x31C3);
}

TEST(RadarFrame, BuildsTheWireExamplesEscapingPayloadAndCrc)
{
    const struct
    {
        const char* payload;
        const char* wire;
    } cases[] = {
        {"0E", "F30ECEE1FC"},
        {"80", "F3808891FC"},
        {"12", "F3127332FC"},
        {"110000", "F31100005374FC"},
        {"23000005", "F32300000537FA0CFC"},  // CRC 0xFC37: its high byte escaped
        {"11F3FAFC", "F311FA03FA0AFA0C8805FC"},  // payload bytes escaped too
    };
    // Worked: payload 0E gives CRC 0xE1CE, sent low byte first as CE E1 between F3 and FC. F3, FA
    // and FC inside the frame become FA 03, FA 0A and FA 0C.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payload);
        const QByteArray wire = buildRadarFrame(hex(c.payload));
        EXPECT_EQ(wire, hex(c.wire));
        const RadarFrameCheck check = checkRadarFrame(wire);
        ASSERT_TRUE(check.valid()) << radarFrameFaultText(check.fault);
        EXPECT_EQ(check.payload(), hex(c.payload));
        // wireLength counts the escaped bytes, here the whole input.
        EXPECT_EQ(check.wireLength, wire.size());
    }
}

TEST(RadarFrame, ChecksReceivedBytes)
{
    const struct
    {
        const char* what;
        QByteArray bytes;
        RadarFrameFault fault;
        QByteArray payload;
    } cases[] = {
        {"wire example", hex("F32300000537FA0CFC"), RadarFrameFault::None, hex("23000005")},
        {"FA 0A then 0A", buildRadarFrame(hex("10FA0A")), RadarFrameFault::None, hex("10FA0A")},
        {"bytes after the end byte are not looked at", hex("F30ECEE1FC") + hex("AA056E0000000D0A00FF"),
         RadarFrameFault::None, hex("0E")},
        {"a broken frame before a whole one", hex("F310AA01") + hex("F30ECEE1FC"), RadarFrameFault::None, hex("0E")},
        {"bad CRC", hex("F30ECEE2FC"), RadarFrameFault::BadCrc, {}},
        {"bad CRC behind an escape", hex("F32300000537FA03FC"), RadarFrameFault::BadCrc, {}},
        {"three bytes", hex("F30EFC"), RadarFrameFault::TooShort, {}},
        {"start and end", hex("F3FC"), RadarFrameFault::TooShort, {}},
        {"an escaped end byte is no frame", hex("F3FA0CFA0CFC"), RadarFrameFault::TooShort, {}},
        {"start alone", hex("F3"), RadarFrameFault::NoEnd, {}},
        {"no end yet", hex("F30ECEE1"), RadarFrameFault::NoEnd, {}},
        {"escape before the end", hex("F30ECEE1FAFC"), RadarFrameFault::DanglingEscape, {}},
        {"escape alone", hex("F3FAFC"), RadarFrameFault::DanglingEscape, {}},
        {"empty", QByteArray(), RadarFrameFault::NoStart, {}},
        {"controller frame", hex("AA0579070D0A"), RadarFrameFault::NoStart, {}},
        {"hostile length without end", hex("F324AAFF") + QByteArray(9000, '\x11'), RadarFrameFault::NoEnd, {}},
    };
    // Bytes after the first end byte are not read, and a frame with no end followed by a whole one
    // yields the whole one. F3 FA0C FA0C FC unescapes to the four bytes F3 FC FC FC and is too
    // short, while the 5-byte F30ECEE1FC passes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const RadarFrameCheck check = checkRadarFrame(c.bytes);
        EXPECT_EQ(check.fault, c.fault) << radarFrameFaultText(check.fault);
        EXPECT_EQ(check.payload(), c.payload);
        if (!check.valid()) {
            // A refused check leaves frame empty, so the readers handed it find no records.
            EXPECT_TRUE(check.frame.isEmpty());
        }
    }
}

TEST(RadarSinglePage, SlotsBelowIndex258AndNothingPastTheReply)
{
    QByteArray page;
    for (int s = 0; s < 11; ++s)
        page += kmhRecord(1000 + s).replace(1, 1, "\x00", 1).left(24);
    const QByteArray frame = received(hex("10") + page);
    const RadarPageScan scan = scanSinglePage(frame);
    ASSERT_EQ(scan.records.size(), 11u);
    for (int s = 0; s < 11; ++s)
        EXPECT_EQ(scan.records[static_cast<size_t>(s)], (RadarRecordSpan{2 + 24 * s, 22}));
    EXPECT_TRUE(scan.brokenRecords.empty());

    // A slot whose last byte is 0xFC stops the scan of the page.
    QByteArray stopped = page;
    // Index 3 * 24 + 23 = 95 is slot 3's last byte; slots 0 to 3 are read, then the scan stops.
    stopped[24 * 3 + 23] = '\xFC';
    EXPECT_EQ(scanSinglePage(received(hex("10") + stopped)).records.size(), 4u);

    // A slot cut short by the end of the reply is reported, not read.
    const RadarPageScan cut = scanSinglePage(received(hex("10") + page.left(24 * 2 + 10)));
    EXPECT_EQ(cut.records.size(), 2u);
    ASSERT_EQ(cut.brokenRecords.size(), 1u);
    EXPECT_EQ(cut.brokenRecords[0].offset, 2 + 48);

    // An end page: no record at index 2.
    EXPECT_FALSE(radarReplyHasRecords(received(hex("10") + QByteArray(264, '\xFF'))));
    EXPECT_TRUE(radarReplyHasRecords(frame));
    // A two-byte frame is too short to have an index 2.
    EXPECT_FALSE(radarReplyHasRecords(hex("F310")));
}

TEST(RadarMultiPage, RecordsHeadersAndHostileLengths)
{
    // Worked: the first page's records sit at 2, 26 and 50, and the second page's first record at
    // 2 + 264, so a page spans 264 bytes here.
    const QByteArray first = multiPage({kmhRecord(1), kmhRecord(2), kmhRecord(3)});
    const QByteArray second = multiPage({kmhRecord(4)}, 2);
    const QByteArray frame = received(hex("24") + first + second);
    const RadarPageScan scan = scanMultiPage(frame, 2);
    ASSERT_EQ(scan.records.size(), 4u);
    EXPECT_EQ(scan.records[0], (RadarRecordSpan{2, 22}));
    EXPECT_EQ(scan.records[3], (RadarRecordSpan{2 + 264, 22}));
    // Version 2 is reported as unknown and version 1 is not; the records of both pages are read
    // anyway.
    EXPECT_EQ(scan.unknownVersions, std::vector<int>{2});
    EXPECT_EQ(radarPagesReceived(frame), 2);


    const struct
    {
        const char* what;
        uint8_t length;
        size_t records;  // the second page is read all the same
        int zeroLength;
        size_t broken;
    } cases[] = {
        {"length 0: logged and passed", 0, 3, 1, 0},
        {"length 1: no time and unit", 1, 3, 0, 1},
        {"length 6: still no unit", 6, 3, 0, 1},
        {"length 255: past its page", 255, 3, 0, 1},
        {"length 7: time and unit only", 7, 4, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray hostile = hex("24") + first + second;
        // The frame still lacks its start byte, so the command is at 0 and the page starts at 1.
        // The third record sits at page offset 48, which puts its length byte at 1 + 48 + 1 = 50.
        hostile[1 + 2 * 24 + 1] = static_cast<char>(c.length);  // the third record's length byte
        const RadarPageScan s = scanMultiPage(received(hostile), 2);
        EXPECT_EQ(s.records.size(), c.records);
        EXPECT_EQ(s.zeroLengthRecords, c.zeroLength);
        EXPECT_EQ(s.brokenRecords.size(), c.broken);
        for (const RadarRecordSpan& r : s.records)
            EXPECT_LE(r.offset + 2 + r.dataBytes, received(hostile).size() - 3);
        if (c.broken) {
            EXPECT_EQ(s.records.back(), (RadarRecordSpan{2 + 264, 22}));  // page 1 read afresh
        }
    }

    // A 6-byte frame counts as one page, and three pages' worth counts 3.
    EXPECT_EQ(radarPagesReceived(hex("F324AA0000FC")), 1);
    EXPECT_EQ(radarPagesReceived(received(hex("24") + first + second + first)), 3);
}

TEST(RadarInformation, TextAndPagingMode)
{
    const struct
    {
        QByteArray text;
        QByteArray shown;
        bool multiPage;
    } cases[] = {
        {"RZV 2.05\nCAP=3", "RZV 2.05\nCAP=3", true},
        {"RZV 2.05\nCAP=2", "RZV 2.05\nCAP=2", false},
        {"CAP=1\nSN=77", "CAP=1\nSN=77", true},
        {"CAP=", "CAP=", false},
        {"RZV 1.00", "RZV 1.00", false},
        {QByteArray("RZV\0CAP=1", 9), "RZV", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QByteArray frame = received(hex("0E") + c.text);
        // A NUL ends the shown text, yet the CAP=1 after it still selects the multi-page mode.
        // CAP=3 and CAP=1 select it; CAP=2, an empty CAP= and no CAP do not.
        EXPECT_EQ(radarInfoText(frame), c.shown);  // the CRC bytes never join the text
        // sliced drops the start and command bytes in front and the CRC and end bytes behind. For
        // 0E plus CAP= the frame has 9 bytes, and sliced(2, 4) gives CAP=.
        EXPECT_EQ(radarInfoMultiPage(frame.sliced(2, frame.size() - 5)), c.multiPage);
    }
}

TEST(RadarFrame, AVariableReplyNamesItsVariableEvenWhenRefused)
{
    const struct
    {
        const char* payload;
        bool ok;
        const char* name;
        int value;
    } cases[] = {
        {"19004849C700", true, "HI", 199},
        {"19014D4F0600", true, "MO", 6},      // any status but 0xFF is a value
        {"19FF5253", false, "RS", 0},         // the refusal still says what it refuses
        {"19FF52532C00", false, "RS", 0},
        {"190048", false, "", 0},             // too short to name anything
        {"1900", false, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payload);
        // The payload is 0x19, a status byte, two name characters, then the value low byte first,
        // so C7 00 gives 199. Status 0xFF refuses, and with under four bytes there is no name.
        const RadarVariableValue v = parseRadarVariableReply(hex(c.payload));
        EXPECT_EQ(v.ok, c.ok);
        EXPECT_EQ(v.name, QString::fromLatin1(c.name));
        EXPECT_EQ(v.value, c.value);
    }
}

} // namespace
