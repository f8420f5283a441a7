/*
 * Turns data-table cells into chart series and thins long series for drawing. CellValue reads a
 * single cell. ClassProfile walks one row across the class columns, and ColumnCourse walks one
 * column down the rows; both stop at the first unreadable cell. ClassCategories makes repeated
 * labels distinct for a category axis. Envelope reduces a span of values to the low and high point
 * of each screen column.
 */
#include "data/ChartValues.h"

#include <algorithm>
#include <cmath>

namespace ChartValues {

std::optional<int> CellValue(const QString& cell, int bound)
{
    // Blank, single-space, "Restart" and "E" cells plot as 0 instead of stopping the series.
    if (cell.isEmpty() || cell == u" " || cell == u"Restart" || cell == u"E")
        return 0;
    bool ok = false;
    const int value = cell.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    // A value above bound plots as 0 rather than being clipped to the bound.
    return value > bound ? 0 : value;
}

namespace {

// Appends points until a cell is not a number.
template <typename Cell, typename Label>
void addPoints(Series& series, int from, int to, int bound, Cell cell, Label label)
{
    // For an empty range, reserve gets 0 instead of a negative size.
    series.Points.reserve(std::max(0, to - from + 1));
    for (int i = from; i <= to; ++i) {
        const std::optional<int> value = CellValue(cell(i), bound);
        if (!value) {
            // The series keeps the points read before the bad cell and is marked incomplete.
            series.Complete = false;
            return;
        }
        series.Points.append({label(i), *value});
    }
}

} // namespace

Series ClassProfile(const DataTable& table, int row, int bound)
{
    Series series{table.Cell(0, row), {}, true};
    // Reads columns 1 to ColCount - 8, so column 0 and the last seven columns are left out. Row 0
    // supplies the labels.
    addPoints(series, 1, table.ColCount() - 8, bound, [&](int col) { return table.Cell(col, row); },
              [&](int col) { return table.Cell(col, 0); });
    return series;
}

QStringList ClassCategories(const Series& series)
{
    QStringList categories;
    categories.reserve(series.Points.size());
    for (const Point& point : series.Points) {
        QString category = point.Label;
        // Zero-width spaces are appended until the label is unique, so equal labels stay separate
        // categories but look alike.
        while (categories.contains(category))
            category += QChar(0x200B);
        categories.append(category);
    }
    return categories;
}

Series ColumnCourse(const DataTable& table, int column, int bound)
{
    Series series{table.Cell(column, 0), {}, true};
    // Reads rows 1 to RowCount - 2, leaving out the header row and the last row. Column 0 supplies
    // the labels.
    addPoints(series, 1, table.RowCount() - 2, bound, [&](int row) { return table.Cell(column, row); },
              [&](int row) { return table.Cell(0, row); });
    return series;
}

QList<QPointF> Envelope(const QList<int>& values, double from, double to, int columns)
{
    QList<QPointF> points;
    const qsizetype size = values.size();
    // A NaN bound makes from <= to false, so it yields no points.
    if (size == 0 || !(from <= to))
        return points;
    const auto clamped = [size](double position) {
        return static_cast<qsizetype>(std::clamp(position, 0.0, static_cast<double>(size - 1)));
    };
    // One point beyond each end of the span is kept so the line reaches the edge of the view.
    // Example: from 2.5 and to 7.5 give indices 2 to 8.
    const qsizetype first = clamped(std::ceil(from) - 1);
    const qsizetype last = clamped(std::floor(to) + 1);
    const qsizetype count = last - first + 1;
    columns = std::max(columns, 1);
    const auto add = [&](qsizetype i) { points.append(QPointF(static_cast<double>(i), values[i])); };
    // With at most two points per column there is nothing to thin, so every point is returned.
    if (count <= 2 * static_cast<qsizetype>(columns)) {
        points.reserve(count);
        for (qsizetype i = first; i <= last; ++i)
            add(i);
        return points;
    }
    points.reserve(2 * columns + 2);
    add(first);
    qsizetype added = first;
    const auto addAfter = [&](qsizetype i) {
        if (i > added) {
            add(i);
            added = i;
        }
    };
    for (int column = 0; column < columns; ++column) {
        // Integer division splits the count into slices whose sizes differ by at most one point.
        const qsizetype begin = first + count * column / columns;
        const qsizetype end = first + count * (column + 1) / columns;
        if (begin >= end)
            continue;
        const auto [low, high] = std::minmax_element(values.begin() + begin, values.begin() + end);
        const qsizetype lowAt = low - values.begin(), highAt = high - values.begin();
        // The low and high points go in index order, and addAfter skips any index already added,
        // so x keeps increasing and no point repeats.
        addAfter(std::min(lowAt, highAt));
        addAfter(std::max(lowAt, highAt));
    }
    // The last index is added so that the envelope ends where the span does.
    addAfter(last);
    return points;
}

} // namespace ChartValues
