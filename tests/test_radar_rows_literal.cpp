// The one-pass correction and merges against a plain version written the
// obvious way (every deletion and insertion straight on the table), over
// many random row sequences.
#include "data/DataTable.h"
#include "data/DateTimeValue.h"
#include "data/RowCorrection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

// Formats a day-fraction time as the grid's first-column text, date as "yyyy.MM.dd" and time as
// "HH:mm". The test also hands it to the correction context, so both versions write the same cell
// text.
QString gridText(double time)
{
    return DateTimeValue::FormatGridDateTime(time, QStringLiteral("yyyy.MM.dd"), QStringLiteral("HH:mm"));
}

// Minute of the hour only; seconds are dropped, so 10:14:30 gives 14 and counts as off the
// quarter.
int minuteOf(double time)
{
    return DateTimeValue::ToQDateTime(time).time().minute();
}

// Whole milliseconds, rounded, so the helpers below compare and add times without day-fraction
// rounding drift.
double ms(double time)
{
    return std::round(time * DateTimeValue::MsPerDay);
}

double addMinutes(double time, int minutes)
{
    // Adds in rounded milliseconds (60000 per minute), so the result always falls on a whole
    // millisecond.
    return (ms(time) + minutes * 60000.0) / DateTimeValue::MsPerDay;
}

double roundedToQuarter(double time)
{
    // 900000 ms is 15 minutes and 450000 ms is half of that, so this rounds to the nearest quarter
    // with halves going up: 10:07:30 gives (7.5+7.5)/15 = 1, which is 10:15; 10:07:29 gives 10:00.
    return std::floor((ms(time) + 450000.0) / 900000.0) * 900000.0 / DateTimeValue::MsPerDay;
}

// Plain counterpart of CorrectQuarterHours. The loop bound is read again on every pass because
// deletions and merges shrink the table. A row already on a quarter minute is kept; each
// off-quarter row is deleted, merged or moved, depending on where it sits and on the gap between
// its neighbours.
bool plainCorrect(DataTable& t, RowCorrection::Context& context)
{
    int i = 1;
    int firstDeletions = 0;
    while (i <= t.RowCount() - 2) {
        const double cur = t.Record(i)->Time;
        if (minuteOf(cur) % 15 == 0) {
            ++i;
            continue;
        }
        // An off-quarter first row is deleted without advancing, so the row that moves up into
        // index 1 is checked next; the eleventh such deletion gives up with false.
        if (i == 1) {
            t.DeleteDataRow(1);
            if (++firstDeletions > 10)
                return false;
            continue;
        }
        // An off-quarter row at the last index the loop reaches has no next neighbour, so it is
        // deleted and the walk ends.
        if (i == t.RowCount() - 2) {
            t.DeleteDataRow(i);
            return true;
        }
        // The next row is snapped first (its time and its cell), so the gap below is measured
        // between two quarter times.
        if (minuteOf(t.Record(i + 1)->Time) % 15 != 0) {
            t.Record(i + 1)->Time = roundedToQuarter(t.Record(i + 1)->Time);
            t.SetCell(0, i + 1, gridText(t.Record(i + 1)->Time));
        }
        const double prev = t.Record(i - 1)->Time;
        const double next = t.Record(i + 1)->Time;
        const int d = DateTimeValue::IntervalMinutes(prev, next);
        // With prev at 10:00 and next at 10:20 (d = 20), row i is merged and i steps back. With d
        // = 15 the merge starts at i-1 and the merged row keeps prev's time. With d = 30 and cur
        // 10:07, cur moves to 10:15.
        if (d < 15 || (d > 15 && d < 30)) {
            RowCorrection::MergeRows(t, i, true, context);
            --i;
        } else if (d == 15) {
            RowCorrection::MergeRows(t, i - 1, true, context);
            --i;
            t.Record(i)->Time = prev;
        } else if (d == 30) {
            t.Record(i)->Time = addMinutes(prev, 15);
        } else if (DateTimeValue::IntervalMinutes(prev, cur) < DateTimeValue::IntervalMinutes(cur, next)) {
            t.Record(i)->Time = addMinutes(prev, 15);
        } else {
            t.Record(i)->Time = addMinutes(next, -15);
        }
        // After a merge, i has stepped back, so this rewrites the surviving row's text before
        // moving on.
        t.SetCell(0, i, gridText(t.Record(i)->Time));
        ++i;
    }
    return true;
}

