// What the chart window draws: values from the table, and the menu commands.
#include "app/MainForm.h"
#include "app/MainFormTexts.h"
#include "data/ChartTimeAxis.h"
#include "data/ChartValues.h"
#include "data/CollectorDownload.h"
#include "data/DateTimeValue.h"
#include "data/DataTableModel.h"
#include "data/GrafikonForm.h"
#include "data/StatisticsGrid.h"
#include "shell/ProgressForm.h"
#include "support/MainWindowFixture.h"
#include "support/Snapshot.h"
#include "support/TrafficRows.h"

#include <QAbstractSeries>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QCheckBox>
#include <QGraphicsScene>
#include <QItemSelectionModel>
#include <QLineSeries>
#include <QSet>
#include <QTableView>
#include <QTest>
#include <QTimeZone>
#include <QValueAxis>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

using namespace ChartValues;

// Tests the chart pipeline in two layers: the ChartValues and ChartTimeAxis helpers, which turn
// table cells into numbers, series, plotted point envelopes and axis ticks, and then the chart
// window driven through the main form's menu commands and grid double click. The helper tests are
// table-driven: each case array is looped under SCOPED_TRACE so a failure names its case. The
// window tests share a fixture that fills the main grid with five days of counts, selects grid
// rows through the view's selection model and reads back the chart's series, axes and scene items.
TEST(ChartValues, CellValues)
{
    // One input cell, the bound it is read against, and the expected result: a number, zero, or
    // nullopt where the text is rejected.
    struct Case
    {
        const char* cell;
        int bound;
        std::optional<int> value;
    };
    // The cases set the rules: blank text and these words read as 0. A number reads as itself
    // below its bound and as 0 from it on, so RowsBound lies between 59999 and 60000 and BarBound
    // between 64249 and 64250. Other text, decimals and numbers beyond int fail with nullopt.
    const Case cases[] = {
        {"", RowsBound, 0},          {" ", RowsBound, 0},          {"Restart", BarBound, 0},
        {"E", BarBound, 0},          {"17", RowsBound, 17},        {"59999", RowsBound, 59999},
        {"60000", RowsBound, 0},     {"60000", BarBound, 60000},   {"64249", BarBound, 64249},
        {"64250", BarBound, 0},      {"64250", RowsBound, 0},      {"x1", RowsBound, std::nullopt},
        {"1.5", BarBound, std::nullopt}, {"99999999999", BarBound, std::nullopt},
    };
    // The streamed cell and bound name the failing case.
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
    // Column indices follow from this order: 0 is the date text, 1..20 the classes, 21 Sum, 22
    // Avg, 23 V85, 24 Max, 25 Min. The tests below address cells by these numbers.
    title << "Sum" << "Avg" << "V85" << "Max" << "Min";
    table.SetRow(0, title);
    for (int i = 1; i <= 5; ++i) {
        QStringList row{QStringLiteral("day %1").arg(i)};
        for (int k = 1; k <= 20; ++k)
            row << QString::number(10 * i + k);
        row << QString::number(100 * i) << QString::number(i) << QString::number(2 * i) << QString::number(3 * i)
            << "0";
        // AppendDataRow returns the new row's index, so the five days land at rows 1..5 under the
        // title at row 0.
        table.SetRow(table.AppendDataRow(), row);
    }
}

} // namespace

TEST(ChartValues, ProfilesAndCourses)
{
    DataTable table;
    fillCounts(table);
    // SetCell takes the column first, then the row: column 2 of row 3 is class c2 of day 3, here a
    // word that reads as zero.
    table.SetCell(2, 3, QStringLiteral("Restart"));
    // 60000 in class c3 reads as 0 against RowsBound but as itself against BarBound, as the last
    // check of this block shows.
    table.SetCell(3, 3, QStringLiteral("60000"));
    const Series lines = ClassProfile(table, 3, RowsBound);
    EXPECT_EQ(lines.Title, QStringLiteral("day 3"));
    ASSERT_EQ(lines.Points.size(), 18); // classes 19 and 20 are not drawn
    EXPECT_EQ(lines.Points[0].Label, QStringLiteral("c1"));
    // Class 1 of day 3 counts 10*3 + 1 = 31.
    EXPECT_EQ(lines.Points[0].Value, 31);
    EXPECT_EQ(lines.Points[1].Value, 0);
    EXPECT_EQ(lines.Points[2].Value, 0);
    EXPECT_EQ(lines.Points[17].Label, QStringLiteral("c18"));
    EXPECT_EQ(ClassProfile(table, 3, BarBound).Points[2].Value, 60000);

    // SummaryLines[0] names the V85 column, so day 5 reads 2*5 = 10.
    const Series v85 = ColumnCourse(table, SummaryLines[0].Column, BarBound);
    EXPECT_EQ(v85.Title, QStringLiteral("V85"));
    ASSERT_EQ(v85.Points.size(), 5);
    EXPECT_EQ(v85.Points[4].Label, QStringLiteral("day 5"));
    EXPECT_EQ(v85.Points[4].Value, 10);
    EXPECT_TRUE(v85.Complete);

    // Column 21 of row 2 is day 2's Sum. Text that is not a number there ends the course after day
    // 1 and marks it incomplete.
    table.SetCell(21, 2, QStringLiteral("abc"));
    const Series sum = ColumnCourse(table, 21, BarBound);
    EXPECT_FALSE(sum.Complete);
    EXPECT_EQ(sum.Points.size(), 1);
}

