#pragma once

class TMainForm;

// One subsystem's work for the main window: made with the window, which owns it,
// and holding on to it for the widgets, timers and state the subsystems share.
class MainFormPart
{
public:
    explicit MainFormPart(TMainForm& form) : form_(form) {}
    MainFormPart(const MainFormPart&) = delete;
    MainFormPart& operator=(const MainFormPart&) = delete;

protected:
    ~MainFormPart() = default;

    TMainForm& form_;
};
