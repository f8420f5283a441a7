// Handlers whose work is not written yet. Each moves to the folder of its
// subsystem when it is.
#include "app/MainForm.h"

void TMainForm::MenuOpenDataClick() {}
void TMainForm::MenuSavedataClick() {}
void TMainForm::MenuExportDataClick() {}
void TMainForm::MenuSavedataTXTClick() {}
void TMainForm::MenuDataRecalcClick() {}
void TMainForm::MenuLinesClick() {}
void TMainForm::MenuSumClick() {}
void TMainForm::MenuRazovudReadClick() {}
void TMainForm::MenuRazovudRadarSettingsReadClick() {}
void TMainForm::MenuRazovudRadarSettingsClick() {}
void TMainForm::MenuRazovudSetVarClick() {}
void TMainForm::MenuRazovudFirmwareClick() {}
void TMainForm::ButtonDownloadClick() {}
void TMainForm::Button1Click() {}
void TMainForm::RadarTesztBtnClick() {}
void TMainForm::AdatokGridDblClick() {}
void TMainForm::ParancsTimerTimer() {}
void TMainForm::RadarTimerTimer() {}
void TMainForm::ExcelTimerTimer() {}
// Hooks of the maintenance commands and the bootloader upload for later work.
// The radar erase: PendingRadarCommand := 2 and ParancsTimer on, whose tick sends it.
void TMainForm::ScheduleRadarErase() {}

#include "config/CommonForm.h"
#include "link/ReplyPayload.h"

void TMainForm::ReplyDownloadHeader(const ReplyPayload&) {}
void TMainForm::ReplyDownloadEnd(const ReplyPayload&) {}
void TMainForm::ReplyDataBlock(const ReplyPayload&) {}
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


// The connect sequence runs through these; the dialogs' own work fills them.

// Radar types 2 and 3: PendingRadarCommand 1, ParancsTimer on, the progress window
// with CaptionRadarSysInfo, TimeOut 4000 ms; the radar information request follows.
void TMainForm::ScheduleRadarInfo() {}
