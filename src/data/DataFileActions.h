#pragma once

class TMainForm;

// Saving and naming data files; owned by the main window, reached through TMainForm::Files().
class DataFileActions
{
public:
    explicit DataFileActions(TMainForm& form) : form_(form) {}
    DataFileActions(const DataFileActions&) = delete;
    DataFileActions& operator=(const DataFileActions&) = delete;

private:
    TMainForm& form_;
};
