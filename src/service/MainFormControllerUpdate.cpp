// The main window's part in the controller's firmware: its menu item, the
// beat of the restart wait and the windows the identification after it waits for.
#include "app/MainForm.h"

#include "app/DeferredPrompts.h"
#include "app/Services.h"

#include "config/BlueForm.h"
#include "config/CommonForm.h"
#include "config/GyariForm.h"
#include "config/HolidayForm.h"
#include "config/ModemForm.h"
#include "config/StoreForm.h"
#include "config/TimeForm.h"
#include "config/TimeOffsetForm.h"
#include "data/StatisticsDownload.h"
#include "link/ControllerLink.h"
#include "service/ControllerFirmwareUpdate.h"
#include "service/FlashForm.h"
#include "service/FwServiceForm.h"
#include "service/MemoryReadForm.h"
#include "service/RazovudSetVarForm.h"

#include <QWidget>

#include <initializer_list>

void TMainForm::MenuFirmUpdateClick()
{
    ControllerUpdate().StartFirmwareUpdate();
}

void TMainForm::FwUpdateTimerTimer()
{
    ControllerUpdate().RestartWaitTick();
}

bool TMainForm::SignValuesInUse() const
{
    // The configuration dialogs and the service windows that read and write the sign's values.
    const std::initializer_list<const QWidget*> windows = {
        CommonForm, SpecDaysForm,   StoreForm,     TimeForm,       ModemForm,       BlueForm,
        GyariForm,  TimeOffsetForm, FwServiceForm, FlashForm,      MemoryReadForm,  RazovudSetVarForm,
    };
    for (const QWidget* window : windows)
        if (window != nullptr && window->isVisible())
            return true;
    return statistics_ && statistics_->State().ProcessingData;
}

bool TMainForm::DeferredRequestMayGo()
{
    // Going now, it would cut another exchange short, take the line from under a question
    // whose answer talks to the sign, or write into a window the user works in.
    return Link().LineFree() && Prompts().pendingCount() == 0 && !Prompts().isShowing() &&
           !Services::dialogOpen() && !SignValuesInUse();
}
