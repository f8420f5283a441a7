// The window's maintenance menu items: each asks first, then hands the work to MaintenanceCommands;
// the Bluetooth module reset awaits nothing and is written here.
#include "app/MainForm.h"

#include "app/MainFormTexts.h"
#include "app/Services.h"
#include "link/CommandCodes.h"
#include "link/ControllerLink.h"
#include "link/MaintenanceCommands.h"

void TMainForm::MenuEraseClick()
{
    // Always asked here: a stale unit-change marker must never erase the sign's data unasked.
    if (!Services::prompter().askYesNo(Texts().FullEraseConfirm, {}, Prompter::Icon::Warning, Prompter::Default::No))
        return;
    Maintenance().EraseStatisticsConfirmed();
}

void TMainForm::MenuAlapClick()
{
    if (!Services::prompter().askYesNo(Texts().ResetFactoryConfirm, {}, Prompter::Icon::Warning, Prompter::Default::No))
        return;
    Maintenance().WriteFactoryDefaults();
}

void TMainForm::MenuBlueResetClick()
{
    // Nothing is awaited, so the exchange in hand stays as it is; success means written.
    const bool sent = Link().SendUnanswered(QByteArray(1, static_cast<char>(Cmd::ResetBluetooth)));
    Services::prompter().message(sent ? Texts().BlueReset : Texts().BlueResetFailed);
}
