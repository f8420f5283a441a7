// Handlers whose work is not written yet. Each moves to the folder of its
// subsystem when it is.
#include "app/MainForm.h"

void TMainForm::MenuOpenDataClick() {}
void TMainForm::MenuSavedataClick() {}
void TMainForm::MenuExportDataClick() {}
void TMainForm::MenuSavedataTXTClick() {}
void TMainForm::MenuStoringClick() {}
void TMainForm::MenuBluetoothClick() {}
void TMainForm::MenuTimeClick() {}
void TMainForm::MenuModemClick() {}
void TMainForm::MenuDataRecalcClick() {}
void TMainForm::MenuFirmUpdateClick() {}
void TMainForm::MenuLinesClick() {}
void TMainForm::MenuSumClick() {}
void TMainForm::MenuGyariClick() {}
void TMainForm::MenuFWParamsClick() {}
void TMainForm::ButtonDownloadClick() {}
void TMainForm::Button1Click() {}
void TMainForm::AdatokGridDblClick() {}
void TMainForm::ExcelTimerTimer() {}
void TMainForm::FwUpdateTimerTimer() {}
// Hooks of the maintenance commands and the bootloader upload for later work.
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
void TMainForm::ReplyDownloadHeader(const ReplyPayload&) {}
void TMainForm::ReplySundaySchedule(const ReplyPayload&) {}
void TMainForm::ReplySpecialDays(const ReplyPayload&) {}
void TMainForm::ReplyDownloadEnd(const ReplyPayload&) {}
void TMainForm::ReplyModemSettings(const ReplyPayload&) {}
void TMainForm::ReplyDataBlock(const ReplyPayload&) {}
void TMainForm::FinishParameterWrite() {}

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
// '}' while the clock dialog is open: the time-zone write, or "Time set." and Ready.
void TMainForm::ClockDialogTimeSet() {}
// With MenuAutoTime after 't': the PC clock as '{' (awaiting '}') or 'J' (awaiting 'j').
void TTimeForm::SendPcTime() {}

// ---- radar records and replies that later work takes over

// Until the row building lands: the record's raw bytes, its time the Unix time
// read as UTC (the PC's time-zone rule comes with the row building).
void TMainForm::AddRadarRecord(const uint8_t* record, int dataBytes)
{
    constexpr double UnixEpochInDays = 25569.0;
    if (record[0] != 0xAA || dataBytes < 4)
        return;
    const uint32_t unix = static_cast<uint32_t>(record[2]) | (static_cast<uint32_t>(record[3]) << 8) |
                          (static_cast<uint32_t>(record[4]) << 16) | (static_cast<uint32_t>(record[5]) << 24);
    MeasurementRecord stored;
    stored.Time = UnixEpochInDays + unix / 86400.0;
    stored.Raw = QByteArray(reinterpret_cast<const char*>(record + 2), dataBytes);
    DataRecords.push_back(std::move(stored));
}
// HOOK: BuildRowsFromRecords, CorrectQuarterHours (false: rows left as built),
// MergeIntervals by StoringPeriod with their log lines, InsertRestartRows.
// Until then the records stay in DataRecords.
bool TMainForm::ProcessRadarRecords()
{
    return true;
}
