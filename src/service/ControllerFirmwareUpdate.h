#pragma once

#include "app/MainFormPart.h"

#include <cstdint>
#include <functional>

class QString;
class ReplyPayload;

// The controller's firmware: the bootloader upload, the question for a controller without firmware,
// the software
// reset and the restart wait after it; owned by the main window, reached through
// TMainForm::ControllerUpdate().
class ControllerFirmwareUpdate : public MainFormPart
{
public:
    using MainFormPart::MainFormPart;

    // The receive tick while an upload runs: the first byte read is the bootloader's prompt.
    void ReadBootloaderPrompt();
    // A '?' from a controller without firmware.
    // Asks after the tick; on OK the file dialog (LoadFirmwareForBootloader) follows.
    void HandleMissingFirmware();
    // Lets the user pick a controller firmware file and puts its image into FirmwareImage and
    // FirmwareSize. False when none with ".bin" in its name is picked, or when it cannot be
    // read (`report` gets `cannotOpen`) or is too large or empty (`report` gets `notValid`).
    bool LoadControllerFirmware(const std::function<void(const QString&)>& report, const QString& cannotOpen,
                                const QString& notValid);
    void ReplyBootloaderRestart(const ReplyPayload& reply); // 'b'
    // The progress window's close handler calls this: an upload still running
    // ends, its timeout stops and the ticks read normally again.
    void EndControllerUpload();
    // The bootloader of the menu's upload did not prompt in time.
    void BootloaderNoAnswer();
    // 'B' without a new firmware: the controller restarts and reads its settings.
    void SoftwareReset();

private:
    // Bootloader bytes while an upload runs.
    void HandleBootloaderPrompt(uint8_t prompt);
    void LoadFirmwareForBootloader();

    // ---- controller bootloader upload (the image in FirmwareImage, FirmwareSize)
    // Reply 'b' after a firmware-update request: upload mode on, header at once.
    void StartControllerUpload();
    void SendBootloaderHeader();  // '?'
    void SendNextFirmwarePage();  // '#'
    void FinishFirmwareUpload();  // '='
    // Reply 'b' after a software reset: the restart wait, then 'N'.
    void StartRestartCountdown();
};
