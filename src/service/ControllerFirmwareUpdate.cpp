// The controller's firmware: the start of an update from the menu, the page
// upload to the controller's bootloader, the software reset and the wait for
// the controller's restart after it. The bootloader's prompts are single raw
// bytes that the receive tick hands over while upload mode is on.
#include "service/ControllerFirmwareUpdate.h"

#include "app/DeferredPrompts.h"
#include "app/FileDialogFilter.h"
#include "app/MainFormTexts.h"
#include "app/OperationProgress.h"
#include "app/ReportSink.h"
#include "app/Services.h"
#include "app/VclTimer.h"
#include "data/DataFileActions.h"
#include "link/CommandCodes.h"
#include "link/ConnectionState.h"
#include "link/ControllerFirmware.h"
#include "link/ControllerLink.h"
#include "link/ReplyPayload.h"
#include "link/SerialPort.h"
#include "link/SignConnector.h"
#include "service/FirmwareUploadState.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

constexpr int PromptTimeoutMs = 6000;
constexpr int RestartWaitSeconds = 30;
// The beat while the identification after the restart waits its turn.
constexpr int RestartTurnBeatMs = 250;

QByteArray restartCommand()
{
    return QByteArray(1, static_cast<char>(Cmd::RestartToBootloader));
}

QString restartWaitText(const OperationProgress& progress, int seconds)
{
    return progress.Text(ProgressText::RestartWait) + QStringLiteral(": ") + QString::number(seconds) +
           QLatin1Char(' ') + progress.Text(ProgressText::RestartUnit);
}

} // namespace

ControllerFirmwareUpdate::ControllerFirmwareUpdate(ReportSink& report, ControllerLink& link,
                                                   ConnectionState& connection, FirmwareUploadState& firmware,
                                                   SignConnector& connector, VclTimer& rxTimer,
                                                   VclTimer& fwUpdateTimer)
    : report_(report),
      link_(link),
      connection_(connection),
      firmware_(firmware),
      connector_(connector),
      rxTimer_(rxTimer),
      fwUpdateTimer_(fwUpdateTimer)
{
}

void ControllerFirmwareUpdate::ConnectParts(DataFileActions& files, std::function<bool()> deferredMayGo,
                                            std::function<void()> closeProgram)
{
    files_ = &files;
    deferredMayGo_ = std::move(deferredMayGo);
    closeProgram_ = std::move(closeProgram);
}

void ControllerFirmwareUpdate::LeaveInBootloader(bool left)
{
    if (left)
        firmware_.ControllerInBootloader.set(connection_.PortName);
    else
        firmware_.ControllerInBootloader.clear();
}

// ---- the start: the menu's update and the software reset

void ControllerFirmwareUpdate::StartFirmwareUpdate()
{
    // A new image in the middle of an upload would mix two firmwares in the sign.
    if (firmware_.FirmwareUploadActive)
        return;
    // No file asked for while another operation holds the line.
    if (link_.RefuseWhileLineHeld())
        return;
    if (!LoadControllerFirmware([](const QString& text) { Services::prompter().message(text); },
                                report_.Texts().FirmFileCannotOpen, report_.Texts().FirmFileMissing))
        return;
    if (!link_.BeginUserExchange())
        return;
    // 'B' is the update's first request: the line is its own from here.
    if (!link_.Begin(Exchange::Controller(LineOperation::ControllerFirmware, restartCommand(), Reply::BootloaderRestart)
                         .TakingLine()))
        return;
    firmware_.FirmwareUpdateRequested = 1;
    report_.WriteLog(QStringLiteral("Starting controller firmware update.\r\n"));
}

void ControllerFirmwareUpdate::SoftwareReset()
{
    firmware_.FirmwareUpdateRequested = 0;
    if (!link_.SendRequest(restartCommand(), Reply::BootloaderRestart))
        return;
    firmware_.AwaitRestart = true;
    report_.WriteLog(QStringLiteral("Software reset.\r\n"));
}

// ---- the bootloader upload (the image in FirmwareImage, FirmwareSize)

