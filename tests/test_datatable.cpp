/*
 * Checks the grid's table store and the helpers around it. A DataTable keeps a title row 0, data
 * rows that may each carry a MeasurementRecord kept in step with them, and an empty last row that
 * edits never remove. DataTableModel shows that table to Qt views, with the title row as the
 * header and one reset for a bulk change. The tests also cover the per-row speed statistics and
 * the day-number time values that records carry. The helpers `at` and `fill` build encoded times
 * and numbered rows whose cell text and record time match.
 */
#include "data/DataTable.h"
#include "data/DataTableModel.h"
#include "data/DateTimeValue.h"
#include "data/RowStatistics.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Dereferences Encode's optional without a check, so it only suits real dates; Encode returns
// empty for impossible ones.
double at(int y, int mo, int d, int h, int mi)
{
    return *DateTimeValue::Encode(y, mo, d, h, mi);
}

// A table with `count` data rows, cell 0 "r1".."rN", each with a record whose time is its number.
void fill(DataTable& table, int count)
{
    for (int i = 1; i <= count; ++i) {
        // Each record's Time is simply the row number, not a real date, and Raw is its text, so
        // later checks can match cell "rN" to time N.
        const int row = table.AppendDataRow(MeasurementRecord{static_cast<double>(i), QByteArray::number(i)});
        table.SetCell(0, row, QStringLiteral("r%1").arg(i));
    }
}

} // namespace

// A fresh table already has the title row and the empty last row: the first append returns row 1
// and makes RowCount 3.
TEST(DataTable, AppendRuleFillsTheFirstEmptyCellAndDropsTheSurplus)
{
    DataTable table;
    const int row = table.AppendDataRow();
    EXPECT_EQ(row, 1);
    EXPECT_EQ(table.RowCount(), 3);
    // An empty text still takes its cell and is stored as " ", so it leaves no empty cell for a
    // later append to fill; 26 appends use columns 0 to 25.
    for (int i = 0; i < 26; ++i)
        EXPECT_TRUE(table.AppendCell(row, i == 5 ? QString() : QString::number(i)));
    // With all 26 cells filled there is nowhere to put more, so the append reports false and the
    // text is dropped.
    EXPECT_FALSE(table.AppendCell(row, QStringLiteral("27th")));
    EXPECT_EQ(table.Cell(0, row), QStringLiteral("0"));
    EXPECT_EQ(table.Cell(5, row), QStringLiteral(" ")); // no gap
    EXPECT_EQ(table.Cell(25, row), QStringLiteral("25"));
    EXPECT_TRUE(table.IsRowEmpty(table.RowCount() - 1)); // the last row stays empty

    // A gap left by a direct write is the next append's cell.
    table.SetCell(3, row, QString());
    EXPECT_TRUE(table.AppendCell(row, QStringLiteral("x")));
    EXPECT_EQ(table.Cell(3, row), QStringLiteral("x"));
}

TEST(DataTable, CellsKeepAnyTextExactly)
{
    DataTable table;
    const int row = table.AppendDataRow();
    const QString longText(300, QChar(u'\u0151')); // longer than one length byte holds
    const QString withNul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    table.SetCell(25, row, longText);
    table.SetCell(1, row, withNul);
    table.SetCell(0, 0, QStringLiteral("Dátum"));
    EXPECT_EQ(table.Cell(25, row), longText);
    EXPECT_EQ(table.Cell(1, row), withNul);
    EXPECT_EQ(table.Cell(0, 0), QStringLiteral("Dátum"));
    EXPECT_EQ(table.Cell(0, row), QString());
    EXPECT_EQ(table.Row(row).size(), 26);
    // Reads outside the 26 columns give empty text, and writes outside the columns or rows are
    // ignored without adding rows.
    EXPECT_EQ(table.Cell(26, row), QString()); // out of range
    table.SetCell(26, row, QStringLiteral("lost"));
    table.SetCell(0, 99, QStringLiteral("lost"));
    EXPECT_EQ(table.RowCount(), 3);
}

