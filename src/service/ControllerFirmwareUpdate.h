#pragma once

class TMainForm;

// The controller's firmware: the bootloader upload and the question for a controller without firmware; owned by the main window, reached through TMainForm::ControllerUpdate().
class ControllerFirmwareUpdate
{
public:
    explicit ControllerFirmwareUpdate(TMainForm& form) : form_(form) {}
    ControllerFirmwareUpdate(const ControllerFirmwareUpdate&) = delete;
    ControllerFirmwareUpdate& operator=(const ControllerFirmwareUpdate&) = delete;

private:
    TMainForm& form_;
};
