// What the program reads from a sign once it has answered the probe:
// 'N', 'A', ('F'), 'T', (the clock), (the radar information), ending with "Ready".
// The replies are decoded into their dialogs by the dialogs' own code; this
// file steers the chain from reply to reply.
#include "app/MainForm.h"

#include "app/HandlerGuard.h"
#include "app/MainFormTexts.h"
#include "app/Services.h"
#include "config/ParameterExchanges.h"
#include "config/StoreForm.h"
#include "config/TimeForm.h"
#include "link/CommandCodes.h"
#include "link/ConnectionState.h"
#include "link/ReplyPayload.h"
#include "link/SignState.h"
#include "link/VersionGates.h"
#include "service/RadarUnitLink.h"
#include "shell/ProgressForm.h"


namespace {

// Payload byte of 'a' that puts the weekly schedules in force.
constexpr int ScheduleSwitchOffset = 40;
// A weekday schedule reply of at most this many bytes (line feed included) has 8-byte rows.
constexpr uint32_t ShortScheduleReplyLength = 50;
// While the progress window shows the storing read of the connection.
constexpr int StoringStepTimeoutMs = 4000;

QByteArray command(uint8_t code)
{
    return QByteArray(1, static_cast<char>(code));
}

// The storing read of the connection, under its own caption in the progress window.
void readStoringStep(TMainForm& form)
{
    form.ReadStoringParameters();
    ProgressForm->ShowTemporaryCaption(form.Texts().CaptionKvdParameterInfo);
    ProgressForm->show();
    form.TimeOut.setInterval(StoringStepTimeoutMs);
}

} // namespace

void TMainForm::RequestSettings()
{
    (void)SendRequest(command(Cmd::ReadGeneralParams), Reply::GeneralParams);
}

void TMainForm::ReadStoringParameters()
{
    Exchange.StoreReadByUser = false;
    TStoreForm::RequestStoringParameters();
}

void TMainForm::ReplyGeneralParams(const ReplyPayload& reply)
{
    Parameters().GeneralParamsIntoDialog(reply);
    Sign().GeneralParamsReceived = true;
    Sign().LastGeneralParams = reply.mid(1, 41);
    // Only the connection's own 'F' is taken for the record size alone.
    Exchange.ConnectSequence = false;
    if (reply[ScheduleSwitchOffset] != 0 && !Exchange.FwServiceRead) {
        Exchange.ConnectSequence = !Exchange.ParamFormRead;
        Parameters().TickScheduleBox();
        if (!SendRequest(command(Cmd::ReadWeekdaySchedule), Reply::WeekdaySchedule))
            return;
    } else if (Exchange.ParamFormRead && !Sign().ScheduleRowSizeKnown) {
        // The schedule is off, yet switch points added before a write need the sign's record size.
        if (!SendRequest(command(Cmd::ReadWeekdaySchedule), Reply::WeekdaySchedule))
            return;
        Exchange.RowSizeRead = true;
    } else if (Exchange.ParamFormRead) {
        TimeOut.setEnabled(false);
        ShowInfoPopup(Texts().PopupFinish);
    }
    Parameters().RefreshModeTableHeader();
    if (!Exchange.ParamFormRead && VersionGates::isObsoleteProgram(Sign().SignVersionMajor, Texts().ObsoleteVersion))
        Prompts.message(Texts().ObsoleteTavenorMsg);
    if (Exchange.ParamFormRead || Exchange.FwServiceRead) {
        Exchange.ParamFormRead = false;
        Exchange.FwServiceRead = false;
        ShowInfoPopup(Texts().PopupFinish);
        return;
    }
    // Without 'F' nothing is awaited now; after it the chain goes on at 'f'.
    if (!TimeOut.Enabled())
        readStoringStep(*this);
}

void TMainForm::ReplyWeekdaySchedule(const ReplyPayload& reply)
{
    Sign().ShortScheduleRows = Connection().RxLength <= ShortScheduleReplyLength;
    Sign().ScheduleRowSizeKnown = true;
    if (Exchange.ConnectSequence) {
        // The connection only wanted the row size; the rows are not decoded.
        Exchange.ConnectSequence = false;
        ShowInfoPopup(Texts().PopupFinish);
        readStoringStep(*this);
        return;
    }
    if (std::exchange(Exchange.RowSizeRead, false)) {
        // The dialog's read asked for the record size alone: its rows stay as they are.
        ShowInfoPopup(Texts().PopupFinish);
        return;
    }
    Parameters().WeekdayScheduleIntoGrid(reply);
}

void TMainForm::ReplyStoringParams(const ReplyPayload& reply)
{
    Parameters().StoringParamsIntoDialog(reply);
    if (!Exchange.StoreReadByUser)
        ProgressForm->close();
    if (Exchange.StoreReadByUser)
        ShowInfoPopup(Texts().PopupFinish);
    else if (MenuAutoTime->isChecked())
        TimeForm->SendPcTime();
    else if (IsRazovudRadar())
        RadarUnit().ScheduleRadarInfo();
    else
        ShowInfoPopup(Texts().PopupFinish);
    Exchange.StoreReadByUser = false;
}

// Steps 7 and 8: the clock that the connection set ('}' with seconds, 'j' without).
void TMainForm::ClockSetByConnection(uint8_t reply)
{
    if (reply == Reply::ClockWithSecondsSet) {
        if (IsRazovudRadar())
            RadarUnit().ScheduleRadarInfo();
        WriteLog(QStringLiteral("Time set.\r\n"));
        ShowInfoPopup(Texts().PopupFinish);
        return;
    }
    WriteLog(QStringLiteral("Time set.\r\n"));
    if (IsRazovudRadar())
        RadarUnit().ScheduleRadarInfo();
}
