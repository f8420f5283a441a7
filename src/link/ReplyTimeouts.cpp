// When an awaited reply does not come in time: the awaited tag routes the
// timeout to the "no answer" handler of the part that asked.
#include "app/MainForm.h"

#include "config/ClockExchanges.h"
#include "data/StatisticsDownload.h"
#include "link/CommandCodes.h"
#include "link/ConnectionState.h"
#include "link/ControllerLink.h"
#include "link/RadarPages.h"
#include "link/SerialPort.h"
#include "link/SignConnector.h"
#include "link/TimeoutRoute.h"
#include "service/ControllerFirmwareUpdate.h"
#include "service/FirmwareUploadState.h"
#include "service/RadarFirmwareUpload.h"

void TMainForm::TimeOutTimer()
{
    // The handlers reach the other windows; the timer stays on and expires again.
    if (!WindowsCreated())
        return;
    PurgeSerialPort(Connection().PortHandle.get());
    Connection().RxScanner.clear();

    // The part that asked hears that no answer came.
    const int tag = Link().AwaitedReply();
    switch (TimeoutRouteFor(tag, Firmware().FirmwareUpdateRequested != 0)) {
    case TimeoutRoute::ControllerFirmware:
        ControllerUpdate().BootloaderNoAnswer();
        return;
    case TimeoutRoute::DataPages:
        Statistics().DataBlockNoAnswer();
        return;
    case TimeoutRoute::Probe:
        Connector().ProbeNoAnswer();
        return;
    case TimeoutRoute::Clock:
        Clock().ClockSetNoAnswer();
        return;
    case TimeoutRoute::RadarBootloader:
        RadarUpload().BootloaderNoAnswer(tag);
        return;
    case TimeoutRoute::General:
        Link().NoAnswer();
        return;
    }
}

void ControllerLink::ResetTimeout()
{
    form_.TimeOut.setEnabled(false);
    SetAwaitedReply(0);
    form_.TimeOut.setInterval(DefaultTimeoutMs);
}

void ControllerLink::EndChainAfterTimeout()
{
    form_.Firmware().AwaitRestart = false;
    form_.Firmware().FirmwareUpdateRequested = 0;
    EndExchange();
}

VclTimer& ControllerLink::ReplyTimer()
{
    return form_.TimeOut;
}