// Rows that can never form a merge pair: empty, a single space, "Restart" or "E" in the first
// cell, or "Restart" in the second.
bool marker(const DataTable& t, int row)
{
    const QString a = t.Cell(0, row);
    return a.isEmpty() || a == QStringLiteral(" ") || a == QStringLiteral("Restart") || a == QStringLiteral("E") ||
           t.Cell(1, row) == QStringLiteral("Restart");
}

// Plain counterpart of MergeIntervals. Kind 1 pairs rows 15 minutes apart and kind 2 pairs rows 30
// minutes apart. Each pair lists an allowed (upper minute, lower minute) pattern, chosen by
// method, and method 1 passes true to MergeRows.
void plainMergeIntervals(DataTable& t, int kind, int method, RowCorrection::Context& context)
{
    if (t.RowCount() - 2 < 2)
        return;
    const std::vector<std::pair<int, int>> pairs =
        kind == 1 ? (method == 1 ? std::vector<std::pair<int, int>>{{15, 30}, {45, 0}}
                                 : std::vector<std::pair<int, int>>{{0, 15}, {30, 45}})
                  : (method == 1 ? std::vector<std::pair<int, int>>{{30, 0}} : std::vector<std::pair<int, int>>{{0, 30}});
    bool decision = false;
    int l = 1;
    // A row that starts no valid pair, or a pair touching a marker, loses its upper row, and l
    // stays put so the next row is tried against its successor.
    while (l < t.RowCount() - 2) {
        if (marker(t, l) || marker(t, l + 1)) {
            t.DeleteDataRow(l);
            continue;
        }
        const double upper = t.Record(l)->Time;
        const double lower = t.Record(l + 1)->Time;
        // Both tests must hold. For example, kind 1 with method 1 merges 10:15 and 10:30 (900000
        // ms apart, pattern 15/30), but it deletes 10:00 above 10:15.
        bool pair = ms(lower) - ms(upper) == (kind == 1 ? 15 : 30) * 60000.0;
        pair = pair && std::find(pairs.begin(), pairs.end(), std::make_pair(minuteOf(upper), minuteOf(lower))) != pairs.end();
        if (pair) {
            RowCorrection::MergeRows(t, l, method == 1, context);
            decision = true;
            ++l;
        } else {
            t.DeleteDataRow(l);
            decision = false;
        }
    }
    // Tail cleanup. A last row left on an unpaired minute goes, and if the walk's final step
    // deleted rather than merged, or nothing merged at all, the last row goes too.
    const int last = t.RowCount() - 2;
    if (last < 1)
        return;
    const int minute = minuteOf(t.Record(last)->Time);
    if ((kind == 1 && (minute == 15 || minute == 45)) || (kind == 2 && minute == 30))
        t.DeleteDataRow(last);
    if (!decision && t.RowCount() - 2 >= 1)
        t.DeleteDataRow(t.RowCount() - 2);
}

void plainRestartRows(DataTable& t, int storingPeriod)
{
    // Storing period 0 allows 15 minutes between rows, 1 allows 30, and any other value allows 60.
    const int gap = storingPeriod == 0 ? 15 : storingPeriod == 1 ? 30 : 60;
    for (int v = 1; v < t.RowCount() - 2; ++v) {
        const double upper = t.Record(v)->Time;
        const double lower = t.Record(v + 1)->Time;
        if (DateTimeValue::IntervalMinutes(lower, upper) > gap) {
            // The new row takes the first cell of row v+2 and "Restart", padded with spaces until
            // AppendCell refuses, and a record with lower's time; ++v skips it so it is not
            // compared again.
            t.InsertGridRow(v);
            for (const QString& text : {t.Cell(0, v + 2), QStringLiteral("Restart")})
                t.AppendCell(v + 1, text);
            while (t.AppendCell(v + 1, QStringLiteral(" "))) {
            }
            t.SetRecord(v + 1, MeasurementRecord{lower, QByteArrayLiteral("Restart")});
            ++v;
        }
    }
}

