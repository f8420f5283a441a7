/*
 * Keeps the program title in Qt's application name, and remembers a requested termination and its
 * exit status until ResetTermination clears them.
 */
#include "app/Application.h"

#include <QCoreApplication>

namespace {
bool terminated = false;
int exitStatus = 0;
} // namespace

namespace Application {

QString Title()
{
    return QCoreApplication::applicationName();
}

void SetTitle(const QString& title)
{
    QCoreApplication::setApplicationName(title);
}

void Terminate(int status)
{
    // Recorded first, since exit only ends an event loop that is running.
    terminated = true;
    exitStatus = status;
    QCoreApplication::exit(status);
}

bool Terminated()
{
    return terminated;
}

int ExitStatus()
{
    return exitStatus;
}

void ResetTermination()
{
    terminated = false;
    exitStatus = 0;
}

} // namespace Application
