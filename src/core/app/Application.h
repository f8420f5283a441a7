#pragma once

#include <QString>

// What the program's windows ask of the application object.
namespace Application {

QString Title();
void SetTitle(const QString& title);

// Asks the program to end once the windows are created; the exit status is the program's.
void Terminate(int exitStatus);
bool Terminated();
int ExitStatus();
void ResetTermination(); // tests

} // namespace Application