TEST(ChartValues, ClassCategoriesAreOnePerClassWhateverTheTitles)
{
    // Labels repeat as a detector header does: "-" three times and "Error" twice.
    Series series;
    for (const char* label : {"-", "-", "15 min", "-", "Error", "Error", " 0-9"})
        series.Points.append({QString::fromLatin1(label), 0});
    const QStringList categories = ClassCategories(series);
    ASSERT_EQ(categories.size(), series.Points.size());
    // Every category differs from every other, although the labels repeat.
    EXPECT_EQ(QSet<QString>(categories.begin(), categories.end()).size(), categories.size());
    // Removing the character 0x200B from each category gives back its label exactly, so repeated
    // labels differ only in that character.
    for (qsizetype k = 0; k < categories.size(); ++k)
        EXPECT_EQ(QString(categories[k]).remove(QChar(0x200B)), series.Points[k].Label) << k;
    // A title that does not repeat stays as it is.
    EXPECT_EQ(categories[2], QStringLiteral("15 min"));
    EXPECT_EQ(categories[6], QStringLiteral(" 0-9"));
}

TEST(ChartValues, AnEnvelopeKeepsWhatAPlotCanShow)
{
    // A saw of 10,000 points, one peak of 500 at 6,543 and a dip of -7 at 6,600.
    QList<int> values;
    // A saw: each value is its index mod 10, so the only extremes are the 500 and -7 set next.
    for (int i = 0; i < 10000; ++i)
        values.append(i % 10);
    values[6543] = 500;
    values[6600] = -7;
    const auto xs = [](const QList<QPointF>& points) {
        QList<double> result;
        for (const QPointF& p : points)
            result.append(p.x());
        return result;
    };
    const auto ys = [](const QList<QPointF>& points) {
        QList<double> result;
        for (const QPointF& p : points)
            result.append(p.y());
        return result;
    };
    // Expected bounds for one call: the largest number of points allowed and the x of the first
    // and last point.
    struct Case
    {
        const char* what;
        double from, to;
        int columns;
        qsizetype most;
        double firstX, lastX;
    };
    // Worked counts: 200 columns allow 2*200 + 2 = 402 points. The zoom from 6000.5 to 7000.2
    // keeps the points at 6000 and 7001 beyond the span. 6530..6610 holds 81 indices, and one
    // either side makes 83, under the 202 that 100 columns allow, so every point stays. With no
    // columns, 4 points remain: first, last, highest and lowest.
    const Case cases[] = {
        {"all of it on 200 pixels", 0, 9999, 200, 402, 0, 9999},
        {"a zoom: a point either side", 6000.5, 7000.2, 100, 202, 6000, 7001},
        {"few points: each of them", 6530, 6610, 100, 83, 6529, 6611},
        {"no width yet", 0, 9999, 0, 4, 0, 9999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each point has the value's index as x and the value as y.
        const QList<QPointF> points = Envelope(values, c.from, c.to, c.columns);
        EXPECT_LE(points.size(), c.most);
        ASSERT_FALSE(points.isEmpty());
        EXPECT_EQ(points.first().x(), c.firstX);
        EXPECT_EQ(points.last().x(), c.lastX);
        const QList<double> x = xs(points), y = ys(points);
        EXPECT_TRUE(std::is_sorted(x.begin(), x.end()));
        // Sorted, with no two equal neighbours, means each x appears once.
        EXPECT_EQ(std::adjacent_find(x.begin(), x.end()), x.end()) << "a position twice";
        // The highest and the lowest in view stay, at their own places.
        EXPECT_EQ(*std::max_element(y.begin(), y.end()), 500);
        EXPECT_EQ(*std::min_element(y.begin(), y.end()), -7);
        EXPECT_TRUE(points.contains(QPointF(6543, 500)));
        // Every point is a real sample: its y is the value at its x, with nothing averaged.
        for (const QPointF& p : points)
            EXPECT_EQ(p.y(), values[static_cast<qsizetype>(p.x())]) << p.x();
    }
    const QList<QPointF> few = Envelope(values, 6530, 6610, 100);
    EXPECT_EQ(few.size(), 83);
    // An empty list gives no points, even with a width.
    EXPECT_TRUE(Envelope({}, 0, 10, 100).isEmpty());
}

namespace {

// Points from `first`, one every `minutes` of real time in `zone`, read as the table keeps them (wall clock).
QList<std::optional<double>> pointsEvery(const QDateTime& first, int minutes, int count)
{
    // addSecs on a zoned QDateTime steps real time, so across a clock change the stored wall-clock
    // values repeat or skip an hour.
    QList<std::optional<double>> times;
    for (int i = 0; i < count; ++i)
        times.append(DateTimeValue::FromQDateTime(first.addSecs(60LL * minutes * i)));
    return times;
}

QDateTime budapest(int year, int month, int day, int hour, int minute)
{
    // Built in the Europe/Budapest zone, so pointsEvery steps through that zone's clock changes.
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone("Europe/Budapest"));
}

// Compares labels exactly and in order, and positions within 1e-9, since a position between rows
// is a fraction.
void expectTicks(const QList<ChartTimeAxis::Tick>& ticks, const QStringList& labels, const QList<double>& positions)
{
    QStringList gotLabels;
    QList<double> gotPositions;
    for (const ChartTimeAxis::Tick& tick : ticks) {
        gotLabels << tick.Label;
        gotPositions << tick.Position;
    }
    EXPECT_EQ(gotLabels, labels);
    ASSERT_EQ(gotPositions.size(), positions.size());
    for (qsizetype i = 0; i < positions.size(); ++i)
        EXPECT_NEAR(gotPositions[i], positions[i], 1e-9) << i;
}

} // namespace

