#pragma once

class TMainForm;

// The radar link: requests, replies, data pages and erase; owned by the main window, reached through TMainForm::RadarUnit().
class RadarUnitLink
{
public:
    explicit RadarUnitLink(TMainForm& form) : form_(form) {}
    RadarUnitLink(const RadarUnitLink&) = delete;
    RadarUnitLink& operator=(const RadarUnitLink&) = delete;

private:
    TMainForm& form_;
};
