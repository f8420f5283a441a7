/*
 * Checks how raw radar records become grid rows, and how those rows are then corrected and merged.
 * Bytes built by radarRecord pass through RadarRecords::DecodeRecord into MeasurementRecords.
 * BuildRowsFromRecords then moves them out of their vector into a DataTable, one row each, with
 * counts, a sum and statistics cells. RowCorrection puts rows onto quarter hours, merges them into
 * half or whole hours and inserts Restart rows at gaps, and ProcessDivoReduRows chains these
 * steps. Record times depend on the system zone, so every test pins one with PinnedTimeZone or
 * runs across real zones with daylight-saving changes, and both stages report through a Log
 * callback that Logged collects.
 */
#include "data/DataTable.h"
#include "data/DateTimeValue.h"
#include "data/RadarRecords.h"
#include "data/RowCorrection.h"
#include "support/PinnedTimeZone.h"

#include <QByteArray>
#include <QStringList>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <time.h>
#include <string>
#include <vector>

namespace {

// Radar record times depend on the PC's zone: every test here pins it.
constexpr const char* CentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";

QString gridText(double time)
{
    // Gives the grid's date-time text, such as 2026.07.01 10:00; both the build and the correction
    // contexts use it for cell 0.
    return DateTimeValue::FormatGridDateTime(time, QStringLiteral("yyyy.MM.dd"), QStringLiteral("HH:mm"));
}

QString hhmm(double time)
{
    return DateTimeValue::ToQDateTime(time).toString(QStringLiteral("HH:mm"));
}

double at(int h, int mi, int s = 0, int day = 1)
{
    // A July 2026 value; Encode returns an optional, which is dereferenced here since every date
    // used is valid.
    return *DateTimeValue::Encode(2026, 7, day, h, mi, s);
}

// A record from its marker on: mph (27 bytes) or km/h (24 bytes) unless cut.
QByteArray radarRecord(uint32_t unixTime, uint8_t unit, const std::vector<uint8_t>& counts, int classes)
{
    QByteArray bytes;
    bytes.append(static_cast<char>(0xAA));
    // The length byte is 7 + classes: 27 for 20 mph classes, 24 for 17 km/h classes.
    bytes.append(static_cast<char>(7 + classes));
    for (int i = 0; i < 4; ++i)
        bytes.append(static_cast<char>((unixTime >> (8 * i)) & 0xFF));
    bytes.append(static_cast<char>(unit));
    for (int k = 0; k < classes; ++k)
        bytes.append(static_cast<char>(k < static_cast<int>(counts.size()) ? counts[static_cast<size_t>(k)] : 0));
    return bytes;
}

// 1782900900 is 2026-07-01 10:15:00 UTC; the January constant is the same clock time in winter.
constexpr uint32_t July1At1015Utc = 1782900900;
constexpr uint32_t January15At1015Utc = 1768472100;

struct Logged
{
    QStringList lines;
    // Each logged line carries its own \r\n, so all() joins the lines with nothing between them.
    QString all() const { return lines.join(QString()); }
};

RadarRecords::BuildContext buildContext(Logged& log, RadarRecords::SpeedUnit unit)
{
    RadarRecords::BuildContext context;
    context.Unit = unit;
    context.GridText = gridText;
    // The lambda holds `log` by reference, so the Logged must outlive every use of the context.
    context.Log = [&log](const QString& line) { log.lines.append(line); };
    return context;
}

} // namespace

// ---- record times

struct RecordTimeCase
{
    const char* zone;
    uint32_t stamp;
    const char* expected; // local date-time of the interval
};

class RadarRecordTime : public ::testing::TestWithParam<RecordTimeCase>
{
};

TEST_P(RadarRecordTime, ReadsTheStampAsTheSignMeantIt)
{
    const RecordTimeCase& c = GetParam();
    // The zone stays pinned while `zone` lives, which covers the conversion below.
    const PinnedTimeZone zone(c.zone);
    const std::optional<double> time = RadarRecords::LocalRecordTime(c.stamp);
    ASSERT_TRUE(time);
    EXPECT_EQ(DateTimeValue::ToQDateTime(*time).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString(),
              c.expected);
}