void ControllerFirmwareUpdate::ReadBootloaderPrompt()
{
    // One prompt a tick; the bootloader says one thing and waits for the answer.
    // A prompt is the first byte of what the port holds.
    std::array<uint8_t, ControllerLink::ReadChunk> chunk{};
    const int n = SerialRead(connection_.PortHandle.get(), chunk.data(), ControllerLink::ReadChunk);
    if (n <= 0)
        return;
    connection_.TickRxCount = static_cast<uint32_t>(n);
    HandleBootloaderPrompt(chunk[0]);
}

void ControllerFirmwareUpdate::HandleBootloaderPrompt(uint8_t prompt)
{
    switch (prompt) {
    case Reply::BootloaderWaiting:
        SendBootloaderHeader();
        break;
    case Reply::BootloaderNextPage:
        SendNextFirmwarePage();
        break;
    case Reply::BootloaderComplete:
        FinishFirmwareUpload();
        break;
    default:
        break; // not a prompt
    }
}

void ControllerFirmwareUpdate::ReplyBootloaderRestart(const ReplyPayload&)
{
    if (firmware_.FirmwareUpdateRequested)
        StartControllerUpload();
    else if (firmware_.AwaitRestart)
        StartRestartCountdown();
}

void ControllerFirmwareUpdate::StartControllerUpload()
{
    firmware_.FirmwareUploadActive = true;
    report_.Progress().SetLayout(ProgressLayout::ControllerFirmware,
                                 ControllerFirmware::PageCount(firmware_.FirmwareSize));
    // The controller restarts into its bootloader, which takes the header without asking.
    SendBootloaderHeader();
}

void ControllerFirmwareUpdate::SendBootloaderHeader()
{
    const int pages = ControllerFirmware::PageCount(firmware_.FirmwareSize);
    if (!WriteUploadRecord(ControllerFirmware::BuildHeader(ControllerFirmware::FirstPage, pages), PromptTimeoutMs))
        return;
    connection_.BootloaderWaiting = true;
    report_.WriteLog(QStringLiteral("Controller bootloader is waiting for firmware...\r\n"));
    firmware_.FirmwareTailBytes =
        static_cast<uint8_t>(firmware_.FirmwareSize % ControllerFirmware::PageSize);
    firmware_.FirmwarePagesLeft = pages;
    firmware_.FirmwareStartPage = ControllerFirmware::FirstPage;
    report_.Progress().SetLayout(ProgressLayout::ControllerFirmware, pages);
    report_.Progress().Show();
}

void ControllerFirmwareUpdate::SendNextFirmwarePage()
{
    if (firmware_.FirmwarePagesLeft <= 0) {
        // The bootloader asks for more pages than there are.
        link_.Answered();
        report_.SetStatusText(report_.Texts().StatusError);
        report_.Progress().Close();
        firmware_.FirmwareUploadActive = false;
        connection_.BootloaderWaiting = false;
        firmware_.FirmwareUpdateRequested = 0;
        rxTimer_.setInterval(connection_.RxIntervalNormal);
        LeaveInBootloader(true);
        link_.GiveBackLine(LineOperation::ControllerFirmware);
        report_.WriteLog(QStringLiteral("ERROR: Controller firmware update - negative page count\r\n"));
        report_.Prompts().message(report_.Texts().FirmError + report_.Texts().FirmNegativePageCount);
        return;
    }
    if (!WriteUploadRecord(ControllerFirmware::BuildPageRecord(firmware_.FirmwareImage, firmware_.FirmwarePagesLeft - 1,
                                                               firmware_.FirmwareStartPage)))
        return;
    report_.Progress().SetPosition(report_.Progress().Maximum() - firmware_.FirmwarePagesLeft);
    --firmware_.FirmwarePagesLeft;
}

bool ControllerFirmwareUpdate::WriteUploadRecord(const QByteArray& record, int waitMs)
{
    // Each record awaits the bootloader's next prompt.
    if (link_.Begin(Exchange::Raw(LineOperation::ControllerFirmware, record, AwaitTag::ControllerBootloader, waitMs)))
        return true;
    // The line is no longer the upload's: nothing of it may wait for an answer.
    report_.Progress().Close();
    EndUploadInBootloader(QStringLiteral("ended after %1 of %2 pages: the line refused its record"),
                          report_.Texts().ControllerUploadRefused);
    return false;
}

