#pragma once

#include <cstdint>
#include <functional>

class ControllerLink;
class DataFileActions;
class QByteArray;
class QString;
class ReplyPayload;
class ReportSink;
class SignConnector;
class VclTimer;
struct ConnectionState;
struct FirmwareUploadState;

// The controller's firmware: the menu's update, the bootloader upload, the question for a controller
// without firmware, the software reset and the restart wait after it; owned by the main window,
// reached through TMainForm::ControllerUpdate().
class ControllerFirmwareUpdate
{
public:
    // rxTimer is the receive tick (its pace during an upload); fwUpdateTimer beats the restart wait.
    ControllerFirmwareUpdate(ReportSink& report, ControllerLink& link, ConnectionState& connection,
                             FirmwareUploadState& firmware, SignConnector& connector, VclTimer& rxTimer,
                             VclTimer& fwUpdateTimer);
    ControllerFirmwareUpdate(const ControllerFirmwareUpdate&) = delete;
    ControllerFirmwareUpdate& operator=(const ControllerFirmwareUpdate&) = delete;
    // The parts made after this one; deferredMayGo tells whether a deferred request may go
    // now (TMainForm::DeferredRequestMayGo): the identification after a restart waits for it.
    // closeProgram is the main window's close (Abort to the bootloader's question).
    void ConnectParts(DataFileActions& files, std::function<bool()> deferredMayGo,
                      std::function<void()> closeProgram);

    // The menu's update: a ".bin" picked, then 'B'; its reply 'b' starts the upload.
    // Nothing happens while an upload runs.
    void StartFirmwareUpdate();
    // The receive tick while an upload runs: the first byte read is the bootloader's prompt.
    void ReadBootloaderPrompt();
    // A '?' from a controller without firmware, or from one left in its bootloader.
    // The menu's update sends its header at once. Otherwise the operation that met it ends
    // through its interrupted path, and the question follows after the tick on a free line:
    // OK, the file dialog (LoadFirmwareForBootloader); Abort, the main window's close.
    void HandleMissingFirmware();
    // Lets the user pick a controller firmware file and puts its image into FirmwareImage and
    // FirmwareSize. False when none with ".bin" in its name is picked, or when it cannot be
    // read (`report` gets `cannotOpen`) or is too large or empty (`report` gets `notValid`).
    bool LoadControllerFirmware(const std::function<void(const QString&)>& report, const QString& cannotOpen,
                                const QString& notValid);
    void ReplyBootloaderRestart(const ReplyPayload& reply); // 'b'
    // An upload still running ends without a word (the general timeout's end): its
    // timeout stops, the ticks read normally again and the controller counts as left
    // in its bootloader.
    void EndControllerUpload();
    // The user stopped the upload (the progress window closed): it ends as above, and the
    // user is told that the controller stays in its bootloader.
    void StopControllerUpload();
    // The bootloader of the menu's upload did not prompt in time.
    void BootloaderNoAnswer();
    // 'B' without a new firmware: the controller restarts and reads its settings.
    void SoftwareReset();
    // One beat of FwUpdateTimer during the restart wait. At its end 'N' is due: it goes out
    // at the first beat on a free line with no window of the sign's values open, and the
    // beat goes on until then.
    void RestartWaitTick();

private:
    // Bootloader bytes while an upload runs.
    void HandleBootloaderPrompt(uint8_t prompt);
    void LoadFirmwareForBootloader();
    // The line is free for the bootloader's upload, or the search's that found the bootloader;
    // otherwise the user is told what runs.
    bool BootloaderUploadMayGo();
    // Whether the controller stays in its bootloader, remembered for the port in use.
    void LeaveInBootloader(bool left);

    // ---- controller bootloader upload (the image in FirmwareImage, FirmwareSize)
    // Reply 'b' after a firmware-update request: upload mode on, header at once.
    void StartControllerUpload();
    void SendBootloaderHeader();  // '?'
    void SendNextFirmwarePage();  // '#'
    // A header or page record begun, awaiting the next prompt (`waitMs` 0: the wait in force);
    // refused by the door, the upload ends there (false).
    bool WriteUploadRecord(const QByteArray& record, int waitMs = 0);
    // The upload ends short with the controller in its bootloader; the log's `logText` and the
    // user's `message` get the pages taken and the pages of the image ("%1", "%2").
    void EndUploadInBootloader(const QString& logText, const QString& message);
    void FinishFirmwareUpload();  // '='
    // Reply 'b' after a software reset: the restart wait, then 'N'.
    void StartRestartCountdown();
    // The progress window still shows the wait: nothing else has taken it since.
    bool ShowsRestartWait();

    ReportSink& report_;
    ControllerLink& link_;
    ConnectionState& connection_;
    FirmwareUploadState& firmware_;
    // The restart wait ends in the identification.
    SignConnector& connector_;
    VclTimer& rxTimer_;
    VclTimer& fwUpdateTimer_;
    // The refusal text of a firmware file that is not a regular file.
    DataFileActions* files_ = nullptr;
    std::function<bool()> deferredMayGo_;
    std::function<void()> closeProgram_;
};
