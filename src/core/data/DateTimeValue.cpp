/*
 * Converts between day-count times (whole days from 30 December 1899, time of day as the fraction)
 * and Qt date and time values, with no zone arithmetic. It also makes the column-0 text of a time,
 * and GridDateTimeTexts returns a formatter that caches date and time texts for long runs of rows.
 */
#include "data/DateTimeValue.h"

#include <QHash>

#include <climits>
#include <cmath>
#include <memory>

namespace DateTimeValue {

namespace {

const QDate& epoch()
{
    // A function-local static is built on first use, so no order of static initialization matters.
    static const QDate day(1899, 12, 30);
    return day;
}

} // namespace

std::optional<double> Encode(int year, int month, int day, int hour, int minute, int second)
{
    const QDate date(year, month, day);
    if (!date.isValid() || !QTime::isValid(hour, minute, second, 0))
        return std::nullopt;
    // Negative before the epoch; 2 January 1900 gives 3.
    const double days = static_cast<double>(epoch().daysTo(date));
    // The time of day becomes the fraction: 18:00:00 adds 64800/86400 = 0.75.
    return days + (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}

double FromQDateTime(const QDateTime& wallClock)
{
    const double days = static_cast<double>(epoch().daysTo(wallClock.date()));
    return days + wallClock.time().msecsSinceStartOfDay() / MsPerDay;
}

QDateTime ToQDateTime(double value)
{
    // Beyond year 9999 either way is no time a sign or a file can mean.
    if (!std::isfinite(value) || std::fabs(value) > 3.0e6)
        return {};
    // floor keeps the fraction non-negative before the epoch: -0.25 gives day -1 plus 0.75, 18:00
    // on 29 December 1899.
    double days = std::floor(value);
    double ms = std::round((value - days) * MsPerDay);
    // Rounding can reach a full day (a fraction of 0.9999999999 gives 86400000 ms), which QTime
    // cannot hold, so it becomes midnight of the next day.
    if (ms >= MsPerDay) {
        days += 1;
        ms = 0;
    }
    // In UTC, which has no gaps or folds: every wall-clock value exists exactly once.
    return QDateTime(epoch().addDays(static_cast<qint64>(days)), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)),
                     Qt::UTC);
}

int IntervalMinutes(double a, double b)
{
    // Rounding to the millisecond before flooring to minutes keeps a floating-point value just
    // under 15 minutes from counting as 14.
    const double ms = std::round(std::fabs(a - b) * MsPerDay);
    // NaN or infinite inputs give INT_MAX, larger than any interval.
    if (!std::isfinite(ms))
        return INT_MAX;
    const double minutes = std::floor(ms / 60000.0);
    return minutes >= INT_MAX ? INT_MAX : static_cast<int>(minutes);
}

QString FormatGridDateTime(double value, const QString& shortDateFormat, const QString& timeFormatNoSeconds)
{
    // An out-of-range value gives an invalid date and time, whose texts are empty, so the result
    // is a single blank.
    const QDateTime time = ToQDateTime(value);
    return time.date().toString(shortDateFormat) + u' ' + time.time().toString(timeFormatNoSeconds);
}

std::function<QString(double)> GridDateTimeTexts(const QString& shortDateFormat, const QString& timeFormatNoSeconds)
{
    struct Texts
    {
        QString dateFormat;
        QString timeFormat;
        QDate date;
        QString dateText;
        QHash<int, QString> times;
    };
    // Rows a quarter hour apart share their date and come back to the same times of day.
    constexpr qsizetype MaxTimesKept = 4096;
    // Held in a shared_ptr, so every copy of the returned function reads and updates one cache.
    auto texts = std::make_shared<Texts>(Texts{shortDateFormat, timeFormatNoSeconds, {}, {}, {}});
    return [texts](double value) {
        const QDateTime time = ToQDateTime(value);
        if (!time.isValid())
            return FormatGridDateTime(value, texts->dateFormat, texts->timeFormat);
        // Only the last date's text is kept: rows in time order change date rarely, so a date is
        // formatted about once per day of data.
        if (time.date() != texts->date) {
            texts->date = time.date();
            texts->dateText = texts->date.toString(texts->dateFormat);
        }
        const int ms = time.time().msecsSinceStartOfDay();
        auto known = texts->times.constFind(ms);
        if (known == texts->times.cend()) {
            // When full, the whole map is dropped, which bounds its size; times are formatted
            // again as they recur.
            if (texts->times.size() >= MaxTimesKept)
                texts->times.clear();
            // Keyed by milliseconds of the day; rows on quarter hours give at most 96 keys.
            known = texts->times.insert(ms, time.time().toString(texts->timeFormat));
        }
        return texts->dateText + u' ' + *known;
    };
}

} // namespace DateTimeValue
