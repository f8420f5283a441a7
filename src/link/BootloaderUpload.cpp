// The page upload to the controller's bootloader. Its prompts are single raw
// bytes that the receive tick hands over while upload mode is on.
#include "app/MainForm.h"

#include "app/Application.h"
#include "app/FileDialogFilter.h"
#include "app/MainFormTexts.h"
#include "app/Services.h"
#include "data/DataFileActions.h"
#include "link/CommandCodes.h"
#include "link/ConnectionState.h"
#include "link/ControllerFirmware.h"
#include "link/ReplyPayload.h"
#include "link/SerialPort.h"
#include "service/FirmwareUploadState.h"
#include "shell/ProgressForm.h"

namespace {

// The wait for a bootloader prompt once the header is out; each page sent afterwards keeps this
// interval, since only SendBootloaderHeader sets it.
constexpr int PromptTimeoutMs = 6000;

} // namespace

// In upload mode each raw byte comes here: '?' sends the header, '#' sends the next page, '=' ends
// the upload, and any other byte is dropped without starting a step.
void TMainForm::HandleBootloaderPrompt(uint8_t prompt)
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

void TMainForm::ReplyBootloaderRestart(const ReplyPayload&)
{
    // The 'b' reply starts the upload when an update was asked for, otherwise the restart
    // countdown when one is awaited, and does nothing when neither is set.
    if (Firmware().FirmwareUpdateRequested)
        StartControllerUpload();
    else if (Firmware().AwaitRestart)
        StartRestartCountdown();
}

void TMainForm::StartControllerUpload()
{
    Firmware().FirmwareUploadActive = true;
    // The progress layout is set here and again in SendBootloaderHeader, with the same page count
    // from the same size.
    ProgressForm->SetLayout(ProgressLayout::ControllerFirmware, ControllerFirmware::PageCount(Firmware().FirmwareSize));
    // The controller restarts into its bootloader, which takes the header without asking.
    SendBootloaderHeader();
}

void TMainForm::SendBootloaderHeader()
{
    Connection().BootloaderWaiting = true;
    WriteLog(QStringLiteral("Controller bootloader is waiting for firmware...\r\n"));
    const int pages = ControllerFirmware::PageCount(Firmware().FirmwareSize);
    // The bytes of a last, partial page; 0 when the size is a whole number of pages.
    Firmware().FirmwareTailBytes = static_cast<uint8_t>(Firmware().FirmwareSize % ControllerFirmware::PageSize);
    // Pages count down: each '#' sends the page at index FirmwarePagesLeft - 1, so with 3 pages
    // the records go out for indices 2, 1, 0, leaving 0 for FinishFirmwareUpload to accept.
    Firmware().FirmwarePagesLeft = pages;
    Firmware().FirmwareStartPage = ControllerFirmware::FirstPage;
    ProgressForm->SetLayout(ProgressLayout::ControllerFirmware, pages);
    ProgressForm->show();
    WritePort(ControllerFirmware::BuildHeader(Firmware().FirmwareStartPage, pages));
    TimeOut.Tag = AwaitTag::ControllerBootloader;
    TimeOut.setEnabled(true);
    TimeOut.setInterval(PromptTimeoutMs);
    SetStatusText(Texts().StatusProgress);
}

void TMainForm::SendNextFirmwarePage()
{
    // A '#' with no page left ends the upload as an error, leaving it inactive, its request
    // cleared and the receive tick at its normal interval.
    if (Firmware().FirmwarePagesLeft <= 0) {
        // The bootloader asks for more pages than there are.
        TimeOut.setEnabled(false);
        SetStatusText(Texts().StatusError);
        ProgressForm->close();
        Firmware().FirmwareUploadActive = false;
        Connection().BootloaderWaiting = false;
        Firmware().FirmwareUpdateRequested = 0;
        RxTimer.setInterval(Connection().RxIntervalNormal);
        WriteLog(QStringLiteral("ERROR: Controller firmware update - negative page count\r\n"));
        Prompts.message(Texts().FirmError + QStringLiteral(": negative page count"));
        return;
    }
    WritePort(ControllerFirmware::BuildPageRecord(Firmware().FirmwareImage, Firmware().FirmwarePagesLeft - 1,
                                                  Firmware().FirmwareStartPage));
    TimeOut.setEnabled(false);
    // The bar is set before the count drops: with 3 pages and a maximum of 3 it shows 0, 1, 2 as
    // the pages go out.
    ProgressForm->ProgressBar->setValue(ProgressForm->ProgressBar->maximum() - Firmware().FirmwarePagesLeft);
    --Firmware().FirmwarePagesLeft;
    // The timer is off across the write, then tagged and on again, so the wait for the next prompt
    // counts from this page.
    TimeOut.Tag = AwaitTag::ControllerBootloader;
    TimeOut.setEnabled(true);
}