TEST(DataTable, DeletingARowTakesItsRecordWithIt)
{
    DataTable table;
    fill(table, 3);
    // Rows below move up together with their records: row 1 now holds r2 with time 2.
    table.DeleteDataRow(1);
    ASSERT_EQ(table.DataRowCount(), 2);
    EXPECT_EQ(table.Cell(0, 1), QStringLiteral("r2"));
    EXPECT_EQ(table.Record(1)->Time, 2.0);
    EXPECT_EQ(table.Cell(0, 2), QStringLiteral("r3"));
    EXPECT_EQ(table.Record(2)->Time, 3.0);

    // Neither the title row nor the empty last row can be deleted.
    table.DeleteDataRow(0);
    table.DeleteDataRow(table.RowCount() - 1);
    EXPECT_EQ(table.DataRowCount(), 2);
}

// InsertGridRow(n) adds an empty row without a record directly below grid row n.
TEST(DataTable, InsertedRowsAreEmptyAndWithoutRecord)
{
    DataTable table;
    fill(table, 2);
    table.InsertGridRow(2); // below the last data row
    ASSERT_EQ(table.DataRowCount(), 3);
    EXPECT_TRUE(table.IsRowEmpty(3));
    EXPECT_EQ(table.Record(3), nullptr);
    EXPECT_TRUE(table.IsRowEmpty(table.RowCount() - 1));

    // Inserting below the title makes a new row 1; the old rows shift down and keep their records.
    table.InsertGridRow(0); // below the title row
    EXPECT_TRUE(table.IsRowEmpty(1));
    EXPECT_EQ(table.Cell(0, 2), QStringLiteral("r1"));
    EXPECT_EQ(table.Record(2)->Raw, QByteArray("1"));
    // SetRecord gives the inserted row a record. Records() then lists three, this one first,
    // because it sits in the topmost data row.
    table.SetRecord(1, MeasurementRecord{0.5, "Restart"});
    EXPECT_EQ(table.Records().size(), 3u);
    EXPECT_EQ(table.Records().front().Raw, QByteArray("Restart"));

    table.InsertGridRow(table.RowCount() - 1); // not below the empty last row
    EXPECT_EQ(table.DataRowCount(), 4);
}

TEST(DataTable, RowsInsertedInOnePassLieBelowTheirRowsWithoutRecord)
{
    DataTable table;
    fill(table, 4);
    // Below the title row, twice below row 2, below the last data row; the empty last row and
    // rows out of order or out of range get none.
    const std::vector<int> added = table.InsertGridRows({0, 2, 2, 4, 1, 5, -1});
    // Worked trace: 0 gives new row 1, so old row 2 sits at 3 and its two inserts land at 4 and 5;
    // old row 4 is then at 7, so its insert is 8. The values 1 (after 4), 5 (the empty last row of
    // a 6-row grid) and -1 add nothing.
    EXPECT_EQ(added, (std::vector<int>{1, 4, 5, 8}));
    QStringList cells;
    for (int row = 1; row <= table.DataRowCount(); ++row) {
        cells.append(table.Cell(0, row));
        // Every non-empty row still has its own record and every inserted row has none.
        EXPECT_EQ(table.Record(row) != nullptr, !table.IsRowEmpty(row)) << row;
        if (const MeasurementRecord* record = table.Record(row)) {
            EXPECT_EQ(table.Cell(0, row), QStringLiteral("r%1").arg(record->Time));
        }
    }
    EXPECT_EQ(cells.join(u','), QStringLiteral(",r1,r2,,,r3,r4,"));
    EXPECT_TRUE(table.IsRowEmpty(table.RowCount() - 1));
    // An empty list inserts nothing and returns no rows.
    EXPECT_TRUE(table.InsertGridRows({}).empty());
}

