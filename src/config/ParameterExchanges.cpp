// The steps of the general-parameter chains: reading
// A -> a -> F -> f -> K -> k -> M -> m -> Q -> q and writing
// R -> r -> H -> h -> D -> d -> E -> e -> P -> p, each step run by the receive
// tick when the reply it awaits has come; the general-parameters dialog's hooks;
// and the replies of the storing, modem and Bluetooth dialogs.
#include "config/ParameterExchanges.h"

#include "app/DeferredPrompts.h"
#include "app/MainFormTexts.h"
#include "app/ReportSink.h"
#include "app/VclTimer.h"
#include "config/BlueForm.h"
#include "config/CommonForm.h"
#include "config/ModemForm.h"
#include "config/ModemSettings.h"
#include "config/RadioGroup.h"
#include "config/StoreForm.h"
#include "config/StoringParameterBlock.h"
#include "link/CommandCodes.h"
#include "link/ControllerLink.h"
#include "link/MaintenanceCommands.h"
#include "link/ReplyPayload.h"
#include "link/SignState.h"

#include <QCheckBox>
#include <QGroupBox>

#include <utility>

namespace {

// The next write step: its command from the grids, awaited by its lower-case reply.
void sendScheduleWrite(ControllerLink& link, ReportSink& report, uint8_t code)
{
    const QByteArray command = CommonForm->BuildScheduleWrite(code);
    if (command.isEmpty()) {
        // Rows edited while the chain ran: better stop than send a half chain as whole.
        link.Interrupted();
        link.EndExchange();
        report.WriteLog(QStringLiteral("Schedule write stopped: a row cannot be sent\r\n"));
        report.Prompts().message(CommonForm->WeeklyDataError);
        return;
    }
    const uint8_t reply = static_cast<uint8_t>(code + ('a' - 'A'));
    if (link.SendRequest(command, reply))
        link.Exchange().AwaitedChainReply = reply;
}

void sendScheduleRead(ControllerLink& link, uint8_t code)
{
    const uint8_t reply = static_cast<uint8_t>(code + ('a' - 'A'));
    if (link.SendRequest(QByteArray(1, static_cast<char>(code)), reply))
        link.Exchange().AwaitedChainReply = reply;
}

// The reply the chain waits for has come: true once, and the wait is over.
bool awaited(ControllerLink& link, uint8_t code)
{
    if (link.Exchange().AwaitedChainReply != code)
        return false;
    link.Exchange().AwaitedChainReply = 0;
    return true;
}

} // namespace

ParameterExchanges::ParameterExchanges(ReportSink& report, ControllerLink& link, const SignState& sign,
                                       MaintenanceCommands& maintenance)
    : report_(report), link_(link), sign_(sign), maintenance_(maintenance)
{
}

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
    link_.Exchange().AwaitedChainReply = link_.Exchange().ConnectSequence ? 0 : Reply::WeekdaySchedule;
}

void ParameterExchanges::RefreshModeTableHeader()
{
    CommonForm->UpdateModeTableHeader();
    CommonForm->RadioUnit->Tag = 0;
}

void ParameterExchanges::WeekdayScheduleIntoGrid(const ReplyPayload& reply)
{
    if (link_.Exchange().RowSizeProbe && link_.Exchange().AwaitedChainReply == reply.code()) {
        // Asked only for the record size: the write goes on with the weekday records.
        link_.Exchange().RowSizeProbe = false;
        sendScheduleWrite(link_, report_, Cmd::WriteWeekdaySchedule);
        return;
    }
    if (CommonForm->DecodeSchedule(reply))
        sendScheduleRead(link_, Cmd::ReadSaturdaySchedule);
}

void ParameterExchanges::ReplySaturdaySchedule(const ReplyPayload& reply)
{
    if (CommonForm->DecodeSchedule(reply))
        sendScheduleRead(link_, Cmd::ReadSundaySchedule);
}

void ParameterExchanges::ReplySundaySchedule(const ReplyPayload& reply)
{
    if (CommonForm->DecodeSchedule(reply))
        sendScheduleRead(link_, Cmd::ReadSpecialDays);
}

void ParameterExchanges::ReplySpecialDays(const ReplyPayload& reply)
{
    if (CommonForm->DecodeSpecialDays(reply))
        report_.ShowInfoPopup(report_.Texts().PopupFinish);
}

void ParameterExchanges::SendWeekdayScheduleWrite()
{
    // Whoever sends 'R' for the whole chain names 'r' as awaited (Link().Exchange().AwaitedChainReply).
    if (!awaited(link_, Reply::GeneralParamsWritten))
        return;
    link_.Exchange().RowSizeProbe = false;
    if (!sign_.ScheduleRowSizeKnown) {
        // The record size is asked, never guessed: 8-byte records would garble a 9-byte sign's schedules.
        link_.Exchange().RowSizeProbe = true;
        sendScheduleRead(link_, Cmd::ReadWeekdaySchedule);
        return;
    }
    sendScheduleWrite(link_, report_, Cmd::WriteWeekdaySchedule);
}

void ParameterExchanges::ReplyWeekdayScheduleWritten(const ReplyPayload& reply)
{
    if (awaited(link_, reply.code()))
        sendScheduleWrite(link_, report_, Cmd::WriteSaturdaySchedule);
}

void ParameterExchanges::ReplySaturdayScheduleWritten(const ReplyPayload& reply)
{
    if (awaited(link_, reply.code()))
        sendScheduleWrite(link_, report_, Cmd::WriteSundaySchedule);
}

void ParameterExchanges::ReplySundayScheduleWritten(const ReplyPayload& reply)
{
    if (awaited(link_, reply.code()))
        sendScheduleWrite(link_, report_, Cmd::WriteSpecialDays);
}

void ParameterExchanges::FinishParameterWrite()
{
    if (!awaited(link_, Reply::SpecialDaysWritten))
        return;
    // The user confirmed the erase before 'R' went out.
    if (CommonForm->RadioUnit->Tag == 1)
        maintenance_.EraseStatisticsConfirmed();
    else
        report_.ShowInfoPopup(report_.Texts().PopupFinish);
    CommonForm->RadioUnit->Tag = 0;
}

void ParameterExchanges::ReplySpecialDaysWritten(const ReplyPayload&)
{
    // A dialog that took the chain's end over ends it the way its lone 'R' would.
    if (link_.Exchange().OnChainEnd)
        link_.EndHandedOverChain();
    else
        FinishParameterWrite();
}

// ---- the storing, modem and Bluetooth dialogs' replies

void ParameterExchanges::StoringParamsIntoDialog(const ReplyPayload& reply)
{
    StoreForm->ShowStoringReply(DecodeStoringReply(reply));
    StoreForm->RadioPeriod->Tag = 0;
}

// The download's header: the storing window's RadioPeriod item (15, 30, 60 minutes).
QString ParameterExchanges::StoringPeriodItemText(int index) const
{
    const QStringList items = StoreForm->RadioPeriod->Items();
    return index >= 0 && index < items.size() ? items.at(index) : QString();
}

void ParameterExchanges::ReplyModemSettings(const ReplyPayload& reply)
{
    ModemForm->ShowModemReply(DecodeModemReply(reply));
}

void ParameterExchanges::ReplyModemSettingsWritten(const ReplyPayload&)
{
    if (ModemForm->TimeSyncWritePending)
        ModemForm->WriteTimeSyncFlag();
    else
        report_.ShowInfoPopup(report_.Texts().PopupFinish);
}

void ParameterExchanges::ReplyBluetoothWritten(const ReplyPayload&)
{
    report_.ShowInfoPopup(report_.Texts().PopupFinish);
}