TEST(ChartTimeAxis, TicksFallOnWholeHoursDaysMondaysOrMonthsThatSuitTheRange)
{
    struct Case
    {
        const char* what;
        QList<std::optional<double>> times;
        QStringList labels;
        QList<double> positions;
    };
    // Two quarter hours from 09:00, then a jump: rows 0, 1 and 2 are 09:00, 09:15 and 13:30.
    QList<std::optional<double>> withGap = pointsEvery(budapest(2026, 5, 4, 9, 0), 15, 2);
    withGap.append(DateTimeValue::FromQDateTime(budapest(2026, 5, 4, 13, 30)));
    // 10:30 and 10:45, a row with no time at index 2, then 11:00 at index 3.
    QList<std::optional<double>> withMarker = pointsEvery(budapest(2026, 5, 4, 10, 30), 15, 2);
    withMarker.append(std::nullopt);
    withMarker.append(DateTimeValue::FromQDateTime(budapest(2026, 5, 4, 11, 0)));
    // The gap case's 13:00 lies 225 of the 255 minutes from 09:15 (row 1) to 13:30 (row 2), hence
    // 1 + 225/255. The quarters of the UTC year fall at day indices 0, 90 (31+28+31), 181
    // (+30+31+30) and 273 (+31+31+30). On the autumn change day the second pass through
    // 02:00..02:45 takes indices 12..15, so 03:00 lands at 16.
    const Case cases[] = {
        {"a week of hourly rows: whole days",
         pointsEvery(budapest(2026, 1, 1, 0, 0), 60, 168),
         {"2026.01.01", "2026.01.02", "2026.01.03", "2026.01.04", "2026.01.05", "2026.01.06", "2026.01.07"},
         {0, 24, 48, 72, 96, 120, 144}},
        {"a week of hourly rows from 01:00: the days start between the first rows",
         pointsEvery(budapest(2026, 1, 1, 1, 0), 60, 168),
         {"2026.01.02", "2026.01.03", "2026.01.04", "2026.01.05", "2026.01.06", "2026.01.07", "2026.01.08"},
         {23, 47, 71, 95, 119, 143, 167}},
        {"two and a half hours of quarter hours: whole hours",
         pointsEvery(budapest(2026, 5, 4, 10, 15), 15, 11),
         {"2026.05.04 11:00", "2026.05.04 12:00"},
         {3, 7}},
        {"a day of quarter hours: every three hours",
         pointsEvery(budapest(2026, 5, 4, 0, 0), 15, 96),
         {"2026.05.04 00:00", "2026.05.04 03:00", "2026.05.04 06:00", "2026.05.04 09:00", "2026.05.04 12:00",
          "2026.05.04 15:00", "2026.05.04 18:00", "2026.05.04 21:00"},
         {0, 12, 24, 36, 48, 60, 72, 84}},
        {"a gap: the hour lies where its time falls between the rows",
         withGap,
         {"2026.05.04 09:00", "2026.05.04 13:00"},
         {0, 1 + 225.0 / 255.0}},
        {"a row without a time counts as a place on the axis", withMarker, {"2026.05.04 11:00"}, {3}},
        {"within one hour: no tick", pointsEvery(budapest(2026, 5, 4, 10, 15), 15, 3), {}, {}},
        {"forty days: Mondays",
         pointsEvery(budapest(2026, 1, 1, 0, 0), 24 * 60, 40),
         {"2026.01.05", "2026.01.12", "2026.01.19", "2026.01.26", "2026.02.02", "2026.02.09"},
         {4, 11, 18, 25, 32, 39}},
        {"a year of days (at midnight also in summer): quarters",
         pointsEvery(QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC), 24 * 60, 365),
         {"2026.01.01", "2026.04.01", "2026.07.01", "2026.10.01"},
         {0, 90, 181, 273}},
        // The clock goes back at 03:00: 02:00 to 02:45 come twice, the hour once.
        {"the autumn change",
         pointsEvery(budapest(2026, 10, 25, 0, 0), 15, 29),
         {"2026.10.25 00:00", "2026.10.25 01:00", "2026.10.25 02:00", "2026.10.25 03:00", "2026.10.25 04:00",
          "2026.10.25 05:00", "2026.10.25 06:00"},
         {0, 4, 8, 16, 20, 24, 28}},
        // The clock goes forward at 02:00: that hour has no rows and no tick.
        {"the spring change",
         pointsEvery(budapest(2026, 3, 29, 0, 0), 15, 25),
         {"2026.03.29 00:00", "2026.03.29 01:00", "2026.03.29 03:00", "2026.03.29 04:00", "2026.03.29 05:00",
          "2026.03.29 06:00", "2026.03.29 07:00"},
         {0, 4, 8, 12, 16, 20, 24}},
    };
    // Every case uses the same 8 and the same date and time formats; no case expects more than
    // eight ticks.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QList<ChartTimeAxis::Tick> ticks =
            ChartTimeAxis::Ticks(c.times, 8, QStringLiteral("yyyy.MM.dd"), QStringLiteral("HH:mm"));
        expectTicks(ticks, c.labels, c.positions);
    }
}

