// The download button, and the menu items of the work on the downloaded rows.
#include "app/MainForm.h"

#include "app/MainFormTexts.h"
#include "app/OperationProgress.h"
#include "app/Services.h"
#include "data/CollectorDownload.h"
#include "data/DataRecalcForm.h"
#include "data/DataTableModel.h"
#include "data/StatisticsDownload.h"
#include "link/ControllerLink.h"

namespace {

constexpr int HeaderTimeoutMs = 20000;
constexpr int RadarHeaderTimeoutMs = 2000;

} // namespace

void TMainForm::ButtonDownloadClick()
{
    // Yes replaces the rows in the table, it does not exit: the question says so.
    if (Statistics().State().UnsavedData &&
        !Services::prompter().askYesNo(Texts().DownloadReplacesUnsaved, {}, Prompter::Icon::Warning,
                                       Prompter::Default::No))
        return;
    // An Abort, a deferred command, anything armed belongs to the exchange before.
    if (!Link().BeginUserExchange())
        return;
    Statistics().State().PageRetries = 0;
    Statistics().State().CollectorRecordsMissing = 0;
    Grid()->ClearData();
    Statistics().State().DataRecords.clear();
    Statistics().State().CollectorPhase = DownloadState::CollectorDownloadPhase::Header;
    const bool radar = Statistics().IsDivoReduCollector();
    const LineOperation download = radar ? LineOperation::RadarDownload : LineOperation::CollectorDownload;
    // The header request is the download's first: it takes the line.
    const auto header = [this, download](const QByteArray& request, int waitMs) {
        return Link().Begin(Exchange::Controller(download, request, Reply::DownloadHeader, waitMs).TakingLine());
    };

    if (radar) {
        SetStatusText(Texts().StatusProgress);
        WriteLog(QStringLiteral("Starting data download.\r\n"));
        Progress().SetLayout(ProgressLayout::RadarDownload);
        Statistics().State().DownloadCaption = Progress().Caption();
        Progress().Show();
        Statistics().State().RadarPage = 0;
        if (!header(CollectorDownload::DownloadRequest(2008, 1, 1, 0, 0), RadarHeaderTimeoutMs))
            Progress().Close();
        return;
    }
    const QDate date = DatePicker->date();
    const QTime time = TimePicker->time();
    if (!header(CollectorDownload::DownloadRequest(date.year(), date.month(), date.day(), time.hour(), time.minute()),
                HeaderTimeoutMs))
        return;
    Progress().SetLayout(ProgressLayout::CollectorHeader);
    Progress().Show();
}

// The hidden manual variant: the current table corrected and merged to hours.
void TMainForm::Button1Click()
{
    Statistics().MergeTableToHours();
}

void TMainForm::MenuDataRecalcClick()
{
    DataRecalcForm->ShowModal();
}
