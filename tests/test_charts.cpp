// What the chart window draws: values from the table, and the menu commands.
#include "app/MainForm.h"
#include "data/ChartValues.h"
#include "data/DataTableModel.h"
#include "data/GrafikonForm.h"
#include "support/MainWindowFixture.h"

#include <QAbstractSeries>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLineSeries>
#include <QTableView>

#include <gtest/gtest.h>

using namespace ChartValues;

TEST(ChartValues, CellValues)
{
    struct Case
    {
        const char* cell;
        int bound;
        std::optional<int> value;
    };
    const Case cases[] = {
        {"", RowsBound, 0},          {" ", RowsBound, 0},          {"Restart", BarBound, 0},
        {"E", BarBound, 0},          {"17", RowsBound, 17},        {"59999", RowsBound, 59999},
        {"60000", RowsBound, 0},     {"60000", BarBound, 60000},   {"64249", BarBound, 64249},
        {"64250", BarBound, 0},      {"64250", RowsBound, 0},      {"x1", RowsBound, std::nullopt},
        {"1.5", BarBound, std::nullopt}, {"99999999999", BarBound, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CellValue(QString::fromLatin1(c.cell), c.bound), c.value) << c.cell << " " << c.bound;
}

namespace {

// Title row "D", "c1".."c20", "Sum", "Avg", "V85", "Max", "Min"; rows i = 1..5
// with class k counting 10*i + k, sum 100*i, average i, V85 2*i, max 3*i.
void fillCounts(DataTable& table)
{
    QStringList title{QStringLiteral("D")};
    for (int k = 1; k <= 20; ++k)
        title << QStringLiteral("c%1").arg(k);
    title << "Sum" << "Avg" << "V85" << "Max" << "Min";
    table.SetRow(0, title);
    for (int i = 1; i <= 5; ++i) {
        QStringList row{QStringLiteral("day %1").arg(i)};
        for (int k = 1; k <= 20; ++k)
            row << QString::number(10 * i + k);
        row << QString::number(100 * i) << QString::number(i) << QString::number(2 * i) << QString::number(3 * i)
            << "0";
        table.SetRow(table.AppendDataRow(), row);
    }
}

} // namespace

TEST(ChartValues, ProfilesAndCourses)
{
    DataTable table;
    fillCounts(table);
    table.SetCell(2, 3, QStringLiteral("Restart"));
    table.SetCell(3, 3, QStringLiteral("60000"));
    const Series lines = ClassProfile(table, 3, RowsBound);
    EXPECT_EQ(lines.Title, QStringLiteral("day 3"));
    ASSERT_EQ(lines.Points.size(), 18); // classes 19 and 20 are not drawn
    EXPECT_EQ(lines.Points[0].Label, QStringLiteral("c1"));
    EXPECT_EQ(lines.Points[0].Value, 31);
    EXPECT_EQ(lines.Points[1].Value, 0);
    EXPECT_EQ(lines.Points[2].Value, 0);
    EXPECT_EQ(lines.Points[17].Label, QStringLiteral("c18"));
    EXPECT_EQ(ClassProfile(table, 3, BarBound).Points[2].Value, 60000);

    const Series v85 = ColumnCourse(table, SummaryLines[0].Column, BarBound);
    EXPECT_EQ(v85.Title, QStringLiteral("V85"));
    ASSERT_EQ(v85.Points.size(), 5);
    EXPECT_EQ(v85.Points[4].Label, QStringLiteral("day 5"));
    EXPECT_EQ(v85.Points[4].Value, 10);
    EXPECT_TRUE(v85.Complete);

    table.SetCell(21, 2, QStringLiteral("abc"));
    const Series sum = ColumnCourse(table, 21, BarBound);
    EXPECT_FALSE(sum.Complete);
    EXPECT_EQ(sum.Points.size(), 1);
}

class ChartWindowTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        fillCounts(MainForm->Grid()->Table());
    }
    // A look at the window for the developer (not compared).
    static void snapshot(const char* path)
    {
        GrafikonForm->Chart1->chart()->setAnimationOptions(QChart::NoAnimation);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        GrafikonForm->grab().save(QString::fromLatin1(path));
    }
    QList<QAbstractSeries*> series() const { return GrafikonForm->Chart1->chart()->series(); }
    void selectRows(int top, int bottom) // grid rows
    {
        QItemSelectionModel* selection = MainForm->AdatokGrid->selectionModel();
        selection->clearSelection();
        const auto* model = MainForm->AdatokGrid->model();
        selection->setCurrentIndex(model->index(top - 1, 1), QItemSelectionModel::NoUpdate);
        selection->select(QItemSelection(model->index(top - 1, 0), model->index(bottom - 1, 3)),
                          QItemSelectionModel::Select);
    }
};

