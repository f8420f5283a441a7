#pragma once

class TMainForm;

// The controller link: frames, the one write path, requests and the exchange in hand, the sign's memory, the receive dispatcher; owned by the main window, reached through TMainForm::Link().
class ControllerLink
{
public:
    explicit ControllerLink(TMainForm& form) : form_(form) {}
    ControllerLink(const ControllerLink&) = delete;
    ControllerLink& operator=(const ControllerLink&) = delete;

private:
    TMainForm& form_;
};
