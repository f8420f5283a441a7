#pragma once

#include "support/TestProgramFolder.h"

#include <QDir>
#include <QString>
#include <QWidget>

// A picture of a window for the developer to look at: into the test's own
// folder, or into the folder SIGNDESK_SNAPSHOTS names when it is set. True
// when the picture was written.
inline bool SaveSnapshot(QWidget* window, const TestProgramFolder& folder, const QString& name)
{
    const QString keep = qEnvironmentVariable("SIGNDESK_SNAPSHOTS");
    const QString path = keep.isEmpty() ? folder.file(name) : QDir(keep).filePath(name);
    return !keep.isEmpty() && !QDir().mkpath(keep) ? false : window->grab().save(path);
}
