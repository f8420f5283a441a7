#include "app/LogWriter.h"

#include "app/CheckedFile.h"
#include "app/ClockAndLocale.h"
#include "app/CodePage.h"

#include <QDir>
#include <QFile>

LogWriter::LogWriter(QString folder)
    : m_folder(std::move(folder))
{
}

bool LogWriter::write(const QString& message)
{
    if (message.isEmpty())
        return true;

    const QDateTime now = Services::clock().now();
    m_pending += CodePage::fromUnicode(message);
    const bool entryDue = message.endsWith(u'\n');
    if (entryDue && appendEntry(now)) {
        m_pending.clear();
        return true;
    }
    // Writes may keep failing; the newest text is the one worth keeping.
    if (m_pending.size() > MaxPendingBytes)
        m_pending.remove(0, m_pending.size() - MaxPendingBytes);
    return !entryDue;
}

bool LogWriter::appendEntry(const QDateTime& now) const
{
    const LocaleFormats& locale = Services::locale();
    const QByteArray entry =
        CodePage::fromUnicode(entryPrefix(now, locale.shortDateFormat(), locale.timeFormat())) + m_pending;
    const QString folder = m_folder.isEmpty() ? QDir::currentPath() : m_folder;
    QFile file(QDir(folder).filePath(fileName(now)));
    // A failed entry is cut back (a month's file it began goes again): its text
    // is kept and written whole with the next one.
    bool created = false;
    return CheckedFile::OpenToAppend(file, created) && CheckedFile::Append(file, entry, created).isEmpty();
}

QString LogWriter::fileName(const QDateTime& localTime)
{
    return QStringLiteral("Log") + localTime.toString(QStringLiteral("yyyy_MM")) + QStringLiteral(".txt");
}

QString LogWriter::entryPrefix(const QDateTime& localTime, const QString& shortDateFormat, const QString& timeFormat)
{
    // Formatted in the C locale: native digits of some locales would not survive the code page.
    return localTime.date().toString(shortDateFormat) + u' '
           + localTime.time().toString(twentyFourHourFormat(timeFormat)) + u'.'
           + QStringLiteral("%1").arg(localTime.time().msec(), 3, 10, QLatin1Char('0')) + QStringLiteral("  ");
}

QString LogWriter::twentyFourHourFormat(const QString& timeFormat)
{
    QString result;
    bool quoted = false;
    bool dropNextBlank = false;
    for (qsizetype i = 0; i < timeFormat.size(); ++i) {
        const QChar c = timeFormat[i];
        if (dropNextBlank) {
            dropNextBlank = false;
            if (c.isSpace())
                continue;
        }
        if (c == u'\'') {
            quoted = !quoted;
            result += c;
        } else if (quoted) {
            result += c;
        } else if (c == u'h') {
            result += u'H';
        } else if (c == u'A' || c == u'a') {
            // The marker is "AP", "ap", "A" or "a" (and mixed-case forms).
            if (i + 1 < timeFormat.size() && (timeFormat[i + 1] == u'P' || timeFormat[i + 1] == u'p'))
                ++i;
            if (!result.isEmpty() && result.back().isSpace())
                result.chop(1);
            else
                dropNextBlank = true; // a leading marker takes the blank after it
        } else {
            result += c;
        }
    }
    return result;
}
