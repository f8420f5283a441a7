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
void TMainForm::MenuEraseClick() {}
void TMainForm::MenuIdentReadClick() {}
void TMainForm::MenuSerialSearchClick() {}
void TMainForm::MenuSerialManClick() {}
void TMainForm::MenuBlueResetClick() {}
void TMainForm::MenuFirmUpdateClick() {}
void TMainForm::MenuLinesClick() {}
void TMainForm::MenuSumClick() {}
void TMainForm::MenuRazovudReadClick() {}
void TMainForm::MenuRazovudRadarSettingsReadClick() {}
void TMainForm::MenuRazovudRadarSettingsClick() {}
void TMainForm::MenuRazovudSetVarClick() {}
void TMainForm::MenuRazovudFirmwareClick() {}
void TMainForm::MenuAlapClick() {}
void TMainForm::MenuGyariClick() {}
void TMainForm::MenuFWParamsClick() {}
void TMainForm::ButtonDownloadClick() {}
void TMainForm::Button1Click() {}
void TMainForm::RadarTesztBtnClick() {}
void TMainForm::AdatokGridDblClick() {}
void TMainForm::ParancsTimerTimer() {}
void TMainForm::RadarTimerTimer() {}
void TMainForm::ExcelTimerTimer() {}
void TMainForm::FwUpdateTimerTimer() {}
void TMainForm::StartConnection() {}

#include "config/CommonForm.h"
#include "link/ReplyPayload.h"
#include "service/MemoryReadForm.h"

void TMainForm::ReplyModemSettingsWritten(const ReplyPayload&) {}
void TMainForm::ReplyGeneralParams(const ReplyPayload&) {}
void TMainForm::ReplyBootloaderRestart(const ReplyPayload&) {}
void TMainForm::ReplyBluetoothWritten(const ReplyPayload&) {}
void TMainForm::ReplySaturdayScheduleWritten(const ReplyPayload&) {}
void TMainForm::ReplySundayScheduleWritten(const ReplyPayload&) {}
void TMainForm::ReplyWeekdaySchedule(const ReplyPayload&) {}
void TMainForm::ReplyWeekdayScheduleWritten(const ReplyPayload&) {}
void TMainForm::ReplyClock(const ReplyPayload&) {}
void TMainForm::ReplyClockSet(const ReplyPayload&) {}
void TMainForm::ReplySaturdaySchedule(const ReplyPayload&) {}
void TMainForm::ReplyDownloadHeader(const ReplyPayload&) {}
void TMainForm::ReplySundaySchedule(const ReplyPayload&) {}
void TMainForm::ReplySpecialDays(const ReplyPayload&) {}
void TMainForm::ReplyGeneralParamsWritten(const ReplyPayload&) {}
void TMainForm::ReplyStoringParamsWritten(const ReplyPayload&) {}
void TMainForm::ReplyStoringParams(const ReplyPayload&) {}
void TMainForm::ReplyStatisticsErased(const ReplyPayload&) {}
void TMainForm::ReplyDownloadEnd(const ReplyPayload&) {}
void TMainForm::ReplyModemSettings(const ReplyPayload&) {}
void TMainForm::ReplyDataBlock(const ReplyPayload&) {}
void TMainForm::ReplyProbeAnswer(const ReplyPayload&) {}
void TMainForm::ReplyClockWithSecondsSet(const ReplyPayload&) {}
void TMainForm::DecodeSystemInfo(const ReplyPayload&) {}
void TMainForm::ContinueAfterSystemInfo() {}
void TMainForm::FinishParameterWrite() {}
void TMainForm::HandleBootloaderPrompt(uint8_t) {}
TMainForm::MissingFirmwareOutcome TMainForm::HandleMissingFirmware() { return MissingFirmwareOutcome::Continue; }
QByteArray TMainForm::BuildRadarFrame(QByteArrayView) { return {}; }
bool TMainForm::SearchNextPort() { return false; }
void TMainForm::RxTimer2Timer() {}

void TMemoryReadForm::DumpStep(const uint8_t*, int) {}
void TMemoryReadForm::ShowReadData(const uint8_t*, int) {}
void TMemoryReadForm::WriteSecondHalf() {}
void TMemoryReadForm::EndDump() {}
