/*
 * Builds the 'L' download request and decodes the collector's 'l' header and 'x' blocks.
 * DecodeBlock splits a block into raw 50-byte records, DecodeRecord reads each one, and RowCells
 * turns a record into a table row given the column-0 texts. Multi-byte counts are little-endian,
 * dates packed BCD, and the detector's daily and annual counts one decimal digit per byte.
 */
#include "data/CollectorDownload.h"

#include "config/PackedBcd.h"
#include "data/DateTimeValue.h"

#include <algorithm>

namespace CollectorDownload {

namespace {

// Little-endian: bytes {0x34, 0x12} give 0x1234.
uint16_t le16(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

// Decimal digits one per byte, most significant first, as the sign sends them.
uint32_t digits(const uint8_t* bytes, int count)
{
    // Bytes {1, 2, 3, 4} give 1234.
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value * 10 + bytes[i];
    return value;
}

QString zero()
{
    return QStringLiteral("0");
}

} // namespace

QByteArray DownloadRequest(int year, int month, int day, int hour, int minute)
{
    // Adding 48 before the modulo gives year - 2000 in 8 bits, because 2000 is 208 modulo 256:
    // 2024 gives (232 + 48) % 256 = 24.
    const int yearByte = (year % 256 + 48) % 256;
    QByteArray payload;
    payload.append('L');
    for (const int field : {yearByte, month, day, hour, minute})
        payload.append(static_cast<char>(PackedBcd::ToBcd(field)));
    return payload;
}

std::optional<Header> DecodeHeader(QByteArrayView payload)
{
    // HeaderSize covers the last field read, the record count in bytes 35 and 36; byte 0 is the
    // reply code and is not kept.
    if (payload.size() < HeaderSize)
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const uint8_t*>(payload.data());
    Header header;
    header.PeriodCode = bytes[1];
    header.ClassBound = bytes[2];
    header.ClassStep = bytes[3];
    header.Mph = bytes[4] != 0;
    const QByteArrayView ident = payload.sliced(5, IdentSize);
    const qsizetype end = ident.indexOf('\0');
    header.Ident = (end < 0 ? ident : ident.first(end)).toByteArray();
    header.RecordCount = le16(bytes + 35);
    return header;
}

QStringList ClassHeaderTexts(uint8_t bound, uint8_t step)
{
    QStringList texts;
    // Nineteen ranges and one open class make the 20 cells: bound 30 and step 10 give " 0-29", "
    // 30-39" up to " 200-209", then " >210". The sums are uint8_t, so they wrap past 255.
    for (int j = 0; j <= 18; ++j) {
        const uint8_t lo = j == 0 ? 0 : static_cast<uint8_t>(bound + (j - 1) * step);
        const uint8_t hi = static_cast<uint8_t>(bound + j * step);
        texts.append(QStringLiteral(" %1-%2").arg(lo).arg(static_cast<int>(hi) - 1));
    }
    texts.append(QStringLiteral(" >%1").arg(static_cast<uint8_t>(bound + 18 * step)));
    return texts;
}

QStringList DetectorHeaderTexts(const QString& count15Min, const QString& daily, const QString& annual,
                                const QString& error)
{
    // Cells not set here stay "-"; both error cells get the same caption.
    QStringList texts(ClassCount, QStringLiteral("-"));
    texts[2] = count15Min;
    texts[5] = daily;
    texts[7] = annual;
    texts[18] = error;
    texts[19] = error;
    return texts;
}

std::optional<Block> DecodeBlock(QByteArrayView payload)
{
    if (payload.size() < 2)
        return std::nullopt;
    Block block;
    block.DeclaredCount = static_cast<uint8_t>(payload[1]);
    // Only whole records after the code and count bytes count: a 127-byte payload holds 2, so a
    // declared count of 3 yields 2 records.
    const qsizetype held = (payload.size() - 2) / RecordSize;
    const qsizetype count = std::min<qsizetype>(held, block.DeclaredCount);
    block.Records.resize(static_cast<size_t>(count));
    for (qsizetype i = 0; i < count; ++i) {
        const QByteArrayView bytes = payload.sliced(2 + i * RecordSize, RecordSize);
        std::copy(bytes.begin(), bytes.end(), reinterpret_cast<char*>(block.Records[static_cast<size_t>(i)].data()));
    }
    return block;
}

Record DecodeRecord(const RecordBytes& bytes)
{
    Record record;
    // A garbled byte is no date at all (not year 1999 for a garbled year).
    int fields[5];
    bool garbled = false;
    for (int i = 0; i < 5; ++i) {
        fields[i] = PackedBcd::FromBcd(bytes[static_cast<size_t>(i)]);
        garbled |= fields[i] < 0;
    }
    const auto time = garbled ? std::nullopt
                              : DateTimeValue::Encode(fields[0] + 2000, fields[1], fields[2], fields[3], fields[4]);
    if (!time) {
        record.Kind = RecordKind::InvalidDate;
        return record;
    }
    record.Time = *time;
    for (int k = 0; k < ClassCount; ++k)
        record.Counts[static_cast<size_t>(k)] = le16(bytes.data() + 5 + 2 * k);
    if (record.Counts[0] >= CountsWithoutData) {
        // Empty and Restart records keep their counts but get no statistics or detector fields; a
        // first byte of 0xFF tells Empty from Restart.
        record.Kind = bytes[5] == 0xFF ? RecordKind::Empty : RecordKind::Restart;
        return record;
    }
    for (size_t i = 0; i < record.SignStatistics.size(); ++i)
        record.SignStatistics[i] = bytes[45 + i];
    // The detector fields reread the count bytes: the 15-minute count is the third class count's
    // bytes, and bytes 15 to 24 hold the daily and annual digits.
    record.Count15Min = le16(bytes.data() + 9);
    record.DailyCount = digits(bytes.data() + 15, 4);
    record.AnnualCount = digits(bytes.data() + 19, 6);
    record.ErrorCounter1 = bytes[43];
    record.ErrorCounter2 = bytes[44];
    return record;
}

QStringList RowCells(const Record& record, bool detectorLayout, const QString& dateText, const QString& invalidDateText)
{
    switch (record.Kind) {
    case RecordKind::InvalidDate:
        return {invalidDateText};
    case RecordKind::Empty:
        return {dateText};
    case RecordKind::Restart: {
        QStringList cells{dateText, QStringLiteral("Restart")};
        while (cells.size() < 26)
            cells.append(QStringLiteral(" "));
        return cells;
    }
    case RecordKind::Counts:
        break;
    }
    // Both layouts give 26 cells, as Restart does: the date, 20 class cells and 5 more.
    QStringList cells{dateText};
    if (detectorLayout) {
        // Cells 3, 6 and 8 take the 15-minute, daily and annual counts, and cells 19 and 20 the
        // error counters, matching DetectorHeaderTexts.
        cells << zero() << zero() << QString::number(record.Count15Min) << zero() << zero()
              << QString::number(record.DailyCount) << zero() << QString::number(record.AnnualCount);
        for (int i = 0; i < 10; ++i)
            cells << zero();
        cells << QString::number(record.ErrorCounter1) << QString::number(record.ErrorCounter2);
        for (int i = 0; i < 5; ++i)
            cells << zero();
        return cells;
    }
    // Cell 21 is the sum, and 20 counts of at most 65535 fit in 32 bits. Cells 22 to 25 are the
    // sign's statistics in their stored order.
    uint32_t sum = 0;
    for (const uint16_t count : record.Counts) {
        cells << QString::number(count);
        sum += count;
    }
    cells << QString::number(sum);
    for (const uint8_t value : record.SignStatistics)
        cells << QString::number(value);
    return cells;
}

} // namespace CollectorDownload
