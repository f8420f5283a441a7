#pragma once

class TMainForm;

// The parameter, schedule, special-day, storing, modem, Bluetooth and clock replies and the dialogs' hooks; owned by the main window, reached through TMainForm::Parameters().
class ParameterExchanges
{
public:
    explicit ParameterExchanges(TMainForm& form) : form_(form) {}
    ParameterExchanges(const ParameterExchanges&) = delete;
    ParameterExchanges& operator=(const ParameterExchanges&) = delete;

private:
    TMainForm& form_;
};
