// The main window's steps of the general-parameter chains: reading
// A -> a -> F -> f -> K -> k -> M -> m -> Q -> q and writing
// R -> r -> H -> h -> D -> d -> E -> e -> P -> p, each step run by the receive
// tick when the reply it awaits has come; and the general-parameters dialog's hooks.
#include "config/ParameterExchanges.h"

#include "app/MainForm.h"

#include "app/MainFormTexts.h"
#include "config/CommonForm.h"
#include "link/CommandCodes.h"
#include "link/ControllerLink.h"
#include "link/MaintenanceCommands.h"
#include "link/ReplyPayload.h"
#include "link/SignState.h"

#include "config/RadioGroup.h"

#include <QCheckBox>
#include <QGroupBox>

#include <utility>

namespace {

// The next write step: its command from the grids, awaited by its lower-case reply.
void sendScheduleWrite(TMainForm& form, uint8_t code)
{
    const QByteArray command = CommonForm->BuildScheduleWrite(code);
    if (command.isEmpty()) {
        // Rows edited while the chain ran: better stop than send a half chain as whole.
        form.TimeOut.setEnabled(false);
        form.Link().SetAwaitedReply(0);
        form.Link().EndExchange();
        form.WriteLog(QStringLiteral("Schedule write stopped: a row cannot be sent\r\n"));
        form.Prompts().message(CommonForm->WeeklyDataError);
        return;
    }
    const uint8_t reply = static_cast<uint8_t>(code + ('a' - 'A'));
    if (form.Link().SendRequest(command, reply))
        form.Link().Exchange().AwaitedChainReply = reply;
}

void sendScheduleRead(TMainForm& form, uint8_t code)
{
    const uint8_t reply = static_cast<uint8_t>(code + ('a' - 'A'));
    if (form.Link().SendRequest(QByteArray(1, static_cast<char>(code)), reply))
        form.Link().Exchange().AwaitedChainReply = reply;
}

// The reply the chain waits for has come: true once, and the wait is over.
bool awaited(TMainForm& form, uint8_t code)
{
    if (form.Link().Exchange().AwaitedChainReply != code)
        return false;
    form.Link().Exchange().AwaitedChainReply = 0;
    return true;
}

} // namespace

void ParameterExchanges::GeneralParamsIntoDialog(const ReplyPayload& reply)
{
    CommonForm->DecodeGeneralParams(reply);
}

// The download's header: the sign's unit into the general-parameters dialog's RadioUnit, then RadioUnitClick.
void ParameterExchanges::ApplySignUnit(bool mph)
{
    CommonForm->SetUnitByCode(mph ? 1 : 0);
}
// The data files' fourth header line: the general-parameters dialog's GroupIdentify caption.
QString ParameterExchanges::IdentGroupCaption() const
{
    return CommonForm->GroupIdentify->title();
}

void ParameterExchanges::TickScheduleBox()
{
    CommonForm->CheckBoxAdv->setChecked(true);
    // The connect sequence takes its 'f' itself, for the record size alone.
    form_.Link().Exchange().AwaitedChainReply = form_.Link().Exchange().ConnectSequence ? 0 : Reply::WeekdaySchedule;
}

void ParameterExchanges::RefreshModeTableHeader()
{
    CommonForm->UpdateModeTableHeader();
    CommonForm->RadioUnit->Tag = 0;
}

void ParameterExchanges::WeekdayScheduleIntoGrid(const ReplyPayload& reply)
{
    if (form_.Link().Exchange().RowSizeProbe && form_.Link().Exchange().AwaitedChainReply == reply.code()) {
        // Asked only for the record size: the write goes on with the weekday records.
        form_.Link().Exchange().RowSizeProbe = false;
        sendScheduleWrite(form_, Cmd::WriteWeekdaySchedule);
        return;
    }
    if (CommonForm->DecodeSchedule(reply))
        sendScheduleRead(form_, Cmd::ReadSaturdaySchedule);
}

void ParameterExchanges::ReplySaturdaySchedule(const ReplyPayload& reply)
{
    if (CommonForm->DecodeSchedule(reply))
        sendScheduleRead(form_, Cmd::ReadSundaySchedule);
}

void ParameterExchanges::ReplySundaySchedule(const ReplyPayload& reply)
{
    if (CommonForm->DecodeSchedule(reply))
        sendScheduleRead(form_, Cmd::ReadSpecialDays);
}

void ParameterExchanges::ReplySpecialDays(const ReplyPayload& reply)
{
    if (CommonForm->DecodeSpecialDays(reply))
        form_.ShowInfoPopup(form_.Texts().PopupFinish);
}

void ParameterExchanges::SendWeekdayScheduleWrite()
{
    // Whoever sends 'R' for the whole chain names 'r' as awaited (Link().Exchange().AwaitedChainReply).
    if (!awaited(form_, Reply::GeneralParamsWritten))
        return;
    form_.Link().Exchange().RowSizeProbe = false;
    if (!form_.Sign().ScheduleRowSizeKnown) {
        // The record size is asked, never guessed: 8-byte records would garble a 9-byte sign's schedules.
        form_.Link().Exchange().RowSizeProbe = true;
        sendScheduleRead(form_, Cmd::ReadWeekdaySchedule);
        return;
    }
    sendScheduleWrite(form_, Cmd::WriteWeekdaySchedule);
}

void ParameterExchanges::ReplyWeekdayScheduleWritten(const ReplyPayload& reply)
{
    if (awaited(form_, reply.code()))
        sendScheduleWrite(form_, Cmd::WriteSaturdaySchedule);
}

void ParameterExchanges::ReplySaturdayScheduleWritten(const ReplyPayload& reply)
{
    if (awaited(form_, reply.code()))
        sendScheduleWrite(form_, Cmd::WriteSundaySchedule);
}

void ParameterExchanges::ReplySundayScheduleWritten(const ReplyPayload& reply)
{
    if (awaited(form_, reply.code()))
        sendScheduleWrite(form_, Cmd::WriteSpecialDays);
}

void ParameterExchanges::FinishParameterWrite()
{
    if (!awaited(form_, Reply::SpecialDaysWritten))
        return;
    // The user confirmed the erase before 'R' went out.
    if (CommonForm->RadioUnit->Tag == 1)
        form_.Maintenance().EraseStatisticsConfirmed();
    else
        form_.ShowInfoPopup(form_.Texts().PopupFinish);
    CommonForm->RadioUnit->Tag = 0;
}

void ParameterExchanges::ReplySpecialDaysWritten(const ReplyPayload&)
{
    // A dialog that took the chain's end over ends it the way its lone 'R' would.
    if (form_.Link().Exchange().OnChainEnd)
        form_.Link().EndHandedOverChain();
    else
        FinishParameterWrite();
}

