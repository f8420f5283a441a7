#pragma once

class TMainForm;

// Finding the sign: the port search and probe, the link's reset, the connect sequence, identification and the version gates; owned by the main window, reached through TMainForm::Connector().
class SignConnector
{
public:
    explicit SignConnector(TMainForm& form) : form_(form) {}
    SignConnector(const SignConnector&) = delete;
    SignConnector& operator=(const SignConnector&) = delete;

private:
    TMainForm& form_;
};
