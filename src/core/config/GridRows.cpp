/*
 * Turns the weekly schedule and special-day grids' text rows into wire records and back, and sorts
 * and searches those rows. Cells are read through CellInt, which accepts only a bare decimal, and
 * a missing column reads as empty. Times and dates are packed BCD on the wire and plain numbers in
 * the hidden cells. A row whose first cell (time or date) is empty stands for an unused record.
 */
#include "config/GridRows.h"

#include "config/PackedBcd.h"

#include <QTime>

#include <array>
#include <utility>

namespace GridRows {

namespace {

// The key a non-integer or missing cell sorts by, below any real value.
constexpr int EmptyKey = -1;
constexpr int SpecialDayYearBase = 2000;
constexpr int WeekdayCode = 1;
constexpr int SaturdayCode = 6;
constexpr int SundayCode = 0;

// A column beyond the row's end reads as an empty string.
QString cell(const GridRow& row, int column)
{
    return column < row.size() ? row[column] : QString();
}

// Pads the row with empty cells so that a short row can take any column.
void setCell(GridRow& row, int column, const QString& text)
{
    while (row.size() <= column)
        row.append(QString());
    row[column] = text;
}

int keyOf(const GridRow& row, int column)
{
    return CellInt(cell(row, column)).value_or(EmptyKey);
}

// Compares the key column and the next two in turn: for special days year, month, day; for the
// schedule hour, minute, mode index.
bool greater(const GridRow& a, const GridRow& b, int key)
{
    for (int c = key; c < key + 3; ++c) {
        const int x = keyOf(a, c);
        const int y = keyOf(b, c);
        if (x != y)
            return x > y;
    }
    return false;
}

// Keeps the low byte: 300 gives 44.
uint8_t low8(int value)
{
    return static_cast<uint8_t>(value & 0xFF);
}

// The whole numbers in these columns of the row; nothing when one of them is none.
template <std::size_t N>
std::optional<std::array<int, N>> cellInts(const GridRow& row, const int (&columns)[N])
{
    std::array<int, N> values{};
    for (std::size_t i = 0; i < N; ++i) {
        const auto v = CellInt(cell(row, columns[i]));
        if (!v)
            return std::nullopt;
        values[i] = *v;
    }
    return values;
}

} // namespace

std::optional<int> CellInt(const QString& cell)
{
    bool ok = false;
    const int value = cell.toInt(&ok, 10);
    // toInt alone lets surrounding spaces through; the trimmed test refuses " 5" and "5 ". An
    // empty cell fails toInt.
    if (!ok || cell.trimmed() != cell)
        return std::nullopt;
    return value;
}

void Sort(std::vector<GridRow>& rows, int keyColumn)
{
    const std::size_t n = rows.size();
    // When row i has an empty key it is swapped with row j whatever j holds, so empty rows keep
    // sinking until a used row takes position i. The sort is not stable.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            if (cell(rows[i], keyColumn).isEmpty())
                std::swap(rows[i], rows[j]);
            else if (!cell(rows[j], keyColumn).isEmpty() && greater(rows[i], rows[j], keyColumn))
                std::swap(rows[i], rows[j]);
        }
    }
}

bool ScheduleIntoRow(const ScheduleRecord& r, GridRow& row, const QStringList& modeNames, bool shortRows,
                     const QString& timeFormat, QString& timeText)
{
    using namespace Schedule;
    const int hour = PackedBcd::FromBcd(r.Hour);
    const int minute = PackedBcd::FromBcd(r.Minute);
    // Every cell but the time is filled before the time is checked, so a false return still leaves
    // the other cells updated.
    setCell(row, Hour, QString::number(hour));
    setCell(row, Minute, QString::number(minute));
    setCell(row, SpeedMin, QString::number(r.SpeedMin));
    setCell(row, SpeedLimit, QString::number(r.SpeedLimit));
    setCell(row, SpeedFlash, QString::number(r.SpeedFlash));
    setCell(row, SpeedMax, QString::number(r.SpeedMax));
    setCell(row, SlowDown, QString::number(r.SlowDown));
    // A mode byte with no name in the list leaves the name cell empty; the index cell still shows
    // the number.
    setCell(row, ModeName, r.Mode < modeNames.size() ? modeNames[r.Mode] : QString());
    setCell(row, ModeIndex, QString::number(r.Mode));
    setCell(row, DotFlash, shortRows ? NoDotFlash : QString::number(r.DotFlash));
    const QTime time(hour, minute);
    // QTime(25, 0) is invalid, so a time that was not real BCD, such as hour 0x25, is refused
    // here.
    if (hour < 0 || minute < 0 || !time.isValid())
        return false;
    timeText = time.toString(timeFormat);
    setCell(row, Time, timeText);
    return true;
}