void ControllerFirmwareUpdate::FinishFirmwareUpload()
{
    // Only a header sent makes the page count mean anything.
    const bool headerSent = connection_.BootloaderWaiting;
    link_.Answered();
    firmware_.FirmwareUploadActive = false;
    firmware_.FirmwareImage = QByteArray();
    connection_.BootloaderWaiting = false;
    firmware_.FirmwareUpdateRequested = 0;
    connection_.PortSearchActive = false;
    rxTimer_.setInterval(connection_.RxIntervalNormal);
    link_.GiveBackLine(LineOperation::ControllerFirmware);
    if (!headerSent) {
        LeaveInBootloader(true);
        report_.WriteLog(QStringLiteral("ERROR: Controller firmware update - ended before the header was sent\r\n"));
        report_.SetStatusText(report_.Texts().StatusError);
        report_.Progress().Close();
        report_.Prompts().message(report_.Texts().FirmError + report_.Texts().FirmNothingSent);
        PurgeSerialPort(connection_.PortHandle.get());
        return;
    }

    // Unless every page went in, the controller may still wait in its bootloader.
    LeaveInBootloader(firmware_.FirmwarePagesLeft != 0);
    if (firmware_.FirmwarePagesLeft == 0) {
        report_.SetStatusText(report_.Texts().StatusFinish);
        report_.Progress().Close();
        report_.WriteLog(QStringLiteral("Controller firmware update completed.\r\n"));
        report_.Prompts().message(report_.Texts().FirmFinish);
    } else {
        report_.WriteLog(QStringLiteral("ERROR: Controller firmware update - positive page count\r\n"));
        report_.SetStatusText(report_.Texts().StatusError);
        report_.Progress().Close();
        report_.Prompts().message(report_.Texts().FirmError + report_.Texts().FirmPositivePageCount);
    }
    PurgeSerialPort(connection_.PortHandle.get());
}

void ControllerFirmwareUpdate::EndControllerUpload()
{
    if (!firmware_.FirmwareUploadActive)
        return;
    // Its own wait only: an exchange that took the line from it keeps its own.
    if (link_.AwaitedReply() == AwaitTag::ControllerBootloader)
        link_.Interrupted();
    firmware_.FirmwareUploadActive = false;
    connection_.PortSearchActive = false;
    // Left set, the wait would keep every later tick at a single read, and a
    // stale update request would turn a later 'w' timeout into a firmware error.
    connection_.BootloaderWaiting = false;
    firmware_.FirmwareUpdateRequested = 0;
    // Cut short, the upload leaves the controller in its bootloader.
    LeaveInBootloader(true);
    link_.GiveBackLine(LineOperation::ControllerFirmware);
}

void ControllerFirmwareUpdate::StopControllerUpload()
{
    if (!firmware_.FirmwareUploadActive)
        return;
    EndUploadInBootloader(QStringLiteral("stopped by the user after %1 of %2 pages"),
                          report_.Texts().ControllerUploadStopped);
}

void ControllerFirmwareUpdate::EndUploadInBootloader(const QString& logText, const QString& message)
{
    const int pages = ControllerFirmware::PageCount(firmware_.FirmwareSize);
    const int sent = connection_.BootloaderWaiting ? pages - firmware_.FirmwarePagesLeft : 0;
    EndControllerUpload();
    // A prompt already on its way answers nothing now.
    link_.DiscardReceived();
    rxTimer_.setInterval(connection_.RxIntervalNormal);
    report_.SetStatusText(report_.Texts().StatusError);
    report_.WriteLog(QStringLiteral("Controller firmware update ") + logText.arg(sent).arg(pages) +
                     QStringLiteral("\r\n"));
    report_.Prompts().message(message.arg(sent).arg(pages));
}

