#pragma once

#include "app/Form.h"
#include "data/ChartTimeAxis.h"
#include "data/ChartValues.h"
#include "data/ProfileLines.h"

#include <QColor>

class QAbstractSeries;
class QBarCategoryAxis;
class QCategoryAxis;
class QChartView;
class QCheckBox;
class QLineSeries;
class QPushButton;
class QValueAxis;

// The chart window: class profiles of rows as lines or bars, and the course
// of V85, average, sum and maximum over the table.
class TGrafikonForm : public TForm
{
    Q_OBJECT
public:
    explicit TGrafikonForm(QWidget* parent = nullptr);

    void FormCreate() override;
    void ButtonClearClick();
    void ButtonPrintClick();
    void CheckBoxMaxClick();
    void CheckBox85Click();
    void CheckBoxAvgClick();
    void CheckBoxMinClick();

    // Chart operations the main window's commands use.
    void RemoveAllSeries();
    // Lines or bars of a class profile; false when a cell stopped it. The left
    // axis is not fitted: FitLeftAxis once after the last series. Lines go
    // into one item that draws them all (RowLines); the legend names them
    // once LabelRowLines is called after the last.
    bool AddProfile(const ChartValues::Series& values, bool bars);
    // One legend entry per line when there are at most LegendRows of them,
    // else one for all, titled with the first and the last line's title.
    void LabelRowLines();
    static constexpr int LegendRows = 12;
    // The lines drawn, in the order added.
    const QList<ProfileLines::Line>& RowLines() const;
    // The first line of a chart lays out the row axis from the points' times:
    // at the ticks of the span in view when there are any, else at rows spread
    // evenly, labelled with their cell 0; a zoom labels it again. The left axis
    // is not fitted, as with AddProfile.
    void AddSummaryLine(const ChartValues::Series& values, const QColor& colour,
                        const ChartTimeAxis::PointTimes& times = {});
    // The left axis over the values of every series added. Each fit lays out
    // every series on the chart again: one per chart, not one per series.
    void FitLeftAxis();
    // How often the left axis was fitted since the window was made.
    int LeftAxisFits() const { return leftAxisFits_; }
    // From now on both ends of the left axis follow the data; fits it.
    void SetLeftAxisAutomatic();
    void SetSummaryBoxesVisible(bool visible);
    // Shown, raised and active: a chart drawn again comes forward even when
    // the window was open behind the main window or minimised.
    void ShowChart();

    QChartView* Chart1;
    QPushButton* ButtonClear;
    QPushButton* ButtonPrint;
    QCheckBox* CheckBoxMax;
    QCheckBox* CheckBox85;
    QCheckBox* CheckBoxAvg;
    QCheckBox* CheckBoxMin;
    QString ChartNotPrinted;

private:
    void switchSeries(int index, QCheckBox* box);
    // The row axis's labels and the summary lines' points over the span in view.
    void labelRowAxis(double from, double to);
    void thinSummaryLines();
    void attach(QAbstractSeries* series);
    // An empty line that only carries a legend entry.
    QLineSeries* legendEntry(const QString& title, const QColor& colour);

    ProfileLines* rowLines_ = nullptr;
    // The first line's legend entry; the lines are placed as its points would be.
    QAbstractSeries* rowAnchor_ = nullptr;
    QBarCategoryAxis* classAxis_ = nullptr;
    QCategoryAxis* rowAxis_ = nullptr;
    ChartTimeAxis::PointTimes rowTimes_;
    QStringList rowTexts_;
    // Each summary line with all its values; it draws only what the plot can show.
    struct SummarySeries
    {
        QLineSeries* Series;
        QList<int> Values;
    };
    QList<SummarySeries> summaryLines_;

public:
    // The row axis carries this many labels at most.
    static constexpr int RowAxisLabels = 8;

private:
    QValueAxis* leftAxis_ = nullptr;
    bool leftAxisAutomatic_ = false;
    int minValue_ = 0, maxValue_ = 0;
    int leftAxisFits_ = 0;
};

extern TGrafikonForm* GrafikonForm;