TEST(ChartTimeAxis, AZoomGetsTheTicksOfTheSpanInViewAndNoneBeyondIt)
{
    struct Case
    {
        const char* what;
        QList<std::optional<double>> times;
        qsizetype drawn;
        double from, to;
        QStringList labels;
        QList<double> positions;
    };
    QList<std::optional<double>> withGap = pointsEvery(budapest(2026, 5, 4, 9, 0), 15, 2);
    withGap.append(DateTimeValue::FromQDateTime(budapest(2026, 5, 4, 13, 30)));
    const QList<std::optional<double>> week = pointsEvery(budapest(2026, 1, 1, 0, 0), 60, 168);
    // A hundred rows with no time at all, since default-constructed optionals are empty.
    const QList<std::optional<double>> none(100);
    // drawn sets how many row texts exist, r0 upwards. With 30 of 168 points drawn, the ticks stop
    // at point 24 and step six hours. With no times, the labels are row texts spread evenly: 13
    // apart over 0..99, 3 apart over 10..30. From 30.5, point 30 falls outside and its tick goes.
    // From 1.9 to 2 no hour falls in the span, so point 2 shows its own text, r2.
    const Case cases[] = {
        {"the whole week: days", week, 168, 0, 167,
         {"2026.01.01", "2026.01.02", "2026.01.03", "2026.01.04", "2026.01.05", "2026.01.06", "2026.01.07"},
         {0, 24, 48, 72, 96, 120, 144}},
        {"twenty hours of it: every three hours", week, 168, 30, 50,
         {"2026.01.02 06:00", "2026.01.02 09:00", "2026.01.02 12:00", "2026.01.02 15:00", "2026.01.02 18:00",
          "2026.01.02 21:00", "2026.01.03 00:00"},
         {30, 33, 36, 39, 42, 45, 48}},
        {"between points: the edges count", week, 168, 30.5, 49.5,
         {"2026.01.02 09:00", "2026.01.02 12:00", "2026.01.02 15:00", "2026.01.02 18:00", "2026.01.02 21:00",
          "2026.01.03 00:00"},
         {33, 36, 39, 42, 45, 48}},
        {"the points drawn end the axis", week, 30, 0, 167,
         {"2026.01.01 00:00", "2026.01.01 06:00", "2026.01.01 12:00", "2026.01.01 18:00", "2026.01.02 00:00"},
         {0, 6, 12, 18, 24}},
        {"a tick between a point in view and one before it", withGap, 3, 1.5, 2,
         {"2026.05.04 13:00"},
         {1 + 225.0 / 255.0}},
        {"no tick in the span: its point with its text", withGap, 3, 1.9, 2, {"r2"}, {2}},
        {"no times, all in view: rows spread evenly", none, 100, 0, 99,
         {"r0", "r13", "r26", "r39", "r52", "r65", "r78", "r91"},
         {0, 13, 26, 39, 52, 65, 78, 91}},
        {"no times, a zoom: rows of the span only", none, 100, 10, 30,
         {"r12", "r15", "r18", "r21", "r24", "r27", "r30"},
         {12, 15, 18, 21, 24, 27, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList texts;
        for (qsizetype i = 0; i < c.drawn; ++i)
            texts << QStringLiteral("r%1").arg(i);
        // PointTimes bundles each point's time with the grid's date and time formats. The texts
        // give the labels used when no time tick fits.
        const ChartTimeAxis::PointTimes times{c.times, QStringLiteral("yyyy.MM.dd"), QStringLiteral("HH:mm")};
        const QList<ChartTimeAxis::Tick> ticks = ChartTimeAxis::ViewTicks(times, texts, c.from, c.to, 8);
        expectTicks(ticks, c.labels, c.positions);
    }
}

TEST(ChartTimeAxis, ReadsTheTableTimesBack)
{
    // The result is wall-clock time with no zone applied, which is why a time the zone skips still
    // parses. A 12-hour time with AP reads 7:05 PM as 19:05. A word, an empty text or month 13
    // give nullopt.
    const struct
    {
        const char* text;
        const char* date;
        const char* time;
        std::optional<double> value;
    } cases[] = {
        {"2026.03.29 02:30", "yyyy.MM.dd", "HH:mm", DateTimeValue::Encode(2026, 3, 29, 2, 30)},  // skipped in Budapest
        {"2026. 05. 04. 7:05", "yyyy. MM. dd.", "H:mm", DateTimeValue::Encode(2026, 5, 4, 7, 5)},
        {"04/05/26 7:05 PM", "dd/MM/yy", "h:mm AP", DateTimeValue::Encode(2026, 5, 4, 19, 5)},
        {"Restart", "yyyy.MM.dd", "HH:mm", std::nullopt},
        {"", "yyyy.MM.dd", "HH:mm", std::nullopt},
        {"2026.13.01 10:00", "yyyy.MM.dd", "HH:mm", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ChartTimeAxis::ParseGridDateTime(QString::fromLatin1(c.text), QString::fromLatin1(c.date),
                                                   QString::fromLatin1(c.time)),
                  c.value);
    }
}

// Each test starts with the main grid's table holding fillCounts' title row and five days. The
// helpers select grid rows, refill the table hour by hour, zoom the chart and check its axis
// labels.
class ChartWindowTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, so the grid exists before it is filled.
        MainWindowFixture::SetUp();
        fillCounts(MainForm->Grid()->Table());
    }
    // A look at the window for the developer (not compared).
    void snapshot(const QString& name) const
    {
        // Animation is off so the image shows the chart in its final state.
        GrafikonForm->Chart1->chart()->setAnimationOptions(QChart::NoAnimation);
        // The items of the chart before go in the event loop, as they do in the program's.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Several passes also let events posted while earlier ones are handled run before the
        // image is taken.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        EXPECT_TRUE(SaveSnapshot(GrafikonForm, folder, name));
    }
    QList<QAbstractSeries*> series() const { return GrafikonForm->Chart1->chart()->series(); }
    // The table as `hours` hourly rows from 1 January 2026 01:00 in Budapest, with their date texts.
    static void fillHours(int hours)
    {
        DataTable& table = MainForm->Grid()->Table();
        // Deletes row 1 while more than two rows remain, then appends one row per hour.
        while (table.RowCount() > 2)
            table.DeleteDataRow(1);
        const QDateTime first = budapest(2026, 1, 1, 1, 0);
        for (int hour = 0; hour < hours; ++hour) {
            // The date cell holds the text the grid view writes for that time, so the chart reads
            // these times from text in the grid's own format.
            const QString text =
                MainForm->GridView().GridDateTimeText(DateTimeValue::FromQDateTime(first.addSecs(3600LL * hour)));
            table.SetRow(table.AppendDataRow(), trafficRowCells(hour, text));
        }
    }
    // The chart's row axis after a zoom on the middle third of the plot.
    static QCategoryAxis* zoomOnTheMiddleThird()
    {
        QChart* chart = GrafikonForm->Chart1->chart();
        // Lets pending layout run, so plotArea is the laid-out rectangle.
        QCoreApplication::processEvents();
        const QRectF plot = chart->plotArea();
        // The rectangle spans the full plot height, so the zoom narrows only the horizontal range.
        chart->zoomIn(QRectF(plot.left() + plot.width() / 3, plot.top(), plot.width() / 3, plot.height()));
        // value(0) gives null when there is no horizontal axis, and qobject_cast gives null for
        // another axis type. Callers assert on the result.
        return qobject_cast<QCategoryAxis*>(chart->axes(Qt::Horizontal).value(0));
    }
    // Every label of the row axis lies in the span in view.
    static void expectLabelsInView(QCategoryAxis* axis)
    {
        const QStringList labels = axis->categoriesLabels();
        // At least four labels, so an empty axis cannot pass the check.
        EXPECT_GE(labels.size(), 4);
        for (const QString& label : labels) {
            SCOPED_TRACE(label.toStdString());
            // endValue of a label is its position on the axis, and it must lie within min..max.
            EXPECT_GE(axis->endValue(label), axis->min());
            EXPECT_LE(axis->endValue(label), axis->max());
        }
    }
    void selectRows(int top, int bottom) // grid rows
    {
        // Grid rows are 1-based here: grid row n is model row n - 1, and the selection spans
        // columns 0..3.
        QItemSelectionModel* selection = MainForm->AdatokGrid->selectionModel();
        selection->clearSelection();
        const auto* model = MainForm->AdatokGrid->model();
        // NoUpdate moves the current index to the top row without touching the selection. The
        // double click's bars come from this current row.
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
    // Rows 3..5 become one line series each, named by their date cell.
    MainForm->MenuLinesClick();
    ASSERT_EQ(series().size(), 3);
    EXPECT_EQ(series()[0]->name(), QStringLiteral("day 3"));
    EXPECT_EQ(series()[2]->name(), QStringLiteral("day 5"));
    ASSERT_EQ(GrafikonForm->RowLines().size(), 3);
    EXPECT_EQ(GrafikonForm->RowLines()[0].Values.size(), 18);
    // Day 3's class 1 is 31.
    EXPECT_EQ(GrafikonForm->RowLines()[0].Values[0], 31);
    EXPECT_EQ(GrafikonForm->RowLines()[2].Title, QStringLiteral("day 5"));
    EXPECT_EQ(GrafikonForm->RowLines()[2].Colour, QColor(0, 0, 126));
    EXPECT_TRUE(GrafikonForm->isVisible());
    // The check boxes belong to the summary chart and stay hidden on the rows chart.
    EXPECT_TRUE(GrafikonForm->CheckBoxMax->isHidden());

    // With the window open, the double click adds the current row as a bar series after the three
    // lines.
    MainForm->AdatokGridDblClick();
    ASSERT_EQ(series().size(), 4);
    EXPECT_EQ(series()[3]->type(), QAbstractSeries::SeriesTypeBar);
    snapshot(QStringLiteral("rows.png"));

    // Clear hides the window. A double click then adds nothing, as at the start, and the four
    // series remain.
    GrafikonForm->ButtonClearClick();
    EXPECT_FALSE(GrafikonForm->isVisible());
    MainForm->AdatokGridDblClick();
    EXPECT_EQ(series().size(), 4);
}

TEST_F(ChartWindowTest, SummaryChartAndItsCheckBoxes)
{
    MainForm->MenuSumClick();
    // Four series, one per summary column, with V85 first.
    ASSERT_EQ(series().size(), 4);
    EXPECT_EQ(series()[0]->name(), QStringLiteral("V85"));
    // The boxes carry the texts of the summary columns, V85 and Max, not those of their own names.
    EXPECT_EQ(GrafikonForm->CheckBoxMax->text(), QStringLiteral("V85"));
    EXPECT_EQ(GrafikonForm->CheckBoxMin->text(), QStringLiteral("Max"));
    // Series 2 is the Sum column: day 5 sums 100*5 = 500.
    EXPECT_EQ(static_cast<QLineSeries*>(series()[2])->at(4).y(), 500);
    EXPECT_FALSE(GrafikonForm->CheckBoxMax->isHidden());
    snapshot(QStringLiteral("summary.png"));

    // Unticking the first box hides only the first series.
    GrafikonForm->CheckBoxMax->click();
    EXPECT_FALSE(series()[0]->isVisible());
    EXPECT_TRUE(series()[1]->isVisible());
    EXPECT_TRUE(series()[3]->isVisible());
}

TEST_F(ChartWindowTest, TheSummaryChartsTimeAxisTicksOnWholeHoursOfTheDay)
{
    // 72 hourly rows from 01:00 on 1 January.
    fillHours(72);
    MainForm->MenuSumClick();
    const QList<QAbstractAxis*> axes = GrafikonForm->Chart1->chart()->axes(Qt::Horizontal);
    ASSERT_EQ(axes.size(), 1);
    auto* axis = qobject_cast<QCategoryAxis*>(axes[0]);
    ASSERT_TRUE(axis);
    // Three days of hours from 01:00: noons and midnights.
    EXPECT_EQ(axis->categoriesLabels(), (QStringList{"2026.01.01 12:00", "2026.01.02 00:00", "2026.01.02 12:00",
                                                     "2026.01.03 00:00", "2026.01.03 12:00", "2026.01.04 00:00"}));
    // Midnight of 2 January is 23 hours after the first row, so it sits at point 23.
    EXPECT_EQ(axis->endValue(QStringLiteral("2026.01.02 00:00")), 23);

    // A zoom on the middle third: the labels of that span only, none piled up at its edges.
    ASSERT_EQ(zoomOnTheMiddleThird(), axis);
    // The middle third of 0..71 is about 24..47, hence the loose bounds.
    ASSERT_GT(axis->min(), 20);
    ASSERT_LT(axis->max(), 50);
    expectLabelsInView(axis);
    // Some 24 hours in view: every three hours.
    const QStringList zoomed = axis->categoriesLabels();
    EXPECT_TRUE(zoomed.contains(QStringLiteral("2026.01.02 03:00"))) << zoomed.join(u',').toStdString();

    // zoomReset restores the full range and its ticks.
    GrafikonForm->Chart1->chart()->zoomReset();
    EXPECT_EQ(axis->categoriesLabels(), (QStringList{"2026.01.01 12:00", "2026.01.02 00:00", "2026.01.02 12:00",
                                                     "2026.01.03 00:00", "2026.01.03 12:00", "2026.01.04 00:00"}));
}

TEST_F(ChartWindowTest, EachClassIsItsOwnWhateverItsTitle)
{
    // A detector sign's header repeats "-" and "Error".
    const QStringList header = CollectorDownload::DetectorHeaderTexts(
        QStringLiteral("15 min"), QStringLiteral("Daily"), QStringLiteral("Annual"), QStringLiteral("Error"));
    DataTable& table = MainForm->Grid()->Table();
    for (int col = 1; col <= 20; ++col)
        table.SetCell(col, 0, header[col - 1]);
    // Grid rows 2..3, with current row 2 (day 2), whose double click draws the bars.
    selectRows(2, 3);
    MainForm->MenuLinesClick();
    MainForm->AdatokGridDblClick();
    snapshot(QStringLiteral("detector-rows.png"));
    const QList<QAbstractAxis*> axes = GrafikonForm->Chart1->chart()->axes(Qt::Horizontal);
    ASSERT_EQ(axes.size(), 1);
    auto* classes = qobject_cast<QBarCategoryAxis*>(axes[0]);
    ASSERT_TRUE(classes);
    // Eighteen classes, each under its own column's title.
    ASSERT_EQ(classes->count(), 18);
    for (int k = 0; k < 18; ++k)
        EXPECT_EQ(classes->at(k).remove(QChar(0x200B)), header[k]) << k;
    // The axis range ends at the 18th category.
    EXPECT_EQ(classes->max(), classes->at(17));
    // The bars of the current row: class k of row 2 counts 20 + k + 1, at category k.
    auto* bars = qobject_cast<QBarSeries*>(series().last());
    ASSERT_TRUE(bars);
    ASSERT_EQ(bars->barSets().size(), 1);
    ASSERT_EQ(bars->barSets()[0]->count(), 18);
    EXPECT_EQ(bars->barSets()[0]->at(17), 38);
}

TEST_F(ChartWindowTest, ASummaryOfManyRowsDrawsWhatThePlotCanShowAndAZoomAllItsPoints)
{
    // Tens of thousands of points took QtCharts a second to stroke, per line.
    DataTable& table = MainForm->Grid()->Table();
    // These rows set only the date and the Sum column. Row 3210's Sum gets 9000 on top, one peak
    // among values below 50.
    for (int i = 6; i <= 5000; ++i) {
        const int row = table.AppendDataRow();
        table.SetCell(0, row, QStringLiteral("day %1").arg(i));
        table.SetCell(21, row, QString::number(i % 50 + (i == 3210 ? 9000 : 0)));
    }
    MainForm->MenuSumClick();
    QCoreApplication::processEvents();
    QChart* chart = GrafikonForm->Chart1->chart();
    // The plot's width in pixels. The drawn points must stay within twice that plus two, the same
    // bound Envelope keeps.
    const qsizetype columns = static_cast<qsizetype>(chart->plotArea().width());
    ASSERT_GT(columns, 100);
    auto* sum = qobject_cast<QLineSeries*>(series()[2]);
    ASSERT_TRUE(sum);
    EXPECT_LE(sum->count(), 2 * columns + 2);
    // Point p is row p + 1.
    EXPECT_EQ(sum->at(0), QPointF(0, 100));
    // Point 4999 is row 5000, whose Sum is 5000 % 50 = 0.
    EXPECT_EQ(sum->at(sum->count() - 1), QPointF(4999, 5000 % 50));
    // Row 3210's peak sits at point 3209 and is kept, however few points are drawn.
    EXPECT_TRUE(sum->points().contains(QPointF(3209, 9000 + 3210 % 50)));
    // The left axis still holds the peak.
    EXPECT_GE(static_cast<QValueAxis*>(chart->axes(Qt::Vertical)[0])->max(), 9010);
    snapshot(QStringLiteral("summary-many.png"));

    // A zoom on 400 rows: each of their points, and one either side.
    auto* rows = qobject_cast<QCategoryAxis*>(chart->axes(Qt::Horizontal)[0]);
    ASSERT_TRUE(rows);
    // Setting the range redraws the points of 3000..3400 plus one either side: 401 + 2 = 403, from
    // x 2999 to 3401.
    rows->setRange(3000, 3400);
    ASSERT_EQ(sum->count(), 403);
    for (int i = 0; i < sum->count(); ++i)
        EXPECT_EQ(sum->at(i), QPointF(2999 + i, (3000 + i) % 50 + (3000 + i == 3210 ? 9000 : 0))) << i;
    // The new points leave the range as it was set.
    EXPECT_EQ(rows->min(), 3000);
    EXPECT_EQ(rows->max(), 3400);
}

TEST_F(ChartWindowTest, TheZoomedSummaryAndADetectorsRowsInEitherLanguage)
{
    const struct
    {
        const char* lang;
        const char* clear;
    } cases[] = {{"En", "Clear"}, {"Hu", "Törlés"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        // The forms are freed and set up again after the language is chosen, so they are built
        // with its texts.
        FreeAllForms();
        folder.chooseLanguage(c.lang);
        SetUp();
        // The Clear button's text shows which language the rebuilt forms use.
        ASSERT_EQ(GrafikonForm->ButtonClear->text(), QString::fromUtf8(c.clear));
        fillHours(72);
        const MainFormTexts& texts = MainForm->Texts();
        // The header is built from the chosen language's own detector texts.
        const QStringList header = CollectorDownload::DetectorHeaderTexts(
            texts.StrDetector15Min, texts.StrDetectorDaily, texts.StrDetectorAnnual, texts.StrDetectorError);
        for (int col = 1; col <= 20; ++col)
            MainForm->Grid()->Table().SetCell(col, 0, header[col - 1]);

        MainForm->MenuSumClick();
        QCategoryAxis* rows = zoomOnTheMiddleThird();
        ASSERT_TRUE(rows);
        expectLabelsInView(rows);
        snapshot(QStringLiteral("summary-zoomed-%1.png").arg(QLatin1String(c.lang)));

        selectRows(10, 14);
        MainForm->MenuLinesClick();
        MainForm->AdatokGridDblClick();
        auto* classes = qobject_cast<QBarCategoryAxis*>(GrafikonForm->Chart1->chart()->axes(Qt::Horizontal).value(0));
        ASSERT_TRUE(classes);
        ASSERT_EQ(classes->count(), 18);
        for (int k = 0; k < 18; ++k)
            EXPECT_EQ(classes->at(k).remove(QChar(0x200B)), header[k]) << k;
        snapshot(QStringLiteral("detector-rows-%1.png").arg(QLatin1String(c.lang)));
    }
}

TEST_F(ChartWindowTest, ACellThatIsNotANumberStopsTheRowsChart)
{
    // Column 5, row 2: class c5 of day 2.
    MainForm->Grid()->SetCell(5, 2, QStringLiteral("x"));
    selectRows(1, 3);
    MainForm->MenuLinesClick();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("Adatkonverziós hiba")});
    EXPECT_EQ(series().size(), 2); // the first row and the broken one so far
    ASSERT_EQ(GrafikonForm->RowLines().size(), 2);
    EXPECT_EQ(GrafikonForm->RowLines()[1].Values.size(), 4); // the classes before the broken cell
    // The error leaves the window unshown.
    EXPECT_FALSE(GrafikonForm->isVisible());
}

