/*
 * Turns filters written as "text|patterns|text|patterns" into Qt's "text (patterns);;text
 * (patterns)" form, and maps a 1-based filter index to and from an entry of that form; both index
 * functions rebuild the Qt filter at each call.
 */
#include "app/FileDialogFilter.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

QString QtFileFilter(const QString& designedFilter)
{
    if (!designedFilter.contains(QLatin1Char('|')))
        return designedFilter;
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    const QStringList parts = designedFilter.split(QLatin1Char('|'));
    QStringList entries;
    // Parts are taken in pairs; an odd last part with no patterns is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString text = parts[i];
        text.remove(trailingPatterns);
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            // "*.Txt" gives "*.Txt *.TXT *.txt"; repeats are skipped.
            for (const QString& variant : {pattern.trimmed(), pattern.trimmed().toUpper(), pattern.trimmed().toLower()}) {
                if (!patterns.contains(variant))
                    patterns.append(variant);
            }
        }
        entries.append(QStringLiteral("%1 (%2)").arg(text, patterns.join(QLatin1Char(' '))));
    }
    return entries.join(QStringLiteral(";;"));
}

QString QtFileFilterEntry(const QString& designedFilter, int index)
{
    return index < 1 ? QString() : QtFileFilter(designedFilter).split(QStringLiteral(";;")).value(index - 1);
}

int QtFileFilterIndex(const QString& designedFilter, const QString& entry)
{
    // An entry not found gives indexOf's -1 plus 1, so 0.
    return static_cast<int>(QtFileFilter(designedFilter).split(QStringLiteral(";;")).indexOf(entry)) + 1;
}

QString WithDefaultSuffix(const QString& path, const QString& suffix)
{
    // Only the file name counts: a dot in a folder name does not stop the suffix.
    if (path.isEmpty() || suffix.isEmpty() || QFileInfo(path).fileName().contains(u'.'))
        return path;
    return path + u'.' + suffix;
}
