// The statistics download: the controller collector's replies 'l', 'x' and 'v', and a
// DivoRedu download's records into table rows: kept as they arrive, then built, put on
// the quarter-hour grid, merged to the storing period and marked where the sign
// restarted. The work on the rows itself is plain (RadarRecords, RowCorrection); this is
// the download's side of it.
#include "data/StatisticsDownload.h"

#include "app/CodePage.h"
#include "app/DeferredPrompts.h"
#include "app/HandlerGuard.h"
#include "app/MainFormTexts.h"
#include "app/OperationProgress.h"
#include "app/ReportSink.h"
#include "app/Services.h"
#include "app/VclTimer.h"
#include "config/CommonForm.h"
#include "config/ParameterExchanges.h"
#include "config/RadioGroup.h"
#include "data/CollectorDownload.h"
#include "data/DataTableModel.h"
#include "data/RadarRecords.h"
#include "data/RowCorrection.h"
#include "data/StatisticsGrid.h"
#include "link/CommandCodes.h"
#include "link/ControllerLink.h"
#include "link/DataCollector.h"
#include "link/MaintenanceCommands.h"
#include "link/ReplyPayload.h"
#include "link/SignState.h"
#include "link/SignText.h"
#include "service/RadarUnitLink.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>

#include <utility>

namespace {

constexpr int BlockTimeoutMs = 2000;
// How long an aborted download still waits for the reply on its way.
constexpr int AbortWaitMs = 1000;
constexpr int RepaintEveryRows = 40;
// Often enough for the bar and the Abort button, seldom enough to cost nothing.
constexpr qint64 RowWorkEventsMs = 40;

void showRowProgress(OperationProgress& progress, ProgressText caption, int maximum, bool abortable)
{
    progress.SetLayout(ProgressLayout::DataProcessing, maximum);
    progress.SetAbortable(abortable);
    progress.SetCaption(progress.Text(caption));
    progress.Show();
}

} // namespace

StatisticsDownload::StatisticsDownload(ReportSink& report, ControllerLink& link, const SignState& sign,
                                       DataTableModel& table, const DownloadWidgets& widgets,
                                       StatisticsGrid& gridView, RadarUnitLink& radar,
                                       MaintenanceCommands& maintenance, std::function<void()> formActivate)
    : report_(report),
      link_(link),
      sign_(sign),
      table_(table),
      widgets_(widgets),
      gridView_(gridView),
      radar_(radar),
      maintenance_(maintenance),
      formActivate_(std::move(formActivate))
{
    quietTimer_.setOnTimer([this] { heldAnswerQuiet(); });
}

void StatisticsDownload::ConnectParts(ParameterExchanges& parameters)
{
    parameters_ = &parameters;
}

bool StatisticsDownload::IsDivoReduCollector() const
{
    return DataCollector::isRadarCollector(sign_.DataCollectorCode);
}

bool StatisticsDownload::IsDetectorLayout() const
{
    return !report_.Texts().Radar4.isEmpty() && sign_.RadarTypeText == report_.Texts().Radar4;
}

QStringList StatisticsDownload::detectorHeaderTexts() const
{
    const MainFormTexts& texts = report_.Texts();
    return CollectorDownload::DetectorHeaderTexts(texts.StrDetector15Min, texts.StrDetectorDaily,
                                                  texts.StrDetectorAnnual, texts.StrDetectorError);
}

void StatisticsDownload::SetClassHeaders(const QStringList& titles)
{
    for (int i = 0; i < titles.size(); ++i)
        table_.SetCell(i + 1, 0, titles[i]);
}

void StatisticsDownload::ShowHeaderOfSign()
{
    if (table_.Table().DataRowCount() == 0)
        SetClassHeaders(IsDetectorLayout() ? detectorHeaderTexts() : report_.Texts().GridClassTitles);
}

bool StatisticsDownload::RequestNextDataBlock(int waitMs)
{
    return link_.SendRequest(LineOperation::CollectorDownload, QByteArray(1, static_cast<char>(Cmd::NextDataBlock)),
                             Reply::DataBlock, waitMs);
}

