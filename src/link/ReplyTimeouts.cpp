// What happens when an awaited reply does not come in time, by the awaited code.
#include "app/MainForm.h"

#include "config/TimeForm.h"
#include "data/DataTableModel.h"
#include "link/CommandCodes.h"
#include "link/ControllerFrame.h"
#include "link/DataCollector.h"
#include "link/RadarPages.h"
#include "link/SerialPort.h"
#include "service/MemoryReadForm.h"
#include "shell/ProgressForm.h"

#include <algorithm>

namespace {

constexpr int DefaultTimeoutMs = 2000;
constexpr int MultiPageTimeoutMs = 5000;
constexpr int MaxPageRetries = 5;

} // namespace

QByteArray RadarPageRequest(int page, bool multiPage, int pagesPerRequest)
{
    QByteArray request;
    request.append(static_cast<char>(multiPage ? RadarReadPages : RadarReadPage));
    request.append(static_cast<char>(page & 0xFF));
    request.append(static_cast<char>((page >> 8) & 0xFF));
    if (multiPage) {
        // Never 0 and never beyond the last page: the count is one byte.
        const int left = RadarPageCount - page;
        request.append(static_cast<char>(std::clamp(std::min(pagesPerRequest, left), 1, 255)));
    }
    return request;
}

void TMainForm::KeepInterruptedDownloadRows(bool radar)
{
    // A radar download builds its rows from the records that came, with the same
    // correction and merges as at its end.
    if (radar && !DataRecords.empty()) {
        RadarPage = 0;
        ProgressForm->PageCaption->clear();
        ProcessRadarRecords();
        RejectedRadarRecords = 0;
        RecordWarnings = 0;
    }
    DataRecords.clear();
    if (Grid()->RowCount() > 2)
        UnsavedData = true;
}

void TMainForm::TimeOutTimer()
{
    // The branches reach the other windows; the timer stays on and expires again.
    if (!WindowsCreated)
        return;
    PurgeSerialPort(PortHandle.get());
    RxScanner.clear();

    const auto reset = [this] {
        TimeOut.setEnabled(false);
        TimeOut.Tag = 0;
        TimeOut.setInterval(DefaultTimeoutMs);
    };
    const int tag = TimeOut.Tag;

    // Firmware update.
    if (FirmwareUpdateRequested && tag == AwaitTag::ControllerBootloader) {
        reset();
        EndExchange();
        FirmwareUploadActive = false;
        BootloaderWaiting = false;
        FirmwareUpdateRequested = 0;
        AwaitRestart = false;
        RxTimer.setInterval(RxIntervalNormal);
        Prompts.message(FirmError + QStringLiteral(": time out"));
        ProgressForm->close();
        WriteLog(QStringLiteral("Controller firmware update timeout ('w')\r\n"));
        return;
    }

    // Data pages: retried from the radar's own collector only; the others know
    // no radar page request, and past the last page there is nothing left to ask for.
    const bool radarDownload = DataCollector::isRadarCollector(DataCollectorCode);
    if (tag == Reply::DataBlock && PageRetries < MaxPageRetries && radarDownload && RadarPage < RadarPageCount &&
        !Exchange.AbortDownload) {
        TimeOut.setInterval(RadarMultiPage ? MultiPageTimeoutMs : DefaultTimeoutMs);
        WritePort(BuildRadarFrame(RadarPageRequest(RadarPage, RadarMultiPage != 0, RadarPagesPerRequest)));
        ++PageRetries;
        WriteLog(QStringLiteral("Download++\r\n"));
        return;
    }
    if (tag == Reply::DataBlock) {
        reset();
        EndExchange();
        SetStatusText(StatusTimeout);
        SetGridRedraw(true);
        GridRedrawOn = true;
        WriteLog(QStringLiteral("Data download timeout ('x')\r\n"));
        KeepInterruptedDownloadRows(radarDownload);
        AdatokGrid->viewport()->repaint();
        Prompts.message(DownloadInterrupted);
        ProgressForm->close();
        WarnUnknownRecordFormat = true;
        return;
    }

    // Port search.
    if (tag == Reply::ProbeAnswer) {
        EndExchange();
        TimeOut.setEnabled(false);
        TimeOut.Tag = 0;
        TimeOut.setInterval(AutoSearchTimeout);
        CloseSerialPort(PortHandle);
        if (!AutoScan) {
            PortSearchActive = false;
            ProgressForm->close();
            WriteLog(QStringLiteral("Manual port selection timeout ('y')\r\n"));
        }
        if (ProgressForm->isVisible()) {
            SearchNextPort();
        } else {
            PortSearchActive = false;
            SetStatusText(StatusTimeout);
            TimeOut.setInterval(DefaultTimeoutMs);
            PortSearchIndex = 0;
            WriteLog(QStringLiteral("Sign search aborted ('y')\r\n"));
            Prompts.message(SignNotFoundMsg);
        }
        return;
    }

    const auto clearChainState = [this] {
        AwaitRestart = false;
        FirmwareUpdateRequested = 0;
        EndExchange();
    };

    // Clock with seconds.
    if (tag == Reply::ClockWithSecondsSet) {
        reset();
        SetStatusText(StatusTimeout);
        ProgressForm->close();
        TimeForm->TimezoneBlockValid = false;
        clearChainState();
        Prompts.message(PopupTimeout);
        WriteLog(QStringLiteral("Time zone set timeout.\r\n"));
        return;
    }

    // Radar bootloader entry and page writes.
    if (tag == AwaitTag::RadarBootloaderEntry || tag == AwaitTag::RadarPageWrite) {
        EndExchange();
        RadarTimer.setEnabled(false);
        reset();
        SetStatusText(StatusTimeout);
        if (tag == AwaitTag::RadarBootloaderEntry) {
            BootloaderWaiting = false;
            AwaitRestart = false;
        } else {
            RadarPageRetries = 0;
        }
        RadarFirmwareMode = false;
        RxTimer.setInterval(RxIntervalNormal);
        ProgressForm->close();
        WriteLog(tag == AwaitTag::RadarBootloaderEntry ? QStringLiteral("Controller fimrware update timeout ('0x01')\r\n")
                          : QStringLiteral("Radar fimrware update timeout ('0x02')\r\n"));
        Prompts.message(PopupTimeout);
        return;
    }

    // Everything else.
    reset();
    SetStatusText(StatusTimeout);
    // A probe of the stored port or of the port dialog went unanswered: the
    // search is over, and a later 'y' answers nothing.
    PortSearchActive = false;
    RadarPageRetries = 0;
    BootloaderWaiting = false;
    RadarFirmwareMode = false;
    RxTimer.setInterval(RxIntervalNormal);
    ProgressForm->close();
    if (MemoryReadForm->DumpActive)
        MemoryReadForm->EndDump();
    clearChainState();
    ClockFormOpen = false;
    Prompts.message(PopupTimeout);
    ProgressForm->LabelSearchDevice->setText(SavedProgressLabel);
    WriteLog(QStringLiteral("Communication timeout.\r\n"));
}
