#pragma once

#include "data/DataTable.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

// What the chart window draws, computed from the table.
namespace ChartValues {

// Counts above the bound are taken for garbage and drawn as 0.
inline constexpr int RowsBound = 59999;
inline constexpr int BarBound = 64249;

// An empty cell, " ", "Restart" and "E" count 0, as does a number above the
// bound; anything else that is not a whole number gives nothing.
std::optional<int> CellValue(const QString& cell, int bound);

struct Point
{
    QString Label;
    int Value = 0;
};

struct Series
{
    QString Title;
    QList<Point> Points;
    // False when a cell was not a number: Points hold the ones before it.
    bool Complete = true;
};

// Columns 1 to ColCount()-8 of a row (the speed classes drawn), labelled with the titles.
Series ClassProfile(const DataTable& table, int row, int bound);

// The class axis's categories: the points' labels, each its own even when
// titles repeat (a detector sign's "-"). A chart axis keeps one category per
// text, so a repeat gets zero-width spaces after it: it reads as the title.
QStringList ClassCategories(const Series& series);

// One column over every data row, labelled with cell 0, titled with the column's title.
Series ColumnCourse(const DataTable& table, int column, int bound);

// The points of a line over the positions `from` to `to` that a plot
// `columns` pixels wide can show: all of them when there are few, else per
// column its lowest and its highest in their order, with the first and the
// last. One point more on either side, so that the line runs to the edges.
// Tens of thousands of points took QtCharts a second to stroke.
QList<QPointF> Envelope(const QList<int>& values, double from, double to, int columns);

struct SummaryLine
{
    int Column;
    uint32_t Colour; // 0xRRGGBB
};

// V85, average, sum, maximum: the order of the summary chart's series.
inline const std::array<SummaryLine, 4> SummaryLines{{
    {23, 0x00FFFF},
    {22, 0x0000FF},
    {21, 0x800080},
    {24, 0x008000},
}};

} // namespace ChartValues
