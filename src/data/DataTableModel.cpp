/*
 * Keeps the grid as one string list per grid row, and a list may be shorter than the column count:
 * missing cells read as empty. Qt views see grid row r as model row r-1, and grid row 0 as the
 * horizontal header. Every structural change therefore shifts its indices down by one in the begin
 * and end notifications. No change can bring the row count below two or the column count below
 * one.
 */
#include "data/DataTableModel.h"

#include <algorithm>

DataTableModel::DataTableModel(int colCount, QObject* parent)
    : QAbstractTableModel(parent)
    , colCount_(std::max(colCount, 1))
    , rows_(2, QStringList())
{
}

void DataTableModel::SetColCount(int count)
{
    count = std::max(count, 1);
    if (count == colCount_)
        return;
    // A model reset is used instead of column insert or remove signals. Shrinking cuts the stored
    // rows, so cells beyond the new count are lost; growing stores nothing, and the short rows
    // read as empty.
    beginResetModel();
    colCount_ = count;
    for (QStringList& row : rows_) {
        if (row.size() > colCount_)
            row = row.mid(0, colCount_);
    }
    endResetModel();
}

void DataTableModel::SetRowCount(int count)
{
    count = std::max(count, 2);
    const int current = RowCount();
    if (count > current) {
        // Grid rows current to count-1 are model rows current-1 to count-2; growing from 2 to 5
        // rows inserts model rows 1 to 3 at the end, after the former last row.
        beginInsertRows({}, current - 1, count - 2);
        rows_.resize(static_cast<size_t>(count));
        endInsertRows();
    } else if (count < current) {
        // Rows are dropped from the end; going from 5 rows to 3 removes model rows 2 and 3.
        beginRemoveRows({}, count - 1, current - 2);
        rows_.resize(static_cast<size_t>(count));
        endRemoveRows();
    }
}

bool DataTableModel::validCell(int col, int row) const
{
    return col >= 0 && col < colCount_ && row >= 0 && row < RowCount();
}

QString DataTableModel::Cell(int col, int row) const
{
    if (!validCell(col, row))
        return {};
    const QStringList& cells = rows_[static_cast<size_t>(row)];
    return col < cells.size() ? cells[col] : QString();
}

void DataTableModel::SetCell(int col, int row, const QString& text)
{
    if (!validCell(col, row))
        return;
    QStringList& cells = rows_[static_cast<size_t>(row)];
    // Padding is bounded, since validCell has already kept col below colCount_.
    while (cells.size() <= col)
        cells.append(QString());
    cells[col] = text;
    // A change to the title row is a header change; any other row is reported at model row row-1.
    if (row == 0)
        emit headerDataChanged(Qt::Horizontal, col, col);
    else
        emit dataChanged(index(row - 1, col), index(row - 1, col));
}

QStringList DataTableModel::Row(int row) const
{
    if (row < 0 || row >= RowCount())
        return {};
    QStringList cells = rows_[static_cast<size_t>(row)];
    // Unlike storage, the returned row is always padded to the full column count.
    while (cells.size() < colCount_)
        cells.append(QString());
    return cells;
}

void DataTableModel::SetRow(int row, const QStringList& cells)
{
    if (row < 0 || row >= RowCount())
        return;
    // Cells beyond the column count are dropped, and a shorter list is stored as it is.
    rows_[static_cast<size_t>(row)] = cells.mid(0, colCount_);
    if (row == 0)
        emit headerDataChanged(Qt::Horizontal, 0, colCount_ - 1);
    else
        emit dataChanged(index(row - 1, 0), index(row - 1, colCount_ - 1));
}

void DataTableModel::InsertRows(int row, int count)
{
    // Nothing can be inserted before the title row; row may equal RowCount(), which appends after
    // the last row.
    if (count <= 0 || row < 1 || row > RowCount())
        return;
    beginInsertRows({}, row - 1, row + count - 2);
    rows_.insert(rows_.begin() + row, static_cast<size_t>(count), QStringList());
    endInsertRows();
}

void DataTableModel::RemoveRows(int row, int count)
{
    if (row < 1 || row >= RowCount())
        return;
    count = std::min(count, RowCount() - row);
    // The grid never has fewer than the title row and one row.
    count = std::min(count, RowCount() - 2);
    if (count <= 0)
        return;
    beginRemoveRows({}, row - 1, row + count - 2);
    rows_.erase(rows_.begin() + row, rows_.begin() + row + count);
    endRemoveRows();
}

void DataTableModel::ClearData()
{
    beginResetModel();
    rows_.resize(2);
    // The title row keeps its texts, and the one row left is emptied.
    rows_[1].clear();
    endResetModel();
}

int DataTableModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: any valid parent has no children, and the title row is not counted.
    return parent.isValid() ? 0 : RowCount() - 1;
}

int DataTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : colCount_;
}

QVariant DataTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return Cell(index.column(), index.row() + 1);
}

QVariant DataTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return Cell(section, 0);
    // Vertical header numbers start at 1, so they equal the grid row numbers of the data rows.
    return section + 1;
}
