// Handlers whose work is not written yet. Each moves to the folder of its
// subsystem when it is.
#include "app/MainForm.h"

void TMainForm::MenuStoringClick() {}
void TMainForm::MenuBluetoothClick() {}
void TMainForm::MenuTimeClick() {}
void TMainForm::MenuModemClick() {}
void TMainForm::MenuDataRecalcClick() {}
void TMainForm::MenuFirmUpdateClick() {}
void TMainForm::MenuRazovudReadClick() {}
void TMainForm::MenuRazovudRadarSettingsReadClick() {}
void TMainForm::MenuRazovudRadarSettingsClick() {}
void TMainForm::MenuRazovudSetVarClick() {}
void TMainForm::MenuRazovudFirmwareClick() {}
void TMainForm::MenuGyariClick() {}
void TMainForm::MenuFWParamsClick() {}
void TMainForm::Button1Click() {}
void TMainForm::RadarTesztBtnClick() {}
void TMainForm::ParancsTimerTimer() {}
void TMainForm::RadarTimerTimer() {}
void TMainForm::FwUpdateTimerTimer() {}
// Hooks of the maintenance commands and the bootloader upload for later work.
// The radar erase: PendingRadarCommand := 2 and ParancsTimer on, whose tick sends it.
void TMainForm::ScheduleRadarErase() {}
// The parameter write goes on with the weekday schedule 'H', awaiting 'h'.
void TMainForm::SendWeekdayScheduleWrite() {}
// The 30-second wait for the controller's restart after a software reset.
void TMainForm::StartRestartCountdown() {}

#include "config/CommonForm.h"
#include "link/ReplyPayload.h"
#include "service/MemoryReadForm.h"

void TMainForm::ReplyModemSettingsWritten(const ReplyPayload&) {}
void TMainForm::ReplyBluetoothWritten(const ReplyPayload&) {}
void TMainForm::ReplySaturdayScheduleWritten(const ReplyPayload&) {}
void TMainForm::ReplySundayScheduleWritten(const ReplyPayload&) {}
void TMainForm::ReplyWeekdayScheduleWritten(const ReplyPayload&) {}
void TMainForm::ReplyClock(const ReplyPayload&) {}
void TMainForm::ReplySaturdaySchedule(const ReplyPayload&) {}
void TMainForm::ReplySundaySchedule(const ReplyPayload&) {}
void TMainForm::ReplySpecialDays(const ReplyPayload&) {}
void TMainForm::ReplyModemSettings(const ReplyPayload&) {}
void TMainForm::FinishParameterWrite() {}
QByteArray TMainForm::BuildRadarFrame(QByteArrayView) { return {}; }
void TMainForm::RxTimer2Timer()
{
    // Until radar replies are handled: the frame is dropped and the receive tick goes on.
    RxTimer2.setEnabled(false);
    RxBuffer.clear();
    RxLength = 0;
    RxTimer.setInterval(RxIntervalNormal);
    RxTimer.setEnabled(true);
}

void TMemoryReadForm::DumpStep(const uint8_t*, int) {}
void TMemoryReadForm::ShowReadData(const uint8_t*, int) {}
void TMemoryReadForm::WriteSecondHalf() {}
void TMemoryReadForm::EndDump() {}

// The connect sequence runs through these; the dialogs' own work fills them.
#include "config/TimeForm.h"

// 'a': the 41 parameter bytes into the general-parameters dialog.
void TMainForm::GeneralParamsIntoDialog(const ReplyPayload&) {}
// 'a' with the schedules on: the dialog's CheckBoxAdv ticked before 'F' goes out.
void TMainForm::TickScheduleBox() {}
// After 'a': mode table header, unit marker, the detector header row for radar type 4.
void TMainForm::RefreshModeTableHeader() {}
// 'f' of the dialog's own schedule read: the weekday grid, then 'K'.
void TMainForm::WeekdayScheduleIntoGrid(const ReplyPayload&) {}
// 't': the storing parameters into the storing dialog, RadioPeriod's marker back to 0.
void TMainForm::StoringParamsIntoDialog(const ReplyPayload&) {}
// Radar types 2 and 3: PendingRadarCommand 1, ParancsTimer on, the progress window
// with CaptionRadarSysInfo, TimeOut 4000 ms; the radar information request follows.
void TMainForm::ScheduleRadarInfo() {}
// '}' while the clock dialog is open: the time-zone write, or "Time set." and Ready.
void TMainForm::ClockDialogTimeSet() {}
// With MenuAutoTime after 't': the PC clock as '{' (awaiting '}') or 'J' (awaiting 'j').
void TTimeForm::SendPcTime() {}

// The download's header: the storing dialog's RadioPeriod item (15, 30, 60 minutes) ...
QString TMainForm::StoringPeriodItemText(int index) const
{
    static const char* const minutes[] = {"15", "30", "60"};
    return index >= 0 && index < 3 ? QString::fromLatin1(minutes[index]) : QString();
}
// ... and the sign's unit into the general-parameters dialog's RadioUnit, then RadioUnitClick.
void TMainForm::ApplySignUnit(bool) {}
// The data files' fourth header line: the general-parameters dialog's GroupIdentify caption.
QString TMainForm::IdentGroupCaption() const
{
    return LabelIdentLabel->text();
}
