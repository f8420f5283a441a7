// The download button and the controller collector's replies 'l', 'x' and 'v'.
#include "app/MainForm.h"
#include "app/MainFormTexts.h"
#include "app/OperationProgress.h"
#include "config/ParameterExchanges.h"
#include "data/StatisticsDownload.h"
#include "data/StatisticsGrid.h"
#include "link/ControllerLink.h"
#include "link/MaintenanceCommands.h"
#include "link/SignState.h"

#include "app/CodePage.h"
#include "app/Services.h"
#include "data/CollectorDownload.h"
#include "data/DataTableModel.h"
#include "data/DateTimeValue.h"
#include "link/CommandCodes.h"
#include "link/DataCollector.h"
#include "link/ReplyPayload.h"
#include "service/RadarUnitLink.h"

#include <QHeaderView>

#include <utility>

namespace {

constexpr int HeaderTimeoutMs = 20000;
constexpr int RadarHeaderTimeoutMs = 2000;
constexpr int BlockTimeoutMs = 2000;
constexpr int RepaintEveryRows = 40;

} // namespace

bool StatisticsDownload::IsDivoReduCollector() const
{
    return DataCollector::isRadarCollector(form_.Sign().DataCollectorCode);
}

bool StatisticsDownload::IsDetectorLayout() const
{
    return !form_.Texts().Radar4.isEmpty() && form_.Sign().RadarTypeText == form_.Texts().Radar4;
}

QStringList StatisticsDownload::detectorHeaderTexts() const
{
    return CollectorDownload::DetectorHeaderTexts(form_.Texts().StrDetector15Min, form_.Texts().StrDetectorDaily,
                                                  form_.Texts().StrDetectorAnnual, form_.Texts().StrDetectorError);
}

void StatisticsDownload::SetClassHeaders(const QStringList& titles)
{
    for (int i = 0; i < titles.size(); ++i)
        form_.Grid()->SetCell(i + 1, 0, titles[i]);
}

void StatisticsDownload::ShowDetectorHeaderOfSign()
{
    if (IsDetectorLayout() && form_.Grid()->Table().DataRowCount() == 0)
        SetClassHeaders(detectorHeaderTexts());
}

void TMainForm::ButtonDownloadClick()
{
    if (Statistics().State().UnsavedData &&
        !Services::prompter().askYesNo(Texts().NoSave, {}, Prompter::Icon::Warning, Prompter::Default::No))
        return;
    // An Abort, a deferred command, anything armed belongs to the exchange before.
    Link().BeginUserExchange();
    Statistics().State().PageRetries = 0;
    Statistics().State().CollectorRecordsMissing = 0;
    Grid()->ClearData();
    Statistics().State().DataRecords.clear();
    Link().Exchange().CollectorPhase = CollectorDownloadPhase::Header;
    const bool radar = Statistics().IsDivoReduCollector();
    Link().TakeLine(radar ? LineOperation::RadarDownload : LineOperation::CollectorDownload);

    if (radar) {
        SetStatusText(Texts().StatusProgress);
        WriteLog(QStringLiteral("Starting data download.\r\n"));
        Progress().SetLayout(ProgressLayout::RadarDownload);
        Statistics().State().DownloadCaption = Progress().Caption();
        Progress().Show();
        Statistics().State().RadarPage = 0;
        if (!Link().SendRequest(CollectorDownload::DownloadRequest(2008, 1, 1, 0, 0), Reply::DownloadHeader,
                         RadarHeaderTimeoutMs))
            Progress().Close();
        return;
    }
    const QDate date = DatePicker->date();
    const QTime time = TimePicker->time();
    if (!Link().SendRequest(
            CollectorDownload::DownloadRequest(date.year(), date.month(), date.day(), time.hour(), time.minute()),
            Reply::DownloadHeader, HeaderTimeoutMs))
        return;
    Progress().SetLayout(ProgressLayout::CollectorHeader);
    Progress().Show();
}

bool StatisticsDownload::RequestNextDataBlock()
{
    return form_.Link().SendRequest(QByteArray(1, static_cast<char>(Cmd::NextDataBlock)), Reply::DataBlock);
}

