#pragma once

class TMainForm;

// The radar's firmware upload; owned by the main window, reached through TMainForm::RadarUpload().
class RadarFirmwareUpload
{
public:
    explicit RadarFirmwareUpload(TMainForm& form) : form_(form) {}
    RadarFirmwareUpload(const RadarFirmwareUpload&) = delete;
    RadarFirmwareUpload& operator=(const RadarFirmwareUpload&) = delete;

private:
    TMainForm& form_;
};
