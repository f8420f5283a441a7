#include "data/ChartValues.h"

namespace ChartValues {

std::optional<int> CellValue(const QString& cell, int bound)
{
    if (cell.isEmpty() || cell == u" " || cell == u"Restart" || cell == u"E")
        return 0;
    bool ok = false;
    const int value = cell.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value > bound ? 0 : value;
}

namespace {

// Appends points until a cell is not a number.
template <typename Cell, typename Label>
void addPoints(Series& series, int from, int to, int bound, Cell cell, Label label)
{
    for (int i = from; i <= to; ++i) {
        const std::optional<int> value = CellValue(cell(i), bound);
        if (!value) {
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
        while (categories.contains(category))
            category += QChar(0x200B);
        categories.append(category);
    }
    return categories;
}

Series ColumnCourse(const DataTable& table, int column, int bound)
{
    Series series{table.Cell(column, 0), {}, true};
    addPoints(series, 1, table.RowCount() - 2, bound, [&](int row) { return table.Cell(column, row); },
              [&](int row) { return table.Cell(0, row); });
    return series;
}

} // namespace ChartValues