TEST_F(ChartWindowTest, RowsChartThenBarsOnDoubleClick)
{
    MainForm->AdatokGridDblClick(); // window closed: nothing
    EXPECT_TRUE(series().isEmpty());

    selectRows(3, 5);
    MainForm->MenuLinesClick();
    ASSERT_EQ(series().size(), 3);
    EXPECT_EQ(series()[0]->name(), QStringLiteral("day 3"));
    EXPECT_EQ(series()[2]->name(), QStringLiteral("day 5"));
    EXPECT_EQ(static_cast<QLineSeries*>(series()[0])->count(), 18);
    EXPECT_TRUE(GrafikonForm->isVisible());
    EXPECT_TRUE(GrafikonForm->CheckBoxMax->isHidden());

    MainForm->AdatokGridDblClick();
    ASSERT_EQ(series().size(), 4);
    EXPECT_EQ(series()[3]->type(), QAbstractSeries::SeriesTypeBar);
    snapshot("/tmp/signdesk-rows.png");

    GrafikonForm->ButtonClearClick();
    EXPECT_FALSE(GrafikonForm->isVisible());
    MainForm->AdatokGridDblClick();
    EXPECT_EQ(series().size(), 4);
}

TEST_F(ChartWindowTest, SummaryChartAndItsCheckBoxes)
{
    MainForm->MenuSumClick();
    ASSERT_EQ(series().size(), 4);
    EXPECT_EQ(series()[0]->name(), QStringLiteral("V85"));
    EXPECT_EQ(GrafikonForm->CheckBoxMax->text(), QStringLiteral("V85"));
    EXPECT_EQ(GrafikonForm->CheckBoxMin->text(), QStringLiteral("Max"));
    EXPECT_EQ(static_cast<QLineSeries*>(series()[2])->at(4).y(), 500);
    EXPECT_FALSE(GrafikonForm->CheckBoxMax->isHidden());
    snapshot("/tmp/signdesk-summary.png");

    GrafikonForm->CheckBoxMax->click();
    EXPECT_FALSE(series()[0]->isVisible());
    EXPECT_TRUE(series()[1]->isVisible());
    EXPECT_TRUE(series()[3]->isVisible());
}

TEST_F(ChartWindowTest, ACellThatIsNotANumberStopsTheRowsChart)
{
    MainForm->Grid()->SetCell(5, 2, QStringLiteral("x"));
    selectRows(1, 3);
    MainForm->MenuLinesClick();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("Adatkonverziós hiba")});
    EXPECT_EQ(series().size(), 2); // the first row and the broken one so far
    EXPECT_FALSE(GrafikonForm->isVisible());
}

TEST_F(ChartWindowTest, PrintingWithoutAPrinterMakesALandscapePdf)
{
    MainForm->MenuSumClick();
    const QString path = folder.file(QStringLiteral("chart.pdf"));
    prompter.fileNames = {path};
    GrafikonForm->ButtonPrintClick();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    // A4 landscape: the media box is wider than high.
    EXPECT_TRUE(pdf.contains("/MediaBox [0 0 842.000000 595.000000]"));
}