// A stamp marks its interval's end, so 10:15 UTC reads as 10:00 in CET in both July and January;
// no summer offset is added. JST-9 gives the same result as UTC0.
INSTANTIATE_TEST_SUITE_P(Zones, RadarRecordTime,
                         ::testing::Values(RecordTimeCase{CentralEurope, July1At1015Utc, "2026-07-01 10:00:00"},
                                           RecordTimeCase{CentralEurope, January15At1015Utc, "2026-01-15 10:00:00"},
                                           // A zone without a daylight-saving rule: an hour later.
                                           RecordTimeCase{"UTC0", July1At1015Utc, "2026-07-01 11:00:00"},
                                           RecordTimeCase{"JST-9", July1At1015Utc, "2026-07-01 11:00:00"}));

TEST(RadarRecordDecode, KeepsTheBytesFromTheTimeOnAndRefusesWhatIsNoRecord)
{
    const PinnedTimeZone zone(CentralEurope);
    // An mph record with 20 classes is 27 bytes; Raw keeps them from index 2 (the time) onward,
    // dropping the marker and the length.
    const QByteArray bytes = radarRecord(July1At1015Utc, RadarRecords::UnitMph, {0, 3, 1}, 20);
    const auto record = RadarRecords::DecodeRecord(bytes);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->Raw, bytes.mid(2));
    EXPECT_EQ(hhmm(record->Time), QStringLiteral("10:00"));

    // Without the 0xAA marker, or with fewer than the 6 bytes up to the end of the time, no record
    // is decoded.
    QByteArray noMarker = bytes;
    noMarker[0] = 0x55;
    EXPECT_FALSE(RadarRecords::DecodeRecord(noMarker));
    EXPECT_FALSE(RadarRecords::DecodeRecord(bytes.first(5))); // time cut off
    EXPECT_TRUE(RadarRecords::DecodeRecord(bytes.first(6)));  // a whole time; the row builder checks the rest
}

// ---- rows from records

class BuildRows : public ::testing::Test
{
protected:
    // Declared first, so the zone is pinned before any member or test body builds a record.
    const PinnedTimeZone zone{CentralEurope};
    DataTable table;
    Logged log;

    MeasurementRecord record(uint32_t stamp, uint8_t unit, const std::vector<uint8_t>& counts, int classes)
    {
        // Dereferences the optional, so only inputs that DecodeRecord accepts may be passed.
        return *RadarRecords::DecodeRecord(radarRecord(stamp, unit, counts, classes));
    }
};

TEST_F(BuildRows, AnMphRecordGivesItsCountsStatisticsAndHeaders)
{
    std::vector<MeasurementRecord> records{record(July1At1015Utc, RadarRecords::UnitMph, {0, 3, 1}, 20)};
    auto context = buildContext(log, RadarRecords::SpeedUnit::Mph);
    const auto result = RadarRecords::BuildRowsFromRecords(table, records, context);

    EXPECT_EQ(result.Warnings, 0);
    EXPECT_EQ(result.LastUnitCode, RadarRecords::UnitMph);
    ASSERT_EQ(table.DataRowCount(), 1);
    // Row 1 holds the time, the 20 class counts, the sum 4 in column 21, and then the statistics
    // cells 9, 12, 13 and 6.
    QStringList expected{QStringLiteral("2026.07.01 10:00"), "0", "3", "1"};
    while (expected.size() < 21)
        expected.append(QStringLiteral("0"));
    expected << "4" << "9" << "12" << "13" << "6";
    EXPECT_EQ(table.Row(1), expected);
    // Row 0 carries the class labels: 5 mph wide up to 90-94, then the open class from 95.
    EXPECT_EQ(table.Cell(1, 0), QStringLiteral(" 0-4"));
    EXPECT_EQ(table.Cell(19, 0), QStringLiteral(" 90-94"));
    EXPECT_EQ(table.Cell(20, 0), QStringLiteral(" >95"));
    ASSERT_NE(table.Record(1), nullptr);
    // The builder consumes the vector: every record is either moved into the table or dropped.
    EXPECT_TRUE(records.empty());
}

TEST_F(BuildRows, AKmhRecordFillsSeventeenClassesAndZerosTheRest)
{
    // km/h has only 17 classes; columns 18 to 20 are filled with 0, so the row keeps the same
    // shape as an mph row.
    std::vector<MeasurementRecord> records{record(July1At1015Utc, RadarRecords::UnitKmh, {0, 0, 0, 0, 2}, 17)};
    auto context = buildContext(log, RadarRecords::SpeedUnit::Kmh);
    RadarRecords::BuildRowsFromRecords(table, records, context);
    ASSERT_EQ(table.DataRowCount(), 1);
    EXPECT_EQ(table.Cell(5, 1), QStringLiteral("2"));
    for (int c : {18, 19, 20})
        EXPECT_EQ(table.Cell(c, 1), QStringLiteral("0"));
    EXPECT_EQ(table.Cell(21, 1), QStringLiteral("2"));
    EXPECT_EQ(table.Cell(22, 1), QStringLiteral("45")); // class 5's midpoint
    // km/h labels are 10 wide and end with 180-189 and >190.
    EXPECT_EQ(table.Cell(19, 0), QStringLiteral(" 180-189"));
    EXPECT_EQ(table.Cell(20, 0), QStringLiteral(" >190"));
}

