// A DivoRedu download's records into table rows: kept as they arrive, then
// built, put on the quarter-hour grid, merged to the storing period and
// marked where the sign restarted. The work itself is plain (RadarRecords,
// RowCorrection); this is the main window's side of it.
#include "app/MainForm.h"

#include "config/CommonForm.h"
#include "config/RadioGroup.h"
#include "data/DataTableModel.h"
#include "data/RadarRecords.h"
#include "data/RowCorrection.h"
#include "shell/ProgressForm.h"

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

bool TMainForm::ProcessRadarRecords()
{
    const int recordCount = static_cast<int>(DataRecords.size());
    ProgressForm->SetLayout(ProgressLayout::DataProcessing, recordCount);
    ProgressForm->setWindowTitle(ProgressForm->ProgressFormFillCaption);
    ProgressForm->show();

    const auto gridText = [this](double time) { return GridDateTimeText(time); };
    const auto log = [this](const QString& line) { WriteLog(line); };

    RadarRecords::BuildContext build;
    build.Unit = CommonForm->RadioUnit->ItemIndex() == 1 ? RadarRecords::SpeedUnit::Mph : RadarRecords::SpeedUnit::Kmh;
    build.GridText = gridText;
    build.Log = log;
    // This runs inside the receive tick: no event loop here, only the Abort flag.
    build.KeepGoing = [this](int index) {
        ProgressForm->ProgressBar->setValue(index);
        if (!AbortDownload)
            return true;
        AbortDownload = false;
        return false;
    };
    const RadarRecords::BuildResult built = RadarRecords::BuildRowsFromRecords(Grid()->Table(), DataRecords, build);
    RecordWarnings = built.Warnings;
    if (built.LastUnitCode == RadarRecords::UnitMph || built.LastUnitCode == RadarRecords::UnitKmh) {
        const bool mph = built.LastUnitCode == RadarRecords::UnitMph;
        StoreLepcso->setText(mph ? QStringLiteral("5") : QStringLiteral("10"));
        LabelUnit1->setText(mph ? QStringLiteral("mph") : QStringLiteral("kmh"));
        LabelUnit2->setText(LabelUnit1->text());
        ApplySignUnit(mph);
    }

    RowCorrection::Context correction;
    correction.Kmh = LabelUnit1->text() == QStringLiteral("kmh");
    correction.GridText = gridText;
    correction.Log = log;
    correction.Progress = [](int position, int maximum) {
        ProgressForm->ProgressBar->setMaximum(maximum);
        ProgressForm->ProgressBar->setValue(position);
    };
    const bool corrected = RowCorrection::ProcessDivoReduRows(Grid()->Table(), StoringPeriod, RecalculationMethod, correction);
    ProgressForm->close();
    if (correction.DateConversionFailed)
        Prompts.message(DateConvError);
    return corrected;
}
