#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

// Times of the data table are day counts from 30 December 1899 with the time
// of day as the fraction, as the data files and the record store keep them.
// They are plain wall-clock values: computed and shown as date and time, never
// through the PC's zone, whose gaps and folds would lose or double them.
namespace DateTimeValue {

constexpr double MsPerDay = 86400000.0;

// Empty when the parts make no valid date and time.
std::optional<double> Encode(int year, int month, int day, int hour, int minute, int second = 0);
// The date and time as they read; the zone is not looked at.
double FromQDateTime(const QDateTime& wallClock);
// Rounded to the millisecond, in UTC: format it, never convert it to local time.
QDateTime ToQDateTime(double value);

// Whole minutes between two times, in either order. A difference of a day or
// more counts in full (24 h 10 min gives 1450), so intervals of different
// days are never taken for neighbours.
int IntervalMinutes(double a, double b);

// The column-0 text of a time: the short date, one blank, the time without
// seconds, both in the user's formats.
QString FormatGridDateTime(double value, const QString& shortDateFormat, const QString& timeFormatNoSeconds);
// The same for a run of times, such as a table's rows: the text of a date and of a
// time of day is made once and kept in the function.
std::function<QString(double)> GridDateTimeTexts(const QString& shortDateFormat, const QString& timeFormatNoSeconds);

} // namespace DateTimeValue
