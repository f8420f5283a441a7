/*
 * A chart window that shows either class profiles on a category axis or summary lines on a
 * time-labelled row axis, both against one shared left value axis. RemoveAllSeries brings it back
 * to just the left axis. The first AddProfile or AddSummaryLine after that creates the bottom
 * axis, and whichever runs first decides its kind for every later series. Profile lines are drawn
 * by a ProfileLines overlay that hangs on one legend entry, while summary lines keep their full
 * values and are thinned again to the plot width after each resize or zoom. minValue_ and
 * maxValue_ gather the value range that FitLeftAxis sets.
 */
#include "data/GrafikonForm.h"

#include "app/LangTexts.h"
#include "app/MainForm.h"
#include "app/Services.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineSeries>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QValueAxis>
#include <QVBoxLayout>

TGrafikonForm::TGrafikonForm(QWidget* parent)
    : TForm(parent)
    , Chart1(new QChartView(this))
    , ButtonClear(new QPushButton(QStringLiteral("Clear"), this))
    , ButtonPrint(new QPushButton(QStringLiteral("Print"), this))
    , CheckBoxMax(new QCheckBox(QStringLiteral("Max"), this))
    , CheckBox85(new QCheckBox(QStringLiteral("V85"), this))
    , CheckBoxAvg(new QCheckBox(QStringLiteral("Avg"), this))
    , CheckBoxMin(new QCheckBox(QStringLiteral("Min"), this))
{
    setWindowTitle(QStringLiteral("Charts"));
    // The window can be resized and maximised so that a long row axis can be widened.
    setSizeGripEnabled(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    QChart* chart = Chart1->chart();
    // Series animations leave series added while the window is hidden undrawn.
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundBrush(Qt::white);
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(Qt::AlignBottom);
    Chart1->setRenderHint(QPainter::Antialiasing);
    Chart1->setRubberBand(QChartView::RectangleRubberBand);
    Chart1->setAccessibleName(QStringLiteral("Chart"));
    // The overlay is made once here; RemoveAllSeries only clears it.
    rowLines_ = new ProfileLines(chart);
    // A resize changes the plot width, and thinSummaryLines takes its column count from that
    // width.
    connect(chart, &QChart::plotAreaChanged, this, &TGrafikonForm::thinSummaryLines);

    auto* controls = new QHBoxLayout;
    // All four boxes start checked, which matches series that are visible when added.
    for (QCheckBox* box : {CheckBoxMax, CheckBox85, CheckBoxAvg, CheckBoxMin}) {
        box->setChecked(true);
        controls->addWidget(box);
    }
    controls->addStretch();
    controls->addWidget(ButtonPrint);
    controls->addWidget(ButtonClear);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Chart1, 1);
    layout->addLayout(controls);
    resize(800, 500);
    // This creates the first left axis; attach would otherwise have no leftAxis_ to attach to.
    RemoveAllSeries();

    connect(ButtonClear, &QPushButton::clicked, this, [this] { ButtonClearClick(); });
    connect(ButtonPrint, &QPushButton::clicked, this, [this] { ButtonPrintClick(); });
    connect(CheckBoxMax, &QCheckBox::clicked, this, [this] { CheckBoxMaxClick(); });
    connect(CheckBox85, &QCheckBox::clicked, this, [this] { CheckBox85Click(); });
    connect(CheckBoxAvg, &QCheckBox::clicked, this, [this] { CheckBoxAvgClick(); });
    connect(CheckBoxMin, &QCheckBox::clicked, this, [this] { CheckBoxMinClick(); });
}

void TGrafikonForm::FormCreate()
{
    const LangTexts lang;
    lang.caption(this, QStringLiteral("GrafikonFormCaption"));
    Chart1->setAccessibleName(lang.text(QStringLiteral("ChartName"), Chart1->accessibleName()));
    ChartNotPrinted = lang.text(QStringLiteral("ChartNotPrinted"), QStringLiteral("Cannot print the chart."));
    lang.caption(ButtonClear, QStringLiteral("GrafikonButtonClear"));
    lang.caption(ButtonPrint, QStringLiteral("GrafikonButtonPrint"));
    // The chart takes the main window's width and keeps its own height.
    if (MainForm)
        resize(MainForm->width(), height());
}

