#pragma once

// The radar's ".frm" firmware file: Motorola S-records, each line scrambled
// with a key of 20 one-byte masks (the line's number modulo 20 picks the
// mask), read into a 64 KiB image of 128 pages of 512 bytes.
#include "app/CheckedFile.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr int RadarImageSize = 65536;
inline constexpr int RadarImagePageBytes = 512;
inline constexpr int RadarImagePages = RadarImageSize / RadarImagePageBytes;
// The longest stored line the reader takes, its line end not counted.
inline constexpr int RadarFirmwareMaxLine = 512;
// Far above any real firmware file (a 64 KiB image as one data byte per line
// takes some 1.2 MiB); a larger file is refused before its first line is read.
inline constexpr int RadarFirmwareMaxFileBytes = 4 * 1024 * 1024;

using RadarImage = std::array<uint8_t, RadarImageSize>;
using RadarFirmwareKey = std::array<uint8_t, 20>;

// The key firmware files are made with unless the settings name another.
const RadarFirmwareKey& defaultRadarFirmwareKey();
// 40 hexadecimal digits; nullopt for anything else or for a mask that could
// turn an S-record character into a line end or NUL (masks need bit 7 set).
std::optional<RadarFirmwareKey> parseRadarFirmwareKey(std::string_view text);
std::string formatRadarFirmwareKey(const RadarFirmwareKey& key);

// The stored line (without its plain line end) cut at its first LF, CR and
// NUL, each character XORed with the line's mask; a character that comes out
// as NUL ends the text.
std::string unscrambleLine(std::string_view stored, int lineNumber, const RadarFirmwareKey& key);
// The stored form of one S-record line (its own line end included), followed
// by the plain LF; nullopt when a character would scramble to LF, CR or NUL.
std::optional<std::string> scrambleLine(std::string_view plain, int lineNumber, const RadarFirmwareKey& key);

// Why a file was refused, for the user's own words; the reader's report keeps
// the detail for the log.
enum class RadarFirmwareFault {
    None,
    // The file itself.
    CannotOpen,
    NotRegular,
    TooLarge,
    // A line, at RadarFirmwareLoad::errorLine.
    LineTooLong,
    NotSRecord,
    UnknownRecordType,
    BadCount,
    BadLength,
    BadDataField,
    ChecksumFailed,
    BeyondImage,
    // Read whole, but not one data byte in it.
    NoData,
};

// One file's S-record parser. The line-end allowance (5 for LF, 6 for CR LF)
// carries from one line to the next, starting at 5 for each file.
class RadarRecordParser
{
public:
    explicit RadarRecordParser(const RadarFirmwareKey& key)
        : key_(key)
    {
    }
    // Unscrambles and parses one stored line: the number of data bytes (0 for
    // S0, S5, S7, S8, S9), -1 with error() set when the line breaks a rule.
    int prcLine(std::string_view line, std::array<uint8_t, 256>& data, uint32_t& address, int lineNumber);
    const std::string& error() const { return error_; }
    RadarFirmwareFault fault() const { return fault_; }
    // The line as last processed (unscrambled).
    const std::string& text() const { return text_; }

private:
    void detectLineEnd();
    int fail(RadarFirmwareFault fault, std::string message);

    const RadarFirmwareKey& key_;
    int allowance_ = 5;
    RadarFirmwareFault fault_ = RadarFirmwareFault::None;
    std::string error_;
    std::string text_;
};

struct RadarFirmwareLoad
{
    // Whether the file itself was read; its lines are judged only when it was.
    CheckedFile::Read::Status file = CheckedFile::Read::Status::Ok;
    int bytes = -1;    // data bytes stored, -1 when the file was refused
    RadarFirmwareFault fault = RadarFirmwareFault::None;
    int errorLine = 0; // the refused line's number
    // The reader's own lines: the error and "@line", or "nBytes=".
    std::string report;
};

// Fills the image with 0xFF and reads the file's content into it. A record
// that would write past the 64 KiB image refuses the file. Only a regular file
// of at most RadarFirmwareMaxFileBytes is read.
RadarFirmwareLoad readHexText(std::string_view content, RadarImage& image, const RadarFirmwareKey& key);
RadarFirmwareLoad readHexFile(const std::string& path, RadarImage& image, const RadarFirmwareKey& key);

// A page holding at least one byte other than 0xFF.
bool isRadarPageUsed(const RadarImage& image, int page);
// The highest used page of 0..126 (page 127 is not blanked first); -1 when none.
int highestBlankedRadarPage(const RadarImage& image);
