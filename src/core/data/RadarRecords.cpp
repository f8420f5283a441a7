/*
 * Turns the radar's statistics records into table rows. DecodeRecord reads a record's Unix stamp
 * and shifts it to the wall-clock time of its interval. BuildRowsFromRecords sorts the records and
 * checks each one's unit byte and length. It writes the date, the class counts padded to 20 cells,
 * and the sum, average, V85, maximum and minimum from ComputeRowStatistics, then moves the record
 * into its row. The title row's class headers are rewritten whenever the unit of the built rows
 * changes.
 */
#include "data/RadarRecords.h"

#include "data/DateTimeValue.h"
#include "data/RowStatistics.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <array>
#include <time.h>

namespace RadarRecords {

namespace {

// The marker is RecordMarker; the length byte is passed over and never read.
constexpr int RawOffset = 2; // raw bytes start after the marker and the length byte

// Little-endian: the bytes 01 02 00 00 give 0x0201 = 513.
uint32_t le32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

} // namespace

std::optional<double> LocalRecordTime(uint32_t unixTime)
{
    // The stamp read as UTC, an hour later where the PC's zone keeps no daylight
    // saving, less 15 minutes: what the C runtime's local time, its offset and its
    // flags give together, without a detour through the local clock.
    tzset();
    // With no daylight-saving rule the shift is 3600 - 900 = 2700 s, so a stamp of 12:00 UTC gives
    // 12:45; with a rule it is -900 s and gives 11:45.
    const qint64 shift = (daylight ? 0 : 3600) - 15 * 60;
    const QDateTime wall = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(unixTime) + shift, Qt::UTC);
    return DateTimeValue::Encode(wall.date().year(), wall.date().month(), wall.date().day(), wall.time().hour(),
                                 wall.time().minute(), wall.time().second());
}

std::optional<MeasurementRecord> DecodeRecord(QByteArrayView record)
{
    // The marker, the length byte and the four stamp bytes must all be present before le32 reads.
    if (record.size() < RawOffset + 4 || static_cast<uint8_t>(record[0]) != RecordMarker)
        return std::nullopt;
    // Raw keeps everything from the stamp on, so RawUnitOffset 4 and RawCountsOffset 5 count from
    // the stamp's first byte.
    const QByteArrayView raw = record.sliced(RawOffset);
    const std::optional<double> time = LocalRecordTime(le32(reinterpret_cast<const uint8_t*>(raw.data())));
    if (!time)
        return std::nullopt;
    return MeasurementRecord{*time, raw.toByteArray()};
}

QStringList ClassHeaderTexts(uint8_t unitCode)
{
    // Class width is 5 for mph and 10 for any other code. For km/h this gives " 0-9" up to "
    // 180-189", then " >190".
    const int width = unitCode == UnitMph ? 5 : 10;
    QStringList texts;
    for (int k = 1; k <= 19; ++k)
        texts.append(QStringLiteral(" %1-%2").arg(width * (k - 1)).arg(width * k - 1));
    texts.append(QStringLiteral(" >%1").arg(width * 19));
    return texts;
}

