/*
 * Reads the radar's scrambled S-record firmware into a 64 KiB image, and parses and prints the
 * 20-mask key it is scrambled with. readHexFile reads a checked regular file and hands its bytes
 * to readHexText. readHexText splits them at each LF, numbers the lines from 1 and passes each to
 * one RadarRecordParser. prcLine unscrambles a line with the mask its number picks, checks it
 * against the S-record rules and returns its data bytes and address, which readHexText copies into
 * the image. The parser carries the line-end allowance from line to line, so one parser must see a
 * file's lines in order. The first refused line stops the read.
 */
#include "service/RadarFirmwareFile.h"

#include <QFile>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <sstream>

namespace {

// The value every image byte starts as; a page holding nothing else counts as unused.
constexpr uint8_t Blank = 0xFF;
constexpr uint8_t MaskHighBit = 0x80;
// A plain record line is "S", the type digit, two count digits, 2×count digits and its line end: 4
// + 2×count plus 1 for LF or 2 for CR LF.
constexpr int LfAllowance = 5;
constexpr int CrLfAllowance = 6;

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Two hexadecimal digits at pos; -1 when they are not.
int hexByte(const std::string& text, size_t pos)
{
    // A pair that would run past the text is refused, so a short line reads as a bad field rather
    // than past its end.
    if (pos + 2 > text.size())
        return -1;
    const int high = hexDigit(text[pos]);
    const int low = hexDigit(text[pos + 1]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

// Address bytes by record type; 0 for a type that is not accepted.
int addressBytes(char type)
{
    // S4 and S6 get 0 and are refused as unknown; the address bytes of S0, S5 and S9 lines still
    // enter the checksum.
    switch (type) {
    case '0': case '1': case '5': case '9': return 2;
    case '2': case '8': return 3;
    case '3': case '7': return 4;
    default: return 0;
    }
}

bool isDataRecord(char type)
{
    return type == '1' || type == '2' || type == '3';
}

std::string printable(std::string text)
{
    // Keeps a bad record-type character readable in the error message: control bytes and bytes
    // from 0x7F up become '?'.
    for (char& c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x7F)
            c = '?';
    }
    return text;
}

} // namespace

const RadarFirmwareKey& defaultRadarFirmwareKey()
{
    // Built once on the first call; every mask has bit 7 set, the rule parseRadarFirmwareKey holds
    // any other key to.
    static const RadarFirmwareKey key = {0xA5, 0xC3, 0x96, 0xE1, 0xB4, 0xD2, 0x87, 0xF0, 0x99, 0xCC,
                                         0xAA, 0x8D, 0xBE, 0xE7, 0x93, 0xC9, 0xF5, 0xA1, 0xDB, 0x8E};
    return key;
}

std::optional<RadarFirmwareKey> parseRadarFirmwareKey(std::string_view text)
{
    RadarFirmwareKey key{};
    // Exactly two digits a mask, 40 in all; hexByte takes letters of either case.
    if (text.size() != key.size() * 2)
        return std::nullopt;
    const std::string digits(text);
    for (size_t i = 0; i < key.size(); ++i) {
        const int b = hexByte(digits, 2 * i);
        // A mask without bit 7 could turn a character of a record into a line end.
        if (b < 0 || (b & MaskHighBit) == 0)
            return std::nullopt;
        key[i] = static_cast<uint8_t>(b);
    }
    return key;
}

std::string formatRadarFirmwareKey(const RadarFirmwareKey& key)
{
    std::string text;
    char pair[3];
    for (uint8_t b : key) {
        // Upper-case pairs, which parseRadarFirmwareKey reads back to the same key.
        std::snprintf(pair, sizeof pair, "%02X", b);
        text += pair;
    }
    return text;
}

std::string unscrambleLine(std::string_view stored, int lineNumber, const RadarFirmwareKey& key)
{
    // The cut is made on the stored bytes before unmasking. With bit-7 masks, the record's own
    // scrambled line end is never stored as LF or CR, so it comes back as text and stays for
    // prcLine's length check.
    const size_t end = std::min(stored.find_first_of(std::string_view("\n\r\0", 3)), stored.size());
    const uint8_t mask = key[static_cast<size_t>(lineNumber) % key.size()];
    std::string text;
    for (size_t i = 0; i < end; ++i) {
        const char c = static_cast<char>(static_cast<uint8_t>(stored[i]) ^ mask);
        if (c == '\0')
            break;
        text += c;
    }
    return text;
}

std::optional<std::string> scrambleLine(std::string_view plain, int lineNumber, const RadarFirmwareKey& key)
{
    const uint8_t mask = key[static_cast<size_t>(lineNumber) % key.size()];
    std::string stored;
    for (char c : plain) {
        const char s = static_cast<char>(static_cast<uint8_t>(c) ^ mask);
        // A NUL in the plain text is refused too, since unscrambleLine would end the text there.
        if (c == '\0' || s == '\n' || s == '\r' || s == '\0')
            return std::nullopt;
        stored += s;
    }
    // The plain LF that readHexText splits lines at and unscrambleLine cuts at.
    stored += '\n';
    return stored;
}

void RadarRecordParser::detectLineEnd()
{
    // A line without LF, such as a file's last, keeps the previous line's allowance.
    if (text_.find('\n') != std::string::npos)
        allowance_ = text_.find('\r') != std::string::npos ? CrLfAllowance : LfAllowance;
}

int RadarRecordParser::fail(RadarFirmwareFault fault, std::string message)
{
    // Returns -1 so that a check can end prcLine with return fail(...).
    fault_ = fault;
    error_ = std::move(message);
    return -1;
}

int RadarRecordParser::prcLine(std::string_view line, std::array<uint8_t, 256>& data, uint32_t& address,
                               int lineNumber)
{
    // Clears the last line's result, so fault() and error() describe only this line.
    fault_ = RadarFirmwareFault::None;
    error_.clear();
    text_ = unscrambleLine(line, lineNumber, key_);
    detectLineEnd();
    if (text_.empty() || text_[0] != 'S')
        return fail(RadarFirmwareFault::NotSRecord, "ERROR: prcLine() - record is not a Motorola S format\n");
    const char type = text_.size() > 1 ? text_[1] : '\0';
    const int addrBytes = addressBytes(type);
    if (addrBytes == 0)
        return fail(RadarFirmwareFault::UnknownRecordType, "ERROR: prcLine() - unrecognised record type <" + printable(std::string(1, type)) + ">\n");
    const int count = hexByte(text_, 2);
    // The count covers address, data and checksum bytes, so it must be at least addrBytes + 1;
    // non-hex count digits give -1 and fail here too.
    if (count < addrBytes + 1)
        return fail(RadarFirmwareFault::BadCount, "ERROR: prcLine() - record has bad count field\n");
    const int dataBytes = count - addrBytes - 1;
    // An S1 record with count 0x13 holds 2 address bytes, 16 data bytes and a checksum byte, and
    // must be 38 + 5 = 43 characters with LF.
    const int required = 2 * count + allowance_;
    if (static_cast<int>(text_.size()) != required)
        return fail(RadarFirmwareFault::BadLength, "ERROR: strlen(line)=" + std::to_string(text_.size()) + "  !=  calculated=" +
                    std::to_string(required) + "\n");
    // The line end must stand where the length rule puts it.
    const size_t lineEnd = 4 + 2 * static_cast<size_t>(count);
    const std::string_view tail = std::string_view(text_).substr(lineEnd);
    // With the length already matched, this compares the last one or two characters: an LF-only
    // line under the CR LF allowance fails here.
    if (tail != (allowance_ == CrLfAllowance ? "\r\n" : "\n"))
        return fail(RadarFirmwareFault::BadDataField, "ERROR: prcLine() - bad data field\n");

    // Count, address, data and checksum bytes must sum to a low byte of 0xFF: count 03, address
    // 0000 and checksum FC give 3 + 0 + 0 + 0xFC = 0xFF.
    unsigned sum = static_cast<unsigned>(count);
    uint32_t addr = 0;
    for (int i = 0; i < addrBytes; ++i) {
        const int b = hexByte(text_, 4 + 2 * static_cast<size_t>(i));
        if (b < 0)
            return fail(RadarFirmwareFault::BadDataField, "ERROR: prcLine() - bad data field\n");
        addr = (addr << 8) | static_cast<uint32_t>(b);
        sum += static_cast<unsigned>(b);
    }
    const size_t dataStart = 4 + 2 * static_cast<size_t>(addrBytes);
    for (int i = 0; i <= dataBytes; ++i) { // the last pair is the checksum
        const int b = hexByte(text_, dataStart + 2 * static_cast<size_t>(i));
        if (b < 0)
            return fail(RadarFirmwareFault::BadDataField, "ERROR: prcLine() - bad data field\n");
        // A count of at most 0xFF leaves at most 254 data bytes, which fit the 256-byte buffer.
        if (i < dataBytes)
            data[static_cast<size_t>(i)] = static_cast<uint8_t>(b);
        sum += static_cast<unsigned>(b);
    }
    if ((sum & 0xFF) != 0xFF)
        return fail(RadarFirmwareFault::ChecksumFailed, "ERROR: prcLine() - checksum failed\n");
    // Header, count and termination records pass every check but store nothing and leave address
    // as it was.
    if (!isDataRecord(type))
        return 0;
    address = addr;
    return dataBytes;
}

RadarFirmwareLoad readHexText(std::string_view content, RadarImage& image, const RadarFirmwareKey& key)
{
    // On a refused line the image keeps what the earlier lines wrote.
    image.fill(Blank);
    RadarFirmwareLoad load;
    RadarRecordParser parser(key);
    std::array<uint8_t, 256> data{};
    int total = 0;
    int lineNumber = 1;
    // Strips the line end so that the report's @line entry stays on one line.
    const auto refuse = [&](RadarFirmwareFault fault, const std::string& error, const std::string& text) {
        std::string shown = text;
        while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r'))
            shown.pop_back();
        load.bytes = -1;
        load.fault = fault;
        load.errorLine = lineNumber;
        load.report = error + "ERROR: @line(" + std::to_string(lineNumber) + ")=" + shown + "\n";
        return load;
    };
    size_t pos = 0;
    while (pos < content.size()) {
        // Each line keeps its LF for unscrambleLine; a last line without one runs to the end of
        // the content.
        const size_t lf = content.find('\n', pos);
        const size_t end = lf == std::string_view::npos ? content.size() : lf + 1;
        const std::string_view line = content.substr(pos, end - pos);
        pos = end;
        std::string_view text = line;
        if (!text.empty() && text.back() == '\n')
            text.remove_suffix(1);
        if (!text.empty() && text.back() == '\r')
            text.remove_suffix(1);
        // The limit applies to the line without its end; the report then shows only the first 16
        // stored characters, since the line is not unscrambled.
        if (text.size() > static_cast<size_t>(RadarFirmwareMaxLine))
            return refuse(RadarFirmwareFault::LineTooLong, "ERROR: line longer than " + std::to_string(RadarFirmwareMaxLine) + " characters\n",
                          std::string(line.substr(0, 16)) + "...");
        uint32_t address = 0;
        // lineNumber counts every line read, empty ones included, so each line's mask follows its
        // place in the file.
        const int n = parser.prcLine(line, data, address, lineNumber);
        if (n < 0)
            return refuse(parser.fault(), parser.error(), parser.text());
        if (n > 0) {
            // Written as a subtraction so that nothing can overflow: 16 bytes at 0xFFF0 end at
            // 0xFFFF and pass, while at 0xFFF1 they are refused.
            if (address > static_cast<uint32_t>(RadarImageSize - n))
                return refuse(RadarFirmwareFault::BeyondImage, "ERROR: record lies beyond the 64 KiB image\n", parser.text());
            std::copy_n(data.begin(), n, image.begin() + address);
            // Bytes written twice to one address are counted twice.
            total += n;
        }
        ++lineNumber;
    }
    load.bytes = total;
    // Empty content, or content of only non-data records, is read through but marked NoData.
    if (total == 0)
        load.fault = RadarFirmwareFault::NoData;
    load.report = "nBytes=" + std::to_string(total) + "\n";
    return load;
}

RadarFirmwareLoad readHexFile(const std::string& path, RadarImage& image, const RadarFirmwareKey& key)
{
    // Blanked here as well, so a file that cannot be read leaves an all-0xFF image.
    image.fill(Blank);
    const CheckedFile::Read read = CheckedFile::ReadRegular(QFile::decodeName(path.c_str()), RadarFirmwareMaxFileBytes);
    if (read.Outcome == CheckedFile::Read::Status::Ok)
        return readHexText(std::string_view(read.Bytes.constData(), static_cast<size_t>(read.Bytes.size())), image,
                           key);
    RadarFirmwareLoad load;
    load.file = read.Outcome;
    switch (read.Outcome) {
    case CheckedFile::Read::Status::NotRegular:
        load.fault = RadarFirmwareFault::NotRegular;
        load.report = "ERROR: <" + path + "> is not a regular file\n";
        break;
    case CheckedFile::Read::Status::TooLarge:
        load.fault = RadarFirmwareFault::TooLarge;
        load.report = "ERROR: <" + path + "> is larger than " + std::to_string(RadarFirmwareMaxFileBytes) + " bytes\n";
        break;
    case CheckedFile::Read::Status::Ok:
    case CheckedFile::Read::Status::CannotOpen:
        load.fault = RadarFirmwareFault::CannotOpen;
        load.report = "ERROR: Cannot open <" + path + ">\n";
        break;
    }
    return load;
}

bool isRadarPageUsed(const RadarImage& image, int page)
{
    if (page < 0 || page >= RadarImagePages)
        return false;
    // Page p covers bytes p×512 to p×512 + 511.
    const auto first = image.begin() + page * RadarImagePageBytes;
    return std::any_of(first, first + RadarImagePageBytes, [](uint8_t b) { return b != Blank; });
}

int highestBlankedRadarPage(const RadarImage& image)
{
    // Starts at 126, the second-to-last page, so page 127 never counts.
    for (int page = RadarImagePages - 2; page >= 0; --page)
        if (isRadarPageUsed(image, page))
            return page;
    return -1;
}
