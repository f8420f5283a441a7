// What the program reads from a sign once it has answered the probe:
// 'N', 'A', ('F'), 'T', (the clock), (the radar information), ending with "Ready".
// The replies are decoded into their dialogs by the dialogs' own code; this
// file steers the chain from reply to reply.
#include "app/MainForm.h"

#include "app/HandlerGuard.h"
#include "app/MainFormTexts.h"
#include "app/OperationProgress.h"
#include "app/Services.h"
#include "config/ParameterExchanges.h"
#include "config/StoreForm.h"
#include "config/TimeForm.h"
#include "data/StatisticsDownload.h"
#include "link/CommandCodes.h"
#include "link/ConnectionState.h"
#include "link/ControllerLink.h"
#include "link/ReplyPayload.h"
#include "link/SignConnector.h"
#include "link/SignState.h"
#include "link/VersionGates.h"
#include "service/RadarUnitLink.h"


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
    form.Connector().ReadStoringParameters();
    form.Progress().ShowTemporaryCaption(form.Texts().CaptionKvdParameterInfo);
    form.Progress().Show();
    form.TimeOut.setInterval(StoringStepTimeoutMs);
}

} // namespace

void SignConnector::RequestSettings()
{
    (void)form_.Link().SendRequest(command(Cmd::ReadGeneralParams), Reply::GeneralParams);
}

void SignConnector::ReadStoringParameters()
{
    form_.Link().Exchange().StoreReadByUser = false;
    TStoreForm::RequestStoringParameters();
}

void SignConnector::ReplyGeneralParams(const ReplyPayload& reply)
{
    form_.Parameters().GeneralParamsIntoDialog(reply);
    form_.Sign().GeneralParamsReceived = true;
    form_.Sign().LastGeneralParams = reply.mid(1, 41);
    // Only the connection's own 'F' is taken for the record size alone.
    form_.Link().Exchange().ConnectSequence = false;
    if (reply[ScheduleSwitchOffset] != 0 && !form_.Link().Exchange().FwServiceRead) {
        form_.Link().Exchange().ConnectSequence = !form_.Link().Exchange().ParamFormRead;
        form_.Parameters().TickScheduleBox();
        if (!form_.Link().SendRequest(command(Cmd::ReadWeekdaySchedule), Reply::WeekdaySchedule))
            return;
    } else if (form_.Link().Exchange().ParamFormRead && !form_.Sign().ScheduleRowSizeKnown) {
        // The schedule is off, yet switch points added before a write need the sign's record size.
        if (!form_.Link().SendRequest(command(Cmd::ReadWeekdaySchedule), Reply::WeekdaySchedule))
            return;
        form_.Link().Exchange().RowSizeRead = true;
    } else if (form_.Link().Exchange().ParamFormRead) {
        form_.TimeOut.setEnabled(false);
        form_.ShowInfoPopup(form_.Texts().PopupFinish);
    }
    form_.Parameters().RefreshModeTableHeader();
    if (!form_.Link().Exchange().ParamFormRead)
        form_.Statistics().ShowDetectorHeaderOfSign();
    if (!form_.Link().Exchange().ParamFormRead &&
        VersionGates::isObsoleteProgram(form_.Sign().SignVersionMajor, form_.Texts().ObsoleteVersion))
        form_.Prompts().message(form_.Texts().ObsoleteTavenorMsg);
    if (form_.Link().Exchange().ParamFormRead || form_.Link().Exchange().FwServiceRead) {
        form_.Link().Exchange().ParamFormRead = false;
        form_.Link().Exchange().FwServiceRead = false;
        form_.ShowInfoPopup(form_.Texts().PopupFinish);
        return;
    }
    // Without 'F' nothing is awaited now; after it the chain goes on at 'f'.
    if (!form_.TimeOut.Enabled())
        readStoringStep(form_);
}

void SignConnector::ReplyWeekdaySchedule(const ReplyPayload& reply)
{
    form_.Sign().ShortScheduleRows = form_.Connection().RxLength <= ShortScheduleReplyLength;
    form_.Sign().ScheduleRowSizeKnown = true;
    if (form_.Link().Exchange().ConnectSequence) {
        // The connection only wanted the row size; the rows are not decoded.
        form_.Link().Exchange().ConnectSequence = false;
        form_.ShowInfoPopup(form_.Texts().PopupFinish);
        readStoringStep(form_);
        return;
    }
    if (std::exchange(form_.Link().Exchange().RowSizeRead, false)) {
        // The dialog's read asked for the record size alone: its rows stay as they are.
        form_.ShowInfoPopup(form_.Texts().PopupFinish);
        return;
    }
    form_.Parameters().WeekdayScheduleIntoGrid(reply);
}

void SignConnector::ReplyStoringParams(const ReplyPayload& reply)
{
    form_.Parameters().StoringParamsIntoDialog(reply);
    if (!form_.Link().Exchange().StoreReadByUser)
        form_.Progress().Close();
    if (form_.Link().Exchange().StoreReadByUser) {
        form_.ShowInfoPopup(form_.Texts().PopupFinish);
    } else if (form_.MenuAutoTime->isChecked()) {
        TimeForm->SendPcTime();
    } else {
        // The connection ends here; the radar information is a deferred command of its own.
        form_.Link().GiveBackLine(LineOperation::Connection);
        if (IsRazovudRadar())
            form_.RadarUnit().ScheduleRadarInfo();
        else
            form_.ShowInfoPopup(form_.Texts().PopupFinish);
    }
    form_.Link().Exchange().StoreReadByUser = false;
}

// Steps 7 and 8: the clock that the connection set ('}' with seconds, 'j' without).
void SignConnector::ClockSetByConnection(uint8_t reply)
{
    form_.Link().GiveBackLine(LineOperation::Connection);
    if (reply == Reply::ClockWithSecondsSet) {
        if (IsRazovudRadar())
            form_.RadarUnit().ScheduleRadarInfo();
        form_.WriteLog(QStringLiteral("Time set.\r\n"));
        form_.ShowInfoPopup(form_.Texts().PopupFinish);
        return;
    }
    form_.WriteLog(QStringLiteral("Time set.\r\n"));
    if (IsRazovudRadar())
        form_.RadarUnit().ScheduleRadarInfo();
}