TEST_F(ChartWindowTest, PrintingWithoutAPrinterMakesALandscapePdf)
{
    MainForm->MenuSumClick();
    const QString path = folder.file(QStringLiteral("chart.pdf"));
    // The print button asks for a file name here, and the prompter answers with this path.
    prompter.fileNames = {path};
    GrafikonForm->ButtonPrintClick();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    // A4 landscape: the media box is wider than high.
    EXPECT_TRUE(pdf.contains("/MediaBox [0 0 842.000000 595.000000]"));
}

TEST_F(ChartWindowTest, AChartAskedForAgainComesForward)
{
    MainForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(MainForm));
    // The first showing looks for the sign; its progress window is not what this is about.
    ProgressForm->hide();
    selectRows(1, 2);
    // Both kinds of request, each tried after each way of leaving the chart.
    const std::function<void()> requests[] = {[] { MainForm->MenuSumClick(); }, [] { MainForm->MenuLinesClick(); }};
    // The user goes back to the main window: the chart stays open behind it, or minimised.
    const std::pair<const char*, std::function<void()>> leavings[] = {
        {"behind", [] {}},
        {"minimised", [] { GrafikonForm->showMinimized(); }},
    };
    for (const auto& request : requests) {
        for (const auto& [how, leave] : leavings) {
            SCOPED_TRACE(how);
            request();
            leave();
            // Raising and activating the main window puts the chart behind it. The wait makes sure
            // the main window is really active before the second request.
            MainForm->raise();
            MainForm->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(MainForm, 2000));
            ASSERT_TRUE(GrafikonForm->isVisible());

            // Asking again must restore a minimised chart and make it the active window.
            request();
            EXPECT_FALSE(GrafikonForm->isMinimized());
            EXPECT_TRUE(QTest::qWaitForWindowActive(GrafikonForm, 2000));
            EXPECT_EQ(QApplication::activeWindow(), GrafikonForm);
        }
    }
}