void StatisticsDownload::ReplyDownloadHeader(const ReplyPayload& reply)
{
    // Only the header of the download in hand.
    if (form_.Link().Exchange().CollectorPhase != PendingExchange::CollectorDownloadPhase::Header) {
        form_.WriteLog(QStringLiteral("Download header not awaited, dropped.\r\n"));
        return;
    }
    if (EndIfAbortedBeforeRecords(QStringLiteral("Download aborted before its header.\r\n")))
        return;
    const auto header = CollectorDownload::DecodeHeader(reply.bytes());
    if (!header) {
        endBeforeRecords();
        form_.SetStatusText(form_.Texts().StatusError);
        form_.WriteLog(QStringLiteral("Download header of %1 bytes refused.\r\n").arg(reply.size()));
        form_.Prompts().message(form_.Texts().DownloadHeaderError, {}, Prompter::Icon::Error);
        return;
    }

    if (header->PeriodCode <= 2)
        form_.StorePeriod->setText(form_.Parameters().StoringPeriodItemText(header->PeriodCode));
    const QString unit = header->Mph ? QStringLiteral("mph") : QStringLiteral("kmh");
    form_.LabelUnit1->setText(unit);
    form_.LabelUnit2->setText(unit);
    form_.Parameters().ApplySignUnit(header->Mph);
    form_.LabelIdent->setText(CodePage::toUnicode(header->Ident));

    if (IsDivoReduCollector()) {
        // The radar's pages follow; their replies are the radar link's.
        form_.Link().Exchange().CollectorPhase = PendingExchange::CollectorDownloadPhase::Idle;
        form_.RadarUnit().StartRadarPages();
        form_.WriteLog(QStringLiteral("Download command sent...\r\n"));
        form_.StoreAlsoH->setText(QStringLiteral("0"));
        state_.StoringPeriod = header->PeriodCode;
        form_.Progress().ShowPageText();
        return;
    }

    form_.TimeOut.setInterval(BlockTimeoutMs);
    form_.Progress().SetLayout(ProgressLayout::CollectorRecords, header->RecordCount);
    form_.StoreAlsoH->setText(QString::number(header->ClassBound));
    form_.StoreLepcso->setText(QString::number(header->ClassStep));
    SetClassHeaders(IsDetectorLayout() ? detectorHeaderTexts()
                                       : CollectorDownload::ClassHeaderTexts(header->ClassBound, header->ClassStep));
    form_.Link().Exchange().CollectorPhase = PendingExchange::CollectorDownloadPhase::Blocks;
    if (!RequestNextDataBlock())
        EndCollectorDownload();
}

void StatisticsDownload::ReplyDataBlock(const ReplyPayload& reply)
{
    if (form_.Link().Exchange().CollectorPhase != PendingExchange::CollectorDownloadPhase::Blocks) {
        form_.WriteLog(QStringLiteral("Data block not awaited, dropped.\r\n"));
        return;
    }
    // The window closed or Abort pressed: the download ends with the rows it has.
    if (IsDivoReduCollector() || form_.Link().Exchange().AbortDownload) {
        form_.TimeOut.setEnabled(false);
        form_.Link().SetAwaitedReply(0);
        EndCollectorDownload();
        return;
    }
    const auto block = CollectorDownload::DecodeBlock(reply.bytes());
    const int held = block ? static_cast<int>(block->Records.size()) : 0;
    if (!block || held < block->DeclaredCount) {
        state_.CollectorRecordsMissing += block ? block->DeclaredCount - held : 1;
        form_.WriteLog(QStringLiteral("Data block of %1 bytes holds %2 of %3 records.\r\n")
                     .arg(reply.size())
                     .arg(held)
                     .arg(block ? block->DeclaredCount : 0));
    }
    form_.Progress().SetPosition(form_.Progress().Position() + held);
    state_.PageRetries = 0;
    // The next block is asked for first: its bytes cross the line while these rows are built.
    const bool nextAsked = RequestNextDataBlock();

    DataTable& table = form_.Grid()->Table();
    const bool detector = IsDetectorLayout();
    const int rowHeight = std::max(1, form_.AdatokGrid->verticalHeader()->defaultSectionSize());
    const int visibleRows = form_.AdatokGrid->viewport()->height() / rowHeight;
    for (int i = 0; i < held; ++i) {
        const CollectorDownload::RecordBytes& bytes = block->Records[static_cast<size_t>(i)];
        const auto record = CollectorDownload::DecodeRecord(bytes);
        const bool dated = record.Kind != CollectorDownload::RecordKind::InvalidDate;
        // A dated row keeps its time, so that a ".dfs" holds it in the machine-readable form.
        const int row = dated ? table.AppendDataRow(MeasurementRecord{
                                    record.Time, QByteArray(reinterpret_cast<const char*>(bytes.data()), bytes.size())})
                              : table.AppendDataRow();
        if (form_.GridView().GridRedrawOn && table.RowCount() > visibleRows + 2) {
            form_.GridView().SetGridRedraw(false);
            form_.GridView().GridRedrawOn = false;
        }
        if (!form_.GridView().GridRedrawOn && table.RowCount() % RepaintEveryRows == 0)
            form_.FormActivate();
        const QString date = dated ? form_.GridView().GridDateTimeText(record.Time) : QString();
        if (record.Kind == CollectorDownload::RecordKind::Empty)
            form_.WriteLog(QStringLiteral("Empty data record found:  (check data pointer)\r\n"));
        table.SetRow(row, CollectorDownload::RowCells(record, detector, date, form_.Texts().DataRecordError));
    }
    if (!nextAsked)
        EndCollectorDownload();
}

