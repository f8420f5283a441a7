#pragma once

#include <QList>
#include <QString>

#include <optional>

// The time axis of the summary chart: ticks on whole hours, days, Mondays or
// first days of a month, so that a peak can be read off against the clock.
// The chart's x values are row numbers; a tick between two rows lies where its
// time falls between theirs.
namespace ChartTimeAxis {

struct Tick
{
    double Position = 0;  // in points: 0 is the first
    double Time = 0;      // days from 30 December 1899, wall clock
    QString Label;

    bool operator==(const Tick&) const = default;
};

// The time of each point (as the data table keeps it) or none for a point
// without one. The finest step that gives at most `maxTicks` ticks; empty when
// even the finest gives none (the points lie within one hour).
QList<Tick> Ticks(const QList<std::optional<double>>& times, int maxTicks, const QString& shortDateFormat,
                  const QString& timeFormat);

// A column-0 text of the table read back with the formats it was written with;
// none for a text that is no date and time (a marker row, another format).
std::optional<double> ParseGridDateTime(const QString& text, const QString& shortDateFormat,
                                        const QString& timeFormatNoSeconds);

} // namespace ChartTimeAxis
