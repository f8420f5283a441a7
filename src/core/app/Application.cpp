#include "app/Application.h"

#include <QCoreApplication>
#include <QTimer>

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
    if (terminated) {
        // Terminate also asked Qt's loops to end, so every loop started later
        // (a modal box, a wait) would return at once: let one loop take the request.
        QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
    terminated = false;
    exitStatus = 0;
}

} // namespace Application
