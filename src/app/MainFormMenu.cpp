// Menu handlers of the main window that belong to no other subsystem, and the
// firmware gates of the service items.
#include "app/MainForm.h"

#include "app/MainFormTexts.h"
#include "app/Services.h"
#include "config/CommonForm.h"
#include "config/TimeOffsetForm.h"
#include "link/SignConnector.h"
#include "link/SignState.h"
#include "link/VersionGates.h"
#include "service/FlashForm.h"
#include "service/MemoryReadForm.h"

void TMainForm::MenuExitClick()
{
    close();
}

void TMainForm::MenuSerialClick()
{
    // The item is hidden and never did anything.
}

void TMainForm::MenuCommonClick()
{
    CommonForm->ShowModal();
}

void TMainForm::MenuKimenetekClick()
{
    if (!VersionGates::hasFlashTiming(Sign().SignVersionNumber)) {
        Services::prompter().message(Texts().FlashConfigNotSupported);
        return;
    }
    FlashForm->ShowModal();
}

void TMainForm::MenuMemoriaTerkepClick()
{
    if (!Connector().IsExtendedFirmware()) {
        Services::prompter().message(Texts().MemoryReadNotSupported);
        return;
    }
    MemoryReadForm->ShowModal();
}

void TMainForm::MenuTimeOffsetClick()
{
    if (!Connector().IsExtendedFirmware()) {
        Services::prompter().message(Texts().TimeOffsetNotSupported);
        return;
    }
    TimeOffsetForm->ShowModal();
}
