#pragma once

#include <QString>

// The folder of the program file, where Lang.ini and rizu.ini lie.
namespace ProgramFolder {

QString path();
QString file(const QString& name);

// Tests point the program at a folder of their own; an empty path restores the real one.
void setPath(const QString& folder);

} // namespace ProgramFolder
