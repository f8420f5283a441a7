#include "app/LogWriter.h"
#include "app/MainForm.h"

bool TMainForm::WriteLog(const QString& message)
{
    // One buffer for the whole program, as every window logs through the main one.
    static LogWriter log;
    return log.write(message);
}