QString LogTimeText(double time)
{
    return DateTimeValue::ToQDateTime(time).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

BuildResult BuildRowsFromRecords(DataTable& table, std::vector<MeasurementRecord>& records, BuildContext& context)
{
    // Equal times keep their arrival order, so a rebuild gives the same table.
    std::stable_sort(records.begin(), records.end(), CompareRecordTime);
    BuildResult result;
    std::vector<MeasurementRecord> unreached;
    for (size_t i = 0; i < records.size(); ++i) {
        // When an abort stops the loop at index i, records i onwards move to `unreached` and
        // replace the caller's list at the end.
        if (context.KeepGoing && !context.KeepGoing(static_cast<int>(i))) {
            unreached.assign(std::make_move_iterator(records.begin() + static_cast<std::ptrdiff_t>(i)),
                             std::make_move_iterator(records.end()));
            break;
        }
        MeasurementRecord& record = records[i];
        // Made before the checks because the warning logs below use it.
        const QString date = context.GridText(record.Time);
        // With no unit byte (4 raw bytes or fewer) the record cannot be judged, so it builds no
        // row.
        if (record.Raw.size() <= RawUnitOffset) {
            result.Warnings |= InvalidRecord;
            context.Log(QStringLiteral("Erroneous data record found, skipped: %1\r\n").arg(LogTimeText(record.Time)));
            continue;
        }
        const uint8_t unit = static_cast<uint8_t>(record.Raw[RawUnitOffset]);
        // Only codes 2 and 3 are compared with the sign's unit; every other code passes this
        // check.
        if ((unit == UnitMph && context.Unit != SpeedUnit::Mph) || (unit == UnitKmh && context.Unit != SpeedUnit::Kmh)) {
            result.Warnings |= UnitMismatch;
            context.Log(QStringLiteral("Data record unit error: %1 (%2)\r\n").arg(date).arg(unit));
            continue;
        }
        // Codes 0 and 1 get a row that holds only the date but still carries its record.
        if (unit < UnitMph) {
            result.Warnings |= DebuggingRecord;
            context.Log(QStringLiteral("Debugging data record found, skipped: %1\r\n").arg(date));
            const int row = table.AppendDataRow(std::move(record));
            table.SetCell(0, row, date);
            ++result.RowsBuilt;
            continue;
        }
        const int classes = RowClassCount(unit);
        // A record cut short would lend its row counts it never held.
        if (record.Raw.size() < RawCountsOffset + classes) {
            result.Warnings |= InvalidRecord;
            context.Log(QStringLiteral("Erroneous data record found, skipped: %1\r\n").arg(LogTimeText(record.Time)));
            continue;
        }
        QStringList cells{date};
        std::array<int32_t, 20> counts{};
        for (int k = 0; k < classes; ++k) {
            // Each class count is one unsigned byte, 0 to 255.
            counts[static_cast<size_t>(k)] = static_cast<uint8_t>(record.Raw[RawCountsOffset + k]);
            cells.append(QString::number(counts[static_cast<size_t>(k)]));
        }
        // Cells 1 to 20 are always filled, classes this unit lacks with "0", so the statistics
        // always land in cells 21 to 25.
        while (cells.size() < 21)
            cells.append(QStringLiteral("0"));
        const RowStatistics stats =
            ComputeRowStatistics(RowClassWidth(unit), std::span<const int32_t>(counts.data(), static_cast<size_t>(classes)));
        for (const int32_t value : {stats.Sum, stats.Average, stats.V85, stats.Maximum, stats.Minimum})
            cells.append(QString::number(value));

        // Codes above 3 still build a row but change neither the headers nor the context's unit.
        if (unit == UnitMph || unit == UnitKmh) {
            // LastUnitCode starts at 0, so the first mph or km/h row always rewrites the headers;
            // later rows rewrite them only when the unit changes.
            if (unit != result.LastUnitCode) {
                const QStringList headers = ClassHeaderTexts(unit);
                QStringList titles = table.Row(0);
                // A title row shorter than 21 cells gets only the headers it has room for.
                for (int c = 1; c <= 20 && c < titles.size(); ++c)
                    titles[c] = headers[c - 1];
                table.SetRow(0, titles);
            }
            // Later records of the other unit are then rejected by the check above.
            context.Unit = unit == UnitMph ? SpeedUnit::Mph : SpeedUnit::Kmh;
            result.LastUnitCode = unit;
        }
        // The record is moved out, so records[i] is left without its bytes; the row index comes
        // from the append.
        const int row = table.AppendDataRow(std::move(record));
        table.SetRow(row, cells);
        ++result.RowsBuilt;
    }
    // Every record reached was moved into a row or skipped, so only the unreached ones remain.
    records = std::move(unreached);
    return result;
}

} // namespace RadarRecords