TEST_F(ChartWindowTest, EachChartFitsItsLeftAxisOnceAfterItsLastSeries)
{
    // Each fit lays out every series on the chart again: once per series made
    // a chart of many rows take minutes.
    struct Case
    {
        const char* what;
        std::function<void()> request;
        qsizetype series;
    };
    // Expected series counts: five row lines, one more for the bar, then the four summary columns.
    const Case cases[] = {
        {"rows chart", [] { MainForm->MenuLinesClick(); }, 5},
        {"a bar added", [] { MainForm->AdatokGridDblClick(); }, 6},
        {"summary chart", [] { MainForm->MenuSumClick(); }, 4},
    };
    selectRows(1, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // LeftAxisFits counts fits of the left axis; each request must add exactly one.
        const int before = GrafikonForm->LeftAxisFits();
        c.request();
        EXPECT_EQ(series().size(), c.series);
        EXPECT_EQ(GrafikonForm->LeftAxisFits(), before + 1);
    }
    // The fitted axis holds the highest value drawn: day 5's sum.
    const QList<QAbstractAxis*> left = GrafikonForm->Chart1->chart()->axes(Qt::Vertical);
    ASSERT_EQ(left.size(), 1);
    EXPECT_GE(static_cast<QValueAxis*>(left[0])->max(), 500);
}

