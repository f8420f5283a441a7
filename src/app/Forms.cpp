/*
 * Holds the global pointer to every window and creates the windows in a fixed order, recording
 * each one together with a callback that nulls its global. CreateForm sets the global and the
 * object name before calling FormCreate, so code run from FormCreate already reaches the window
 * through its global. After the last window, the main window is told that creation is done.
 * FreeAllForms deletes the windows in reverse creation order and clears each global right after
 * its window is deleted.
 */
#include "app/Forms.h"

#include "app/MainForm.h"
#include "config/BlueForm.h"
#include "config/CommonForm.h"
#include "config/GyariForm.h"
#include "config/HolidayForm.h"
#include "config/ModeForm.h"
#include "config/ModemForm.h"
#include "config/StoreForm.h"
#include "config/TimeForm.h"
#include "config/TimeOffsetForm.h"
#include "data/DataRecalcForm.h"
#include "data/ExportForm.h"
#include "data/GrafikonForm.h"
#include "service/FlashForm.h"
#include "service/FwServiceForm.h"
#include "service/MemoryReadForm.h"
#include "service/RazovudSetVarForm.h"
#include "shell/AboutForm.h"
#include "shell/LogonForm.h"
#include "shell/MessageForm.h"
#include "shell/ProgressForm.h"
#include "shell/SerialForm.h"

#include <QWidget>

#include <functional>
#include <vector>

TMainForm* MainForm = nullptr;
TCommonForm* CommonForm = nullptr;
TTimeForm* TimeForm = nullptr;
TStoreForm* StoreForm = nullptr;
TBlueForm* BlueForm = nullptr;
TAboutForm* AboutForm = nullptr;
TLogonForm* LogonForm = nullptr;
TProgressForm* ProgressForm = nullptr;
TGyariForm* GyariForm = nullptr;
TSerialForm* SerialForm = nullptr;
TExportForm* ExportForm = nullptr;
TGrafikonForm* GrafikonForm = nullptr;
TMessageForm* MessageForm = nullptr;
TSpecDaysForm* SpecDaysForm = nullptr;
TModeForm* ModeForm = nullptr;
TModemForm* ModemForm = nullptr;
TMemoryReadForm* MemoryReadForm = nullptr;
TDataRecalcForm* DataRecalcForm = nullptr;
TTimeOffsetForm* TimeOffsetForm = nullptr;
TFwServiceForm* FwServiceForm = nullptr;
TFlashForm* FlashForm = nullptr;
TRazovudSetVarForm* RazovudSetVarForm = nullptr;

namespace {

// Owned windows in creation order, each with the way to clear its global.
struct OwnedForm
{
    QWidget* window;
    std::function<void()> clearGlobal;
};
// Filled only by CreateForm and emptied by FreeAllForms, so a second FreeAllForms does nothing.
std::vector<OwnedForm> ownedForms;

template <class T>
void CreateForm(T*& global, const char* name)
{
    global = new T();
    global->setObjectName(QString::fromLatin1(name));
    // The lambda captures the global by reference; these globals have static storage, so the
    // reference stays valid.
    ownedForms.push_back({global, [&global] { global = nullptr; }});
    global->FormCreate();
}

} // namespace

void CreateAllForms()
{
    CreateForm(MainForm, "MainForm");
    CreateForm(CommonForm, "CommonForm");
    CreateForm(TimeForm, "TimeForm");
    CreateForm(StoreForm, "StoreForm");
    CreateForm(BlueForm, "BlueForm");
    CreateForm(AboutForm, "AboutForm");
    CreateForm(LogonForm, "LogonForm");
    CreateForm(ProgressForm, "ProgressForm");
    CreateForm(GyariForm, "GyariForm");
    CreateForm(SerialForm, "SerialForm");
    CreateForm(ExportForm, "ExportForm");
    CreateForm(GrafikonForm, "GrafikonForm");
    CreateForm(MessageForm, "MessageForm");
    CreateForm(SpecDaysForm, "SpecDaysForm");
    CreateForm(ModeForm, "ModeForm");
    CreateForm(ModemForm, "ModemForm");
    CreateForm(MemoryReadForm, "MemoryReadForm");
    CreateForm(DataRecalcForm, "DataRecalcForm");
    CreateForm(TimeOffsetForm, "TimeOffsetForm");
    CreateForm(FwServiceForm, "FwServiceForm");
    CreateForm(FlashForm, "FlashForm");
    CreateForm(RazovudSetVarForm, "RazovudSetVarForm");
    if (MainForm)
        MainForm->SetWindowsCreated();
}

void FreeAllForms()
{
    while (!ownedForms.empty()) {
        // Moved out and popped before the delete, so the list no longer names a window while that
        // window's destructor runs.
        OwnedForm last = std::move(ownedForms.back());
        ownedForms.pop_back();
        delete last.window;
        // Cleared only after the delete, so the window's own destructor still sees its global set.
        last.clearGlobal();
    }
}
