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

// The same over the points in view, from position `from` to `to`: the step
// is chosen for that span and no tick lies outside it.
QList<Tick> Ticks(const QList<std::optional<double>>& times, double from, double to, int maxTicks,
                  const QString& shortDateFormat, const QString& timeFormat);

// The times of a chart's points and the formats their labels are written with.
struct PointTimes
{
    QList<std::optional<double>> Times;
    QString ShortDateFormat;
    QString TimeFormat;
};

// The labels of the row axis over the points in view (the whole chart or a
// zoom), `texts` being the points drawn: the ticks of that span, or when it has
// none, points spread evenly within it, labelled with their own texts.
QList<Tick> ViewTicks(const PointTimes& times, const QStringList& texts, double from, double to, int maxTicks);

// A column-0 text of the table read back with the formats it was written with;
// none for a text that is no date and time (a marker row, another format).
std::optional<double> ParseGridDateTime(const QString& text, const QString& shortDateFormat,
                                        const QString& timeFormatNoSeconds);

} // namespace ChartTimeAxis
