#pragma once

#include "config/HolidayRecord.h"
#include "config/ScheduleRecord.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The rows of the schedule and special-day grids as texts, and their way to
// and from the records on the wire. A row is the grid's cells from column 0.
using GridRow = QStringList;

namespace GridRows {

// The grid's own integer reading of a cell: decimal, nothing else around it.
std::optional<int> CellInt(const QString& cell);

// The exchange sort of the grids: used rows (key cell not empty) ascending by
// the integers of the key column and the two after it, a cell that is not an
// integer counting as -1; rows whose key cell is empty go last.
void Sort(std::vector<GridRow>& rows, int keyColumn);

// ---- weekly schedule rows: 0 time, 1 Dmin, 2 Si, 3 Fl, 4 Dmax, 5 Tr, 6 mode
// name, 7 dot flash or "-", 8 hour, 9 minute, 10 mode index (8-10 hidden)
namespace Schedule {
constexpr int Columns = 11;
constexpr int Time = 0, SpeedMin = 1, SpeedLimit = 2, SpeedFlash = 3, SpeedMax = 4, SlowDown = 5, ModeName = 6,
              DotFlash = 7, Hour = 8, Minute = 9, ModeIndex = 10;
constexpr int KeyColumn = Hour;
inline const QString NoDotFlash = QStringLiteral("-");
} // namespace Schedule

// A received record into its row (the other cells of the row stay). Returns
// false, with the time cell left as it was, when hour and minute make no time
// of day; otherwise timeText is what went into the time cell.
bool ScheduleIntoRow(const ScheduleRecord& record, GridRow& row, const QStringList& modeNames, bool shortRows,
                     const QString& timeFormat, QString& timeText);

// The record of a row; an empty time cell is an unused record. nullopt when a
// cell that goes on the wire is not an integer. A dot flash of "-" (a row added
// while the sign was taken for one without it) goes to a 9-byte sign as 0.
std::optional<ScheduleRecord> ScheduleFromRow(const GridRow& row);

// ---- special-day rows: 0 date, 1 day type, 2 year - 2000, 3 month, 4 day, 5 type code
namespace SpecialDay {
constexpr int Columns = 6;
constexpr int Date = 0, DayName = 1, Year = 2, Month = 3, Day = 4, TypeCode = 5;
constexpr int KeyColumn = Year;
} // namespace SpecialDay

// The day-type names in the order of the dialog's list: weekday (code 1),
// Saturday (6), Sunday (0).
int SpecialDayTypeCode(int typeIndex);

bool SpecialDayIntoRow(const SpecialDayRecord& record, GridRow& row, const QStringList& dayNames,
                       const QString& dateFormat, QString& dateText);
std::optional<SpecialDayRecord> SpecialDayFromRow(const GridRow& row);

// The first row whose time (hour and minute cells) or date (year, month and day
// cells) equals the given one, anywhere in the grid; -1 when none.
int FindScheduleTime(const std::vector<GridRow>& rows, int hour, int minute);
int FindSpecialDate(const std::vector<GridRow>& rows, int year, int month, int day);
// The first row whose first cell is empty; -1 when every row is used.
int FirstFreeRow(const std::vector<GridRow>& rows);

} // namespace GridRows
