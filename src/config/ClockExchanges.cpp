// The clock replies 'i', '}' and 'j'. The clock writes are told apart by who
// sent them, so that a write from the window ends in the window and one of the
// connection in the chain.
#include "config/ClockExchanges.h"

#include "app/DeferredPrompts.h"
#include "app/MainFormTexts.h"
#include "app/OperationProgress.h"
#include "app/ReportSink.h"
#include "config/TimeForm.h"
#include "link/CommandCodes.h"
#include "link/ControllerLink.h"
#include "link/ReplyPayload.h"
#include "link/SignConnector.h"

ClockExchanges::ClockExchanges(ReportSink& report, ControllerLink& link, SignConnector& connector)
    : report_(report), link_(link), connector_(connector)
{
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
        connector_.ClockSetByConnection(Reply::ClockWithSecondsSet);
        break;
    case TTimeForm::ClockWriter::Nobody:
        break;
    }
}

void ClockExchanges::ClockSetNoAnswer()
{
    link_.Interrupted();
    report_.SetStatusText(report_.Texts().StatusTimeout);
    report_.Progress().Close();
    TimeForm->TimezoneBlockValid = false;
    link_.EndChainAfterTimeout();
    report_.Prompts().message(report_.Texts().PopupTimeout);
    report_.WriteLog(QStringLiteral("Time zone set timeout.\r\n"));
}

void ClockExchanges::ReplyClockSet(const ReplyPayload&)
{
    switch (TimeForm->TakeClockWrite(Reply::ClockSet).by) {
    case TTimeForm::ClockWriter::Window:
        // 'J' never carries the time zone on.
        report_.WriteLog(QStringLiteral("Time set.\r\n"));
        report_.ShowInfoPopup(report_.Texts().PopupFinish);
        break;
    case TTimeForm::ClockWriter::Connection:
        connector_.ClockSetByConnection(Reply::ClockSet);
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
    report_.WriteLog(QStringLiteral("Time set.\r\n"));
    report_.ShowInfoPopup(report_.Texts().PopupFinish);
}
