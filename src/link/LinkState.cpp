/*
 * Resets what a connection leaves behind before a new search. That covers the receive tick count
 * and scanner, the bootloader and radar-firmware flags, the search cancel flag, any armed
 * exchange, the schedule row assumptions, the radar-unit retries and pending capability, and the
 * statistics warnings. ClearSignVersionAndTexts then puts the sign's version, parameterised mask
 * and field texts back to their unknown values.
 */
#include "app/MainForm.h"

#include "app/MainFormTexts.h"
#include "data/StatisticsDownload.h"
#include "link/ConnectionState.h"
#include "link/ControllerLink.h"
#include "link/SignConnector.h"
#include "link/SignState.h"
#include "service/FirmwareUploadState.h"
#include "service/RadarUnitLink.h"

void SignConnector::ResetLinkState()
{
    form_.Connection().TickRxCount = 0;
    form_.Connection().RxScanner.clear();
    form_.Connection().BootloaderWaiting = false;
    form_.Firmware().RadarFirmwareMode = false;
    form_.Connection().ClockFormOpen = false;
    form_.Connection().PortSearchCancelled = false;
    // Nothing an exchange of the line before armed carries over.
    form_.Link().EndExchange();
    // Short schedule rows are assumed until the row size is learned again.
    form_.Sign().ShortScheduleRows = true;
    form_.Sign().ScheduleRowSizeKnown = false;
    form_.Sign().LastGeneralParams.clear();
    form_.RadarUnit().State().RadarPageRetries = 0;
    form_.RadarUnit().State().RadarCapabilityPending = false;
    form_.Statistics().State().RecordWarnings = 0;
    ClearSignVersionAndTexts();
}

void SignConnector::ClearSignVersionAndTexts()
{
    form_.Sign().SignVersionMajor = 0;
    form_.Sign().SignVersionMinor = 0;
    form_.Sign().SignVersionNumber = 0;
    form_.Sign().ParameterisedMask = 0;
    form_.Sign().RadarTypeText = form_.Texts().Radar0;
    form_.Sign().DstText = form_.Texts().Idoszam0;
    form_.Sign().RadarInputText = form_.Texts().Radarbemseb0;
    form_.Sign().DigitConfigText = form_.Texts().ConfigDigit0;
    form_.Sign().FwTypeText = form_.Texts().ConfigFWType0;
}
