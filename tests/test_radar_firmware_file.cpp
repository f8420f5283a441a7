// The radar's ".frm" reader against files made by srec_cat and tools/frm-scramble
// (tests/data/radarfw/make-fixtures.sh): the image must equal srec_cat's own
// binary byte for byte, and broken records refuse the whole file.
#include "service/RadarFirmwareFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

// Joins the source tree given by SIGNDESK_SOURCE_DIR at build time with the radarfw fixture
// folder, so the tests find their data wherever the build runs.
std::string fixture(const std::string& name)
{
    return std::string(SIGNDESK_SOURCE_DIR) + "/tests/data/radarfw/" + name;
}

// Reads a file byte for byte in binary mode. A file that cannot be opened yields an empty string,
// which then fails the size comparison instead of throwing.
std::string readAll(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class RadarFirmwareImageFiles : public testing::TestWithParam<const char*>
{
};

TEST_P(RadarFirmwareImageFiles, ImageEqualsSrecCatBinary)
{
    const std::string name = GetParam();
    RadarImage image{};
    // The image starts zero-filled before the load writes the file's records into it.
    const RadarFirmwareLoad load = readHexFile(fixture(name + ".frm"), image, defaultRadarFirmwareKey());
    // A refused file gives bytes -1 and an empty one 0, so this stops the case and prints the
    // reader's report rather than comparing an image that was never loaded.
    ASSERT_GT(load.bytes, 0) << load.report;
    const std::string expected = readAll(fixture(name + ".bin"));
    // The whole image is compared, not only the written pieces, so the .bin must have exactly the
    // image's size, gaps between pieces included.
    ASSERT_EQ(expected.size(), image.size());
    // File bytes arrive as char, which may be signed; casting to uint8_t keeps bytes above 0x7F
    // equal to the image's.
    EXPECT_TRUE(std::equal(image.begin(), image.end(), expected.begin(),
                           [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); }));
    // A successful load's report is the single line with its byte count.
    EXPECT_EQ(load.report, "nBytes=" + std::to_string(load.bytes) + "\n");
}

INSTANTIATE_TEST_SUITE_P(SrecCat, RadarFirmwareImageFiles, testing::Values("s1", "s2-crlf", "s3", "page127"));

TEST(RadarFirmwareFile, PiecesAndUsedPages)
{
    RadarImage image{};
    // In decimal the three pieces total 2615 + 255 + 512 = 3382 bytes.
    const RadarFirmwareLoad load = readHexFile(fixture("s1.frm"), image, defaultRadarFirmwareKey());
    // 0x0A37 + 0xFF + 0x200 bytes in three pieces.
    EXPECT_EQ(load.bytes, 0x0A37 + 0xFF + 0x200);
    // All RadarImagePages pages are checked, so a stray write to any page outside 0 to 5, 41 and
    // 127 fails here too.
    for (int page = 0; page < RadarImagePages; ++page)
        EXPECT_EQ(isRadarPageUsed(image, page), page <= 5 || page == 41 || page == 127)
            << "page " << page;
    EXPECT_EQ(highestBlankedRadarPage(image), 41);

    // The second load goes into the same image without clearing it, and its result is not checked;
    // only the page marks afterwards are.
    readHexFile(fixture("page127.frm"), image, defaultRadarFirmwareKey());
    EXPECT_TRUE(isRadarPageUsed(image, 127));
    EXPECT_EQ(highestBlankedRadarPage(image), -1);
}

// One refused fixture: the byte count the load must return, the line it stops at (0 where no line
// is to blame), the report's opening text and the fault.
struct Refusal
{
    const char* file;
    int bytes;
    int line;
    const char* error;
    RadarFirmwareFault fault;
};

class RadarFirmwareRefusals : public testing::TestWithParam<Refusal>
{
};

TEST_P(RadarFirmwareRefusals, WholeFileRefusedAtItsLine)
{
    const Refusal& r = GetParam();
    RadarImage image{};
    const RadarFirmwareLoad load = readHexFile(fixture(r.file), image, defaultRadarFirmwareKey());
    EXPECT_EQ(load.bytes, r.bytes);
    EXPECT_EQ(load.errorLine, r.line);
    EXPECT_EQ(load.fault, r.fault);
    // rfind from position 0 can only match at the start, so this is a starts-with test on the
    // report.
    EXPECT_EQ(load.report.rfind(r.error, 0), 0u) << load.report;
    // Refusals tied to a line also quote that line in the report after "ERROR: @line(n)="; a
    // missing file or one with no data has no line to quote.
    if (r.line > 0) {
        EXPECT_NE(load.report.find("ERROR: @line(" + std::to_string(r.line) + ")=S"), std::string::npos);
    }
}

// The no-data file is no parse error yet still refused, with bytes 0, no line and fault NoData.
// Bad-length's record is two characters shorter than its count field asks for, 73 against 75.
INSTANTIATE_TEST_SUITE_P(
    Files, RadarFirmwareRefusals,
    testing::Values(Refusal{"bad-checksum.frm", -1, 3, "ERROR: prcLine() - checksum failed\n",
                            RadarFirmwareFault::ChecksumFailed},
                    Refusal{"bad-length.frm", -1, 3, "ERROR: strlen(line)=73  !=  calculated=75\n",
                            RadarFirmwareFault::BadLength},
                    Refusal{"beyond-64k.frm", -1, 2, "ERROR: record lies beyond the 64 KiB image\n",
                            RadarFirmwareFault::BeyondImage},
                    Refusal{"no-data.frm", 0, 0, "nBytes=0\n", RadarFirmwareFault::NoData},
                    Refusal{"missing.frm", -1, 0, "ERROR: Cannot open <", RadarFirmwareFault::CannotOpen}));

