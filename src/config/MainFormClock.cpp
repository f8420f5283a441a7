// The main window's part in the clock: its menu item.
#include "app/MainForm.h"

#include "config/TimeForm.h"
#include "link/ConnectionState.h"

void TMainForm::MenuTimeClick()
{
    Connection().ClockFormOpen = true;
    TimeForm->ShowModal();
}
