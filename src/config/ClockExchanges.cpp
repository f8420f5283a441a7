// The main window's part in the clock: its menu item and the replies 'i', '}'
// and 'j'. The clock writes are told apart by who sent them, so that a write
// from the window ends in the window and one of the connection in the chain.
#include "app/MainForm.h"

#include "app/MainFormTexts.h"
#include "app/OperationProgress.h"
#include "config/ClockExchanges.h"
#include "config/TimeForm.h"
#include "link/CommandCodes.h"
#include "link/ConnectionState.h"
#include "link/ControllerLink.h"
#include "link/ReplyPayload.h"
#include "link/SignConnector.h"

void TMainForm::MenuTimeClick()
{
    Connection().ClockFormOpen = true;
    TimeForm->ShowModal();
}

void ClockExchanges::ReplyClock(const ReplyPayload& reply)
{
    if (TimeForm->TakeClockRead())
        TimeForm->ClockRead(reply);
}

void ClockExchanges::ReplyClockWithSecondsSet(const ReplyPayload&)
{
    switch (TimeForm->TakeClockWrite(Reply::ClockWithSecondsSet).by) {
    case TTimeForm::ClockWriter::Window:
        ClockDialogTimeSet();
        break;
    case TTimeForm::ClockWriter::Connection:
        form_.Connector().ClockSetByConnection(Reply::ClockWithSecondsSet);
        break;
    case TTimeForm::ClockWriter::Nobody:
        break;
    }
}

void ClockExchanges::ClockSetNoAnswer()
{
    form_.Link().ResetTimeout();
    form_.SetStatusText(form_.Texts().StatusTimeout);
    form_.Progress().Close();
    TimeForm->TimezoneBlockValid = false;
    form_.Link().EndChainAfterTimeout();
    form_.Prompts().message(form_.Texts().PopupTimeout);
    form_.WriteLog(QStringLiteral("Time zone set timeout.\r\n"));
}

void ClockExchanges::ReplyClockSet(const ReplyPayload&)
{
    switch (TimeForm->TakeClockWrite(Reply::ClockSet).by) {
    case TTimeForm::ClockWriter::Window:
        // 'J' never carries the time zone on.
        form_.WriteLog(QStringLiteral("Time set.\r\n"));
        form_.ShowInfoPopup(form_.Texts().PopupFinish);
        break;
    case TTimeForm::ClockWriter::Connection:
        form_.Connector().ClockSetByConnection(Reply::ClockSet);
        break;
    case TTimeForm::ClockWriter::Nobody:
        break;
    }
}

void ClockExchanges::ClockDialogTimeSet()
{
    if (TimeForm->TimezoneWritePending) {
        TimeForm->WriteTimezone();
        return;
    }
    form_.WriteLog(QStringLiteral("Time set.\r\n"));
    form_.ShowInfoPopup(form_.Texts().PopupFinish);
}
