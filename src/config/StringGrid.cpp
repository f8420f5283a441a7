#include "config/StringGrid.h"

#include <QHeaderView>
#include <QWheelEvent>

namespace {

const QColor FixedBackground(192, 192, 192);

} // namespace

StringGrid::StringGrid(int columns, int rows, int fixedRows, QWidget* parent)
    : QTableWidget(rows, columns, parent)
    , fixedRows_(fixedRows)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWordWrap(false);
    // Tab leaves the grid for the next control; the arrows move within it.
    setTabKeyNavigation(false);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            auto* item = new QTableWidgetItem();
            if (r < fixedRows) {
                item->setFlags(Qt::ItemIsEnabled);
                item->setBackground(FixedBackground);
            }
            setItem(r, c, item);
        }
    }
}

QTableWidgetItem* StringGrid::itemAt(int column, int row) const
{
    return item(row, column);
}

QString StringGrid::Cells(int column, int row) const
{
    const QTableWidgetItem* cell = itemAt(column, row);
    return cell ? cell->text() : QString();
}

void StringGrid::SetCell(int column, int row, const QString& text)
{
    if (QTableWidgetItem* cell = itemAt(column, row))
        cell->setText(text);
    // The (hidden) header holds the titles too: a screen reader announces a
    // column by its header, which otherwise reads "1", "2", ...
    if (row == 0 && fixedRows_ > 0 && column >= 0 && column < columnCount())
        setHorizontalHeaderItem(column, new QTableWidgetItem(text));
}

int StringGrid::Row() const
{
    const int row = currentRow();
    return row >= fixedRows_ ? row : -1;
}

void StringGrid::SelectRow(int row)
{
    if (row >= fixedRows_ && row < rowCount())
        setCurrentCell(row, 0);
}

void StringGrid::SetColWidth(int column, int width)
{
    setColumnHidden(column, width == 0);
    if (width > 0)
        setColumnWidth(column, width);
}

GridRow StringGrid::RowCells(int row) const
{
    GridRow cells;
    for (int c = 0; c < columnCount(); ++c)
        cells.append(Cells(c, row));
    return cells;
}

void StringGrid::SetRowCells(int row, const GridRow& cells)
{
    for (int c = 0; c < columnCount(); ++c)
        SetCell(c, row, c < cells.size() ? cells[c] : QString());
}

std::vector<GridRow> StringGrid::DataRows() const
{
    std::vector<GridRow> rows;
    for (int r = fixedRows_; r < rowCount(); ++r)
        rows.push_back(RowCells(r));
    return rows;
}

void StringGrid::SetDataRows(const std::vector<GridRow>& rows)
{
    for (int r = fixedRows_; r < rowCount(); ++r) {
        const auto index = static_cast<std::size_t>(r - fixedRows_);
        SetRowCells(r, index < rows.size() ? rows[index] : GridRow());
    }
}

void StringGrid::ClearRow(int row)
{
    SetRowCells(row, GridRow());
}

void StringGrid::ClearDataRows()
{
    for (int r = rowCount() - 1; r >= fixedRows_; --r)
        ClearRow(r);
}

void StringGrid::wheelEvent(QWheelEvent* event)
{
    if (OnMouseWheel && OnMouseWheel()) {
        event->accept();
        return;
    }
    QTableWidget::wheelEvent(event);
}
