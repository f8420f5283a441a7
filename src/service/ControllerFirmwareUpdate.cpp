// The page upload to the controller's bootloader. Its prompts are single raw
// bytes that the receive tick hands over while upload mode is on.
#include "app/MainForm.h"

#include "app/Application.h"
#include "app/FileDialogFilter.h"
#include "app/MainFormTexts.h"
#include "app/OperationProgress.h"
#include "app/Services.h"
#include "data/DataFileActions.h"
#include "link/CommandCodes.h"
#include "link/ConnectionState.h"
#include "link/ControllerFirmware.h"
#include "link/ControllerLink.h"
#include "link/ReplyPayload.h"
#include "link/SerialPort.h"
#include "service/ControllerFirmwareUpdate.h"
#include "service/FirmwareUploadState.h"

#include <array>

namespace {

constexpr int PromptTimeoutMs = 6000;

} // namespace

void ControllerFirmwareUpdate::ReadBootloaderPrompt()
{
    // One prompt a tick; the bootloader says one thing and waits for the answer.
    // A prompt is the first byte of what the port holds.
    std::array<uint8_t, ControllerLink::ReadChunk> chunk{};
    const int n = SerialRead(form_.Connection().PortHandle.get(), chunk.data(), ControllerLink::ReadChunk);
    if (n <= 0)
        return;
    form_.Connection().TickRxCount = static_cast<uint32_t>(n);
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
    if (form_.Firmware().FirmwareUpdateRequested)
        StartControllerUpload();
    else if (form_.Firmware().AwaitRestart)
        StartRestartCountdown();
}

void ControllerFirmwareUpdate::StartControllerUpload()
{
    form_.Firmware().FirmwareUploadActive = true;
    form_.Progress().SetLayout(ProgressLayout::ControllerFirmware,
                            ControllerFirmware::PageCount(form_.Firmware().FirmwareSize));
    // The controller restarts into its bootloader, which takes the header without asking.
    SendBootloaderHeader();
}

void ControllerFirmwareUpdate::SendBootloaderHeader()
{
    form_.Connection().BootloaderWaiting = true;
    form_.WriteLog(QStringLiteral("Controller bootloader is waiting for firmware...\r\n"));
    const int pages = ControllerFirmware::PageCount(form_.Firmware().FirmwareSize);
    form_.Firmware().FirmwareTailBytes =
        static_cast<uint8_t>(form_.Firmware().FirmwareSize % ControllerFirmware::PageSize);
    form_.Firmware().FirmwarePagesLeft = pages;
    form_.Firmware().FirmwareStartPage = ControllerFirmware::FirstPage;
    form_.Progress().SetLayout(ProgressLayout::ControllerFirmware, pages);
    form_.Progress().Show();
    form_.Link().WritePort(ControllerFirmware::BuildHeader(form_.Firmware().FirmwareStartPage, pages));
    form_.Link().SetAwaitedReply(AwaitTag::ControllerBootloader);
    form_.TimeOut.setEnabled(true);
    form_.TimeOut.setInterval(PromptTimeoutMs);
    form_.SetStatusText(form_.Texts().StatusProgress);
}

void ControllerFirmwareUpdate::SendNextFirmwarePage()
{
    if (form_.Firmware().FirmwarePagesLeft <= 0) {
        // The bootloader asks for more pages than there are.
        form_.TimeOut.setEnabled(false);
        form_.SetStatusText(form_.Texts().StatusError);
        form_.Progress().Close();
        form_.Firmware().FirmwareUploadActive = false;
        form_.Connection().BootloaderWaiting = false;
        form_.Firmware().FirmwareUpdateRequested = 0;
        form_.RxTimer.setInterval(form_.Connection().RxIntervalNormal);
        form_.Link().GiveBackLine(LineOperation::ControllerFirmware);
        form_.WriteLog(QStringLiteral("ERROR: Controller firmware update - negative page count\r\n"));
        form_.Prompts().message(form_.Texts().FirmError + QStringLiteral(": negative page count"));
        return;
    }
    form_.Link().WritePort(ControllerFirmware::BuildPageRecord(
        form_.Firmware().FirmwareImage, form_.Firmware().FirmwarePagesLeft - 1, form_.Firmware().FirmwareStartPage));
    form_.TimeOut.setEnabled(false);
    form_.Progress().SetPosition(form_.Progress().Maximum() - form_.Firmware().FirmwarePagesLeft);
    --form_.Firmware().FirmwarePagesLeft;
    form_.Link().SetAwaitedReply(AwaitTag::ControllerBootloader);
    form_.TimeOut.setEnabled(true);
}