void StatisticsDownload::ReplyDownloadHeader(const ReplyPayload& reply)
{
    // Only the header of the download in hand.
    if (state_.CollectorPhase != DownloadState::CollectorDownloadPhase::Header) {
        report_.WriteLog(QStringLiteral("Download header not awaited, dropped.\r\n"));
        return;
    }
    if (EndIfAbortedBeforeRecords(QStringLiteral("Download aborted before its header.\r\n")))
        return;
    const auto header = CollectorDownload::DecodeHeader(reply.bytes());
    if (!header) {
        endBeforeRecords();
        report_.SetStatusText(report_.Texts().StatusError);
        report_.WriteLog(QStringLiteral("Download header of %1 bytes refused.\r\n").arg(reply.size()));
        report_.Prompts().message(report_.Texts().DownloadHeaderError, {}, Prompter::Icon::Error);
        return;
    }

    StoredDataPanel& panel = widgets_.Panel;
    if (header->PeriodCode <= 2)
        panel.StorePeriod.setText(parameters_->StoringPeriodItemText(header->PeriodCode));
    const QString unit = header->Mph ? QStringLiteral("mph") : QStringLiteral("kmh");
    panel.LabelUnit1.setText(unit);
    panel.LabelUnit2.setText(unit);
    parameters_->ApplySignUnit(header->Mph);
    panel.LabelIdent.setText(SignText::visible(CodePage::toUnicode(header->Ident)));

    if (IsDivoReduCollector()) {
        // The radar's pages follow; their replies are the radar link's.
        state_.CollectorPhase = DownloadState::CollectorDownloadPhase::Idle;
        state_.Answers.Clear();
        radar_.StartRadarPages();
        report_.WriteLog(QStringLiteral("Download command sent...\r\n"));
        panel.StoreAlsoH.setText(QStringLiteral("0"));
        state_.StoringPeriod = header->PeriodCode;
        report_.Progress().ShowPageText();
        return;
    }

    report_.Progress().SetLayout(ProgressLayout::CollectorRecords, header->RecordCount);
    panel.StoreAlsoH.setText(QString::number(header->ClassBound));
    panel.StoreLepcso.setText(QString::number(header->ClassStep));
    SetClassHeaders(IsDetectorLayout() ? detectorHeaderTexts()
                                       : CollectorDownload::ClassHeaderTexts(header->ClassBound, header->ClassStep));
    state_.CollectorPhase = DownloadState::CollectorDownloadPhase::Blocks;
    state_.Answers.Clear();
    // The blocks after it keep its wait.
    if (!RequestNextDataBlock(BlockTimeoutMs))
        EndCollectorDownload();
}

void StatisticsDownload::ReplyDataBlock(const ReplyPayload& reply)
{
    if (state_.CollectorPhase != DownloadState::CollectorDownloadPhase::Blocks) {
        report_.WriteLog(QStringLiteral("Data block not awaited, dropped.\r\n"));
        return;
    }
    if (IsDivoReduCollector()) {
        link_.Answered();
        EndCollectorDownload();
        return;
    }
    if (!TakeAnswer(reply.bytes())) {
        // The generic handling took it for the awaited reply; the request in hand still waits.
        link_.AwaitAgain(Reply::DataBlock);
        report_.SetStatusText(report_.Texts().StatusProgress);
        return;
    }
    takeDataBlock(reply.bytes());
}

void StatisticsDownload::takeDataBlock(QByteArrayView payload)
{
    // The window closed or Abort pressed: this block is the last; its rows are kept too.
    const bool stopHere = state_.AbortDownload;
    if (stopHere)
        link_.Answered();
    state_.PageRetries = 0;
    // The next block is asked for first: its bytes cross the line while these rows are built.
    const bool nextAsked = !stopHere && RequestNextDataBlock();
    appendBlockRows(CollectorDownload::DecodeBlock(payload), payload.size());
    if (!nextAsked)
        EndCollectorDownload();
}

