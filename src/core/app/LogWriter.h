#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The program's monthly log ("Log2017_10.txt"). Callers may build a line from
// several pieces: text is collected until a message ends with a line feed, and
// then everything collected becomes one entry under one time stamp. The file is
// opened for each entry only, so it can be read or removed while we run.
class LogWriter
{
public:
    // Text kept for a later entry while writing fails is cut to its last bytes.
    static constexpr qsizetype MaxPendingBytes = 19999;

    // An empty folder means the current folder at the time of each write.
    explicit LogWriter(QString folder = {});

    // False when an entry was due but could not be written; its text is kept for the next one.
    bool write(const QString& message);

    static QString fileName(const QDateTime& localTime);
    // "03.10.2017 9:05:07.045  ": date, time in 24 hours, milliseconds, two blanks.
    static QString entryPrefix(const QDateTime& localTime, const QString& shortDateFormat, const QString& timeFormat);
    // The time format with hours 0 to 23 and without its AM/PM marker.
    static QString twentyFourHourFormat(const QString& timeFormat);

private:
    // The prefix and all pending text, appended to the month's file in one go.
    bool appendEntry(const QDateTime& now) const;

    QString m_folder;
    QByteArray m_pending; // code page 1250
};
