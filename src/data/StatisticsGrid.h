#pragma once

class TMainForm;

// How the data grid shows times and sizes its columns; owned by the main window, reached through TMainForm::GridView().
class StatisticsGrid
{
public:
    explicit StatisticsGrid(TMainForm& form) : form_(form) {}
    StatisticsGrid(const StatisticsGrid&) = delete;
    StatisticsGrid& operator=(const StatisticsGrid&) = delete;

private:
    TMainForm& form_;
};
