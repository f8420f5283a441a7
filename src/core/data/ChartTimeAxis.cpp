#include "data/ChartTimeAxis.h"

#include "data/DateTimeValue.h"

#include <QDate>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace ChartTimeAxis {

namespace {

constexpr qint64 MinutesPerDay = 1440;
// 30 December 1899, day 0 of the table's times, was a Saturday: day 2 is a Monday.
constexpr qint64 FirstMonday = 2;
const QDate DayZero(1899, 12, 30);

enum class Unit { Hours, Days, Weeks, Months };

struct Step
{
    Unit unit;
    int count;
};

// From fine to coarse; hour steps divide a day, so they start at midnight.
constexpr Step Steps[] = {{Unit::Hours, 1},  {Unit::Hours, 2},  {Unit::Hours, 3},  {Unit::Hours, 6},
                          {Unit::Hours, 12}, {Unit::Days, 1},   {Unit::Days, 2},   {Unit::Weeks, 1},
                          {Unit::Months, 1}, {Unit::Months, 3}, {Unit::Months, 6}, {Unit::Months, 12}};

qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// The period of the step a minute lies in.
qint64 periodOf(const Step& step, qint64 minute)
{
    switch (step.unit) {
    case Unit::Hours:
        return floorDiv(minute, 60LL * step.count);
    case Unit::Days:
        return floorDiv(minute, MinutesPerDay * step.count);
    case Unit::Weeks:
        return floorDiv(floorDiv(minute, MinutesPerDay) - FirstMonday, 7);
    case Unit::Months: {
        const QDate date = DayZero.addDays(floorDiv(minute, MinutesPerDay));
        return floorDiv(date.year() * 12LL + date.month() - 1, step.count);
    }
    }
    return 0;
}

// The first minute of a period.
qint64 periodStart(const Step& step, qint64 period)
{
    switch (step.unit) {
    case Unit::Hours:
        return period * 60 * step.count;
    case Unit::Days:
        return period * MinutesPerDay * step.count;
    case Unit::Weeks:
        return (period * 7 + FirstMonday) * MinutesPerDay;
    case Unit::Months: {
        const qint64 month = period * step.count;
        const QDate first(static_cast<int>(floorDiv(month, 12)), static_cast<int>(month - floorDiv(month, 12) * 12) + 1, 1);
        return DayZero.daysTo(first) * MinutesPerDay;
    }
    }
    return 0;
}

// The ticks of one step between the positions `from` and `to`, unlabelled;
// one more than `limit` at most, so that a step too fine costs little.
QList<Tick> ticksOf(const Step& step, const QList<std::optional<double>>& times, double from, double to,
                    qsizetype limit)
{
    QList<Tick> ticks;
    const auto add = [&](double position, qint64 minute) {
        if (position >= from && position <= to)
            ticks.append({position, static_cast<double>(minute) / MinutesPerDay, {}});
    };
    // From the last point before the span to the first after it: a tick in
    // view may lie between a point in view and one outside.
    const qsizetype first = std::clamp<qsizetype>(static_cast<qsizetype>(std::floor(from)), 0, times.size());
    const qsizetype last = std::clamp<qsizetype>(static_cast<qsizetype>(std::ceil(to)), -1, times.size() - 1);
    std::optional<qint64> previous;
    qsizetype previousIndex = 0;
    for (qsizetype i = first; i <= last && ticks.size() <= limit; ++i) {
        if (!times[i])
            continue;
        const qint64 minute = std::llround(*times[i] * MinutesPerDay);
        const qint64 period = periodOf(step, minute);
        const qint64 start = periodStart(step, period);
        if (!previous) {
            if (minute == start)
                add(static_cast<double>(i), start);
        } else if (period != periodOf(step, *previous)) {
            // Between the two points, where its time falls; on the point when the
            // times run backwards (rows out of order, the hour repeated in autumn).
            double position = static_cast<double>(i);
            if (minute > *previous && start < minute) {
                const double share = static_cast<double>(start - *previous) / static_cast<double>(minute - *previous);
                position = static_cast<double>(previousIndex) + share * static_cast<double>(i - previousIndex);
            }
            add(position, start);
        }
        previous = minute;
        previousIndex = i;
    }
    return ticks;
}

// Wall clock, as the table's times are: no zone may move a label.
QString labelOf(const Step& step, double time, const QString& shortDateFormat, const QString& timeFormat)
{
    const qint64 minute = std::llround(time * MinutesPerDay);
    const qint64 day = floorDiv(minute, MinutesPerDay);
    QString label = DayZero.addDays(day).toString(shortDateFormat);
    if (step.unit == Unit::Hours)
        label += u' ' + QTime(0, 0).addSecs(static_cast<int>((minute - day * MinutesPerDay) * 60)).toString(timeFormat);
    return label;
}

} // namespace