TEST(DataTable, BulkDeleteKeepsRowsAndRecordsInStep)
{
    DataTable table;
    fill(table, 6);
    // The predicate is given the row numbers from before the deletion: rows 2, 4 and 6 go.
    table.DeleteDataRowsIf([](int row) { return row % 2 == 0; });
    ASSERT_EQ(table.DataRowCount(), 3);
    for (int row = 1; row <= 3; ++row) {
        // Maps each survivor back to its old row: row 2 now holds r3 and time 3.
        const int was = 2 * row - 1;
        EXPECT_EQ(table.Cell(0, row), QStringLiteral("r%1").arg(was));
        EXPECT_EQ(table.Record(row)->Time, static_cast<double>(was));
    }
    EXPECT_TRUE(table.IsRowEmpty(table.RowCount() - 1));
}

TEST(DataTable, RowCountAndClearingKeepTheTitleRow)
{
    DataTable table;
    table.SetCell(0, 0, QStringLiteral("Date"));
    fill(table, 3);
    // The count includes the title row and the empty last row, so 3 rows leave one data row;
    // growing to 6 gives four data rows, the added ones empty.
    table.SetRowCount(3);
    EXPECT_EQ(table.DataRowCount(), 1);
    EXPECT_EQ(table.Cell(0, 1), QStringLiteral("r1"));
    table.SetRowCount(6);
    EXPECT_EQ(table.DataRowCount(), 4);
    EXPECT_TRUE(table.IsRowEmpty(4));
    // Shrinking the columns cuts every row down to its first cell.
    table.SetColCount(1);
    EXPECT_EQ(table.Row(1), QStringList{QStringLiteral("r1")});
    // Clearing keeps only the title row and the empty last row, and drops every record.
    table.ClearData();
    EXPECT_EQ(table.RowCount(), 2);
    EXPECT_EQ(table.Cell(0, 0), QStringLiteral("Date"));
    EXPECT_EQ(table.Record(1), nullptr);
}

TEST(DataTableModel, FollowsEveryChangeOfItsTable)
{
    DataTableModel model(26);
    // In Fatal mode the tester aborts on any model signal or answer that breaks Qt's item-model
    // rules, so each table edit below is checked that way.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy header(&model, &QAbstractItemModel::headerDataChanged);
    DataTable& table = model.Table();
    table.SetCell(0, 0, QStringLiteral("Date"));
    EXPECT_EQ(header.count(), 1);
    // The title row appears as the horizontal header, not as a model row, so model row 0 is table
    // row 1.
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Date"));
    fill(table, 4);
    EXPECT_EQ(model.rowCount(), 5); // the data rows and the empty last row
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("r1"));
    // One dataChanged for each cell that fill writes, four in all.
    EXPECT_EQ(changed.count(), 4);
    table.InsertGridRow(1);
    table.DeleteDataRow(3);
    table.DeleteDataRowsIf([](int row) { return row == 1; });
    // Trace: the insert gives r1, empty, r2, r3, r4; deleting row 3 removes r2; the predicate
    // removes r1. That leaves empty, r3, r4 and the last empty row, four model rows.
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QString());
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), QStringLiteral("r3"));
    table.SetRowCount(10);
    table.SetRowCount(3);
    table.ClearData();
    // After ClearData only the empty last row remains as a model row.
    EXPECT_EQ(model.rowCount(), 1);

    // A bulk change reaches the view as one reset, whatever happened inside it.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    const qsizetype changedBefore = changed.count();
    // Between Begin and End the model sends no row or data signals. End sends a single reset that
    // covers every edit in between.
    model.BeginBulkChange();
    fill(table, 5);
    table.InsertGridRows({1, 3});
    table.DeleteDataRow(2);
    table.SetCell(0, 0, QStringLiteral("Time"));
    model.EndBulkChange();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(changed.count(), changedBefore);
    // Trace: fill gives r1..r5, the inserts below 1 and 3 give r1, -, r2, r3, -, r4, r5, and
    // deleting row 2 removes r2. Six rows plus the empty last row make 7, and r4 is model row 4.
    EXPECT_EQ(model.rowCount(), 7);
    EXPECT_EQ(model.data(model.index(3, 0)).toString(), QString());
    EXPECT_EQ(model.data(model.index(4, 0)).toString(), QStringLiteral("r4"));
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Time"));
}

