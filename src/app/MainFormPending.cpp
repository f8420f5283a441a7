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
void TMainForm::MenuFeedbackClick() {}
void TMainForm::MenuAboutClick() {}
void TMainForm::MenuAlapClick() {}
void TMainForm::MenuGyariClick() {}
void TMainForm::MenuFWParamsClick() {}
void TMainForm::ButtonDownloadClick() {}
void TMainForm::Button1Click() {}
void TMainForm::RadarTesztBtnClick() {}
void TMainForm::AdatokGridDblClick() {}
void TMainForm::RxTimerTimer() {}
void TMainForm::TimeOutTimer() {}
void TMainForm::RxTimer2Timer() {}
void TMainForm::ParancsTimerTimer() {}
void TMainForm::RadarTimerTimer() {}
void TMainForm::ExcelTimerTimer() {}
void TMainForm::FwUpdateTimerTimer() {}
void TMainForm::StartConnection() {}
void TMainForm::ReadProductVersion() { ProductVersion = QStringLiteral(SIGNDESK_VERSION); }
void TMainForm::ShowInfoPopup(const QString&) {}