TEST(RadarFirmwareFile, PlainSrecordIsNotAFirmwareFile)
{
    RadarImage image{};
    const RadarFirmwareLoad load = readHexFile(fixture("s1.srec"), image, defaultRadarFirmwareKey());
    // A plain srec_cat S-record that is not scrambled already fails at its first line as not an
    // S-record.
    EXPECT_EQ(load.bytes, -1);
    EXPECT_EQ(load.errorLine, 1);
    EXPECT_EQ(load.fault, RadarFirmwareFault::NotSRecord);
}

TEST(RadarFirmwareFile, AnotherKeyCannotReadTheFile)
{
    RadarFirmwareKey other = defaultRadarFirmwareKey();
    // One flipped bit in a single key byte is enough for the load to fail.
    other[1] ^= 0x01;
    RadarImage image{};
    EXPECT_EQ(readHexFile(fixture("s1.frm"), image, other).bytes, -1);
}

// Line by line: allowance carried, type rules, masks by line number.
TEST(RadarRecordParser, Lines)
{
    const RadarFirmwareKey& key = defaultRadarFirmwareKey();
    std::array<uint8_t, 256> data{};
    uint32_t address = 0;
    // One parser serves all the lines below; a successful line sets fault() back to None, as the
    // line after the first refusal shows.
    RadarRecordParser parser(key);
    // Scrambles a plain record with the mask of the given line number; the result is dereferenced
    // without a check.
    const auto stored = [&](const std::string& plain, int line) { return *scrambleLine(plain, line, key); };

    // Worked checksum: 05 + 00 + 10 + AA + BB = 0x17A, low byte 0x7A, complemented 0x85. Count 5
    // covers 2 address bytes, 2 data bytes and the checksum, so 2 data bytes come back.
    EXPECT_EQ(parser.prcLine(stored("S1050010AABB85\r\n", 7), data, address, 7), 2);
    EXPECT_EQ(address, 0x0010u);
    EXPECT_EQ(data[0], 0xAA);
    EXPECT_EQ(data[1], 0xBB);
    EXPECT_EQ(parser.fault(), RadarFirmwareFault::None);
    // Scrambled with the mask of another line number: not an S-record.
    EXPECT_EQ(parser.prcLine(stored("S9030000FC\n", 8), data, address, 9), -1);
    EXPECT_EQ(parser.error(), "ERROR: prcLine() - record is not a Motorola S format\n");
    EXPECT_EQ(parser.fault(), RadarFirmwareFault::NotSRecord);
    // An S9 record of count 3 holds only address and checksum (complement of 0x03 is 0xFC) and
    // gives 0 data bytes.
    EXPECT_EQ(parser.prcLine(stored("S9030000FC\n", 9), data, address, 9), 0);
    EXPECT_EQ(parser.fault(), RadarFirmwareFault::None);
    EXPECT_EQ(parser.prcLine(stored("S4030000FC\n", 10), data, address, 10), -1);
    EXPECT_EQ(parser.error(), "ERROR: prcLine() - unrecognised record type <4>\n");
    EXPECT_EQ(parser.fault(), RadarFirmwareFault::UnknownRecordType);
    // The checksum FD matches count 02, but 2 is less than an S1 record's 2 address bytes plus
    // checksum, so the count itself is refused.
    EXPECT_EQ(parser.prcLine(stored("S1020000FD\n", 11), data, address, 11), -1);
    EXPECT_EQ(parser.error(), "ERROR: prcLine() - record has bad count field\n");
    EXPECT_EQ(parser.fault(), RadarFirmwareFault::BadCount);
    // G is not a hex digit.
    EXPECT_EQ(parser.prcLine(stored("S1040010G0AB\n", 12), data, address, 12), -1);
    EXPECT_EQ(parser.error(), "ERROR: prcLine() - bad data field\n");
    EXPECT_EQ(parser.fault(), RadarFirmwareFault::BadDataField);
    EXPECT_EQ(parser.prcLine(stored("S1050010AABB86\n", 13), data, address, 13), -1);
    EXPECT_EQ(parser.fault(), RadarFirmwareFault::ChecksumFailed);
}

TEST(RadarFirmwareKeySetting, ParsesAndRefusesUnsafeMasks)
{
    const std::string text = formatRadarFirmwareKey(defaultRadarFirmwareKey());
    EXPECT_EQ(text, "A5C396E1B4D287F099CCAA8DBEE793C9F5A1DB8E");
    // Formatting and parsing round-trip the default key, while a 6-digit text and one with a
    // non-hex first digit are refused.
    EXPECT_EQ(parseRadarFirmwareKey(text), defaultRadarFirmwareKey());
    EXPECT_FALSE(parseRadarFirmwareKey("0AC396E1B4D287F099CCAA8DBEE793C9F5A1DB8E")); // LF mask
    EXPECT_FALSE(parseRadarFirmwareKey("A5C396"));
    EXPECT_FALSE(parseRadarFirmwareKey("X5C396E1B4D287F099CCAA8DBEE793C9F5A1DB8E"));
}

} // namespace