// The width is the class width of the speed unit (5, 10, or 0 for unknown) and counts holds one
// count per class.
struct StatisticsCase
{
    const char* name;
    uint8_t width;
    std::vector<int32_t> counts;
    RowStatistics expected;
};

TEST(RowStatistics, ComputesTheFiveValues)
{
    // Class k's count goes at index k-1; unlisted classes are 0. The list has 20 entries unless a
    // size such as 17 is given, matching RowClassCount for each width.
    const auto classes = [](std::initializer_list<std::pair<int, int32_t>> set, size_t size = 20) {
        std::vector<int32_t> counts(size, 0);
        for (const auto& [k, c] : set)
            counts[static_cast<size_t>(k - 1)] = c;
        return counts;
    };
    const StatisticsCase cases[] = {
        // x = 3.4 in single precision lies above 3.4: 12 (in double it would be 11)
        {"worked example", 5, classes({{2, 3}, {3, 1}}), {4, 9, 12, 13, 6}},
        // x = 10.2 in single precision lies below 10.2: 5, not 6
        {"threshold rounded down", 5, classes({{1, 10}, {2, 1}, {3, 1}}), {12, 4, 5, 13, 0}},
        {"exact threshold", 10, classes({{1, 10}, {2, 10}}, 17), {20, 10, 17, 20, 0}},
        {"row of zeros", 5, classes({}), {0, 0, 0, 0, 0}},
        {"one vehicle", 5, classes({{4, 1}}), {1, 18, 17, 18, 17}},
        {"one vehicle km/h", 10, classes({{1, 1}}, 17), {1, 5, 5, 5, 5}},
        {"all in the top class", 5, classes({{20, 7}}), {7, 98, 99, 100, 95}},
        {"unknown unit", 0, classes({{3, 2}}), {2, 0, 0, 0, 0}},
    };
    for (const StatisticsCase& c : cases) {
        SCOPED_TRACE(c.name);
        const RowStatistics got = ComputeRowStatistics(c.width, c.counts);
        EXPECT_EQ(got.Sum, c.expected.Sum);
        EXPECT_EQ(got.Average, c.expected.Average);
        EXPECT_EQ(got.V85, c.expected.V85);
        EXPECT_EQ(got.Maximum, c.expected.Maximum);
        EXPECT_EQ(got.Minimum, c.expected.Minimum);
    }
}

TEST(RowStatistics, HostileCountsNeitherCrashNorDivideByZero)
{
    // Every class at INT32_MAX checks that summing does not overflow or crash; class 1's negative
    // count must not count as vehicles.
    std::vector<int32_t> counts(20, INT32_MAX);
    counts[0] = -1;
    const RowStatistics got = ComputeRowStatistics(5, counts);
    EXPECT_EQ(got.Minimum, 5); // class 2 is the lowest with a count above 0
    EXPECT_EQ(got.Maximum, 100);
    // Width 2 gives 5-wide classes and width 3 gives 10-wide ones; any other value gives 0. Width
    // 3 has 17 classes and the rest have 20.
    EXPECT_EQ(RowClassWidth(2), 5);
    EXPECT_EQ(RowClassWidth(3), 10);
    EXPECT_EQ(RowClassWidth(7), 0);
    EXPECT_EQ(RowClassCount(3), 17);
    EXPECT_EQ(RowClassCount(2), 20);
    EXPECT_EQ(RowClassCount(0), 20);
}

// IntervalMinutes returns whole minutes in either order, across midnight and across whole days;
// one day and five minutes is 1445.
TEST(DateTimeValue, IntervalMinutesCountsWholeDaysToo)
{
    struct Case
    {
        double a, b;
        int minutes;
    };
    const Case cases[] = {
        {at(2026, 3, 1, 10, 0), at(2026, 3, 1, 10, 15), 15},
        {at(2026, 3, 1, 23, 50), at(2026, 3, 2, 0, 5), 15},
        {at(2026, 3, 1, 10, 0), at(2026, 3, 2, 10, 5), 1445},
        {at(2026, 3, 1, 10, 0), at(2026, 3, 2, 10, 0), 1440},
        {at(2026, 3, 1, 10, 0), at(2026, 3, 1, 10, 0), 0},
        // a time a millisecond short of the minute counts as the minute
        {at(2026, 3, 1, 10, 0), at(2026, 3, 1, 10, 15) - 0.0004 / DateTimeValue::MsPerDay, 15},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DateTimeValue::IntervalMinutes(c.a, c.b), c.minutes);
        EXPECT_EQ(DateTimeValue::IntervalMinutes(c.b, c.a), c.minutes);
    }
}

