/*
 * Gives the program's folder: a folder set through setPath is used instead of the application's
 * own folder until setPath is given an empty path again.
 */
#include "app/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString overridePath;
}

namespace ProgramFolder {

QString path()
{
    return overridePath.isEmpty() ? QCoreApplication::applicationDirPath() : overridePath;
}

QString file(const QString& name)
{
    return QDir(path()).filePath(name);
}

void setPath(const QString& folder)
{
    overridePath = folder;
}

} // namespace ProgramFolder
