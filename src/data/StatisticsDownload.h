#pragma once

class TMainForm;

// The statistics download: controller blocks, radar records into rows, recalculation; owned by the main window, reached through TMainForm::Statistics().
class StatisticsDownload
{
public:
    explicit StatisticsDownload(TMainForm& form) : form_(form) {}
    StatisticsDownload(const StatisticsDownload&) = delete;
    StatisticsDownload& operator=(const StatisticsDownload&) = delete;

private:
    TMainForm& form_;
};