TEST(DateTimeValue, EncodesOnlyRealDatesAndFormatsTheGridText)
{
    // Values count days from 1899-12-30 with the time of day as the fraction, so noon on
    // 1900-01-01 is two and a half.
    EXPECT_EQ(at(1899, 12, 30, 0, 0), 0.0);
    EXPECT_EQ(at(1900, 1, 1, 12, 0), 2.5);
    // Encode returns empty for month 13, 29 February in a non-leap year, hour 24 and a negative
    // day, instead of rolling over.
    EXPECT_FALSE(DateTimeValue::Encode(2026, 13, 1, 0, 0));
    EXPECT_FALSE(DateTimeValue::Encode(2026, 2, 29, 0, 0));
    EXPECT_FALSE(DateTimeValue::Encode(2026, 1, 1, 24, 0));
    EXPECT_FALSE(DateTimeValue::Encode(2026, 1, -1, 0, 0));
    EXPECT_EQ(DateTimeValue::FormatGridDateTime(at(2026, 3, 7, 9, 5), QStringLiteral("yyyy.MM.dd"), QStringLiteral("HH:mm")),
              QStringLiteral("2026.03.07 09:05"));
    // The date and time formats are Qt format strings joined by a space; "AP" gives upper-case PM.
    EXPECT_EQ(DateTimeValue::FormatGridDateTime(at(2026, 3, 7, 21, 45), QStringLiteral("d/M/yy"), QStringLiteral("h:mm AP")),
              QStringLiteral("7/3/26 9:45 PM"));
    // a time a hair before midnight is the next day's 00:00
    EXPECT_EQ(DateTimeValue::ToQDateTime(at(2026, 3, 8, 0, 0) - 1e-10), QDateTime(QDate(2026, 3, 8), QTime(0, 0), Qt::UTC));
    // A value beyond QDateTime's range gives an invalid QDateTime rather than a wrapped date.
    EXPECT_FALSE(DateTimeValue::ToQDateTime(1e300).isValid());
    // CompareRecordTime is a strict less-than on Time, so equal times are not ordered, as sorting
    // needs.
    EXPECT_TRUE(CompareRecordTime({1.0, {}}, {2.0, {}}));
    EXPECT_FALSE(CompareRecordTime({2.0, {}}, {2.0, {}}));
}

TEST(DateTimeValue, TheTextsOfARunOfTimesAreTheSingleTexts)
{
    const QString dateFormat = QStringLiteral("yyyy.MM.dd");
    const QString timeFormat = QStringLiteral("h:mm AP");
    // The returned function must give, for each value, exactly what a direct FormatGridDateTime
    // call gives, whatever values it saw before.
    const std::function<QString(double)> texts = DateTimeValue::GridDateTimeTexts(dateFormat, timeFormat);
    // Days that change and come back, times of day seen before on another day, a time
    // with seconds, a hair before midnight, and values that are no time at all.
    const std::vector<double> times{at(2026, 3, 7, 9, 5),   at(2026, 3, 7, 21, 45), at(2026, 3, 8, 9, 5),
                                    at(2026, 3, 7, 9, 5),   at(2026, 3, 8, 0, 0) - 1e-10, 1e300,
                                    *DateTimeValue::Encode(2026, 3, 8, 9, 5, 40), -1.0, at(2026, 3, 8, 9, 5)};
    // The run repeats days and times, and includes a value with seconds, one a hair before
    // midnight, and values outside the time range.
    for (const double time : times)
        EXPECT_EQ(texts(time), DateTimeValue::FormatGridDateTime(time, dateFormat, timeFormat)) << time;
}