void StatisticsDownload::appendBlockRows(const std::optional<CollectorDownload::Block>& block, qsizetype payloadSize)
{
    const int held = block ? static_cast<int>(block->Records.size()) : 0;
    if (!block || held < block->DeclaredCount) {
        state_.CollectorRecordsMissing += block ? block->DeclaredCount - held : 1;
        report_.WriteLog(QStringLiteral("Data block of %1 bytes holds %2 of %3 records.\r\n")
                             .arg(payloadSize)
                             .arg(held)
                             .arg(block ? block->DeclaredCount : 0));
    }
    report_.Progress().SetPosition(report_.Progress().Position() + held);

    DataTable& table = table_.Table();
    const bool detector = IsDetectorLayout();
    QTableView& grid = widgets_.AdatokGrid;
    const int rowHeight = std::max(1, grid.verticalHeader()->defaultSectionSize());
    const int visibleRows = grid.viewport()->height() / rowHeight;
    for (int i = 0; i < held; ++i) {
        const CollectorDownload::RecordBytes& bytes = block->Records[static_cast<size_t>(i)];
        const auto record = CollectorDownload::DecodeRecord(bytes);
        const bool dated = record.Kind != CollectorDownload::RecordKind::InvalidDate;
        // A dated row keeps its time, so that a ".dfs" holds it in the machine-readable form.
        const int row = dated ? table.AppendDataRow(MeasurementRecord{
                                    record.Time, QByteArray(reinterpret_cast<const char*>(bytes.data()), bytes.size())})
                              : table.AppendDataRow();
        if (gridView_.GridRedrawOn && table.RowCount() > visibleRows + 2) {
            gridView_.SetGridRedraw(false);
            gridView_.GridRedrawOn = false;
        }
        if (!gridView_.GridRedrawOn && table.RowCount() % RepaintEveryRows == 0)
            formActivate_();
        const QString date = dated ? gridView_.GridDateTimeText(record.Time) : QString();
        if (record.Kind == CollectorDownload::RecordKind::Empty)
            report_.WriteLog(QStringLiteral("Empty data record found:  (check data pointer)\r\n"));
        table.SetRow(row, CollectorDownload::RowCells(record, detector, date, report_.Texts().DataRecordError));
    }
}

// ---- answers equal to one already taken

bool StatisticsDownload::TakeAnswer(QByteArrayView answer)
{
    const HeldAnswer::Outcome outcome = state_.Answers.Answer(answer);
    if (outcome.HeldWasCopy)
        report_.WriteLog(QStringLiteral("A copy of an earlier answer dropped: a second answer to the same request came.\r\n"));
    quietTimer_.setEnabled(false);
    if (outcome.Take)
        return true;
    report_.WriteLog(QStringLiteral("An answer equal to an earlier one held back until the line shows what it is.\r\n"));
    // Its own quiet wait from now.
    quietTimer_.setInterval(HeldAnswer::QuietMs(answer.size()));
    quietTimer_.setEnabled(true);
    return false;
}

void StatisticsDownload::EndAnswered()
{
    quietTimer_.setEnabled(false);
    if (state_.Answers.OtherAnswer())
        report_.WriteLog(QStringLiteral("A copy of an earlier answer dropped: the download's end came.\r\n"));
}

void StatisticsDownload::StopQuietWait()
{
    quietTimer_.setEnabled(false);
}

void StatisticsDownload::heldAnswerQuiet()
{
    quietTimer_.setEnabled(false);
    if (!state_.Answers.Holding())
        return;
    // What the port holds is read first: an answer on its way is no quiet line, and one that
    // came meanwhile has decided the held answer itself.
    if (!link_.LineQuiet()) {
        quietTimer_.setEnabled(state_.Answers.Holding());
        return;
    }
    const bool radar = link_.LineHolder() == LineOperation::RadarDownload;
    const bool awaited = radar ? radar_.RadarPagesAwaited()
                               : link_.AwaitedReply() == Reply::DataBlock &&
                                     state_.CollectorPhase == DownloadState::CollectorDownloadPhase::Blocks;
    // Otherwise the download's own end keeps it.
    if (!state_.Answers.Holding() || !awaited)
        return;
    const QByteArray held = *state_.Answers.TakeHeld();
    report_.WriteLog(QStringLiteral("The line stayed quiet: the answer held back was real, taken.\r\n"));
    link_.Answered();
    if (radar) {
        radar_.RadarPageReply(held);
        return;
    }
    takeDataBlock(held);
}

void StatisticsDownload::KeepHeldAnswer(bool radar)
{
    quietTimer_.setEnabled(false);
    const std::optional<QByteArray> held = state_.Answers.TakeHeld();
    state_.Answers.Clear();
    if (!held)
        return;
    // Never shown to be a copy: dropping it could lose real records.
    report_.WriteLog(QStringLiteral("The download ended while an answer equal to an earlier one was held back: "
                                    "its records are kept, unconfirmed.\r\n"));
    if (radar)
        radar_.KeepPageRecords(*held);
    else
        appendBlockRows(CollectorDownload::DecodeBlock(*held), held->size());
}

