#include "app/ProgramEntry.h"

#include "app/Application.h"
#include "app/Forms.h"
#include "app/MainForm.h"
#include "shell/LogonForm.h"

#include <QApplication>

int RunProgram(QApplication& app)
{
    Application::SetTitle(QStringLiteral("Tavenor"));
    // Closing the main window ends the program; other windows do not keep it alive.
    app.setQuitOnLastWindowClosed(false);

    struct FormsOwner
    {
        ~FormsOwner() { FreeAllForms(); }
    } owner;
    CreateAllForms();

    if (Application::Terminated())
        return Application::ExitStatus();
    MainForm->show();
    // The splash came up before the main window; it stays in front of it.
    if (LogonForm->isVisible())
        LogonForm->raise();
    const int status = app.exec();
    return Application::Terminated() ? Application::ExitStatus() : status;
}