QList<Tick> Ticks(const QList<std::optional<double>>& times, int maxTicks, const QString& shortDateFormat,
                  const QString& timeFormat)
{
    return Ticks(times, 0, static_cast<double>(times.size() - 1), maxTicks, shortDateFormat, timeFormat);
}

QList<Tick> Ticks(const QList<std::optional<double>>& times, double from, double to, int maxTicks,
                  const QString& shortDateFormat, const QString& timeFormat)
{
    // The finest step that fits; the coarsest when none does.
    for (const Step& step : Steps) {
        const bool coarsest = &step == &std::end(Steps)[-1];
        QList<Tick> ticks = ticksOf(step, times, from, to, coarsest ? times.size() : maxTicks);
        if (ticks.size() <= maxTicks || coarsest) {
            for (Tick& tick : ticks)
                tick.Label = labelOf(step, tick.Time, shortDateFormat, timeFormat);
            return ticks;
        }
    }
    return {};
}

QList<Tick> ViewTicks(const PointTimes& times, const QStringList& texts, double from, double to, int maxTicks)
{
    // No tick beyond the points drawn (a cell may have stopped the chart).
    to = std::min(to, static_cast<double>(std::min(times.Times.size(), texts.size()) - 1));
    from = std::max(from, 0.0);
    QList<Tick> ticks = Ticks(times.Times, from, to, maxTicks, times.ShortDateFormat, times.TimeFormat);
    if (!ticks.isEmpty() || to < from)
        return ticks;
    // On multiples of the step, so that a label keeps its point when the view moves.
    const qsizetype lastShown = static_cast<qsizetype>(std::floor(to));
    const qsizetype firstShown = static_cast<qsizetype>(std::ceil(from));
    const qsizetype step = std::max<qsizetype>(1, (lastShown - firstShown + maxTicks) / maxTicks);
    for (qsizetype i = (firstShown + step - 1) / step * step; i <= lastShown; i += step)
        ticks.append({static_cast<double>(i), i < times.Times.size() ? times.Times[i].value_or(0) : 0, texts[i]});
    return ticks;
}

std::optional<double> ParseGridDateTime(const QString& text, const QString& shortDateFormat,
                                        const QString& timeFormatNoSeconds)
{
    // Date and time apart: a wall-clock time that the zone skips in spring is
    // still a time of the table. The time takes as many blanks as its format.
    const QStringList words = text.trimmed().split(u' ');
    const qsizetype timeWords = timeFormatNoSeconds.count(u' ') + 1;
    if (words.size() <= timeWords)
        return std::nullopt;
    QDate date = QDate::fromString(words.first(words.size() - timeWords).join(u' '), shortDateFormat);
    const QTime time = QTime::fromString(words.last(timeWords).join(u' '), timeFormatNoSeconds);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // A two-digit year reads as 19xx; the signs' data are of this century.
    if (date.year() < 1950 && !shortDateFormat.contains(QStringLiteral("yyyy")))
        date = date.addYears(100);
    return DateTimeValue::Encode(date.year(), date.month(), date.day(), time.hour(), time.minute());
}

} // namespace ChartTimeAxis