TEST_F(BuildRows, ARecordOfTheOtherUnitBuildsNoRowAndLeavesTheList)
{
    // The first km/h record sets the unit; the mph record after it is refused,
    // and every later row keeps its own record.
    std::vector<MeasurementRecord> records{record(July1At1015Utc + 900, RadarRecords::UnitMph, {5}, 20),
                                           record(July1At1015Utc, RadarRecords::UnitKmh, {1}, 17),
                                           record(July1At1015Utc + 1800, RadarRecords::UnitKmh, {2}, 17)};
    auto context = buildContext(log, RadarRecords::SpeedUnit::Kmh);
    const auto result = RadarRecords::BuildRowsFromRecords(table, records, context);

    EXPECT_EQ(result.Warnings, RadarRecords::UnitMismatch);
    ASSERT_EQ(table.DataRowCount(), 2);
    EXPECT_EQ(hhmm(table.Record(1)->Time), QStringLiteral("10:00"));
    EXPECT_EQ(hhmm(table.Record(2)->Time), QStringLiteral("10:30"));
    // Row 2 is the 10:30 record with its count 2 in class 1; the refused mph record left no row
    // between.
    EXPECT_EQ(table.Cell(1, 2), QStringLiteral("2"));
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(log.all(), QStringLiteral("Data record unit error: 2026.07.01 10:15 (2)\r\n"));
}

TEST_F(BuildRows, ADebuggingRecordLeavesADateOnlyRow)
{
    // Unit code 1 marks a debugging record: its row keeps the time but leaves the counts empty.
    std::vector<MeasurementRecord> records{record(July1At1015Utc, 1, {7}, 20)};
    auto context = buildContext(log, RadarRecords::SpeedUnit::Mph);
    const auto result = RadarRecords::BuildRowsFromRecords(table, records, context);
    EXPECT_EQ(result.Warnings, RadarRecords::DebuggingRecord);
    ASSERT_EQ(table.DataRowCount(), 1);
    EXPECT_EQ(table.Cell(0, 1), QStringLiteral("2026.07.01 10:00"));
    EXPECT_TRUE(table.IsCellEmpty(1, 1));
    EXPECT_EQ(log.all(), QStringLiteral("Debugging data record found, skipped: 2026.07.01 10:00\r\n"));
}

TEST_F(BuildRows, ARecordTooShortForItsUnitIsSkippedWithoutReadingPastIt)
{
    // A single-page radar hands over 22 bytes: enough for km/h, not for mph.
    const QByteArray cut = radarRecord(July1At1015Utc, RadarRecords::UnitMph, {1, 2, 3}, 20).first(24);
    std::vector<MeasurementRecord> records{*RadarRecords::DecodeRecord(cut)};
    auto context = buildContext(log, RadarRecords::SpeedUnit::Mph);
    const auto result = RadarRecords::BuildRowsFromRecords(table, records, context);
    EXPECT_EQ(result.Warnings, RadarRecords::InvalidRecord);
    EXPECT_EQ(table.DataRowCount(), 0);
    // This log line uses LogTimeText's yyyy-MM-dd HH:mm:ss form, unlike the grid form used in the
    // other warnings.
    EXPECT_EQ(log.all(), QStringLiteral("Erroneous data record found, skipped: 2026-07-01 10:00:00\r\n"));
}

TEST_F(BuildRows, RecordsAreSortedAndEqualTimesBothBecomeRows)
{
    // Both 10:00 records become rows, sorted ahead of 10:15; their order among themselves is not
    // checked.
    std::vector<MeasurementRecord> records{record(July1At1015Utc + 900, RadarRecords::UnitMph, {1}, 20),
                                           record(July1At1015Utc, RadarRecords::UnitMph, {2}, 20),
                                           record(July1At1015Utc, RadarRecords::UnitMph, {3}, 20)};
    auto context = buildContext(log, RadarRecords::SpeedUnit::Mph);
    RadarRecords::BuildRowsFromRecords(table, records, context);
    ASSERT_EQ(table.DataRowCount(), 3);
    EXPECT_EQ(hhmm(table.Record(1)->Time), QStringLiteral("10:00"));
    EXPECT_EQ(hhmm(table.Record(2)->Time), QStringLiteral("10:00"));
    EXPECT_EQ(hhmm(table.Record(3)->Time), QStringLiteral("10:15"));
}