TEST_F(ChartWindowTest, TheSummaryTakesARowsTimeFromItsRecordAndFromItsTextWithoutOne)
{
    DataTable& table = MainForm->Grid()->Table();
    while (table.RowCount() > 2)
        table.DeleteDataRow(1);
    const QDateTime first = budapest(2026, 1, 1, 1, 0);
    for (int hour = 0; hour < 72; ++hour) {
        const double time = DateTimeValue::FromQDateTime(first.addSecs(3600LL * hour));
        // The second half has no record: its text alone says when it is.
        const bool recorded = hour < 36;
        // MeasurementRecord carries the time. Rows without one get only a text.
        const int row = recorded ? table.AppendDataRow(MeasurementRecord{time, {}}) : table.AppendDataRow();
        // A recorded row's text is not read back: here it could not be.
        table.SetCell(0, row,
                      recorded ? QStringLiteral("hour %1").arg(hour) : MainForm->GridView().GridDateTimeText(time));
        // The Sum column is set so each row has a value to draw.
        table.SetCell(21, row, QStringLiteral("5"));
    }
    MainForm->MenuSumClick();
    const QList<QAbstractAxis*> axes = GrafikonForm->Chart1->chart()->axes(Qt::Horizontal);
    ASSERT_EQ(axes.size(), 1);
    auto* axis = qobject_cast<QCategoryAxis*>(axes[0]);
    ASSERT_TRUE(axis);
    // These are the same ticks as when every row has text, so recorded times and parsed texts line
    // up.
    EXPECT_EQ(axis->categoriesLabels(), (QStringList{"2026.01.01 12:00", "2026.01.02 00:00", "2026.01.02 12:00",
                                                     "2026.01.03 00:00", "2026.01.03 12:00", "2026.01.04 00:00"}));
}