void ControllerFirmwareUpdate::BootloaderNoAnswer()
{
    link_.Interrupted();
    link_.EndExchange();
    firmware_.FirmwareUploadActive = false;
    connection_.BootloaderWaiting = false;
    // An upload that the search found ends its search too.
    connection_.PortSearchActive = false;
    firmware_.FirmwareUpdateRequested = 0;
    firmware_.AwaitRestart = false;
    LeaveInBootloader(true);
    rxTimer_.setInterval(connection_.RxIntervalNormal);
    report_.SetStatusText(report_.Texts().StatusTimeout);
    report_.Prompts().message(report_.Texts().FirmError + report_.Texts().FirmTimeOut);
    report_.Progress().Close();
    report_.WriteLog(QStringLiteral("Controller firmware update timeout ('w')\r\n"));
}

void ControllerFirmwareUpdate::HandleMissingFirmware()
{
    if (firmware_.FirmwareUpdateRequested) {
        // The update's 'B' reached a bootloader still waiting: it takes the header, as after 'b'.
        link_.Answered();
        report_.WriteLog(QStringLiteral("Controller bootloader found waiting for firmware\r\n"));
        StartControllerUpload();
        return;
    }
    const bool search = connection_.PortSearchActive;
    if (!search) {
        // Met by another operation: it ends first, through its own interrupted path and
        // keeping what it got; the question then comes on a free line.
        const bool interrupted = link_.InterruptLineOperation(
            QStringLiteral("the controller answered from its bootloader"));
        // A short exchange's request is over too: nothing it armed stays, and the bootloader's
        // '?' was its answer (an identification after a restart is no longer due).
        link_.Interrupted();
        link_.EndChainAfterTimeout();
        if (!interrupted)
            report_.SetStatusText(report_.Texts().StatusFinish);
    } else {
        // The '?' answered the probe.
        link_.Answered();
        report_.SetStatusText(report_.Texts().StatusFinish);
    }
    report_.Progress().Close();
    report_.WriteLog(QStringLiteral("No controller firmware found\r\n"));
    // Asked after the tick; meanwhile the bootloader's further '?' answer no probe.
    report_.Prompts().askOkAbort(report_.Texts().FirmWait, [this](bool ok) {
        if (ok) {
            LoadFirmwareForBootloader();
            return;
        }
        // A search stops here: whatever the close decides, the line is free.
        if (connection_.PortSearchActive) {
            connection_.PortSearchActive = false;
            link_.Interrupted();
            link_.GiveBackLine(LineOperation::Connection);
        }
        // As the main window's close: every question it owes (unsaved rows) is asked, and a No keeps the program.
        if (closeProgram_)
            closeProgram_();
    });
}

bool ControllerFirmwareUpdate::LoadControllerFirmware(const std::function<void(const QString&)>& report,
                                                      const QString& cannotOpen, const QString& notValid)
{
    const QString name = Services::prompter().openFileName(report_.Texts().OpenDialogBinTitle, {},
                                                           QtFileFilter(report_.Texts().OpenDialogBinFilter));
    // The name test is case-sensitive: "FW.BIN" is ignored, "fw.bin.old" taken.
    if (name.isEmpty() || !name.contains(QStringLiteral(".bin")))
        return false;
    ControllerFirmware::File file = ControllerFirmware::Load(name);
    switch (file.status) {
    case ControllerFirmware::FileStatus::CannotOpen:
        report(cannotOpen);
        return false;
    case ControllerFirmware::FileStatus::NotRegular:
        report(files_->FileRefusalText(CheckedFile::Read::Status::NotRegular, name,
                                       ControllerFirmware::ImageSize - 1));
        return false;
    case ControllerFirmware::FileStatus::TooLarge:
    case ControllerFirmware::FileStatus::Empty:
        // An empty file would end in an "update" that erased the firmware.
        report(notValid);
        return false;
    case ControllerFirmware::FileStatus::Loaded:
        break;
    }
    firmware_.FirmwareImage = std::move(file.image);
    firmware_.FirmwareSize = file.size;
    return true;
}

bool ControllerFirmwareUpdate::BootloaderUploadMayGo()
{
    // The connection to a controller without firmware becomes its upload.
    if (connection_.PortSearchActive && link_.LineHolder() == LineOperation::Connection)
        return true;
    return !link_.RefuseWhileLineHeld();
}

