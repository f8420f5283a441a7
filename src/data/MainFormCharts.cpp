// The Charts menu and the double click on the table.
#include "app/MainForm.h"

#include "app/Services.h"
#include "data/ChartTimeAxis.h"
#include "data/ChartValues.h"
#include "data/DataTableModel.h"
#include "data/GrafikonForm.h"
#include "data/StatisticsGrid.h"

#include <QChart>
#include <QChartView>
#include <QColor>
#include <QItemSelectionModel>
#include <QLegend>
#include <QTableView>

namespace {

const QString ConversionError = QStringLiteral("Adatkonverziós hiba");

} // namespace

void TMainForm::MenuLinesClick()
{
    GrafikonForm->RemoveAllSeries();
    // The view shows grid rows from 1: view row r is grid row r + 1. The ranges,
    // not every selected cell: a selection of many rows holds millions of cells.
    int top = AdatokGrid->currentIndex().row(), bottom = top;
    for (const QItemSelectionRange& range : AdatokGrid->selectionModel()->selection()) {
        top = std::min(top < 0 ? range.top() : top, range.top());
        bottom = std::max(bottom, range.bottom());
    }
    if (top < 0)
        return;
    const DataTable& table = Grid()->Table();
    GrafikonForm->Chart1->chart()->legend()->setVisible(true);
    bool complete = true;
    for (int row = top + 1; row <= bottom + 1 && complete; ++row)
        complete = GrafikonForm->AddProfile(ChartValues::ClassProfile(table, row, ChartValues::RowsBound), false);
    GrafikonForm->LabelRowLines();
    GrafikonForm->FitLeftAxis();
    if (!complete) {
        Services::prompter().message(ConversionError);
        return;
    }
    GrafikonForm->SetSummaryBoxesVisible(false);
    GrafikonForm->ShowChart();
}

void TMainForm::AdatokGridDblClick()
{
    if (!GrafikonForm->isVisible() || !AdatokGrid->currentIndex().isValid())
        return;
    const int row = AdatokGrid->currentIndex().row() + 1;
    const bool complete =
        GrafikonForm->AddProfile(ChartValues::ClassProfile(Grid()->Table(), row, ChartValues::BarBound), true);
    GrafikonForm->FitLeftAxis();
    GrafikonForm->Chart1->chart()->legend()->setVisible(true);
    if (!complete)
        Services::prompter().message(ConversionError);
}

void TMainForm::MenuSumClick()
{
    GrafikonForm->SetSummaryBoxesVisible(true);
    GrafikonForm->RemoveAllSeries();
    GrafikonForm->ShowChart();
    GrafikonForm->Chart1->chart()->legend()->setVisible(true);
    // Ticks on whole hours or days, from the times of the rows.
    ChartTimeAxis::PointTimes times{{}, Services::locale().shortDateFormat(), GridView().GridTimeFormat()};
    const DataTable& table = Grid()->Table();
    // A row's record holds its time; a row without one (a marker row, a table
    // filled by hand) has only its text to be read back.
    times.Times.reserve(table.RowCount() - 2);
    for (int row = 1; row <= table.RowCount() - 2; ++row) {
        const MeasurementRecord* record = table.Record(row);
        times.Times.append(record ? std::optional<double>(record->Time)
                                  : ChartTimeAxis::ParseGridDateTime(table.Cell(0, row), times.ShortDateFormat,
                                                                     times.TimeFormat));
    }
    QCheckBox* const boxes[] = {GrafikonForm->CheckBoxMax, GrafikonForm->CheckBox85, GrafikonForm->CheckBoxAvg,
                                GrafikonForm->CheckBoxMin};
    for (std::size_t i = 0; i < ChartValues::SummaryLines.size(); ++i) {
        const ChartValues::SummaryLine& line = ChartValues::SummaryLines[i];
        const ChartValues::Series values = ChartValues::ColumnCourse(Grid()->Table(), line.Column, ChartValues::BarBound);
        GrafikonForm->AddSummaryLine(values, QColor::fromRgb(line.Colour), times);
        boxes[i]->setText(values.Title);
        if (!values.Complete) {
            GrafikonForm->FitLeftAxis();
            Services::prompter().message(ConversionError);
            return;
        }
    }
    GrafikonForm->SetLeftAxisAutomatic();
}
