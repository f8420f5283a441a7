/*
 * Derives the time format without seconds and the start of the default download period that the
 * main window uses when it starts.
 */
#include "app/StartupFormats.h"

#include <algorithm>
#include <cmath>

namespace StartupFormats {

QString timeWithoutSeconds(const QString& userFormat, const QString& separator, const QString& fallback)
{
    QString reversed = userFormat;
    std::reverse(reversed.begin(), reversed.end());
    // For "hh:mm:ss" with ":", the reversed text is "ss:mm:hh"; "ss" at 0 goes, the ":" found from
    // 0 goes, and reversing back gives "hh:mm".
    const qsizetype seconds = reversed.indexOf(QStringLiteral("ss"));
    if (seconds < 0)
        return userFormat;
    reversed.remove(seconds, 2);
    const qsizetype cut = separator.isEmpty() ? -1 : reversed.indexOf(separator, seconds);
    if (cut < 0)
        return fallback;
    reversed.remove(cut, separator.size());
    std::reverse(reversed.begin(), reversed.end());
    return reversed;
}

QDateTime downloadPeriodStart(const QDateTime& localNow, int utcYear)
{
    const QDateTime yearStart(QDate(utcYear, 1, 1), QTime(0, 0));
    // Both are taken as wall-clock values, as the date-time type had no zone.
    const QDateTime localWall(localNow.date(), localNow.time());
    const double days = static_cast<double>(yearStart.msecsTo(localWall)) / 86400000.0;
    // Only whole days count: 29.9 days after 1 January is under 30 and gives 30 days back at
    // midnight.
    if (std::floor(days) >= 30)
        return yearStart;
    return QDateTime(localWall.addDays(-30).date(), QTime(0, 0));
}

} // namespace StartupFormats
