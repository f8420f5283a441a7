// Both charts of the Charts menu over 4,096, 16,384 and 65,535 rows: the rows
// chart of a selection of every row and the summary chart, each asked for with
// the chart window hidden and again with it open (the usual case), until the
// chart is drawn, and a zoom on the summary chart and back. Prints the times
// and how they grow with the rows (linear is 4 from 4,096 to 16,384 and 4 from
// 16,384 to 65,535; the aim is linear, under 1 s for the rows chart and under
// 0.5 s for the summary at 65,535 rows in a Release build). Asserts nothing
// about speed.
#include "app/Forms.h"
#include "app/MainForm.h"
#include "data/DataTableModel.h"
#include "data/DateTimeValue.h"
#include "data/GrafikonForm.h"
#include "support/ArmReply.h"
#include "support/FakeServices.h"
#include "support/TestProgramFolder.h"
#include "support/TrafficRows.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string_view>

namespace {

// Rows up to `rows`, as a radar download leaves them: a quarter hour apart, each with its record.
void fillTo(DataTable& table, int rows)
{
    const double first = *DateTimeValue::Encode(2026, 1, 1, 0, 0);
    for (int row = table.DataRowCount(); row < rows; ++row) {
        const double time = first + row / 96.0;
        const QStringList cells =
            trafficRowCells(row, DateTimeValue::ToQDateTime(time).toString(QStringLiteral("yyyy.MM.dd HH:mm")));
        table.SetRow(table.AppendDataRow(MeasurementRecord{time, {}}), cells);
    }
}

void selectAllRows(int rows)
{
    QItemSelectionModel* selection = MainForm->AdatokGrid->selectionModel();
    const QAbstractItemModel* model = MainForm->AdatokGrid->model();
    selection->clearSelection();
    selection->setCurrentIndex(model->index(0, 0), QItemSelectionModel::NoUpdate);
    selection->select(QItemSelection(model->index(0, 0), model->index(rows - 1, model->columnCount() - 1)),
                      QItemSelectionModel::Select);
}

// Milliseconds until the chart is drawn: the request, then the events that lay it out and paint it.
double timed(const std::function<void()>& request)
{
    QElapsedTimer elapsed;
    elapsed.start();
    request();
    QCoreApplication::processEvents();
    GrafikonForm->Chart1->viewport()->repaint();
    return static_cast<double>(elapsed.nsecsElapsed()) / 1e6;
}

struct Figures
{
    double rowsHidden = 0, rowsOpen = 0, sumHidden = 0, sumOpen = 0, sumZoom = 0;
};

// A zoom on the middle third of the summary chart, and back.
double zoomed()
{
    QChart* chart = GrafikonForm->Chart1->chart();
    const QRectF plot = chart->plotArea();
    const QRectF third(plot.left() + plot.width() / 3, plot.top(), plot.width() / 3, plot.height());
    return timed([&] { chart->zoomIn(third); }) + timed([&] { chart->zoomReset(); });
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    TestProgramFolder folder;
    FakePrompter prompter;
    FakeLocale locale;
    CreateAllForms();
    StopReplyTimer();
    MainForm->RxTimer.setEnabled(false);
    MainForm->show();
    QCoreApplication::processEvents();

    // Other sizes may be given on the command line (three, rising), and
    // "summary" first leaves the rows chart out.
    int sizes[] = {4096, 16384, 65535};
    const bool rowsChart = !(argc > 1 && std::string_view(argv[1]) == "summary");
    const int first = rowsChart ? 1 : 2;
    if (argc == first + 3) {
        for (int i = 0; i < 3; ++i)
            sizes[i] = std::max(1, std::atoi(argv[first + i]));
    }
    Figures figures[3];
    bool drawn = true;
    for (int i = 0; i < 3; ++i) {
        const int rows = sizes[i];
        fillTo(MainForm->Grid()->Table(), rows);
        selectAllRows(rows);
        Figures& f = figures[i];

        if (rowsChart) {
            GrafikonForm->RemoveAllSeries();
            GrafikonForm->hide();
            f.rowsHidden = timed([] { MainForm->MenuLinesClick(); });
            drawn = drawn && GrafikonForm->RowLines().size() == rows;
            f.rowsOpen = timed([] { MainForm->MenuLinesClick(); });
            drawn = drawn && GrafikonForm->RowLines().size() == rows;
        }

        GrafikonForm->RemoveAllSeries();
        GrafikonForm->hide();
        f.sumHidden = timed([] { MainForm->MenuSumClick(); });
        f.sumOpen = timed([] { MainForm->MenuSumClick(); });
        drawn = drawn && GrafikonForm->Chart1->chart()->series().size() == 4 && GrafikonForm->isVisible();
        f.sumZoom = zoomed();

        if (rowsChart)
            std::printf("charts: %5d rows: rows chart %9.1f ms hidden, %9.1f ms open\n", rows, f.rowsHidden,
                        f.rowsOpen);
        std::printf("charts: %5d rows: summary %8.1f ms hidden, %8.1f ms open, %8.1f ms zoomed in and out\n", rows,
                    f.sumHidden, f.sumOpen, f.sumZoom);
        std::fflush(stdout);
    }
    FreeAllForms();
    if (!drawn || !prompter.shown.empty()) {
        std::fprintf(stderr, "a chart was not drawn in full\n");
        return 1;
    }
    const auto ratio = [&](double Figures::*figure, int from) {
        return figures[from + 1].*figure / std::max(0.001, figures[from].*figure);
    };
    const std::pair<const char*, double Figures::*> kinds[] = {{"rows chart, hidden", &Figures::rowsHidden},
                                                               {"rows chart, open", &Figures::rowsOpen},
                                                               {"summary, hidden", &Figures::sumHidden},
                                                               {"summary, open", &Figures::sumOpen},
                                                               {"summary, zoom", &Figures::sumZoom}};
    for (const auto& [name, figure] : kinds) {
        if (!rowsChart && (figure == &Figures::rowsHidden || figure == &Figures::rowsOpen))
            continue;
        std::printf("charts: %-19s growth %d -> %d rows %.2f (linear %.2f), %d -> %d rows %.2f (linear %.2f)\n",
                    name, sizes[0], sizes[1], ratio(figure, 0), double(sizes[1]) / sizes[0], sizes[1], sizes[2],
                    ratio(figure, 1), double(sizes[2]) / sizes[1]);
    }
    // The figure the summary aims at: the largest size asked for, the window open.
    std::printf("charts: summary at %d rows: %.1f ms (aim: under 500 ms at 65535 rows)\n", sizes[2],
                figures[2].sumOpen);
    return 0;
}
