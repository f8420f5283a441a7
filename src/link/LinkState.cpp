#include "app/MainForm.h"

#include "app/MainFormTexts.h"
#include "data/DownloadState.h"
#include "link/ConnectionState.h"
#include "link/SignState.h"
#include "service/FirmwareUploadState.h"
#include "service/RadarState.h"

void TMainForm::ResetLinkState()
{
    Connection().TickRxCount = 0;
    Connection().RxScanner.clear();
    Connection().BootloaderWaiting = false;
    Firmware().RadarFirmwareMode = false;
    Connection().ClockFormOpen = false;
    // Nothing an exchange of the line before armed carries over.
    EndExchange();
    Sign().ShortScheduleRows = true;
    Sign().ScheduleRowSizeKnown = false;
    Sign().LastGeneralParams.clear();
    Radar().RadarPageRetries = 0;
    Download().RecordWarnings = 0;
    ClearSignVersionAndTexts();
}

void TMainForm::ClearSignVersionAndTexts()
{
    Sign().SignVersionMajor = 0;
    Sign().SignVersionMinor = 0;
    Sign().SignVersionNumber = 0;
    Sign().ParameterisedMask = 0;
    Sign().RadarTypeText = Texts().Radar0;
    Sign().DstText = Texts().Idoszam0;
    Sign().RadarInputText = Texts().Radarbemseb0;
    Sign().DigitConfigText = Texts().ConfigDigit0;
    Sign().FwTypeText = Texts().ConfigFWType0;
}