void TGrafikonForm::ButtonClearClick()
{
    close();
}

void TGrafikonForm::ButtonPrintClick()
{
    QPrinter printer(QPrinter::HighResolution);
    // A cancelled file dialog ends the print without any message.
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        // No printer on this machine: the page goes to a PDF file instead.
        const QString path = Services::prompter().saveFileName(ButtonPrint->text(), QStringLiteral("chart.pdf"),
                                                               QStringLiteral("PDF (*.pdf)"), nullptr);
        if (path.isEmpty())
            return;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
    }
    // The orientation is this job's own: the printer's setting is left alone.
    printer.setPageOrientation(QPageLayout::Landscape);
    QPainter painter;
    // If the page cannot be started, for example when the PDF file cannot be written, the user
    // sees ChartNotPrinted and nothing is drawn.
    if (!painter.begin(&printer)) {
        Services::prompter().message(ChartNotPrinted, {}, Prompter::Icon::Error);
        return;
    }
    // The painter's origin is already the corner of the paintable area, so the paint rectangle is
    // moved to (0, 0); without that the chart would be shifted by the page margins.
    Chart1->render(&painter, printer.pageLayout().paintRectPixels(printer.resolution()).translated(
                                 -printer.pageLayout().paintRectPixels(printer.resolution()).topLeft()));
    painter.end();
}

void TGrafikonForm::switchSeries(int index, QCheckBox* box)
{
    const QList<QAbstractSeries*> series = Chart1->chart()->series();
    // The box acts on the series at that position, in the order the series were added, legend
    // entries included; an index past the end does nothing.
    if (index < series.size())
        series[index]->setVisible(box->isChecked());
}

void TGrafikonForm::CheckBoxMaxClick() { switchSeries(0, CheckBoxMax); }
void TGrafikonForm::CheckBox85Click() { switchSeries(1, CheckBox85); }
void TGrafikonForm::CheckBoxAvgClick() { switchSeries(2, CheckBoxAvg); }
void TGrafikonForm::CheckBoxMinClick() { switchSeries(3, CheckBoxMin); }

void TGrafikonForm::SetSummaryBoxesVisible(bool visible)
{
    for (QCheckBox* box : {CheckBoxMax, CheckBox85, CheckBoxAvg, CheckBoxMin})
        box->setVisible(visible);
}

void TGrafikonForm::ShowChart()
{
    // A minimised window stays so through show() and raise().
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    // After show(), raise() and activateWindow() bring an existing window in front of the main
    // window instead of leaving it behind.
    show();
    raise();
    activateWindow();
}

void TGrafikonForm::RemoveAllSeries()
{
    QChart* chart = Chart1->chart();
    // Nothing may thin the lines while they go.
    summaryLines_.clear();
    chart->removeAllSeries();
    // removeAllSeries has already deleted the series, including the legend entries that rowAnchor_
    // pointed to, so that pointer and the axis pointers are reset below.
    for (QAbstractAxis* axis : chart->axes())
        chart->removeAxis(axis), delete axis;
    rowLines_->Clear();
    rowAnchor_ = nullptr;
    classAxis_ = nullptr;
    rowAxis_ = nullptr;
    // A new left axis is made each time, and the collected range restarts at 0, so 0 always lies
    // within it.
    leftAxis_ = new QValueAxis(chart);
    leftAxis_->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(leftAxis_, Qt::AlignLeft);
    // A zoom moves the axes: the lines follow.
    connect(leftAxis_, &QValueAxis::rangeChanged, rowLines_, [this] { rowLines_->update(); });
    minValue_ = maxValue_ = 0;
}

