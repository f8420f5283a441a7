// What happens when an awaited reply does not come in time, by the awaited code.
#include "app/MainForm.h"

#include "app/Services.h"
#include "config/TimeForm.h"
#include "link/ControllerFrame.h"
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

void TMainForm::TimeOutTimer()
{
    // The branches reach the other windows; the timer stays on and expires again.
    if (!WindowsCreated)
        return;
    PurgeSerialPort(PortHandle.get());
    // A stray start byte with a large length would otherwise hold the buffer for good.
    if (RxLength > 0 && static_cast<uint8_t>(RxBuffer[0]) == FrameStart) {
        RxBuffer.clear();
        RxLength = 0;
    }

    const auto reset = [this] {
        TimeOut.setEnabled(false);
        TimeOut.Tag = 0;
        TimeOut.setInterval(DefaultTimeoutMs);
    };
    const int tag = TimeOut.Tag;

    // Firmware update.
    if (FirmwareUpdateRequested && tag == 'w') {
        reset();
        FirmwareUploadActive = false;
        BootloaderWaiting = false;
        FirmwareUpdateRequested = 0;
        AwaitRestart = false;
        RxTimer.setInterval(RxIntervalNormal);
        Services::prompter().message(FirmError + QStringLiteral(": time out"));
        ProgressForm->close();
        WriteLog(QStringLiteral("Controller firmware update timeout ('w')\r\n"));
        return;
    }

    // Data pages: retried from the radar unit only; the controller's own
    // collector knows no radar page request, and past the last page there is
    // nothing left to ask for.
    const bool radarDownload = DataCollectorCode != QStringLiteral("S");
    if (tag == 'x' && PageRetries < MaxPageRetries && radarDownload && RadarPage < RadarPageCount) {
        TimeOut.setInterval(RadarMultiPage ? MultiPageTimeoutMs : DefaultTimeoutMs);
        WritePort(BuildRadarFrame(RadarPageRequest(RadarPage, RadarMultiPage != 0, RadarPagesPerRequest)));
        ++PageRetries;
        WriteLog(QStringLiteral("Download++\r\n"));
        return;
    }
    if (tag == 'x') {
        reset();
        SetStatusText(StatusTimeout);
        SetGridRedraw(true);
        GridRedrawOn = true;
        AdatokGrid->viewport()->repaint();
        Services::prompter().message(DownloadInterrupted);
        ProgressForm->close();
        WarnUnknownRecordFormat = true;
        WriteLog(QStringLiteral("Data download timeout ('x')\r\n"));
        return;
    }

    // Port search.
    if (tag == 'y') {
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
            Services::prompter().message(SignNotFoundMsg);
        }
        return;
    }

    const auto clearChainState = [this] {
        ParamFormRead = false;
        FwServiceRead = false;
        AwaitRestart = false;
        FactoryResetPending = false;
        FirmwareUpdateRequested = 0;
        CallbackPending = 0;
        ChainCallbackPending = 0;
        ReadCallback = nullptr;
        AckCallback = nullptr;
        // A block that still comes belongs to no read any more.
        MemoryReadAddress = -1;
    };

    // Clock with seconds.
    if (tag == '}') {
        reset();
        SetStatusText(StatusTimeout);
        ProgressForm->close();
        TimeForm->TimezoneBlockValid = false;
        clearChainState();
        Services::prompter().message(PopupTimeout);
        WriteLog(QStringLiteral("Time zone set timeout.\r\n"));
        return;
    }

    // Radar bootloader entry and page writes.
    if (tag == 1 || tag == 2) {
        RadarTimer.setEnabled(false);
        reset();
        SetStatusText(StatusTimeout);
        if (tag == 1) {
            BootloaderWaiting = false;
            AwaitRestart = false;
        } else {
            RadarPageRetries = 0;
        }
        RadarFirmwareMode = false;
        RxTimer.setInterval(RxIntervalNormal);
        ProgressForm->close();
        WriteLog(tag == 1 ? QStringLiteral("Controller fimrware update timeout ('0x01')\r\n")
                          : QStringLiteral("Radar fimrware update timeout ('0x02')\r\n"));
        Services::prompter().message(PopupTimeout);
        return;
    }

    // Everything else.
    reset();
    SetStatusText(StatusTimeout);
    RadarPageRetries = 0;
    BootloaderWaiting = false;
    RadarFirmwareMode = false;
    RxTimer.setInterval(RxIntervalNormal);
    ProgressForm->close();
    if (MemoryReadForm->DumpActive)
        MemoryReadForm->EndDump();
    clearChainState();
    StoreReadByUser = false;
    ClockFormOpen = false;
    PendingRadarCommand = 0;
    Services::prompter().message(PopupTimeout);
    ProgressForm->LabelSearchDevice->setText(SavedProgressLabel);
    WriteLog(QStringLiteral("Communication timeout.\r\n"));
}
