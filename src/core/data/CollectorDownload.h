#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// The controller's own data collector: the download request 'L', its header
// reply 'l' and the data blocks 'x' of 50-byte records. Decoding only; the
// main window puts the results on the screen.
namespace CollectorDownload {

constexpr int HeaderSize = 37;    // payload of 'l', code included
constexpr int RecordSize = 50;
constexpr int IdentSize = 30;
constexpr int ClassCount = 20;
constexpr int CountsWithoutData = 60000; // a first count this high marks an empty or restart record

// 'L' and the start of the wanted data. The year goes as year - 2000 (taken
// modulo 256), every field in packed BCD.
QByteArray DownloadRequest(int year, int month, int day, int hour, int minute);

struct Header
{
    uint8_t PeriodCode = 0;  // 0, 1, 2: 15, 30, 60 minutes
    uint8_t ClassBound = 0;  // lower bound of the second speed class
    uint8_t ClassStep = 0;
    bool Mph = false;
    QByteArray Ident;        // up to the first NUL, at most 30 bytes, code page bytes
    uint16_t RecordCount = 0;
};

// Empty when the payload is not a whole header.
std::optional<Header> DecodeHeader(QByteArrayView payload);

// Header cells 1 to 20: the class ranges, with unsigned 8-bit arithmetic.
QStringList ClassHeaderTexts(uint8_t bound, uint8_t step);

// Header cells 1 to 20 of the detector layout.
QStringList DetectorHeaderTexts(const QString& count15Min, const QString& daily, const QString& annual,
                                const QString& error);

using RecordBytes = std::array<uint8_t, RecordSize>;

struct Block
{
    int DeclaredCount = 0;            // what the block says it holds
    std::vector<RecordBytes> Records; // the whole records it does hold, at most the declared count
};

// Empty when the payload is not even the code and the count. Records the
// frame does not hold are never read.
std::optional<Block> DecodeBlock(QByteArrayView payload);

enum class RecordKind { Counts, InvalidDate, Empty, Restart };

struct Record
{
    RecordKind Kind = RecordKind::Counts;
    double Time = 0; // valid unless InvalidDate
    std::array<uint16_t, ClassCount> Counts{};
    std::array<uint8_t, 4> SignStatistics{}; // average, V85, maximum, minimum as the sign computed them
    // The detector layout of the same bytes.
    uint16_t Count15Min = 0;
    uint32_t DailyCount = 0;
    uint32_t AnnualCount = 0;
    uint8_t ErrorCounter1 = 0;
    uint8_t ErrorCounter2 = 0;
};

Record DecodeRecord(const RecordBytes& bytes);

// The cells of a record's row from cell 0 on, as the append rule fills them.
// dateText is the column-0 text of the record's time; invalidDateText the
// marker of a record without a valid date.
QStringList RowCells(const Record& record, bool detectorLayout, const QString& dateText, const QString& invalidDateText);

} // namespace CollectorDownload