void TGrafikonForm::attach(QAbstractSeries* series)
{
    QChart* chart = Chart1->chart();
    chart->addSeries(series);
    // The series must be in the chart before attachAxis; it takes whichever bottom axis exists,
    // together with the left axis.
    if (classAxis_)
        series->attachAxis(classAxis_);
    if (rowAxis_)
        series->attachAxis(rowAxis_);
    series->attachAxis(leftAxis_);
}

QLineSeries* TGrafikonForm::legendEntry(const QString& title, const QColor& colour)
{
    // A line series with no points draws nothing: it only puts a coloured entry with this title in
    // the legend.
    auto* entry = new QLineSeries(Chart1->chart());
    entry->setColor(colour);
    entry->setName(title);
    attach(entry);
    return entry;
}

const QList<ProfileLines::Line>& TGrafikonForm::RowLines() const
{
    return rowLines_->Lines();
}

void TGrafikonForm::LabelRowLines()
{
    const QList<ProfileLines::Line>& lines = rowLines_->Lines();
    // Without an anchor no profile line has been added, and there is nothing to label.
    if (!rowAnchor_ || lines.isEmpty())
        return;
    // Beyond LegendRows lines, the anchor alone names the range from the first title to the last,
    // for example "A – Z". Otherwise the first line already has the anchor as its entry, so one
    // entry per line is added from index 1.
    if (lines.size() > LegendRows) {
        rowAnchor_->setName(lines.first().Title + QStringLiteral(" \u2013 ") + lines.last().Title);
        return;
    }
    for (qsizetype i = 1; i < lines.size(); ++i)
        legendEntry(lines[i].Title, lines[i].Colour);
}

void TGrafikonForm::FitLeftAxis()
{
    ++leftAxisFits_;
    // In automatic mode the axis starts at the collected minimum, which is never above 0, and
    // otherwise at 0. high is at least low + 1, so all-zero values still give a range of 0 to 1.
    const int low = leftAxisAutomatic_ ? minValue_ : 0;
    const int high = std::max(maxValue_, low + 1);
    leftAxis_->setRange(low, high);
    // applyNiceNumbers may widen the range, so in manual mode the minimum is set back to 0
    // afterwards.
    leftAxis_->applyNiceNumbers();
    if (!leftAxisAutomatic_)
        leftAxis_->setMin(0);
    // Counts are whole: a short range gets one tick per unit, not repeated labels.
    const int span = static_cast<int>(leftAxis_->max() - leftAxis_->min());
    // For example, a range of 0 to 3 with 5 ticks has span 3 < 5, so it gets 4 ticks at 0, 1, 2
    // and 3.
    if (span < leftAxis_->tickCount())
        leftAxis_->setTickCount(span + 1);
}

bool TGrafikonForm::AddProfile(const ChartValues::Series& values, bool bars)
{
    QChart* chart = Chart1->chart();
    const QColor darkBlue(0, 0, 126);
    // The class axis is made only while no bottom axis exists; after a summary line, profiles
    // reuse the row axis.
    if (!classAxis_ && !rowAxis_) {
        classAxis_ = new QBarCategoryAxis(chart);
        // Class titles such as "100-110" stay readable side by side.
        classAxis_->setLabelsAngle(-90);
        chart->addAxis(classAxis_, Qt::AlignBottom);
        connect(classAxis_, &QBarCategoryAxis::rangeChanged, rowLines_, [this] { rowLines_->update(); });
    }
    // The categories grow to fit the longest series added so far; a shorter later series keeps
    // them.
    if (classAxis_ && classAxis_->count() < values.Points.size())
        classAxis_->setCategories(ChartValues::ClassCategories(values));
    if (bars) {
        // Bars go into a bar set in a series of their own, which gets both axes like any other
        // series.
        auto* set = new QBarSet(values.Title);
        set->setColor(darkBlue);
        for (const ChartValues::Point& p : values.Points)
            set->append(p.Value);
        auto* series = new QBarSeries(chart);
        series->append(set);
        series->setName(values.Title);
        attach(series);
    } else {
        // The first line profile creates the legend entry that anchors the overlay; later profiles
        // only add lines, which LabelRowLines names afterwards.
        if (!rowAnchor_) {
            rowAnchor_ = legendEntry(values.Title, darkBlue);
            rowLines_->SetAnchor(rowAnchor_);
        }
        ProfileLines::Line line{values.Title, darkBlue, {}};
        line.Values.reserve(values.Points.size());
        for (const ChartValues::Point& p : values.Points)
            line.Values.append(p.Value);
        rowLines_->Append(std::move(line));
    }
    // Bars and lines alike widen the range that FitLeftAxis later uses.
    for (const ChartValues::Point& p : values.Points) {
        minValue_ = std::min(minValue_, p.Value);
        maxValue_ = std::max(maxValue_, p.Value);
    }
    return values.Complete;
}

