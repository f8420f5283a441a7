// The main window's part in the controller's firmware: its menu item and the
// beat of the restart wait.
#include "app/MainForm.h"

#include "service/ControllerFirmwareUpdate.h"

void TMainForm::MenuFirmUpdateClick()
{
    ControllerUpdate().StartFirmwareUpdate();
}

void TMainForm::FwUpdateTimerTimer()
{
    ControllerUpdate().RestartWaitTick();
}
