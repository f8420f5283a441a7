/*
 * Repairs and condenses the rows built from radar records. ProcessDivoReduRows runs its steps in
 * order. CorrectQuarterHours moves, merges or drops rows whose time is off the quarter hour.
 * MergeIntervals then pairs quarter-hour rows into half hours and, depending on the storing
 * period, half-hour rows into hours. InsertRestartRows adds a restart row at each gap longer than
 * the period. Removals during a walk go through RowChain, which skips marked rows and deletes them
 * all when it goes out of scope. mergeInto adds one row's counts into another and recomputes that
 * row's statistics.
 */
#include "data/RowCorrection.h"

#include "data/DateTimeValue.h"
#include "data/RadarRecords.h"
#include "data/RowStatistics.h"

#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace RowCorrection {

namespace {

constexpr double MsPerMinute = 60000.0;
constexpr double QuarterHourMs = 15 * MsPerMinute;

// Whole milliseconds make the quarter-hour tests exact despite the fraction's floating point.
double toMs(double time)
{
    return std::round(time * DateTimeValue::MsPerDay);
}

double fromMs(double ms)
{
    return ms / DateTimeValue::MsPerDay;
}

int minuteOf(double time)
{
    // The double fmod gives a non-negative millisecond of the day even for times before the epoch.
    const double msOfDay = std::fmod(std::fmod(toMs(time), DateTimeValue::MsPerDay) + DateTimeValue::MsPerDay,
                                     DateTimeValue::MsPerDay);
    // The minute within the hour: 10:47:59 gives 47.
    return static_cast<int>(msOfDay / MsPerMinute) % 60;
}

bool onQuarterHour(double time)
{
    return minuteOf(time) % 15 == 0;
}

// The nearest quarter hour; exactly half way goes up.
double roundedToQuarterHour(double time)
{
    // 10:07:30 is 36450000 ms; plus 450000 gives exactly 41 quarter hours, so 10:15. At 10:07:29
    // the quotient is just under 41, floored to 40, so 10:00.
    return fromMs(std::floor((toMs(time) + QuarterHourMs / 2) / QuarterHourMs) * QuarterHourMs);
}

double plusMinutes(double time, int minutes)
{
    return fromMs(toMs(time) + minutes * MsPerMinute);
}

QString timeText(double time)
{
    return RadarRecords::LogTimeText(time);
}

std::optional<int32_t> number(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    // A non-numeric text gives no value, which mergeInto turns into "E".
    return ok ? std::optional<int32_t>(value) : std::nullopt;
}

// A cell as the number its text reads: plain digits, nearly every cell, directly.
std::optional<int32_t> number(QByteArrayView cell)
{
    // Up to 9 digits cannot overflow int32 and are read directly; longer or empty cells, a lone
    // "-", and cells with other characters go through QString::toInt.
    const qsizetype start = cell.startsWith('-') ? 1 : 0;
    const qsizetype digits = cell.size() - start;
    if (digits < 1 || digits > 9)
        return number(QString::fromUtf8(cell));
    int32_t value = 0;
    for (qsizetype i = start; i < cell.size(); ++i) {
        if (cell[i] < '0' || cell[i] > '9')
            return number(QString::fromUtf8(cell));
        value = value * 10 + (cell[i] - '0');
    }
    return start ? -value : value;
}

int32_t wrappedSum(int32_t a, int32_t b)
{
    // The addition is done unsigned so overflow wraps rather than being undefined: INT32_MAX + 1
    // gives INT32_MIN.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// The data rows still in the table while a walk marks rows for removal: a
// doubly linked chain over the row numbers as they were when the walk began.
class RowChain
{
public:
    // Slots 0 and count_+1 are sentinels before the first and after the last data row, so remove
    // needs no special case at either end.
    explicit RowChain(DataTable& table)
        : table_(table), count_(table.DataRowCount()), next_(static_cast<size_t>(count_ + 2)),
          prev_(static_cast<size_t>(count_ + 2)), removed_(static_cast<size_t>(count_ + 2), false)
    {
        for (int r = 0; r <= count_ + 1; ++r) {
            next_[static_cast<size_t>(r)] = r + 1;
            prev_[static_cast<size_t>(r)] = r - 1;
        }
    }
    // Rows are deleted only here, so the row numbers a walk uses stay fixed until the chain goes
    // out of scope, even on an early return.
    ~RowChain() { apply(); }
    RowChain(const RowChain&) = delete;
    RowChain& operator=(const RowChain&) = delete;

    // 0 means none.
    int first() const { return valid(next_[0]); }
    int last() const { return valid(prev_[static_cast<size_t>(count_ + 1)]); }
    int next(int row) const { return valid(next_[static_cast<size_t>(row)]); }
    int prev(int row) const { return valid(prev_[static_cast<size_t>(row)]); }

    // Only unlinks the row; its cells and record stay readable until apply.
    void remove(int row)
    {
        const size_t r = static_cast<size_t>(row);
        next_[static_cast<size_t>(prev_[r])] = next_[r];
        prev_[static_cast<size_t>(next_[r])] = prev_[r];
        removed_[r] = true;
    }

private:
    // Maps the sentinels to 0, the value for none.
    int valid(int row) const { return row >= 1 && row <= count_ ? row : 0; }
    void apply()
    {
        // Rows beyond the count taken at construction are never deleted.
        table_.DeleteDataRowsIf([this](int row) { return row <= count_ && removed_[static_cast<size_t>(row)]; });
    }

    DataTable& table_;
    int count_;
    std::vector<int> next_;
    std::vector<int> prev_;
    std::vector<bool> removed_;
};

// Steps of a row merge that touch only the merged row `to`; the caller removes
// `from`. The merged row is written back once, as a whole.
void mergeInto(DataTable& table, int from, int to, int keep, Context& context)
{
    // The unit comes from the context, not from the rows' records.
    const uint8_t unit = context.Kmh ? RadarRecords::UnitKmh : RadarRecords::UnitMph;
    const int classes = RowClassCount(unit);
    bool failed = false;

    QString keptText = table.Cell(0, keep);
    std::optional<double> keptTime;
    // The kept row's time comes from its record; its cell-0 text is used for the log and as the
    // fallback text.
    if (const MeasurementRecord* record = table.Record(keep)) {
        keptTime = record->Time;
    } else {
        context.DateConversionFailed = true;
        context.Log(QStringLiteral("Conversion Error [1]: %1\r\n").arg(keptText));
        keptText = QStringLiteral("Conversion Error");
        failed = true;
    }

    // Padded to 26 cells so that cells 21 to 25 can be written.
    QStringList cells = table.Row(to);
    while (cells.size() < DataTable::DefaultColumns)
        cells.append(QString());
    std::array<int32_t, 20> counts{};
    // Class cells are added pairwise (3 and 4 give 7); any cell that is not a number becomes "E"
    // and marks the merge failed.
    for (int c = 1; c <= classes; ++c) {
        const std::optional<int32_t> a = number(table.CellBytes(c, to));
        const std::optional<int32_t> b = number(table.CellBytes(c, from));
        if (a && b) {
            counts[static_cast<size_t>(c - 1)] = wrappedSum(*a, *b);
            cells[c] = QString::number(counts[static_cast<size_t>(c - 1)]);
        } else {
            cells[c] = QStringLiteral("E");
            failed = true;
        }
    }
    // The sum in cell 21 is the two stored sums added, not a sum of the new counts.
    const std::optional<int32_t> sumTo = number(table.CellBytes(21, to));
    const std::optional<int32_t> sumFrom = number(table.CellBytes(21, from));
    if (sumTo && sumFrom)
        cells[21] = QString::number(wrappedSum(*sumTo, *sumFrom));
    else
        failed = true;

    // The merged row takes the kept row's time; a row without a record gets one with empty raw
    // bytes.
    if (keptTime) {
        if (MeasurementRecord* record = table.Record(to))
            record->Time = *keptTime;
        else
            table.SetRecord(to, MeasurementRecord{*keptTime, {}});
    }
    // After a failure, cell 0 keeps its text or "E", and cells 21 to 25 all become "E".
    if (failed) {
        cells[0] = keptText.isEmpty() ? QStringLiteral("E") : keptText;
        for (int c = 21; c <= 25; ++c)
            cells[c] = QStringLiteral("E");
    } else {
        cells[0] = keptText;
        const RowStatistics stats = ComputeRowStatistics(
            RowClassWidth(unit), std::span<const int32_t>(counts.data(), static_cast<size_t>(classes)));
        cells[22] = QString::number(stats.Average);
        cells[23] = QString::number(stats.V85);
        cells[24] = QString::number(stats.Maximum);
        cells[25] = QString::number(stats.Minimum);
    }
    // Written as a whole, so the observer sees a single change.
    table.SetRow(to, cells);
}

bool isMarkerText(const QString& text)
{
    // These cell-0 texts mark rows that carry no counts.
    return text.isEmpty() || text == QStringLiteral(" ") || text == QStringLiteral("Restart") || text == QStringLiteral("E");
}

// A row that is no interval of counts: a marker in cell 0, or a restart row
// (which shows the date of the row after it in cell 0).
bool isMarkerRow(const DataTable& table, int row)
{
    return isMarkerText(table.Cell(0, row)) || table.Cell(1, row) == QStringLiteral("Restart");
}

// The minutes of an upper and a lower row that make one interval.
bool isPair(MergeKind kind, int method, int upper, int lower)
{
    // Method 1 pairs quarters that end a half hour (15 with 30, 45 with 00); other methods pair 00
    // with 15 and 30 with 45. For hours, method 1 pairs 30 with 00 and the others 00 with 30.
    if (kind == MergeKind::HalfHour)
        return method == 1 ? (upper == 15 && lower == 30) || (upper == 45 && lower == 0)
                           : (upper == 0 && lower == 15) || (upper == 30 && lower == 45);
    return method == 1 ? upper == 30 && lower == 0 : upper == 0 && lower == 30;
}

} // namespace

void MergeRows(DataTable& table, int r, bool keepLater, Context& context)
{
    // Both r and r+1 must be data rows: with 5 data rows, r runs from 1 to 4.
    if (r < 1 || r + 1 > table.DataRowCount())
        return;
    // Row r's counts go into row r+1, then row r is deleted, so the merged row ends up at index r.
    mergeInto(table, r, r + 1, keepLater ? r + 1 : r, context);
    table.DeleteDataRow(r);
}

bool CorrectQuarterHours(DataTable& table, Context& context)
{
    // After more than 10 deletions at the top, false is returned and ProcessDivoReduRows stops;
    // rows marked so far are still deleted when the chain goes out of scope.
    constexpr int MaxFirstRowDeletions = 10;
    RowChain chain(table);
    int firstRowDeletions = 0;
    int i = chain.first();
    while (i != 0) {
        MeasurementRecord* record = table.Record(i);
        // Rows without a record, and rows already on a quarter hour, are passed over.
        if (!record || onQuarterHour(record->Time)) {
            i = chain.next(i);
            continue;
        }
        const double cur = record->Time;
        context.Log(QStringLiteral("Incorrect value: "));
        // A first row off the quarter hour has no earlier row to correct against, so it is dropped
        // and the new first row is examined.
        if (i == chain.first()) {
            context.Log(QStringLiteral("első sor, törölve: %1\r\n").arg(timeText(cur)));
            chain.remove(i);
            if (++firstRowDeletions > MaxFirstRowDeletions)
                return false;
            i = chain.first();
            continue;
        }
        const int nextRow = chain.next(i);
        // A last row off the quarter hour is dropped the same way, and the walk ends there.
        if (nextRow == 0) {
            context.Log(QStringLiteral("utolsó sor, törölve: %1\r\n").arg(timeText(cur)));
            chain.remove(i);
            return true;
        }
        const int prevRow = chain.prev(i);
        MeasurementRecord* prevRecord = table.Record(prevRow);
        MeasurementRecord* nextRecord = table.Record(nextRow);
        if (!prevRecord || !nextRecord) {
            // A neighbour without a time gives nothing to correct against.
            context.Log(QStringLiteral("\r\n"));
            i = nextRow;
            continue;
        }
        // The next row is snapped to its nearest quarter hour first, so the gap below is measured
        // to a time on the quarter hour.
        if (!onQuarterHour(nextRecord->Time)) {
            const double old = nextRecord->Time;
            nextRecord->Time = roundedToQuarterHour(old);
            const QString text = context.GridText(nextRecord->Time);
            table.SetCell(0, nextRow, text);
            context.Log(QStringLiteral("Date correction: %1 -> %2\r\n").arg(timeText(old), text));
        }
        const double prev = prevRecord->Time;
        const double next = nextRecord->Time;
        // With the gap between the neighbours: below 15 or between 15 and 30, this row is merged
        // into the next one; exactly 15, the previous row is merged into this one; 30 or more,
        // this row gets a new time.
        const int gap = DateTimeValue::IntervalMinutes(prev, next);
        if (gap < 15 || (gap > 15 && gap < 30)) {
            mergeInto(table, i, nextRow, nextRow, context);
            chain.remove(i);
            context.Log((gap < 15 ? QStringLiteral("15 percnél kisebb a különbség, összevonás: %1\r\n")
                                  : QStringLiteral("30 percnél kisebb a különbség, összevonás: %1\r\n"))
                            .arg(timeText(cur)));
            // The walk continues from prevRow: its cell 0 is rewritten below, and its next
            // neighbour is now the merged row.
            i = prevRow;
        } else if (gap == 15) {
            context.Log(QStringLiteral("15 perc a különbség, összevonás: %1\r\n").arg(timeText(cur)));
            // mergeInto gives the merged row this row's off-quarter time, so it is set back to
            // prev's time below.
            mergeInto(table, prevRow, i, i, context);
            chain.remove(prevRow);
            if (MeasurementRecord* merged = table.Record(i))
                merged->Time = prev;
        } else {
            double corrected = 0;
            QString line;
            if (gap == 30) {
                corrected = plusMinutes(prev, 15);
                line = QStringLiteral("30 perc a különbség, javítás: ");
            } else if (DateTimeValue::IntervalMinutes(prev, cur) < DateTimeValue::IntervalMinutes(cur, next)) {
                corrected = plusMinutes(prev, 15);
                line = QStringLiteral("30 percnél nagyobb a különbség, javítás az előzőhöz: ");
            } else {
                corrected = plusMinutes(next, -15);
                line = QStringLiteral("30 percnél nagyobb a különbség, javítás az következőhöz: ");
            }
            record->Time = corrected;
            context.Log(line + QStringLiteral("%1 módosítva: %2\r\n").arg(timeText(cur), timeText(corrected)));
        }
        // Cell 0 is rewritten from the record after whichever step changed the time.
        if (const MeasurementRecord* row = table.Record(i))
            table.SetCell(0, i, context.GridText(row->Time));
        i = chain.next(i);
    }
    return true;
}

void MergeIntervals(DataTable& table, MergeKind kind, int method, Context& context)
{
    const int rows = table.DataRowCount();
    // Fewer than 2 data rows give no pair.
    if (rows < 2)
        return;
    // Rows merged into a half hour are 15 minutes apart, rows merged into an hour 30.
    const int intervalMinutes = kind == MergeKind::HalfHour ? 15 : 30;
    RowChain chain(table);
    bool decision = false;
    int l = chain.first();
    // Runs while a lower neighbour exists; each step advances by one row, or by two after a merge.
    while (l != 0 && chain.next(l) != 0) {
        if (context.Progress)
            context.Progress(l, rows);
        const int lower = chain.next(l);
        // When either row is a marker or restart row, the upper row is removed unpaired and the
        // walk moves on to the lower one.
        if (isMarkerRow(table, l) || isMarkerRow(table, lower)) {
            chain.remove(l);
            l = lower;
            continue;
        }
        const MeasurementRecord* upperRecord = table.Record(l);
        const MeasurementRecord* lowerRecord = table.Record(lower);
        if (!upperRecord || !lowerRecord) {
            context.Log(QStringLiteral("Data recalculation error.\r\n"));
            // Returning here still deletes the rows marked so far, because the chain goes out of
            // scope.
            return;
        }
        // Minutes alone would pair 10:00 with 14:15: the lower row must be the second half.
        const bool halves = toMs(lowerRecord->Time) - toMs(upperRecord->Time) == intervalMinutes * MsPerMinute;
        if (halves && isPair(kind, method, minuteOf(upperRecord->Time), minuteOf(lowerRecord->Time))) {
            // Method 1 keeps the lower row's time and the others the upper's. For half hours with
            // method 1, 10:15 and 10:30 become one row at 10:30; the walk then skips past the
            // lower row.
            mergeInto(table, l, lower, method == 1 ? lower : l, context);
            chain.remove(l);
            decision = true;
            l = chain.next(lower);
        } else {
            // An upper row that forms no pair is removed.
            chain.remove(l);
            decision = false;
            l = lower;
        }
    }
    const int last = chain.last();
    if (last == 0)
        return;
    const MeasurementRecord* lastRecord = table.Record(last);
    if (!lastRecord) {
        context.Log(QStringLiteral("Data recalculation error.\r\n"));
        return;
    }
    // A final row that cannot open an interval of the merged length is dropped: :15 or :45 for
    // half hours, :30 for hours.
    const int minute = minuteOf(lastRecord->Time);
    if (kind == MergeKind::HalfHour && (minute == 15 || minute == 45)) {
        context.Log(QStringLiteral("Utolsó érték nem kerek félóra, törölve: %1\r\n").arg(table.Cell(0, last)));
        chain.remove(last);
    } else if (kind == MergeKind::Hour && minute == 30) {
        context.Log(QStringLiteral("Utolsó érték nem kerek óra, törölve: %1\r\n").arg(table.Cell(0, last)));
        chain.remove(last);
    }
    // If the loop's last step made no merge, the last remaining row is removed as well.
    if (!decision && chain.last() != 0)
        chain.remove(chain.last());
}

void InsertRestartRows(DataTable& table, uint8_t storingPeriod, Context& context)
{
    // Storing period 0 means 15 minutes, 1 means 30, and any other code 60.
    const int gap = storingPeriod == 0 ? 15 : storingPeriod == 1 ? 30 : 60;
    const int rows = table.DataRowCount();
    if (rows < 1)
        return;
    // The rows after which the sign restarted: a restart row goes below each.
    std::vector<int> beforeGap;
    // Each adjacent pair is checked. With period 0, rows at 10:00 and 11:00 are 60 minutes apart,
    // more than 15, so a restart row goes below 10:00.
    for (int v = 1; v < rows; ++v) {
        const MeasurementRecord* upper = table.Record(v);
        const MeasurementRecord* lower = table.Record(v + 1);
        if (!upper || !lower) {
            context.Log(QStringLiteral("Error during searching restart messages.\r\n"));
            // A row without a record stops the search; gaps found so far still get their restart
            // rows.
            break;
        }
        if (DateTimeValue::IntervalMinutes(lower->Time, upper->Time) > gap) {
            beforeGap.push_back(v);
            if (context.Progress)
                context.Progress(v, rows);
        }
    }
    // All in one pass instead of an insertion that shifts the rest for every gap.
    for (const int r : table.InsertGridRows(beforeGap)) {
        // The restart row shows the date of the row below it, "Restart" in cell 1 and blanks
        // elsewhere, which isMarkerRow recognises.
        QStringList restart{table.Cell(0, r + 1), QStringLiteral("Restart")};
        while (restart.size() < table.ColCount())
            restart.append(QStringLiteral(" "));
        table.SetRow(r, restart);
        // Its record takes the following row's time, with "Restart" as its raw bytes.
        table.SetRecord(r, MeasurementRecord{table.Record(r + 1)->Time, QByteArrayLiteral("Restart")});
    }
}

bool ProcessDivoReduRows(DataTable& table, uint8_t storingPeriod, int method, Context& context)
{
    // A false from the quarter-hour correction ends processing before any merge or insertion.
    if (!CorrectQuarterHours(table, context))
        return false;
    // Period 0 keeps quarter hours, 1 merges them into half hours, and 2 or more merge into half
    // hours and then hours.
    if (storingPeriod != 0) {
        context.Log(QStringLiteral("Félórás összevonás következik.\r\n"));
        MergeIntervals(table, MergeKind::HalfHour, method, context);
    }
    if (storingPeriod > 1) {
        context.Log(QStringLiteral("Egyórás összevonás következik.\r\n"));
        MergeIntervals(table, MergeKind::Hour, method, context);
    }
    InsertRestartRows(table, storingPeriod, context);
    return true;
}

} // namespace RowCorrection