void ControllerFirmwareUpdate::FinishFirmwareUpload()
{
    // Only a header sent makes the page count mean anything.
    const bool headerSent = form_.Connection().BootloaderWaiting;
    form_.Link().SetAwaitedReply(0);
    form_.TimeOut.setEnabled(false);
    form_.Firmware().FirmwareUploadActive = false;
    form_.Firmware().FirmwareImage = QByteArray();
    form_.Connection().BootloaderWaiting = false;
    form_.Firmware().FirmwareUpdateRequested = 0;
    form_.Connection().PortSearchActive = false;
    form_.RxTimer.setInterval(form_.Connection().RxIntervalNormal);
    form_.Link().GiveBackLine(LineOperation::ControllerFirmware);
    if (!headerSent) {
        form_.WriteLog(QStringLiteral("ERROR: Controller firmware update - ended before the header was sent\r\n"));
        form_.SetStatusText(form_.Texts().StatusError);
        form_.Progress().Close();
        form_.Prompts().message(form_.Texts().FirmError + QStringLiteral(": no firmware sent"));
        PurgeSerialPort(form_.Connection().PortHandle.get());
        return;
    }

    if (form_.Firmware().FirmwarePagesLeft == 0) {
        form_.SetStatusText(form_.Texts().StatusFinish);
        form_.Progress().Close();
        form_.WriteLog(QStringLiteral("Controller firmware update completed.\r\n"));
        form_.Prompts().message(form_.Texts().FirmFinish);
    } else {
        form_.WriteLog(QStringLiteral("ERROR: Controller firmware update - positive page count\r\n"));
        form_.SetStatusText(form_.Texts().StatusError);
        form_.Progress().Close();
        form_.Prompts().message(form_.Texts().FirmError + QStringLiteral(": positive page count"));
    }
    PurgeSerialPort(form_.Connection().PortHandle.get());
}

void ControllerFirmwareUpdate::EndControllerUpload()
{
    if (!form_.Firmware().FirmwareUploadActive)
        return;
    form_.Link().SetAwaitedReply(0);
    form_.TimeOut.setEnabled(false);
    form_.Firmware().FirmwareUploadActive = false;
    form_.Connection().PortSearchActive = false;
    // Left set, the wait would keep every later tick at a single read, and a
    // stale update request would turn a later 'w' timeout into a firmware error.
    form_.Connection().BootloaderWaiting = false;
    form_.Firmware().FirmwareUpdateRequested = 0;
    form_.Link().GiveBackLine(LineOperation::ControllerFirmware);
}

void ControllerFirmwareUpdate::BootloaderNoAnswer()
{
    form_.Link().ResetTimeout();
    form_.Link().EndExchange();
    form_.Firmware().FirmwareUploadActive = false;
    form_.Connection().BootloaderWaiting = false;
    form_.Firmware().FirmwareUpdateRequested = 0;
    form_.Firmware().AwaitRestart = false;
    form_.RxTimer.setInterval(form_.Connection().RxIntervalNormal);
    form_.Prompts().message(form_.Texts().FirmError + QStringLiteral(": time out"));
    form_.Progress().Close();
    form_.WriteLog(QStringLiteral("Controller firmware update timeout ('w')\r\n"));
}

void ControllerFirmwareUpdate::HandleMissingFirmware()
{
    form_.TimeOut.setEnabled(false);
    form_.Link().SetAwaitedReply(0);
    form_.SetStatusText(form_.Texts().StatusFinish);
    form_.Progress().Close();
    form_.WriteLog(QStringLiteral("No controller firmware found\r\n"));
    // Asked after the tick; meanwhile the bootloader's further '?' answer no probe.
    form_.Prompts().askOkAbort(form_.Texts().FirmWait, [this](bool ok) {
        if (!ok) {
            form_.RxTimer.setEnabled(false);
            Application::Terminate(0);
            return;
        }
        LoadFirmwareForBootloader();
    });
}

bool ControllerFirmwareUpdate::LoadControllerFirmware(const std::function<void(const QString&)>& report,
                                                      const QString& cannotOpen, const QString& notValid)
{
    const QString name = Services::prompter().openFileName(form_.Texts().OpenDialogBinTitle, {},
                                                           QtFileFilter(form_.Texts().OpenDialogBinFilter));
    // The name test is case-sensitive: "FW.BIN" is ignored, "fw.bin.old" taken.
    if (name.isEmpty() || !name.contains(QStringLiteral(".bin")))
        return false;
    ControllerFirmware::File file = ControllerFirmware::Load(name);
    switch (file.status) {
    case ControllerFirmware::FileStatus::CannotOpen:
        report(cannotOpen);
        return false;
    case ControllerFirmware::FileStatus::NotRegular:
        report(form_.Files().FileRefusalText(CheckedFile::Read::Status::NotRegular, name,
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
    form_.Firmware().FirmwareImage = std::move(file.image);
    form_.Firmware().FirmwareSize = file.size;
    return true;
}

void ControllerFirmwareUpdate::LoadFirmwareForBootloader()
{
    if (!LoadControllerFirmware([this](const QString& text) { form_.Prompts().message(text); },
                                QStringLiteral("Error opening firmware file."),
                                QStringLiteral("The selected firmware file is not valid."))) {
        // Without a file the bootloader's next '?' asks again: it answers the probe still awaited.
        form_.Link().SetAwaitedReply(Reply::ProbeAnswer);
        form_.TimeOut.setEnabled(true);
        return;
    }
    form_.Firmware().FirmwareUploadActive = true;
    // The connection to a controller without firmware becomes its upload.
    form_.Link().TakeLine(LineOperation::ControllerFirmware);
    form_.Connection().RxScanner.clear();
    form_.Progress().SetLayout(ProgressLayout::ControllerFirmware,
                            ControllerFirmware::PageCount(form_.Firmware().FirmwareSize));
    // The header goes out on the bootloader's next '?'.
    form_.Link().SetAwaitedReply(AwaitTag::ControllerBootloader);
    form_.TimeOut.setEnabled(true);
}