// One string per data row: its cells joined by '|', then the record's millisecond time and raw
// bytes, so both grid text and records must match.
std::vector<std::string> snapshot(const DataTable& t)
{
    std::vector<std::string> rows;
    for (int r = 1; r <= t.DataRowCount(); ++r) {
        const MeasurementRecord* record = t.Record(r);
        std::string line = t.Row(r).join(u'|').toStdString();
        line += record ? " @" + std::to_string(ms(record->Time)) + " " + record->Raw.toStdString() : " no record";
        rows.push_back(line);
    }
    return rows;
}

void randomRows(std::mt19937& random, DataTable& a, DataTable& b)
{
    // Five of the nineteen steps are 15, so most rows already sit on quarters. Steps such as 7
    // combined with the 29 s or 30 s offsets below land on both sides of roundedToQuarter's
    // halfway point (10:07:29 and 10:07:30).
    static const int steps[] = {0, 1, 5, 7, 8, 14, 15, 15, 15, 15, 15, 20, 22, 30, 30, 45, 60, 90, 1440};
    const int count = std::uniform_int_distribution<int>(0, 40)(random);
    double time = *DateTimeValue::Encode(2026, 3, 28, 10, 0);
    for (int n = 0; n < count; ++n) {
        time = addMinutes(time, steps[std::uniform_int_distribution<size_t>(0, std::size(steps) - 1)(random)]);
        const int seconds = std::uniform_int_distribution<int>(0, 9)(random);
        const double rowTime = seconds == 0 ? time + 29.0 / 86400.0 : seconds == 1 ? time + 30.0 / 86400.0 : time;
        QStringList cells{gridText(rowTime)};
        int sum = 0;
        // Each row has 26 cells: time, twenty values from 0 to 3, their sum, and four fixed cells.
        // Restart rows are padded to the same width.
        for (int c = 1; c <= 20; ++c) {
            const int v = std::uniform_int_distribution<int>(0, 3)(random);
            sum += v;
            cells.append(QString::number(v));
        }
        cells << QString::number(sum) << "1" << "2" << "3" << "4";
        const int kind = std::uniform_int_distribution<int>(0, 29)(random);
        if (kind == 0)
            cells[5] = QStringLiteral("E");
        if (kind == 1) {
            cells = QStringList{gridText(rowTime), QStringLiteral("Restart")};
            while (cells.size() < 26)
                cells.append(QStringLiteral(" "));
        }
        for (DataTable* t : {&a, &b}) {
            // The raw record is the row's draw index, so a snapshot shows which original row
            // survived each merge or deletion.
            const int row = t->AppendDataRow(MeasurementRecord{rowTime, QByteArray::number(n)});
            t->SetRow(row, cells);
        }
    }
}

} // namespace

TEST(RowChainAgainstPlainVersion, GivesTheSameTablesForRandomRows)
{
    // Fixed seed so a failing round repeats. Period cycles through 0, 1 and 2 each round, and
    // method flips every three rounds, so every six rounds cover all six combinations.
    std::mt19937 random(20261214);
    for (int round = 0; round < 250; ++round) {
        DataTable linear;
        DataTable plain;
        randomRows(random, linear, plain);
        const uint8_t period = static_cast<uint8_t>(round % 3);
        const int method = (round / 3) % 2;
        RowCorrection::Context context;
        context.GridText = gridText;
        context.Log = [](const QString&) {};
        // A separate copy, so each side works with its own context state.
        RowCorrection::Context plainContext = context;

        const bool corrected = RowCorrection::CorrectQuarterHours(linear, context);
        ASSERT_EQ(corrected, plainCorrect(plain, plainContext)) << "round " << round;
        ASSERT_EQ(snapshot(linear), snapshot(plain)) << "correction, round " << round;
        if (!corrected)
            continue;
        for (const int kind : {1, 2}) {
            // The half-hour merge is skipped at period 0 and the hour merge runs only at period 2.
            if ((kind == 1 && period == 0) || (kind == 2 && period < 2))
                continue;
            RowCorrection::MergeIntervals(linear, kind == 1 ? RowCorrection::MergeKind::HalfHour
                                                            : RowCorrection::MergeKind::Hour,
                                          method, context);
            plainMergeIntervals(plain, kind, method, plainContext);
            ASSERT_EQ(snapshot(linear), snapshot(plain)) << "merge " << kind << ", round " << round;
        }
        RowCorrection::InsertRestartRows(linear, period, context);
        plainRestartRows(plain, period);
        ASSERT_EQ(snapshot(linear), snapshot(plain)) << "restart rows, round " << round;
    }
}
