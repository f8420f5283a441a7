// A DivoRedu download's records into table rows: kept as they arrive, then
// built, put on the quarter-hour grid, merged to the storing period and
// marked where the sign restarted. The work itself is plain (RadarRecords,
// RowCorrection); this is the main window's side of it.
#include "app/MainForm.h"

#include "app/HandlerGuard.h"
#include "app/MainFormTexts.h"
#include "config/CommonForm.h"
#include "config/ParameterExchanges.h"
#include "config/RadioGroup.h"
#include "data/DataRecalcForm.h"
#include "data/DataTableModel.h"
#include "data/DownloadState.h"
#include "data/RadarRecords.h"
#include "data/RowCorrection.h"
#include "shell/ProgressForm.h"

#include <QCoreApplication>

namespace {

// Often enough for the bar and the Abort button, seldom enough to cost nothing.
constexpr qint64 RowWorkEventsMs = 40;

void showRowProgress(const QString& caption, int maximum, bool abortable)
{
    ProgressForm->SetLayout(ProgressLayout::DataProcessing, maximum);
    ProgressForm->ButtonAbort->setVisible(abortable);
    ProgressForm->setWindowTitle(caption);
    ProgressForm->show();
}

// The table's unit is what the unit label says.
RowCorrection::Context correctionContext(TMainForm& form)
{
    RowCorrection::Context context;
    context.Kmh = form.LabelUnit1->text() == QStringLiteral("kmh");
    context.GridText = form.GridDateTimeTexts();
    context.Log = [&form](const QString& line) { form.WriteLog(line); };
    context.Progress = [&form](int position, int maximum) {
        ProgressForm->ProgressBar->setMaximum(maximum);
        form.RowWorkStep(position);
    };
    return context;
}

} // namespace

void TMainForm::AddRadarRecord(const uint8_t* record, int dataBytes)
{
    if (record == nullptr || record[0] != RadarRecords::RecordMarker || dataBytes < 0)
        return;
    ProgressForm->setWindowTitle(Download().DownloadCaption);
    const auto decoded =
        RadarRecords::DecodeRecord(QByteArrayView(reinterpret_cast<const char*>(record), 2 + dataBytes));
    if (!decoded) {
        ProgressForm->setWindowTitle(Download().DownloadCaption + QStringLiteral(" - ") +
                                     Texts().DataRecordError.toLower());
        WriteLog(QStringLiteral("Conversion Error [1]: \r\n"));
        return;
    }
    Download().DataRecords.push_back(*decoded);
}

bool TMainForm::RunRowWork(const std::function<void()>& work)
{
    if (Download().ProcessingData) {
        WriteLog(QStringLiteral("Data processing is already running.\r\n"));
        return false;
    }
    Download().ProcessingData = true;
    SetGridRedraw(false);
    Grid()->BeginBulkChange();
    // Boxes wait until the rows are done; the user's input goes to the
    // progress window alone, so nothing else can touch the table meanwhile.
    Prompts.hold();
    ProgressForm->hide();
    ProgressForm->setWindowModality(Qt::ApplicationModal);
    Download().RowWorkEvents.invalidate();
    runGuarded(work);
    Download().ProcessingData = false;
    ProgressForm->close();
    ProgressForm->setWindowModality(Qt::NonModal);
    ProgressForm->ProgressBar->setRange(0, 100);
    ProgressForm->LabelSumm->setVisible(false);
    ProgressForm->setWindowTitle(ProgressForm->ProgressFormCaption);
    Grid()->EndBulkChange();
    SetGridRedraw(true);
    GridRedrawOn = true;
    AdatokGrid->viewport()->repaint();
    Prompts.release();
    return true;
}

void TMainForm::RowWorkStep(int position)
{
    // At once the first time, so the window shows before the work is done. The bar
    // moves with the events: a value set for every row repaints it for every row.
    if (Download().RowWorkEvents.isValid() && Download().RowWorkEvents.elapsed() < RowWorkEventsMs)
        return;
    ProgressForm->ProgressBar->setValue(position);
    QCoreApplication::processEvents();
    Download().RowWorkEvents.start();
}

TMainForm::RowProcessing TMainForm::ProcessRadarRecords()
{
    RowProcessing result = RowProcessing::Busy;
    RunRowWork([&] {
        showRowProgress(ProgressForm->ProgressFormFillCaption, static_cast<int>(Download().DataRecords.size()), true);

        RadarRecords::BuildContext build;
        build.Unit =
            CommonForm->RadioUnit->ItemIndex() == 1 ? RadarRecords::SpeedUnit::Mph : RadarRecords::SpeedUnit::Kmh;
        build.GridText = GridDateTimeTexts();
        build.Log = [this](const QString& line) { WriteLog(line); };
        bool aborted = false;
        build.KeepGoing = [this, &aborted](int index) {
            RowWorkStep(index);
            if (!Exchange.AbortDownload)
                return true;
            Exchange.AbortDownload = false;
            aborted = true;
            return false;
        };
        const RadarRecords::BuildResult built =
            RadarRecords::BuildRowsFromRecords(Grid()->Table(), Download().DataRecords, build);
        Download().RecordWarnings = built.Warnings;
        if (built.LastUnitCode == RadarRecords::UnitMph || built.LastUnitCode == RadarRecords::UnitKmh) {
            const bool mph = built.LastUnitCode == RadarRecords::UnitMph;
            StoreLepcso->setText(mph ? QStringLiteral("5") : QStringLiteral("10"));
            LabelUnit1->setText(mph ? QStringLiteral("mph") : QStringLiteral("kmh"));
            LabelUnit2->setText(LabelUnit1->text());
            Parameters().ApplySignUnit(mph);
        }

        // The merges have no Abort: half-merged intervals would be worse than waiting.
        showRowProgress(ProgressForm->ProgressFormSummCaption, Grid()->Table().DataRowCount(), false);
        RowCorrection::Context correction = correctionContext(*this);
        const bool corrected = RowCorrection::ProcessDivoReduRows(Grid()->Table(), Download().StoringPeriod,
                                                                  Download().RecalculationMethod, correction);
        if (correction.DateConversionFailed)
            Prompts.message(Texts().DateConvError);
        result = !corrected ? RowProcessing::NotCorrectable : aborted ? RowProcessing::Aborted : RowProcessing::Done;
    });
    return result;
}

// The hidden manual variant: the current table corrected and merged to hours.
void TMainForm::Button1Click()
{
    RowCorrection::Context correction = correctionContext(*this);
    bool corrected = true;
    const bool ran = RunRowWork([&] {
        showRowProgress(ProgressForm->ProgressFormSummCaption, Grid()->Table().DataRowCount(), false);
        constexpr uint8_t HourPeriod = 2;
        corrected =
            RowCorrection::ProcessDivoReduRows(Grid()->Table(), HourPeriod, Download().RecalculationMethod, correction);
    });
    if (!ran)
        return;
    if (correction.DateConversionFailed)
        Prompts.message(Texts().DateConvError);
    if (!corrected)
        Prompts.message(Texts().Rosszradarfw);
    else
        Download().UnsavedData = true;
}

void TMainForm::MenuDataRecalcClick()
{
    DataRecalcForm->ShowModal();
}

void TMainForm::SetRecalculationMethod(int value)
{
    Download().RecalculationMethod = value == 1 ? 1 : 0;
}

int TMainForm::GetRecalculationMethod() const
{
    return Download().RecalculationMethod;
}
