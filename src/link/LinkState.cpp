#include "app/MainForm.h"

void TMainForm::ResetLinkState()
{
    TickRxCount = 0;
    RxScanner.clear();
    BootloaderWaiting = false;
    RadarFirmwareMode = false;
    ClockFormOpen = false;
    // Nothing an exchange of the line before armed carries over.
    EndExchange();
    ShortScheduleRows = true;
    ScheduleRowSizeKnown = false;
    LastGeneralParams.clear();
    RadarPageRetries = 0;
    RecordWarnings = 0;
    ClearSignVersionAndTexts();
}

void TMainForm::ClearSignVersionAndTexts()
{
    SignVersionMajor = 0;
    SignVersionMinor = 0;
    SignVersionNumber = 0;
    ParameterisedMask = 0;
    RadarTypeText = Radar0;
    DstText = Idoszam0;
    RadarInputText = Radarbemseb0;
    DigitConfigText = ConfigDigit0;
    FwTypeText = ConfigFWType0;
}