void StatisticsDownload::ReplyDownloadEnd(const ReplyPayload&)
{
    if (state_.CollectorPhase != DownloadState::CollectorDownloadPhase::Blocks) {
        report_.WriteLog(QStringLiteral("Download end not awaited, dropped.\r\n"));
        return;
    }
    EndAnswered();
    EndCollectorDownload();
    if (!widgets_.CheckBoxDelete.isChecked())
        return;
    // Records the sign announced but did not send would be lost for good.
    if (state_.CollectorRecordsMissing > 0) {
        report_.WriteLog(QStringLiteral("%1 records missing; the sign's data is not erased.\r\n")
                             .arg(state_.CollectorRecordsMissing));
        report_.Prompts().message(report_.Texts().DownloadRecordsMissing, {}, Prompter::Icon::Warning);
        return;
    }
    report_.Prompts().askYesNo(
        report_.Texts().FullEraseConfirm,
        [this](bool yes) {
            if (yes)
                maintenance_.EraseStatisticsConfirmed();
        },
        {}, Prompter::Icon::Warning, Prompter::Default::No);
}

void StatisticsDownload::DataBlockNoAnswer()
{
    if (radar_.RetryPageAfterTimeout())
        return;
    EndInterruptedDownload(QStringLiteral("Data download timeout ('x')\r\n"));
}

void StatisticsDownload::EndInterruptedDownload(const QString& logLine)
{
    endInterrupted(IsDivoReduCollector(), report_.Texts().StatusTimeout, logLine, report_.Texts().DownloadInterrupted);
}

bool StatisticsDownload::EndAbortedDownload()
{
    const LineOperation holder = link_.LineHolder();
    if (!state_.AbortDownload || !LineOwner::fillsTable(holder))
        return false;
    endInterrupted(holder == LineOperation::RadarDownload, report_.Texts().StatusFinish,
                   QStringLiteral("Download aborted; the reply awaited did not come.\r\n"),
                   report_.Texts().DownloadAborted);
    return true;
}

void StatisticsDownload::endInterrupted(bool radar, const QString& status, const QString& logLine,
                                        const QString& message)
{
    // Nothing of the exchange stays armed: a late reply answers nothing, and the line is free.
    link_.Interrupted();
    link_.EndExchange();
    report_.SetStatusText(status);
    gridView_.SetGridRedraw(true);
    gridView_.GridRedrawOn = true;
    report_.WriteLog(logLine);
    KeepInterruptedDownloadRows(radar);
    widgets_.AdatokGrid.viewport()->repaint();
    report_.Prompts().message(message);
    report_.Progress().Close();
    state_.WarnUnknownRecordFormat = true;
}

void StatisticsDownload::AbortRequested()
{
    const bool collecting = state_.CollectorPhase != DownloadState::CollectorDownloadPhase::Idle;
    const bool pagesAwaited = radar_.RadarPagesAwaited();
    // The radar's paging asked before the first page.
    const bool pagingAsked = link_.Exchange().RadarPagesAfterInfo;
    const bool blockAwaited = link_.WaitRunning() && link_.AwaitedReply() == Reply::DataBlock;
    if (!collecting && !pagesAwaited && !pagingAsked && !blockAwaited && !state_.ProcessingData)
        return;
    // The download parts see the flag at their next record or page.
    state_.AbortDownload = true;
    if (collecting || pagesAwaited || pagingAsked) {
        // The reply on its way ends the download, its rows kept too; a sign gone silent
        // does so within about a second, not at the end of a wait of many seconds.
        if (link_.WaitRunning())
            link_.ShortenReplyWait(AbortWaitMs);
        else
            EndAbortedDownload();
        return;
    }
    // Nothing is awaited any more; the interval stays as it is.
    link_.Answered();
}

void StatisticsDownload::endBeforeRecords()
{
    state_.CollectorPhase = DownloadState::CollectorDownloadPhase::Idle;
    state_.AbortDownload = false;
    // Nothing awaited, and a short wait of an Abort is no interval for later requests.
    link_.Interrupted();
    link_.GiveBackLine(LineOperation::CollectorDownload);
    link_.GiveBackLine(LineOperation::RadarDownload);
    report_.Progress().Close();
}

