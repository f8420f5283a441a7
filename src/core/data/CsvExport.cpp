#include "data/CsvExport.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace CsvExport {

QString SeparatorOfChoice(int index)
{
    switch (index) {
    case 0: return QStringLiteral(";");
    case 1: return QStringLiteral(",");
    case 2: return QStringLiteral("\t");
    default: return {};
    }
}

int ChoiceOfSeparator(const QString& listSeparator)
{
    if (listSeparator.startsWith(u'\t'))
        return 2;
    if (listSeparator.startsWith(u','))
        return 1;
    return 0;
}

QString LocaleSeparator(const QString& listSeparator)
{
    return listSeparator.left(3);
}

QString DefaultFolder(const QString& programFolder)
{
    // Installed under a system folder the program cannot write its exports;
    // only a real attempt tells (permission bits alone lie on some systems).
    QTemporaryFile probe(QDir(programFolder).filePath(QStringLiteral("export-XXXXXX.tmp")));
    if (!programFolder.isEmpty() && probe.open())
        return programFolder;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

} // namespace CsvExport