std::optional<ScheduleRecord> ScheduleFromRow(const GridRow& row)
{
    using namespace Schedule;
    ScheduleRecord r;
    // An empty time cell gives a default record, which is unused, rather than nullopt.
    if (cell(row, Time).isEmpty())
        return r;
    const auto values = cellInts(row, {Hour, Minute, SpeedMin, SpeedMax, SpeedLimit, SpeedFlash, ModeIndex, SlowDown});
    if (!values)
        return std::nullopt;
    int dotFlash = 0;
    // "-" goes out as 0; any other cell that is not an integer refuses the row.
    if (cell(row, DotFlash) != NoDotFlash) {
        const auto v = CellInt(cell(row, DotFlash));
        if (!v)
            return std::nullopt;
        dotFlash = *v;
    }
    r.Used = true;
    const auto& [hour, minute, speedMin, speedMax, speedLimit, speedFlash, mode, slowDown] = *values;
    // The hidden cells hold plain numbers: hour 13 goes through ToBcd as 0x13.
    r.Hour = low8(PackedBcd::ToBcd(hour));
    r.Minute = low8(PackedBcd::ToBcd(minute));
    r.SpeedMin = low8(speedMin);
    r.SpeedMax = low8(speedMax);
    r.SpeedLimit = low8(speedLimit);
    r.SpeedFlash = low8(speedFlash);
    r.Mode = low8(mode);
    r.SlowDown = low8(slowDown);
    r.DotFlash = low8(dotFlash);
    return r;
}

int SpecialDayTypeCode(int typeIndex)
{
    // Unknown indexes give -1, which matches no type byte.
    switch (typeIndex) {
    case 0: return WeekdayCode;
    case 1: return SaturdayCode;
    case 2: return SundayCode;
    default: return -1;
    }
}

bool SpecialDayIntoRow(const SpecialDayRecord& d, GridRow& row, const QStringList& dayNames,
                       const QString& dateFormat, QString& dateText)
{
    using namespace SpecialDay;
    const int year = PackedBcd::FromBcd(d.Year);
    const int month = PackedBcd::FromBcd(d.Month);
    const int day = PackedBcd::FromBcd(d.Day);
    setCell(row, Year, QString::number(year));
    setCell(row, Month, QString::number(month));
    setCell(row, Day, QString::number(day));
    setCell(row, TypeCode, QString::number(d.Type));
    // Type 1 gives index 0. A type that matches none of the three, or a list too short, leaves the
    // day-name cell as it was.
    for (int index = 0; index < 3; ++index) {
        if (SpecialDayTypeCode(index) == d.Type && index < dayNames.size())
            setCell(row, DayName, dayNames[index]);
    }
    // The year cell holds year - 2000, so 24 becomes 2024.
    const QDate date(SpecialDayYearBase + year, month, day);
    if (month < 0 || day < 0 || !date.isValid())
        return false;
    dateText = date.toString(dateFormat);
    setCell(row, Date, dateText);
    return true;
}

std::optional<SpecialDayRecord> SpecialDayFromRow(const GridRow& row)
{
    using namespace SpecialDay;
    SpecialDayRecord d;
    // As in ScheduleFromRow, an empty date cell gives an unused record.
    if (cell(row, Date).isEmpty())
        return d;
    const auto values = cellInts(row, {Year, Month, Day, TypeCode});
    if (!values)
        return std::nullopt;
    d.Used = true;
    const auto& [year, month, day, type] = *values;
    d.Year = low8(PackedBcd::ToBcd(year));
    d.Month = low8(PackedBcd::ToBcd(month));
    d.Day = low8(PackedBcd::ToBcd(day));
    d.Type = low8(type);
    return d;
}

int FindScheduleTime(const std::vector<GridRow>& rows, int hour, int minute)
{
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const GridRow& row = rows[i];
        if (cell(row, Schedule::Time).isEmpty())
            continue;
        // A cell that is not an integer gives nullopt, which equals no hour or minute.
        if (CellInt(cell(row, Schedule::Hour)) == hour && CellInt(cell(row, Schedule::Minute)) == minute)
            return static_cast<int>(i);
    }
    return -1;
}

int FindSpecialDate(const std::vector<GridRow>& rows, int year, int month, int day)
{
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const GridRow& row = rows[i];
        if (cell(row, SpecialDay::Date).isEmpty())
            continue;
        if (CellInt(cell(row, SpecialDay::Year)) == year && CellInt(cell(row, SpecialDay::Month)) == month &&
            CellInt(cell(row, SpecialDay::Day)) == day)
            return static_cast<int>(i);
    }
    return -1;
}

int FirstFreeRow(const std::vector<GridRow>& rows)
{
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Column 0 is the time or date cell in both grids.
        if (cell(rows[i], 0).isEmpty())
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace GridRows