void TGrafikonForm::AddSummaryLine(const ChartValues::Series& values, const QColor& colour,
                                   const ChartTimeAxis::PointTimes& times)
{
    QChart* chart = Chart1->chart();
    // The first summary line fixes the row axis, its times and its labels; later lines reuse them,
    // and their own times are then ignored.
    if (!rowAxis_ && !classAxis_) {
        rowAxis_ = new QCategoryAxis(chart);
        rowAxis_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        rowAxis_->setLabelsAngle(-90);
        rowTimes_ = times;
        rowTexts_.clear();
        rowTexts_.reserve(values.Points.size());
        for (const ChartValues::Point& p : values.Points)
            rowTexts_.append(p.Label);
        // The last index is at least 1, so a single point still gives a range: 1 point gives 0 to
        // 1, and 10 points give 0 to 9.
        const double last = std::max<qsizetype>(1, values.Points.size() - 1);
        rowAxis_->setRange(0, last);
        labelRowAxis(0, last);
        // A zoom: the labels of the span in view, none piled up at its edges.
        connect(rowAxis_, &QCategoryAxis::rangeChanged, this, [this](double from, double to) {
            labelRowAxis(from, to);
            thinSummaryLines();
        });
        chart->addAxis(rowAxis_, Qt::AlignBottom);
    }
    auto* series = new QLineSeries(chart);
    series->setColor(colour);
    QList<int> all;
    all.reserve(values.Points.size());
    for (const ChartValues::Point& p : values.Points) {
        all.append(p.Value);
        minValue_ = std::min(minValue_, p.Value);
        maxValue_ = std::max(maxValue_, p.Value);
    }
    // The full values are kept, so each thinning after a zoom works from all the points rather
    // than from an earlier thinned set.
    summaryLines_.append({series, std::move(all)});
    // The series gets its thinned points before it is named and attached.
    thinSummaryLines();
    series->setName(values.Title);
    attach(series);
}

void TGrafikonForm::thinSummaryLines()
{
    if (!rowAxis_)
        return;
    // Before the first layout the plot has no width yet: a screen's width will do until it has.
    const int width = static_cast<int>(Chart1->chart()->plotArea().width());
    const int columns = width > 0 ? width : 2048;
    for (const SummarySeries& line : std::as_const(summaryLines_))
        line.Series->replace(ChartValues::Envelope(line.Values, rowAxis_->min(), rowAxis_->max(), columns));
}

void TGrafikonForm::labelRowAxis(double from, double to)
{
    // All the old labels are removed before the ticks for the view are appended, so labels from an
    // earlier range do not stay behind.
    for (const QString& label : rowAxis_->categoriesLabels())
        rowAxis_->remove(label);
    for (const ChartTimeAxis::Tick& tick : ChartTimeAxis::ViewTicks(rowTimes_, rowTexts_, from, to, RowAxisLabels))
        rowAxis_->append(tick.Label, tick.Position);
}

void TGrafikonForm::SetLeftAxisAutomatic()
{
    // The zoom is reset first: done after the fit, it would put back the pre-zoom ranges over it.
    Chart1->chart()->zoomReset();
    leftAxisAutomatic_ = true;
    FitLeftAxis();
}