bool StatisticsDownload::EndIfAbortedBeforeRecords(const QString& logLine)
{
    if (!state_.AbortDownload)
        return false;
    endBeforeRecords();
    report_.SetStatusText(report_.Texts().StatusFinish);
    report_.WriteLog(logLine);
    report_.Prompts().message(report_.Texts().DownloadAborted);
    return true;
}

void StatisticsDownload::EndCollectorDownload()
{
    KeepHeldAnswer(false);
    state_.CollectorPhase = DownloadState::CollectorDownloadPhase::Idle;
    const bool aborted = std::exchange(state_.AbortDownload, false);
    link_.GiveBackLine(LineOperation::CollectorDownload);
    gridView_.SetGridRedraw(true);
    gridView_.GridRedrawOn = true;
    widgets_.AdatokGrid.viewport()->update();
    report_.Progress().Close();
    report_.SetStatusText(report_.Texts().StatusFinish);
    state_.UnsavedData = true;
    if (!aborted)
        return;
    // The Abort's short wait is no interval for the requests after it.
    link_.Interrupted();
    report_.Prompts().message(report_.Texts().DownloadAborted);
}

// ---- radar records into rows

RowCorrection::Context StatisticsDownload::correctionContext()
{
    RowCorrection::Context context;
    // The table's unit is what the unit label says.
    context.Kmh = widgets_.Panel.LabelUnit1.text() == QStringLiteral("kmh");
    context.GridText = gridView_.GridDateTimeTexts();
    context.Log = [this](const QString& line) { report_.WriteLog(line); };
    context.Progress = [this](int position, int maximum) {
        report_.Progress().SetMaximum(maximum);
        RowWorkStep(position);
    };
    return context;
}

void StatisticsDownload::AddRadarRecord(const uint8_t* record, int dataBytes)
{
    if (record == nullptr || record[0] != RadarRecords::RecordMarker || dataBytes < 0)
        return;
    report_.Progress().SetCaption(state_.DownloadCaption);
    const auto decoded =
        RadarRecords::DecodeRecord(QByteArrayView(reinterpret_cast<const char*>(record), 2 + dataBytes));
    if (!decoded) {
        report_.Progress().SetCaption(state_.DownloadCaption + QStringLiteral(" - ") +
                                      report_.Texts().DataRecordError.toLower());
        report_.WriteLog(QStringLiteral("Conversion Error [1]: \r\n"));
        return;
    }
    state_.DataRecords.push_back(*decoded);
}

bool StatisticsDownload::RunRowWork(const std::function<void()>& work)
{
    if (state_.ProcessingData) {
        report_.WriteLog(QStringLiteral("Data processing is already running.\r\n"));
        return false;
    }
    OperationProgress& progress = report_.Progress();
    state_.ProcessingData = true;
    gridView_.SetGridRedraw(false);
    table_.BeginBulkChange();
    // Boxes wait until the rows are done; the user's input goes to the
    // progress window alone, so nothing else can touch the table meanwhile.
    report_.Prompts().hold();
    progress.BeginModalWork();
    state_.RowWorkEvents.invalidate();
    runGuarded(work);
    state_.ProcessingData = false;
    progress.Close();
    progress.EndModalWork();
    progress.SetMaximum(100);
    progress.EndDataProcessing();
    table_.EndBulkChange();
    gridView_.SetGridRedraw(true);
    gridView_.GridRedrawOn = true;
    widgets_.AdatokGrid.viewport()->repaint();
    report_.Prompts().release();
    return true;
}

void StatisticsDownload::RowWorkStep(int position)
{
    // At once the first time, so the window shows before the work is done. The bar
    // moves with the events: a value set for every row repaints it for every row.
    if (state_.RowWorkEvents.isValid() && state_.RowWorkEvents.elapsed() < RowWorkEventsMs)
        return;
    report_.Progress().SetPosition(position);
    QCoreApplication::processEvents();
    state_.RowWorkEvents.start();
}

