// What happens when an awaited reply does not come in time, by the awaited code.
#include "app/MainForm.h"

#include "app/MainFormTexts.h"
#include "config/TimeForm.h"
#include "data/DownloadState.h"
#include "data/StatisticsDownload.h"
#include "data/StatisticsGrid.h"
#include "link/CommandCodes.h"
#include "link/ConnectionState.h"
#include "link/ControllerFrame.h"
#include "link/ControllerLink.h"
#include "link/DataCollector.h"
#include "link/RadarPages.h"
#include "link/SerialPort.h"
#include "link/SignConnector.h"
#include "link/SignState.h"
#include "service/FirmwareUploadState.h"
#include "service/MemoryReadForm.h"
#include "service/RadarState.h"
#include "service/RadarUnitLink.h"
#include "shell/ProgressForm.h"

void TMainForm::TimeOutTimer()
{
    // The branches reach the other windows; the timer stays on and expires again.
    if (!WindowsCreated())
        return;
    PurgeSerialPort(Connection().PortHandle.get());
    Connection().RxScanner.clear();

    const auto reset = [this] {
        TimeOut.setEnabled(false);
        TimeOut.Tag = 0;
        TimeOut.setInterval(DefaultTimeoutMs);
    };
    const int tag = TimeOut.Tag;

    // Firmware update.
    if (Firmware().FirmwareUpdateRequested && tag == AwaitTag::ControllerBootloader) {
        reset();
        Link().EndExchange();
        Firmware().FirmwareUploadActive = false;
        Connection().BootloaderWaiting = false;
        Firmware().FirmwareUpdateRequested = 0;
        Firmware().AwaitRestart = false;
        RxTimer.setInterval(Connection().RxIntervalNormal);
        Prompts.message(Texts().FirmError + QStringLiteral(": time out"));
        ProgressForm->close();
        WriteLog(QStringLiteral("Controller firmware update timeout ('w')\r\n"));
        return;
    }

    // Data pages: retried from the radar's own collector only; the others know
    // no radar page request, and past the last page there is nothing left to ask for.
    const bool radarDownload = DataCollector::isRadarCollector(Sign().DataCollectorCode);
    if (tag == Reply::DataBlock && Download().PageRetries < MaxPageRetries && radarDownload &&
        Download().RadarPage < RadarPageCount && !Exchange.AbortDownload) {
        TimeOut.setInterval(Download().RadarMultiPage ? MultiPageTimeoutMs : DefaultTimeoutMs);
        Link().WritePort(RadarUnit().BuildRadarFrame(
            RadarPageRequest(Download().RadarPage, Download().RadarMultiPage != 0, Download().RadarPagesPerRequest)));
        ++Download().PageRetries;
        WriteLog(QStringLiteral("Download++\r\n"));
        return;
    }
    if (tag == Reply::DataBlock) {
        reset();
        Link().EndExchange();
        SetStatusText(Texts().StatusTimeout);
        GridView().SetGridRedraw(true);
        GridView().GridRedrawOn = true;
        WriteLog(QStringLiteral("Data download timeout ('x')\r\n"));
        Statistics().KeepInterruptedDownloadRows(radarDownload);
        AdatokGrid->viewport()->repaint();
        Prompts.message(Texts().DownloadInterrupted);
        ProgressForm->close();
        Download().WarnUnknownRecordFormat = true;
        return;
    }

    // Port search.
    if (tag == Reply::ProbeAnswer) {
        Link().EndExchange();
        TimeOut.setEnabled(false);
        TimeOut.Tag = 0;
        TimeOut.setInterval(Connection().AutoSearchTimeout);
        CloseSerialPort(Connection().PortHandle);
        if (!Connection().AutoScan) {
            Connection().PortSearchActive = false;
            ProgressForm->close();
            WriteLog(QStringLiteral("Manual port selection timeout ('y')\r\n"));
        }
        if (ProgressForm->isVisible()) {
            Connector().SearchNextPort();
        } else {
            Connection().PortSearchActive = false;
            SetStatusText(Texts().StatusTimeout);
            TimeOut.setInterval(DefaultTimeoutMs);
            Connection().PortSearchIndex = 0;
            WriteLog(QStringLiteral("Sign search aborted ('y')\r\n"));
            Prompts.message(Texts().SignNotFoundMsg);
        }
        return;
    }

    const auto clearChainState = [this] {
        Firmware().AwaitRestart = false;
        Firmware().FirmwareUpdateRequested = 0;
        Link().EndExchange();
    };

    // Clock with seconds.
    if (tag == Reply::ClockWithSecondsSet) {
        reset();
        SetStatusText(Texts().StatusTimeout);
        ProgressForm->close();
        TimeForm->TimezoneBlockValid = false;
        clearChainState();
        Prompts.message(Texts().PopupTimeout);
        WriteLog(QStringLiteral("Time zone set timeout.\r\n"));
        return;
    }

    // Radar bootloader entry and page writes.
    if (tag == AwaitTag::RadarBootloaderEntry || tag == AwaitTag::RadarPageWrite) {
        Link().EndExchange();
        RadarTimer.setEnabled(false);
        reset();
        SetStatusText(Texts().StatusTimeout);
        if (tag == AwaitTag::RadarBootloaderEntry) {
            Connection().BootloaderWaiting = false;
            Firmware().AwaitRestart = false;
        } else {
            Radar().RadarPageRetries = 0;
        }
        Firmware().RadarFirmwareMode = false;
        RxTimer.setInterval(Connection().RxIntervalNormal);
        ProgressForm->close();
        WriteLog(tag == AwaitTag::RadarBootloaderEntry ? QStringLiteral("Controller fimrware update timeout ('0x01')\r\n")
                          : QStringLiteral("Radar fimrware update timeout ('0x02')\r\n"));
        Prompts.message(Texts().PopupTimeout);
        return;
    }

    // Everything else.
    reset();
    SetStatusText(Texts().StatusTimeout);
    // A probe of the stored port or of the port dialog went unanswered: the
    // search is over, and a later 'y' answers nothing.
    Connection().PortSearchActive = false;
    Radar().RadarPageRetries = 0;
    Connection().BootloaderWaiting = false;
    Firmware().RadarFirmwareMode = false;
    RxTimer.setInterval(Connection().RxIntervalNormal);
    ProgressForm->close();
    if (MemoryReadForm->DumpActive)
        MemoryReadForm->EndDump();
    clearChainState();
    Connection().ClockFormOpen = false;
    Prompts.message(Texts().PopupTimeout);
    ProgressForm->LabelSearchDevice->setText(Download().SavedProgressLabel);
    WriteLog(QStringLiteral("Communication timeout.\r\n"));
}