void TMainForm::FinishFirmwareUpload()
{
    // Only a header sent makes the page count mean anything.
    const bool headerSent = Connection().BootloaderWaiting;
    // All upload state is cleared before the outcome is judged, so every path below leaves the
    // link idle with the image released.
    TimeOut.Tag = 0;
    TimeOut.setEnabled(false);
    Firmware().FirmwareUploadActive = false;
    Firmware().FirmwareImage = QByteArray();
    Connection().BootloaderWaiting = false;
    Firmware().FirmwareUpdateRequested = 0;
    Connection().PortSearchActive = false;
    RxTimer.setInterval(Connection().RxIntervalNormal);
    // A '=' before any header means no page went out, so the page count is not checked.
    if (!headerSent) {
        WriteLog(QStringLiteral("ERROR: Controller firmware update - ended before the header was sent\r\n"));
        SetStatusText(Texts().StatusError);
        ProgressForm->close();
        Prompts.message(Texts().FirmError + QStringLiteral(": no firmware sent"));
        PurgeSerialPort(Connection().PortHandle.get());
        return;
    }

    // Zero pages left means each page was asked for; any left over means the bootloader finished
    // early.
    if (Firmware().FirmwarePagesLeft == 0) {
        SetStatusText(Texts().StatusFinish);
        ProgressForm->close();
        WriteLog(QStringLiteral("Controller firmware update completed.\r\n"));
        Prompts.message(Texts().FirmFinish);
    } else {
        WriteLog(QStringLiteral("ERROR: Controller firmware update - positive page count\r\n"));
        SetStatusText(Texts().StatusError);
        ProgressForm->close();
        Prompts.message(Texts().FirmError + QStringLiteral(": positive page count"));
    }
    // The port is purged on every outcome, the early return included.
    PurgeSerialPort(Connection().PortHandle.get());
}

void TMainForm::EndControllerUpload()
{
    // Does nothing unless an upload runs; unlike FinishFirmwareUpload it keeps the image and tells
    // the user nothing.
    if (!Firmware().FirmwareUploadActive)
        return;
    TimeOut.Tag = 0;
    TimeOut.setEnabled(false);
    Firmware().FirmwareUploadActive = false;
    Connection().PortSearchActive = false;
    // Left set, the wait would keep every later tick at a single read, and a
    // stale update request would turn a later 'w' timeout into a firmware error.
    Connection().BootloaderWaiting = false;
    Firmware().FirmwareUpdateRequested = 0;
}

void TMainForm::HandleMissingFirmware()
{
    TimeOut.setEnabled(false);
    TimeOut.Tag = 0;
    SetStatusText(Texts().StatusFinish);
    ProgressForm->close();
    WriteLog(QStringLiteral("No controller firmware found\r\n"));
    // Asked after the tick; meanwhile the bootloader's further '?' answer no probe.
    Prompts.askOkAbort(Texts().FirmWait, [this](bool ok) {
        // Abort stops the receive tick and ends the application; OK goes on to choose a file.
        if (!ok) {
            RxTimer.setEnabled(false);
            Application::Terminate(0);
            return;
        }
        LoadFirmwareForBootloader();
    });
}

// False for a cancelled dialog or a name without ".bin", without calling report; any load status
// other than Loaded calls report with its text and returns false. Only a loaded file replaces the
// image and size.
bool TMainForm::LoadControllerFirmware(const std::function<void(const QString&)>& report, const QString& cannotOpen,
                                       const QString& notValid)
{
    const QString name =
        Services::prompter().openFileName(Texts().OpenDialogBinTitle, {}, QtFileFilter(Texts().OpenDialogBinFilter));
    // The name test is case-sensitive: "FW.BIN" is ignored, "fw.bin.old" taken.
    if (name.isEmpty() || !name.contains(QStringLiteral(".bin")))
        return false;
    ControllerFirmware::File file = ControllerFirmware::Load(name);
    switch (file.status) {
    case ControllerFirmware::FileStatus::CannotOpen:
        report(cannotOpen);
        return false;
    case ControllerFirmware::FileStatus::NotRegular:
        report(Files().FileRefusalText(CheckedFile::Read::Status::NotRegular, name, ControllerFirmware::ImageSize - 1));
        return false;
    case ControllerFirmware::FileStatus::TooLarge:
    case ControllerFirmware::FileStatus::Empty:
        // An empty file would end in an "update" that erased the firmware.
        report(notValid);
        return false;
    case ControllerFirmware::FileStatus::Loaded:
        break;
    }
    Firmware().FirmwareImage = std::move(file.image);
    Firmware().FirmwareSize = file.size;
    return true;
}

void TMainForm::LoadFirmwareForBootloader()
{
    if (!LoadControllerFirmware([this](const QString& text) { Prompts.message(text); },
                                QStringLiteral("Error opening firmware file."),
                                QStringLiteral("The selected firmware file is not valid."))) {
        // Without a file the bootloader's next '?' asks again: it answers the probe still awaited.
        TimeOut.Tag = Reply::ProbeAnswer;
        TimeOut.setEnabled(true);
        return;
    }
    Firmware().FirmwareUploadActive = true;
    // Bytes the receive scanner already gathered are dropped before the upload starts taking
    // prompts.
    Connection().RxScanner.clear();
    ProgressForm->SetLayout(ProgressLayout::ControllerFirmware, ControllerFirmware::PageCount(Firmware().FirmwareSize));
    // The header goes out on the bootloader's next '?'.
    TimeOut.Tag = AwaitTag::ControllerBootloader;
    TimeOut.setEnabled(true);
}
