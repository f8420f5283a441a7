#pragma once

#include <QDateTime>
#include <QString>

// Formats and dates the main window sets up when it is created.
namespace StartupFormats {

// The user's time format without its seconds, found by working from the end of
// the format: the last "ss" and the separator before it go. Returns `fallback`
// when the separator is not found there, and the format unchanged without "ss".
QString timeWithoutSeconds(const QString& userFormat, const QString& separator, const QString& fallback);

// Start of the default download period: 1 January of the current year (by the
// UTC clock) when that lies 30 whole days or more back, else 30 days before
// now at 00:00.
QDateTime downloadPeriodStart(const QDateTime& localNow, int utcYear);

} // namespace StartupFormats