StatisticsDownload::RowProcessing StatisticsDownload::ProcessRadarRecords()
{
    RowProcessing result = RowProcessing::Busy;
    const size_t received = state_.DataRecords.size();
    RunRowWork([&] {
        showRowProgress(report_.Progress(), ProgressText::FillCaption, static_cast<int>(state_.DataRecords.size()),
                        true);

        RadarRecords::BuildContext build;
        build.Unit =
            CommonForm->RadioUnit->ItemIndex() == 1 ? RadarRecords::SpeedUnit::Mph : RadarRecords::SpeedUnit::Kmh;
        build.GridText = gridView_.GridDateTimeTexts();
        build.Log = [this](const QString& line) { report_.WriteLog(line); };
        bool aborted = false;
        build.KeepGoing = [this, &aborted](int index) {
            RowWorkStep(index);
            if (!state_.AbortDownload)
                return true;
            state_.AbortDownload = false;
            aborted = true;
            return false;
        };
        const RadarRecords::BuildResult built =
            RadarRecords::BuildRowsFromRecords(table_.Table(), state_.DataRecords, build);
        state_.RecordWarnings = built.Warnings;
        if (built.LastUnitCode == RadarRecords::UnitMph || built.LastUnitCode == RadarRecords::UnitKmh) {
            const bool mph = built.LastUnitCode == RadarRecords::UnitMph;
            StoredDataPanel& panel = widgets_.Panel;
            panel.StoreLepcso.setText(mph ? QStringLiteral("5") : QStringLiteral("10"));
            panel.LabelUnit1.setText(mph ? QStringLiteral("mph") : QStringLiteral("kmh"));
            panel.LabelUnit2.setText(panel.LabelUnit1.text());
            parameters_->ApplySignUnit(mph);
        }

        // The merges have no Abort: half-merged intervals would be worse than waiting.
        showRowProgress(report_.Progress(), ProgressText::SummaryCaption, table_.Table().DataRowCount(), false);
        RowCorrection::Context correction = correctionContext();
        const bool corrected = RowCorrection::ProcessDivoReduRows(table_.Table(), state_.StoringPeriod,
                                                                  state_.RecalculationMethod, correction);
        if (correction.DateConversionFailed)
            report_.Prompts().message(report_.Texts().DateConvError);
        result = !corrected ? RowProcessing::NotCorrectable : aborted ? RowProcessing::Aborted : RowProcessing::Done;
    });
    if (result == RowProcessing::Aborted)
        reportRowsCut(received);
    return result;
}

void StatisticsDownload::reportRowsCut(size_t received)
{
    // The records the user stopped from being built stay aside, the oldest first.
    const std::vector<MeasurementRecord>& unbuilt = state_.DataRecords;
    state_.UnsavedData = true;
    report_.SetStatusText(report_.Texts().StatusProcessingStopped);
    const QString from = unbuilt.empty() ? QString() : gridView_.GridDateTimeText(unbuilt.front().Time);
    report_.WriteLog(QStringLiteral("Data processing stopped: %1 of %2 records not built into rows.\r\n")
                         .arg(unbuilt.size())
                         .arg(received));
    report_.Prompts().message(report_.Texts()
                                  .RowProcessingStopped.arg(received - unbuilt.size())
                                  .arg(received)
                                  .arg(unbuilt.size())
                                  .arg(from),
                              {}, Prompter::Icon::Warning);
}

void StatisticsDownload::MergeTableToHours()
{
    RowCorrection::Context correction = correctionContext();
    bool corrected = true;
    const bool ran = RunRowWork([&] {
        showRowProgress(report_.Progress(), ProgressText::SummaryCaption, table_.Table().DataRowCount(), false);
        constexpr uint8_t HourPeriod = 2;
        corrected =
            RowCorrection::ProcessDivoReduRows(table_.Table(), HourPeriod, state_.RecalculationMethod, correction);
    });
    if (!ran)
        return;
    if (correction.DateConversionFailed)
        report_.Prompts().message(report_.Texts().DateConvError);
    if (!corrected)
        report_.Prompts().message(report_.Texts().Rosszradarfw);
    else
        state_.UnsavedData = true;
}

void StatisticsDownload::SetRecalculationMethod(int value)
{
    state_.RecalculationMethod = value == 1 ? 1 : 0;
}

int StatisticsDownload::GetRecalculationMethod() const
{
    return state_.RecalculationMethod;
}

void StatisticsDownload::KeepInterruptedDownloadRows(bool radar)
{
    KeepHeldAnswer(radar);
    // A radar download builds its rows from the records that came, with the same
    // correction and merges as at its end.
    if (radar && !state_.DataRecords.empty()) {
        state_.RadarPage = 0;
        report_.Progress().SetPageText(QString());
        ProcessRadarRecords();
        state_.RejectedRadarRecords = 0;
        state_.RecordWarnings = 0;
    }
    state_.DataRecords.clear();
    if (table_.RowCount() > 2)
        state_.UnsavedData = true;
}
