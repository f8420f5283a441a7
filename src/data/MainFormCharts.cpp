// The Charts menu and the double click on the table.
#include "app/MainForm.h"

#include "app/Services.h"
#include "data/ChartTimeAxis.h"
#include "data/ChartValues.h"
#include "data/DataTableModel.h"
#include "data/GrafikonForm.h"
#include "data/StatisticsGrid.h"

#include <QColor>
#include <QItemSelectionModel>
#include <QTableView>

namespace {

const QString ConversionError = QStringLiteral("Adatkonverziós hiba");

} // namespace

void TMainForm::MenuLinesClick()
{
    GrafikonForm->RemoveAllSeries();
    // The view shows grid rows from 1: view row r is grid row r + 1.
    int top = AdatokGrid->currentIndex().row(), bottom = top;
    for (const QModelIndex& index : AdatokGrid->selectionModel()->selectedIndexes()) {
        top = std::min(top < 0 ? index.row() : top, index.row());
        bottom = std::max(bottom, index.row());
    }
    if (top < 0)
        return;
    const DataTable& table = Grid()->Table();
    for (int row = top + 1; row <= bottom + 1; ++row) {
        if (!GrafikonForm->AddProfile(ChartValues::ClassProfile(table, row, ChartValues::RowsBound), false)) {
            Services::prompter().message(ConversionError);
            return;
        }
    }
    GrafikonForm->SetSummaryBoxesVisible(false);
    GrafikonForm->show();
}

void TMainForm::AdatokGridDblClick()
{
    if (!GrafikonForm->isVisible() || !AdatokGrid->currentIndex().isValid())
        return;
    const int row = AdatokGrid->currentIndex().row() + 1;
    if (!GrafikonForm->AddProfile(ChartValues::ClassProfile(Grid()->Table(), row, ChartValues::BarBound), true))
        Services::prompter().message(ConversionError);
}

void TMainForm::MenuSumClick()
{
    GrafikonForm->SetSummaryBoxesVisible(true);
    GrafikonForm->RemoveAllSeries();
    GrafikonForm->show();
    // Ticks on whole hours or days, from the times of the rows.
    const QString dateFormat = Services::locale().shortDateFormat();
    const QString timeFormat = GridView().GridTimeFormat();
    const DataTable& table = Grid()->Table();
    QList<std::optional<double>> times;
    for (int row = 1; row <= table.RowCount() - 2; ++row)
        times.append(ChartTimeAxis::ParseGridDateTime(table.Cell(0, row), dateFormat, timeFormat));
    const QList<ChartTimeAxis::Tick> ticks =
        ChartTimeAxis::Ticks(times, TGrafikonForm::RowAxisLabels, dateFormat, timeFormat);
    QCheckBox* const boxes[] = {GrafikonForm->CheckBoxMax, GrafikonForm->CheckBox85, GrafikonForm->CheckBoxAvg,
                                GrafikonForm->CheckBoxMin};
    for (std::size_t i = 0; i < ChartValues::SummaryLines.size(); ++i) {
        const ChartValues::SummaryLine& line = ChartValues::SummaryLines[i];
        const ChartValues::Series values = ChartValues::ColumnCourse(Grid()->Table(), line.Column, ChartValues::BarBound);
        GrafikonForm->AddSummaryLine(values, QColor::fromRgb(line.Colour), ticks);
        boxes[i]->setText(values.Title);
        if (!values.Complete) {
            Services::prompter().message(ConversionError);
            return;
        }
    }
    GrafikonForm->SetLeftAxisAutomatic();
}
