#include "data/DateTimeValue.h"

#include <climits>
#include <cmath>

namespace DateTimeValue {

namespace {

const QDate& epoch()
{
    static const QDate day(1899, 12, 30);
    return day;
}

} // namespace

std::optional<double> Encode(int year, int month, int day, int hour, int minute, int second)
{
    const QDate date(year, month, day);
    if (!date.isValid() || !QTime::isValid(hour, minute, second, 0))
        return std::nullopt;
    const double days = static_cast<double>(epoch().daysTo(date));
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
    double days = std::floor(value);
    double ms = std::round((value - days) * MsPerDay);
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
    const double ms = std::round(std::fabs(a - b) * MsPerDay);
    if (!std::isfinite(ms))
        return INT_MAX;
    const double minutes = std::floor(ms / 60000.0);
    return minutes >= INT_MAX ? INT_MAX : static_cast<int>(minutes);
}

QString FormatGridDateTime(double value, const QString& shortDateFormat, const QString& timeFormatNoSeconds)
{
    const QDateTime time = ToQDateTime(value);
    return time.date().toString(shortDateFormat) + u' ' + time.time().toString(timeFormatNoSeconds);
}

} // namespace DateTimeValue