void StatisticsDownload::ReplyDownloadEnd(const ReplyPayload&)
{
    if (form_.Link().Exchange().CollectorPhase != PendingExchange::CollectorDownloadPhase::Blocks) {
        form_.WriteLog(QStringLiteral("Download end not awaited, dropped.\r\n"));
        return;
    }
    EndCollectorDownload();
    if (!form_.CheckBoxDelete->isChecked())
        return;
    // Records the sign announced but did not send would be lost for good.
    if (state_.CollectorRecordsMissing > 0) {
        form_.WriteLog(QStringLiteral("%1 records missing; the sign's data is not erased.\r\n")
                     .arg(state_.CollectorRecordsMissing));
        form_.Prompts().message(form_.Texts().DownloadRecordsMissing, {}, Prompter::Icon::Warning);
        return;
    }
    form_.Prompts().askYesNo(
        form_.Texts().FullEraseConfirm,
        [this](bool yes) {
            if (yes)
                form_.Maintenance().EraseStatisticsConfirmed();
        },
        {}, Prompter::Icon::Warning, Prompter::Default::No);
}

void StatisticsDownload::DataBlockNoAnswer()
{
    if (form_.RadarUnit().RetryPageAfterTimeout())
        return;
    form_.Link().ResetTimeout();
    form_.Link().EndExchange();
    form_.SetStatusText(form_.Texts().StatusTimeout);
    form_.GridView().SetGridRedraw(true);
    form_.GridView().GridRedrawOn = true;
    form_.WriteLog(QStringLiteral("Data download timeout ('x')\r\n"));
    KeepInterruptedDownloadRows(IsDivoReduCollector());
    form_.AdatokGrid->viewport()->repaint();
    form_.Prompts().message(form_.Texts().DownloadInterrupted);
    form_.Progress().Close();
    state_.WarnUnknownRecordFormat = true;
}

void StatisticsDownload::AbortRequested()
{
    const bool collecting = form_.Link().Exchange().CollectorPhase != PendingExchange::CollectorDownloadPhase::Idle;
    const bool pagesAwaited = form_.RadarUnit().RadarPagesAwaited();
    // The radar's paging asked before the first page.
    const bool pagingAsked = form_.Link().Exchange().RadarPagesAfterInfo;
    const bool blockAwaited = form_.TimeOut.Enabled() && form_.Link().AwaitedReply() == Reply::DataBlock;
    if (!collecting && !pagesAwaited && !pagingAsked && !blockAwaited && !state_.ProcessingData)
        return;
    // The download parts see the flag at their next record or page.
    form_.Link().Exchange().AbortDownload = true;
    // A download ends at the reply in flight, or at its timeout when none comes.
    if (collecting || pagesAwaited || pagingAsked)
        return;
    form_.Link().SetAwaitedReply(0);
    form_.TimeOut.setEnabled(false);
}

void StatisticsDownload::endBeforeRecords()
{
    form_.Link().Exchange().CollectorPhase = PendingExchange::CollectorDownloadPhase::Idle;
    form_.Link().Exchange().AbortDownload = false;
    form_.TimeOut.setEnabled(false);
    form_.Link().SetAwaitedReply(0);
    form_.Link().GiveBackLine(LineOperation::CollectorDownload);
    form_.Link().GiveBackLine(LineOperation::RadarDownload);
    form_.Progress().Close();
}

bool StatisticsDownload::EndIfAbortedBeforeRecords(const QString& logLine)
{
    if (!form_.Link().Exchange().AbortDownload)
        return false;
    endBeforeRecords();
    form_.SetStatusText(form_.Texts().StatusFinish);
    form_.WriteLog(logLine);
    form_.Prompts().message(form_.Texts().DownloadAborted);
    return true;
}

void StatisticsDownload::EndCollectorDownload()
{
    form_.Link().Exchange().CollectorPhase = PendingExchange::CollectorDownloadPhase::Idle;
    const bool aborted = std::exchange(form_.Link().Exchange().AbortDownload, false);
    form_.Link().GiveBackLine(LineOperation::CollectorDownload);
    form_.GridView().SetGridRedraw(true);
    form_.GridView().GridRedrawOn = true;
    form_.AdatokGrid->viewport()->update();
    form_.Progress().Close();
    form_.SetStatusText(form_.Texts().StatusFinish);
    state_.UnsavedData = true;
    if (aborted)
        form_.Prompts().message(form_.Texts().DownloadAborted);
}
