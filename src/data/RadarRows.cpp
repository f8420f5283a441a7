// A DivoRedu download's records into table rows: kept as they arrive, then
// built, put on the quarter-hour grid, merged to the storing period and
// marked where the sign restarted. The work itself is plain (RadarRecords,
// RowCorrection); this is the download's side of it.
#include "app/MainForm.h"
#include "link/ControllerLink.h"

#include "app/HandlerGuard.h"
#include "app/MainFormTexts.h"
#include "app/OperationProgress.h"
#include "config/CommonForm.h"
#include "config/ParameterExchanges.h"
#include "config/RadioGroup.h"
#include "data/DataRecalcForm.h"
#include "data/DataTableModel.h"
#include "data/RadarRecords.h"
#include "data/RowCorrection.h"
#include "data/StatisticsDownload.h"
#include "data/StatisticsGrid.h"

#include <QCoreApplication>

namespace {

// Often enough for the bar and the Abort button, seldom enough to cost nothing.
constexpr qint64 RowWorkEventsMs = 40;

void showRowProgress(OperationProgress& progress, ProgressText caption, int maximum, bool abortable)
{
    progress.SetLayout(ProgressLayout::DataProcessing, maximum);
    progress.SetAbortable(abortable);
    progress.SetCaption(progress.Text(caption));
    progress.Show();
}

// The table's unit is what the unit label says.
RowCorrection::Context correctionContext(TMainForm& form)
{
    RowCorrection::Context context;
    context.Kmh = form.LabelUnit1->text() == QStringLiteral("kmh");
    context.GridText = form.GridView().GridDateTimeTexts();
    context.Log = [&form](const QString& line) { form.WriteLog(line); };
    context.Progress = [&form](int position, int maximum) {
        form.Progress().SetMaximum(maximum);
        form.Statistics().RowWorkStep(position);
    };
    return context;
}

} // namespace

void StatisticsDownload::AddRadarRecord(const uint8_t* record, int dataBytes)
{
    if (record == nullptr || record[0] != RadarRecords::RecordMarker || dataBytes < 0)
        return;
    form_.Progress().SetCaption(state_.DownloadCaption);
    const auto decoded =
        RadarRecords::DecodeRecord(QByteArrayView(reinterpret_cast<const char*>(record), 2 + dataBytes));
    if (!decoded) {
        form_.Progress().SetCaption(state_.DownloadCaption + QStringLiteral(" - ") +
                                    form_.Texts().DataRecordError.toLower());
        form_.WriteLog(QStringLiteral("Conversion Error [1]: \r\n"));
        return;
    }
    state_.DataRecords.push_back(*decoded);
}

bool StatisticsDownload::RunRowWork(const std::function<void()>& work)
{
    if (state_.ProcessingData) {
        form_.WriteLog(QStringLiteral("Data processing is already running.\r\n"));
        return false;
    }
    state_.ProcessingData = true;
    form_.GridView().SetGridRedraw(false);
    form_.Grid()->BeginBulkChange();
    // Boxes wait until the rows are done; the user's input goes to the
    // progress window alone, so nothing else can touch the table meanwhile.
    form_.Prompts().hold();
    form_.Progress().BeginModalWork();
    state_.RowWorkEvents.invalidate();
    runGuarded(work);
    state_.ProcessingData = false;
    form_.Progress().Close();
    form_.Progress().EndModalWork();
    form_.Progress().SetMaximum(100);
    form_.Progress().EndDataProcessing();
    form_.Grid()->EndBulkChange();
    form_.GridView().SetGridRedraw(true);
    form_.GridView().GridRedrawOn = true;
    form_.AdatokGrid->viewport()->repaint();
    form_.Prompts().release();
    return true;
}

void StatisticsDownload::RowWorkStep(int position)
{
    // At once the first time, so the window shows before the work is done. The bar
    // moves with the events: a value set for every row repaints it for every row.
    if (state_.RowWorkEvents.isValid() && state_.RowWorkEvents.elapsed() < RowWorkEventsMs)
        return;
    form_.Progress().SetPosition(position);
    QCoreApplication::processEvents();
    state_.RowWorkEvents.start();
}