TEST_F(BuildRows, AnAbortKeepsTheUnreachedRecordsInTheList)
{
    std::vector<MeasurementRecord> records{record(July1At1015Utc, RadarRecords::UnitMph, {1}, 20),
                                           record(July1At1015Utc + 900, RadarRecords::UnitMph, {2}, 20)};
    auto context = buildContext(log, RadarRecords::SpeedUnit::Mph);
    // KeepGoing is asked with each record's index; refusing index 1 stops after one row and leaves
    // the 10:15 record in the vector.
    context.KeepGoing = [](int index) { return index < 1; };
    RadarRecords::BuildRowsFromRecords(table, records, context);
    EXPECT_EQ(table.DataRowCount(), 1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(hhmm(records[0].Time), QStringLiteral("10:15"));
}

// ---- correction and merging

namespace {

// Rows at the given times, class 1 holding each row's number (mph).
void fillRows(DataTable& table, const std::vector<double>& times)
{
    // Row n gets n in class 1 and in the sum column 21, so a merged sum shows which rows were
    // joined: rows 1 and 2 give 3.
    int n = 0;
    for (const double time : times) {
        ++n;
        QStringList cells{gridText(time), QString::number(n)};
        while (cells.size() < 21)
            cells.append(QStringLiteral("0"));
        // After n in column 21, columns 22 to 25 get the fixed values 3, 4, 5 and 0.
        cells << QString::number(n) << "3" << "4" << "5" << "0";
        const int row = table.AppendDataRow(MeasurementRecord{time, QByteArrayLiteral("raw")});
        table.SetRow(row, cells);
    }
}

// Each row as "HH:mm/sum", checking that cell 0 shows the record's time.
std::vector<std::string> rowsOf(const DataTable& table)
{
    // Restart rows are exempt from the cell-0 check; any other row whose cell 0 differs from its
    // record's grid time is reported just before its entry.
    std::vector<std::string> rows;
    for (int r = 1; r <= table.DataRowCount(); ++r) {
        const MeasurementRecord* record = table.Record(r);
        if (!record) {
            rows.push_back("no record");
            continue;
        }
        if (table.Cell(1, r) != QStringLiteral("Restart") && table.Cell(0, r) != gridText(record->Time))
            rows.push_back("cell 0 " + table.Cell(0, r).toStdString());
        // Each row is listed as its record's HH:mm and its sum cell, which is a space for a
        // Restart row.
        rows.push_back((hhmm(record->Time) + u'/' + table.Cell(21, r)).toStdString());
    }
    return rows;
}

RowCorrection::Context correctionContext(Logged& log)
{
    RowCorrection::Context context;
    context.GridText = gridText;
    context.Log = [&log](const QString& line) { log.lines.append(line); };
    return context;
}

} // namespace

struct QuarterHourCase
{
    const char* name;
    std::vector<double> times;
    bool result;
    std::vector<std::string> rows;
};

class QuarterHours : public ::testing::TestWithParam<QuarterHourCase>
{
};

TEST_P(QuarterHours, PutEveryRowBackOnTheGrid)
{
    const QuarterHourCase& c = GetParam();
    DataTable table;
    Logged log;
    fillRows(table, c.times);
    auto context = correctionContext(log);
    // The table is corrected in place, and the collected log is shown if the rows differ.
    EXPECT_EQ(RowCorrection::CorrectQuarterHours(table, context), c.result);
    EXPECT_EQ(rowsOf(table), c.rows) << log.all().toStdString();
}

std::vector<double> offGrid(int count)
{
    // Builds `count` rows at 10:01, 10:02 and onward, none of them on a quarter hour, then one row
    // at 11:00 whose number is count + 1.
    std::vector<double> times;
    for (int i = 0; i < count; ++i)
        times.push_back(at(10, 1 + i));
    times.push_back(at(11, 0));
    return times;
}

// 10:20 between 10:00 and 10:30 becomes 10:15. A trailing 10:22 after 10:15 is deleted, and a
// single off-grid row leaves an empty table. With ten leading off-grid rows, deleting them
// succeeds; with eleven, they are deleted too but the call reports failure.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuarterHours,
    ::testing::Values(
        // 10:07's neighbours are 15 min apart: 10:00 goes into it and the merged row is 10:00.
        QuarterHourCase{"Neighbours15", {at(10, 0), at(10, 7), at(10, 15)}, true, {"10:00/3", "10:15/3"}},
        // 10:06 is rounded to 10:00 first, then 10:05 goes into it.
        QuarterHourCase{"RoundedNext", {at(10, 0), at(10, 5), at(10, 6)}, true, {"10:00/1", "10:00/5"}},
        QuarterHourCase{"Gap30", {at(10, 0), at(10, 20), at(10, 30)}, true, {"10:00/1", "10:15/2", "10:30/3"}},
        QuarterHourCase{"NearerThePrevious", {at(10, 0), at(10, 20), at(11, 0)}, true, {"10:00/1", "10:15/2", "11:00/3"}},
        QuarterHourCase{"NearerTheNext", {at(10, 0), at(10, 40), at(11, 0)}, true, {"10:00/1", "10:45/2", "11:00/3"}},
        QuarterHourCase{"RoundedThenMerged", {at(10, 0), at(10, 5), at(10, 22), at(10, 45)}, true,
                        {"10:00/3", "10:15/3", "10:45/4"}},
        // 29 min 10 s between the neighbours: 10:10 goes into the next row.
        QuarterHourCase{"Gap29MergesForward", {at(10, 0, 50), at(10, 10), at(10, 30), at(10, 45)}, true,
                        {"10:00/1", "10:30/5", "10:45/4"}},
        QuarterHourCase{"HalfWayRoundsUp", {at(10, 0), at(10, 5), at(10, 7, 30), at(10, 30)}, true,
                        {"10:00/3", "10:15/3", "10:30/4"}},
        QuarterHourCase{"JustBelowHalfWayRoundsDown", {at(10, 0), at(10, 5), at(10, 7, 29), at(10, 30)}, true,
                        {"10:00/1", "10:00/5", "10:30/4"}},
        QuarterHourCase{"LastRowDeleted", {at(10, 0), at(10, 15), at(10, 22)}, true, {"10:00/1", "10:15/2"}},
        QuarterHourCase{"SingleRow", {at(10, 7)}, true, {}},
        QuarterHourCase{"TenFirstRowsDeleted", offGrid(10), true, {"11:00/11"}},
        QuarterHourCase{"EleventhFirstRowFails", offGrid(11), false, {"11:00/12"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MergeRows, AddsTheCountsAndTotalsAndRecomputesTheStatistics)
{
    DataTable table;
    Logged log;
    fillRows(table, {at(10, 0), at(10, 15)});
    // Clearing classes 1 to 20 leaves only class 20 counts, 3 in row 1 and 4 in row 2, which match
    // the sums.
    for (int r : {1, 2}) {
        for (int c = 1; c <= 20; ++c)
            table.SetCell(c, r, QStringLiteral("0"));
        table.SetCell(20, r, QString::number(r + 2)); // 3 and 4 in class 20
        table.SetCell(21, r, QString::number(r + 2));
    }
    auto context = correctionContext(log);
    // Row 1 absorbs row 2. Counts and sums are added, but columns 24 and 25 come out as 100 and 95
    // rather than the summed 10 and 0, so they are recomputed from the merged classes.
    RowCorrection::MergeRows(table, 1, false, context);
    ASSERT_EQ(table.DataRowCount(), 1);
    EXPECT_EQ(table.Cell(20, 1), QStringLiteral("7"));
    EXPECT_EQ(table.Cell(21, 1), QStringLiteral("7"));
    EXPECT_EQ(table.Cell(24, 1), QStringLiteral("100"));
    EXPECT_EQ(table.Cell(25, 1), QStringLiteral("95"));
    EXPECT_EQ(hhmm(table.Record(1)->Time), QStringLiteral("10:00"));
    EXPECT_EQ(table.Cell(0, 1), gridText(at(10, 0)));
}

TEST(MergeRows, UnreadableValuesAndAMissingRecordMarkTheRow)
{
    DataTable table;
    Logged log;
    fillRows(table, {at(10, 0), at(10, 15)});
    // A blank class cell and a cleared record both make the merged row unreadable: cell 0, class 3
    // and columns 21 to 25 show error text, while the readable classes are still added.
    table.SetCell(3, 1, QStringLiteral(" "));
    table.ClearRecord(1);
    auto context = correctionContext(log);
    RowCorrection::MergeRows(table, 1, false, context);
    ASSERT_EQ(table.DataRowCount(), 1);
    EXPECT_TRUE(context.DateConversionFailed);
    EXPECT_EQ(table.Cell(0, 1), QStringLiteral("Conversion Error"));
    EXPECT_EQ(table.Cell(3, 1), QStringLiteral("E"));
    for (int c = 21; c <= 25; ++c)
        EXPECT_EQ(table.Cell(c, 1), QStringLiteral("E"));
    EXPECT_EQ(table.Cell(1, 1), QStringLiteral("3")); // readable classes are still added
    EXPECT_EQ(log.all(), QStringLiteral("Conversion Error [1]: 2026.07.01 10:00\r\n"));
}

struct IntervalCase
{
    const char* name;
    RowCorrection::MergeKind kind;
    int method;
    std::vector<double> times;
    std::vector<std::string> rows;
    int restartBefore = 0; // a "Restart" row before this row (1-based), 0 for none
};

class MergeIntervals : public ::testing::TestWithParam<IntervalCase>
{
};

TEST_P(MergeIntervals, PairTheHalvesOfEachInterval)
{
    const IntervalCase& c = GetParam();
    DataTable table;
    Logged log;
    fillRows(table, c.times);
    // Builds a Restart row the way InsertRestartRows does: the next row's grid date, Restart in
    // column 1, spaces elsewhere, and a record with that time and the raw bytes Restart.
    if (c.restartBefore > 0) {
        table.InsertGridRow(c.restartBefore - 1);
        QStringList restart{table.Cell(0, c.restartBefore + 1), QStringLiteral("Restart")};
        while (restart.size() < DataTable::DefaultColumns)
            restart.append(QStringLiteral(" "));
        table.SetRow(c.restartBefore, restart);
        table.SetRecord(c.restartBefore, MeasurementRecord{table.Record(c.restartBefore + 1)->Time, "Restart"});
    }
    auto context = correctionContext(log);
    // Method 0 labels each merged pair by its first row and method 1 by its last, as
    // HalfHourStart's 10:00 and HalfHourEnd's 10:30 show.
    RowCorrection::MergeIntervals(table, c.kind, c.method, context);
    EXPECT_EQ(rowsOf(table), c.rows) << log.all().toStdString();
}

using RowCorrection::MergeKind;

// Rows that find no partner are deleted: 10:00 and 10:45 in HalfHourEnd, 11:00 in NoLastPair, and
// both rows in NorADayApart.
INSTANTIATE_TEST_SUITE_P(
    Cases, MergeIntervals,
    ::testing::Values(
        IntervalCase{"HalfHourStart", MergeKind::HalfHour, 0, {at(10, 0), at(10, 15), at(10, 30), at(10, 45)},
                     {"10:00/3", "10:30/7"}},
        IntervalCase{"HalfHourEnd", MergeKind::HalfHour, 1, {at(10, 0), at(10, 15), at(10, 30), at(10, 45)},
                     {"10:30/5"}},
        IntervalCase{"LastHalfHourAlone", MergeKind::HalfHour, 0, {at(10, 0), at(10, 15), at(10, 30)},
                     {"10:00/3", "10:30/3"}},
        IntervalCase{"NoLastPair", MergeKind::HalfHour, 0, {at(10, 0), at(10, 15), at(10, 30), at(11, 0)}, {"10:00/3"}},
        IntervalCase{"Hour", MergeKind::Hour, 0, {at(10, 0), at(10, 30), at(11, 0), at(11, 30)},
                     {"10:00/3", "11:00/7"}},
        IntervalCase{"HourEnd", MergeKind::Hour, 1, {at(9, 30), at(10, 0), at(10, 30), at(11, 0)},
                     {"10:00/3", "11:00/7"}},
        // Matching minutes hours apart are no interval: 10:00 is not merged with 14:15.
        IntervalCase{"MinutesAloneDoNotPair", MergeKind::HalfHour, 0, {at(10, 0), at(14, 15), at(14, 30), at(14, 45)},
                     {"14:30/7"}},
        IntervalCase{"NorADayApart", MergeKind::HalfHour, 0, {at(10, 0), at(10, 15, 0, 2)}, {}},
        // A restart row goes together with the row above it.
        IntervalCase{"RestartRowDeleted", MergeKind::HalfHour, 0,
                     {at(10, 0), at(10, 15), at(10, 30), at(11, 0), at(11, 15)}, {"10:00/3", "11:00/9"}, 4},
        // Its cell 0 shows a date, yet it is no interval: 10:15 does not pair with it.
        IntervalCase{"RestartRowNeverPairs", MergeKind::HalfHour, 1, {at(10, 15), at(10, 30), at(10, 45), at(11, 0)},
                     {"11:00/7"}, 2},
        IntervalCase{"OneRowUnchanged", MergeKind::HalfHour, 1, {at(10, 15)}, {"10:15/1"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RestartRows, MarkEveryGapLongerThanTheStoringPeriod)
{
    DataTable table;
    Logged log;
    fillRows(table, {at(10, 0), at(10, 30), at(12, 0), at(12, 30)});
    auto context = correctionContext(log);
    // With period 1, the 30-minute step is kept and the 90-minute step gets a Restart row dated
    // like the row after it.
    RowCorrection::InsertRestartRows(table, 1, context);
    ASSERT_EQ(table.DataRowCount(), 5);
    EXPECT_EQ(table.Cell(0, 3), gridText(at(12, 0)));
    EXPECT_EQ(table.Cell(1, 3), QStringLiteral("Restart"));
    for (int c = 2; c <= 25; ++c)
        EXPECT_EQ(table.Cell(c, 3), QStringLiteral(" "));
    ASSERT_NE(table.Record(3), nullptr);
    EXPECT_EQ(table.Record(3)->Time, at(12, 0));
    EXPECT_EQ(table.Record(3)->Raw, QByteArray("Restart"));
    EXPECT_EQ(rowsOf(table), (std::vector<std::string>{"10:00/1", "10:30/2", "12:00/ ", "12:00/3", "12:30/4"}));
}

TEST(RestartRows, ADayApartIsAGapToo)
{
    // Minutes between two rows count whole days, so a day's silence is marked.
    DataTable table;
    Logged log;
    fillRows(table, {at(10, 0), at(10, 0, 0, 2)});
    auto context = correctionContext(log);
    RowCorrection::InsertRestartRows(table, 2, context);
    ASSERT_EQ(table.DataRowCount(), 3);
    EXPECT_EQ(table.Cell(1, 2), QStringLiteral("Restart"));
}

TEST(RestartRows, NoGapChangesNothing)
{
    DataTable table;
    Logged log;
    fillRows(table, {at(10, 0), at(10, 15), at(10, 30)});
    auto context = correctionContext(log);
    // With period 0 and 15-minute steps, no Restart row is inserted.
    RowCorrection::InsertRestartRows(table, 0, context);
    EXPECT_EQ(rowsOf(table), (std::vector<std::string>{"10:00/1", "10:15/2", "10:30/3"}));
}

// ---- the whole chain

TEST(DivoReduRows, RecordsBecomeHalfHourRowsWithRestartRows)
{
    const PinnedTimeZone zone(CentralEurope);
    DataTable table;
    Logged log;
    std::vector<MeasurementRecord> records;
    // Quarters 10:00 to 10:45, then 12:00 and 12:15 (stamps are the interval ends).
    for (const uint32_t offset : {0u, 900u, 1800u, 2700u, 7200u, 8100u})
        records.push_back(
            *RadarRecords::DecodeRecord(radarRecord(July1At1015Utc + offset, RadarRecords::UnitMph, {0, 1}, 20)));
    // Each record's count is 1 in class 2, so each half-hour pair sums to 2.
    auto build = buildContext(log, RadarRecords::SpeedUnit::Mph);
    RadarRecords::BuildRowsFromRecords(table, records, build);
    auto context = correctionContext(log);
    // The half-hour pairs sum to 2, the 90-minute gap gets a Restart row, and no hour merge is
    // logged.
    ASSERT_TRUE(RowCorrection::ProcessDivoReduRows(table, 1, 0, context));
    EXPECT_EQ(rowsOf(table), (std::vector<std::string>{"10:00/2", "10:30/2", "12:00/ ", "12:00/2"}));
    EXPECT_TRUE(log.all().contains(QStringLiteral("Félórás összevonás következik.\r\n")));
    EXPECT_FALSE(log.all().contains(QStringLiteral("Egyórás")));
}

TEST(DivoReduRows, AFailedCorrectionMergesNothing)
{
    DataTable table;
    Logged log;
    fillRows(table, offGrid(11));
    auto context = correctionContext(log);
    // Eleven leading off-grid rows make the correction fail, so merging is skipped and only the
    // 11:00 row is left.
    EXPECT_FALSE(RowCorrection::ProcessDivoReduRows(table, 2, 0, context));
    EXPECT_EQ(table.DataRowCount(), 1);
    EXPECT_FALSE(log.all().contains(QStringLiteral("összevonás következik")));
}

// ---- row times in real zones: plain wall-clock values, whatever the PC's clock does at them

class RowTimesInRealZone : public InRealZone<>
{
protected:
    // Half a millisecond as a fraction of a day: the tolerance used when comparing encoded times.
    static constexpr double HalfMillisecond = 0.5 / DateTimeValue::MsPerDay;
    // Each case: the wall-clock time of a row on the zone's day of change.
    std::vector<QDateTime> wallClocks() const
    {
        // Built in UTC, so the gap and fold times stay plain wall-clock values that the system
        // zone's clock change cannot alter.
        return {QDateTime(zone().SpringDay, zone().InGap, Qt::UTC), QDateTime(zone().AutumnDay, zone().InFold, Qt::UTC)};
    }
    static double value(const QDateTime& wall)
    {
        // Encodes the date and time fields directly, so the value is the wall clock with no zone
        // conversion.
        return *DateTimeValue::Encode(wall.date().year(), wall.date().month(), wall.date().day(), wall.time().hour(),
                                      wall.time().minute(), wall.time().second());
    }
};

TEST_P(RowTimesInRealZone, ARecordBecomesTheRowOfItsInterval)
{
    // A zone without daylight saving reads the sign's stamps an hour later.
    const int shift = QTimeZone::systemTimeZone().hasDaylightTime() ? 0 : 3600;
    for (const QDateTime& wall : wallClocks()) {
        SCOPED_TRACE(wall.toString(Qt::ISODate).toStdString());
        // Adds 15 minutes because a stamp marks its interval's end, and takes off the shift for
        // zones without daylight saving. The row must then show the wall time, even in the spring
        // gap or the autumn fold.
        const auto stamp = static_cast<uint32_t>(wall.addSecs(15 * 60 - shift).toSecsSinceEpoch());
        std::vector<MeasurementRecord> records{*RadarRecords::DecodeRecord(radarRecord(stamp, RadarRecords::UnitMph, {0, 3, 1}, 20))};
        DataTable table;
        Logged log;
        auto context = buildContext(log, RadarRecords::SpeedUnit::Mph);
        RadarRecords::BuildRowsFromRecords(table, records, context);
        ASSERT_EQ(table.DataRowCount(), 1);
        EXPECT_NEAR(table.Record(1)->Time, value(wall), HalfMillisecond);
        EXPECT_EQ(table.Cell(0, 1).toStdString(), wall.toString(QStringLiteral("yyyy.MM.dd HH:mm")).toStdString());
        EXPECT_EQ(RadarRecords::LogTimeText(table.Record(1)->Time).toStdString(),
                  wall.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString());
        EXPECT_TRUE(log.lines.isEmpty()) << log.all().toStdString();
    }
}

TEST_P(RowTimesInRealZone, TheCorrectionLogNamesEachRowsTime)
{
    for (const QDateTime& wall : wallClocks()) {
        SCOPED_TRACE(wall.toString(Qt::ISODate).toStdString());
        // The middle row is off the grid, its neighbours 15 minutes apart: the row above goes into it.
        DataTable table;
        Logged log;
        // Rows at the wall time, 7 minutes later and 15 minutes later; the log must name the
        // middle row's time in the log format.
        fillRows(table, {value(wall), value(wall.addSecs(7 * 60)), value(wall.addSecs(15 * 60))});
        auto context = correctionContext(log);
        EXPECT_TRUE(RowCorrection::CorrectQuarterHours(table, context));
        EXPECT_EQ(log.all().toStdString(), QStringLiteral("Incorrect value: 15 perc a különbség, összevonás: %1\r\n")
                                               .arg(wall.addSecs(7 * 60).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                                               .toStdString());
        ASSERT_EQ(table.DataRowCount(), 2);
        EXPECT_EQ(table.Cell(0, 1).toStdString(), wall.toString(QStringLiteral("yyyy.MM.dd HH:mm")).toStdString());
        EXPECT_NEAR(table.Record(1)->Time, value(wall), HalfMillisecond);
    }
}

// Runs both tests once for each entry of RealZones, named by RealZoneName.
INSTANTIATE_TEST_SUITE_P(RealZones, RowTimesInRealZone, ::testing::ValuesIn(RealZones), RealZoneName);
