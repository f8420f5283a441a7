// A DivoRedu download's records into table rows: kept as they arrive, then
// built, put on the quarter-hour grid, merged to the storing period and
// marked where the sign restarted. The work itself is plain (RadarRecords,
// RowCorrection); this is the main window's side of it.
#include "app/MainForm.h"

#include "app/HandlerGuard.h"
#include "config/CommonForm.h"
#include "config/RadioGroup.h"
#include "data/DataRecalcForm.h"
#include "data/DataTableModel.h"
#include "data/RadarRecords.h"
#include "data/RowCorrection.h"
#include "shell/ProgressForm.h"

#include <QCoreApplication>

namespace {

// Often enough for the bar and the Abort button, seldom enough to cost nothing.
constexpr qint64 RowWorkEventsMs = 40;

} // namespace

void TMainForm::AddRadarRecord(const uint8_t* record, int dataBytes)
{
    if (record == nullptr || record[0] != RadarRecords::RecordMarker || dataBytes < 0)
        return;
    ProgressForm->setWindowTitle(DownloadCaption);
    const auto decoded =
        RadarRecords::DecodeRecord(QByteArrayView(reinterpret_cast<const char*>(record), 2 + dataBytes));
    if (!decoded) {
        ProgressForm->setWindowTitle(DownloadCaption + QStringLiteral(" - ") + DataRecordError.toLower());
        WriteLog(QStringLiteral("Conversion Error [1]: \r\n"));
        return;
    }
    DataRecords.push_back(*decoded);
}

bool TMainForm::RunRowWork(const std::function<void()>& work)
{
    if (ProcessingData) {
        WriteLog(QStringLiteral("Data processing is already running.\r\n"));
        return false;
    }
    ProcessingData = true;
    SetGridRedraw(false);
    // Boxes wait until the rows are done; the user's input goes to the
    // progress window alone, so nothing else can touch the table meanwhile.
    Prompts.hold();
    ProgressForm->hide();
    ProgressForm->setWindowModality(Qt::ApplicationModal);
    RowWorkEvents.invalidate();
    runGuarded(work);
    ProcessingData = false;
    ProgressForm->close();
    ProgressForm->setWindowModality(Qt::NonModal);
    ProgressForm->ProgressBar->setRange(0, 100);
    ProgressForm->LabelSumm->setVisible(false);
    ProgressForm->setWindowTitle(ProgressForm->ProgressFormCaption);
    SetGridRedraw(true);
    GridRedrawOn = true;
    AdatokGrid->viewport()->repaint();
    Prompts.release();
    return true;
}

void TMainForm::RowWorkStep(int position)
{
    ProgressForm->ProgressBar->setValue(position);
    // At once the first time, so the window shows before the work is done.
    if (RowWorkEvents.isValid() && RowWorkEvents.elapsed() < RowWorkEventsMs)
        return;
    QCoreApplication::processEvents();
    RowWorkEvents.start();
}

TMainForm::RowProcessing TMainForm::ProcessRadarRecords()
{
    RowProcessing result = RowProcessing::Busy;
    const auto gridText = [this](double time) { return GridDateTimeText(time); };
    const auto log = [this](const QString& line) { WriteLog(line); };
    RunRowWork([&] {
        ProgressForm->SetLayout(ProgressLayout::DataProcessing, static_cast<int>(DataRecords.size()));
        ProgressForm->ButtonAbort->setVisible(true);
        ProgressForm->setWindowTitle(ProgressForm->ProgressFormFillCaption);
        ProgressForm->show();

        RadarRecords::BuildContext build;
        build.Unit =
            CommonForm->RadioUnit->ItemIndex() == 1 ? RadarRecords::SpeedUnit::Mph : RadarRecords::SpeedUnit::Kmh;
        build.GridText = gridText;
        build.Log = log;
        bool aborted = false;
        build.KeepGoing = [this, &aborted](int index) {
            RowWorkStep(index);
            if (!AbortDownload)
                return true;
            AbortDownload = false;
            aborted = true;
            return false;
        };
        const RadarRecords::BuildResult built =
            RadarRecords::BuildRowsFromRecords(Grid()->Table(), DataRecords, build);
        RecordWarnings = built.Warnings;
        if (built.LastUnitCode == RadarRecords::UnitMph || built.LastUnitCode == RadarRecords::UnitKmh) {
            const bool mph = built.LastUnitCode == RadarRecords::UnitMph;
            StoreLepcso->setText(mph ? QStringLiteral("5") : QStringLiteral("10"));
            LabelUnit1->setText(mph ? QStringLiteral("mph") : QStringLiteral("kmh"));
            LabelUnit2->setText(LabelUnit1->text());
            ApplySignUnit(mph);
        }

        // The merges have no Abort: half-merged intervals would be worse than waiting.
        ProgressForm->ButtonAbort->setVisible(false);
        ProgressForm->setWindowTitle(ProgressForm->ProgressFormSummCaption);
        RowCorrection::Context correction;
        correction.Kmh = LabelUnit1->text() == QStringLiteral("kmh");
        correction.GridText = gridText;
        correction.Log = log;
        correction.Progress = [this](int position, int maximum) {
            ProgressForm->ProgressBar->setMaximum(maximum);
            RowWorkStep(position);
        };
        const bool corrected =
            RowCorrection::ProcessDivoReduRows(Grid()->Table(), StoringPeriod, RecalculationMethod, correction);
        if (correction.DateConversionFailed)
            Prompts.message(DateConvError);
        result = !corrected ? RowProcessing::NotCorrectable : aborted ? RowProcessing::Aborted : RowProcessing::Done;
    });
    return result;
}

// The hidden manual variant: the current table corrected and merged to hours.
void TMainForm::Button1Click()
{
    RowCorrection::Context correction;
    correction.Kmh = LabelUnit1->text() == QStringLiteral("kmh");
    correction.GridText = [this](double time) { return GridDateTimeText(time); };
    correction.Log = [this](const QString& line) { WriteLog(line); };
    correction.Progress = [this](int position, int maximum) {
        ProgressForm->ProgressBar->setMaximum(maximum);
        RowWorkStep(position);
    };
    bool corrected = true;
    const bool ran = RunRowWork([&] {
        ProgressForm->SetLayout(ProgressLayout::DataProcessing, Grid()->RowCount() - 2);
        ProgressForm->ButtonAbort->setVisible(false);
        ProgressForm->setWindowTitle(ProgressForm->ProgressFormSummCaption);
        ProgressForm->show();
        constexpr uint8_t HourPeriod = 2;
        corrected = RowCorrection::ProcessDivoReduRows(Grid()->Table(), HourPeriod, RecalculationMethod, correction);
    });
    if (!ran)
        return;
    if (correction.DateConversionFailed)
        Prompts.message(DateConvError);
    if (!corrected)
        Prompts.message(Rosszradarfw);
    else
        UnsavedData = true;
}

void TMainForm::MenuDataRecalcClick()
{
    DataRecalcForm->ShowModal();
}

void TMainForm::SetRecalculationMethod(int value)
{
    RecalculationMethod = value == 1 ? 1 : 0;
}

int TMainForm::GetRecalculationMethod() const
{
    return RecalculationMethod;
}