void ControllerFirmwareUpdate::LoadFirmwareForBootloader()
{
    // No file asked for while another operation holds the line.
    if (!BootloaderUploadMayGo())
        return;
    if (!LoadControllerFirmware([this](const QString& text) { report_.Prompts().message(text); },
                                report_.Texts().FirmBootFileCannotOpen, report_.Texts().FirmBootFileNotValid)) {
        // Without a file the bootloader's next '?' asks again: during a search it answers the
        // probe, whose wait runs again on the search's line (nothing written); otherwise the
        // line stays free and the next request finds the bootloader again.
        if (connection_.PortSearchActive)
            (void)link_.Begin(Exchange::Raw(LineOperation::Connection, {}, Reply::ProbeAnswer).TakingLine());
        return;
    }
    // The file dialog let the events run: the line is looked at again.
    if (!BootloaderUploadMayGo())
        return;
    // The upload's first exchange writes nothing: the header goes out on the bootloader's next
    // '?'. The line becomes the upload's, handed over by the search that found the bootloader.
    if (!link_.Begin(Exchange::Raw(LineOperation::ControllerFirmware, {}, AwaitTag::ControllerBootloader)
                         .TakingLine(LineOperation::Connection)))
        return;
    firmware_.FirmwareUploadActive = true;
    connection_.RxScanner.clear();
    report_.Progress().SetLayout(ProgressLayout::ControllerFirmware,
                                 ControllerFirmware::PageCount(firmware_.FirmwareSize));
}

// ---- the restart wait after a software reset

void ControllerFirmwareUpdate::StartRestartCountdown()
{
    report_.Progress().SetLayout(ProgressLayout::RestartWait);
    report_.SetStatusText(QString());
    firmware_.RestartCountdown = RestartWaitSeconds;
    // A wait begun anew owes one identification, at its own end.
    firmware_.RestartIdentificationDue = false;
    report_.Progress().SetLabel(restartWaitText(report_.Progress(), firmware_.RestartCountdown));
    report_.Progress().Show();
    fwUpdateTimer_.setInterval(firmware_.RestartTickMs);
    fwUpdateTimer_.setEnabled(true);
}

bool ControllerFirmwareUpdate::ShowsRestartWait()
{
    // An operation or the row work that showed the window since owns it now.
    return report_.Progress().Layout() == ProgressLayout::RestartWait;
}

void ControllerFirmwareUpdate::RestartWaitTick()
{
    const bool counting = firmware_.RestartCountdown > 0;
    if (counting) {
        --firmware_.RestartCountdown;
        if (ShowsRestartWait())
            report_.Progress().SetLabel(restartWaitText(report_.Progress(), firmware_.RestartCountdown));
        if (firmware_.RestartCountdown > 0)
            return;
        if (ShowsRestartWait())
            report_.Progress().Close();
        firmware_.AwaitRestart = false;
        firmware_.RestartIdentificationDue = true;
        fwUpdateTimer_.setInterval(std::min(firmware_.RestartTickMs, RestartTurnBeatMs));
    }
    // Answered, timed out, or a new connection identifies the sign itself.
    if (!firmware_.RestartIdentificationDue) {
        if (ShowsRestartWait())
            report_.Progress().Close();
        fwUpdateTimer_.setEnabled(false);
        return;
    }
    if (!connection_.PortHandle) {
        // Only a new connection opens a port again, and it identifies the sign.
        firmware_.RestartIdentificationDue = false;
        fwUpdateTimer_.setEnabled(false);
        report_.WriteLog(QStringLiteral("Identification after the restart not sent: no port is open.\r\n"));
        return;
    }
    // Its chain would write into a window the user works in, or cut a long operation
    // or another exchange short: it waits its turn.
    if (!deferredMayGo_()) {
        if (counting)
            report_.WriteLog(QStringLiteral("Identification after the restart waits its turn.\r\n"));
        return;
    }
    // Whatever an earlier exchange left armed ends here; a deferred command keeps its turn.
    if (!link_.BeginUserExchange())
        return;
    if (connector_.RequestIdentification())
        link_.Exchange().RestartIdentification = true;
    // The beat goes on until the answer ends the wait: an 'N' that another exchange cut
    // short goes out again.
}