StatisticsDownload::RowProcessing StatisticsDownload::ProcessRadarRecords()
{
    RowProcessing result = RowProcessing::Busy;
    RunRowWork([&] {
        showRowProgress(form_.Progress(), ProgressText::FillCaption, static_cast<int>(state_.DataRecords.size()),
                        true);

        RadarRecords::BuildContext build;
        build.Unit =
            CommonForm->RadioUnit->ItemIndex() == 1 ? RadarRecords::SpeedUnit::Mph : RadarRecords::SpeedUnit::Kmh;
        build.GridText = form_.GridView().GridDateTimeTexts();
        build.Log = [this](const QString& line) { form_.WriteLog(line); };
        bool aborted = false;
        build.KeepGoing = [this, &aborted](int index) {
            RowWorkStep(index);
            if (!form_.Link().Exchange().AbortDownload)
                return true;
            form_.Link().Exchange().AbortDownload = false;
            aborted = true;
            return false;
        };
        const RadarRecords::BuildResult built =
            RadarRecords::BuildRowsFromRecords(form_.Grid()->Table(), state_.DataRecords, build);
        state_.RecordWarnings = built.Warnings;
        if (built.LastUnitCode == RadarRecords::UnitMph || built.LastUnitCode == RadarRecords::UnitKmh) {
            const bool mph = built.LastUnitCode == RadarRecords::UnitMph;
            form_.StoreLepcso->setText(mph ? QStringLiteral("5") : QStringLiteral("10"));
            form_.LabelUnit1->setText(mph ? QStringLiteral("mph") : QStringLiteral("kmh"));
            form_.LabelUnit2->setText(form_.LabelUnit1->text());
            form_.Parameters().ApplySignUnit(mph);
        }

        // The merges have no Abort: half-merged intervals would be worse than waiting.
        showRowProgress(form_.Progress(), ProgressText::SummaryCaption, form_.Grid()->Table().DataRowCount(), false);
        RowCorrection::Context correction = correctionContext(form_);
        const bool corrected =
            RowCorrection::ProcessDivoReduRows(form_.Grid()->Table(), state_.StoringPeriod,
                                               state_.RecalculationMethod, correction);
        if (correction.DateConversionFailed)
            form_.Prompts().message(form_.Texts().DateConvError);
        result = !corrected ? RowProcessing::NotCorrectable : aborted ? RowProcessing::Aborted : RowProcessing::Done;
    });
    return result;
}

// The hidden manual variant: the current table corrected and merged to hours.
void TMainForm::Button1Click()
{
    RowCorrection::Context correction = correctionContext(*this);
    bool corrected = true;
    const bool ran = Statistics().RunRowWork([&] {
        showRowProgress(Progress(), ProgressText::SummaryCaption, Grid()->Table().DataRowCount(), false);
        constexpr uint8_t HourPeriod = 2;
        corrected =
            RowCorrection::ProcessDivoReduRows(Grid()->Table(), HourPeriod, Statistics().State().RecalculationMethod, correction);
    });
    if (!ran)
        return;
    if (correction.DateConversionFailed)
        Prompts().message(Texts().DateConvError);
    if (!corrected)
        Prompts().message(Texts().Rosszradarfw);
    else
        Statistics().State().UnsavedData = true;
}

void TMainForm::MenuDataRecalcClick()
{
    DataRecalcForm->ShowModal();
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
    // A radar download builds its rows from the records that came, with the same
    // correction and merges as at its end.
    if (radar && !state_.DataRecords.empty()) {
        state_.RadarPage = 0;
        form_.Progress().SetPageText(QString());
        ProcessRadarRecords();
        state_.RejectedRadarRecords = 0;
        state_.RecordWarnings = 0;
    }
    state_.DataRecords.clear();
    if (form_.Grid()->RowCount() > 2)
        state_.UnsavedData = true;
}