TEST_F(ChartWindowTest, TheRowsChartsItemsDoNotGrowWithItsRows)
{
    // A series per row is a graphics item and a legend entry each, and QtCharts
    // adds and removes them at a cost that grows with those already there: a
    // chart of many rows took minutes.
    DataTable& table = MainForm->Grid()->Table();
    // Copies of row 1, each with its own date text and class 1 set to i, so row i's first value is
    // i.
    for (int i = 6; i <= 400; ++i) {
        QStringList row = table.Row(1);
        row[0] = QStringLiteral("day %1").arg(i);
        row[1] = QString::number(i);
        table.SetRow(table.AppendDataRow(), row);
    }
    // Selects rows 1..rows, charts them, flushes deferred deletes and events, then counts the
    // series and the scene items.
    const auto itemsFor = [this](int rows) {
        selectRows(1, rows);
        MainForm->MenuLinesClick();
        EXPECT_EQ(GrafikonForm->RowLines().size(), rows);
        // The axes of the chart before go, and the new ones are laid out, in the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        return std::pair(series().size(), GrafikonForm->Chart1->scene()->items().size());
    };
    // Above LegendRows rows the chart draws one series whatever the count. LegendRows + 1 rows and
    // 400 rows give the same series and item counts, also when coming back to 400.
    const auto many = itemsFor(400);
    EXPECT_EQ(itemsFor(TGrafikonForm::LegendRows + 1), many);
    EXPECT_EQ(itemsFor(400), many);
    // One legend entry for all of them, named by the first row and the last.
    ASSERT_EQ(series().size(), 1);
    EXPECT_EQ(series()[0]->name(), QStringLiteral("day 1 \u2013 day 400"));
    // Row 400's class 1 holds 400, so every row stays in RowLines.
    EXPECT_EQ(GrafikonForm->RowLines()[399].Values[0], 400);
    const qsizetype few = itemsFor(TGrafikonForm::LegendRows).first;
    // At LegendRows rows, each row has its own series.
    EXPECT_EQ(few, TGrafikonForm::LegendRows);

    // RemoveAllSeries empties both the chart's series and the kept row lines.
    GrafikonForm->RemoveAllSeries();
    EXPECT_TRUE(GrafikonForm->RowLines().isEmpty());
    EXPECT_TRUE(series().isEmpty());
}
