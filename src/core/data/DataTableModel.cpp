/*
 * Adapts the owned DataTable to Qt's model interface: grid row r is view row r-1, and row 0 feeds
 * the horizontal header. Table changes reach the observer methods below and become Qt's begin and
 * end signals. While a bulk change is open, those methods pass nothing on, and BeginBulkChange and
 * EndBulkChange wrap the whole change in a single model reset.
 */
#include "data/DataTableModel.h"

DataTableModel::DataTableModel(int colCount, QObject* parent)
    : QAbstractTableModel(parent)
    , table_(colCount)
{
    // Registers this model so every table change reaches the observer methods below; the
    // destructor unregisters it again before the table member is destroyed.
    table_.setObserver(this);
}

DataTableModel::~DataTableModel()
{
    table_.setObserver(nullptr);
}

int DataTableModel::rowCount(const QModelIndex& parent) const
{
    // The view's rows are grid rows 1 to RowCount()-1, the always empty last row included; with
    // the minimum of 2 grid rows the view shows one row.
    return parent.isValid() ? 0 : table_.RowCount() - 1;
}

int DataTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : table_.ColCount();
}

QVariant DataTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // Back to grid numbering: view row 0 reads grid row 1.
    return table_.Cell(index.column(), index.row() + 1);
}

QVariant DataTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return table_.Cell(section, 0);
    // Numbering from 1 makes each vertical header show the grid row number of its row.
    return section + 1;
}

void DataTableModel::BeginBulkChange()
{
    // Nested calls do nothing, so a single EndBulkChange closes the reset.
    if (bulk_)
        return;
    beginResetModel();
    bulk_ = true;
}

void DataTableModel::EndBulkChange()
{
    if (!bulk_)
        return;
    bulk_ = false;
    endResetModel();
}

// Grid row r is view row r - 1; the title row is the header.
void DataTableModel::rowsAboutToBeInserted(int first, int last)
{
    // Inside a bulk change the open reset already covers this; skipping both halves here and in
    // rowsInserted keeps Qt's begin and end calls paired.
    if (bulk_)
        return;
    beginInsertRows({}, first - 1, last - 1);
}

void DataTableModel::rowsInserted()
{
    if (bulk_)
        return;
    endInsertRows();
}

void DataTableModel::rowsAboutToBeRemoved(int first, int last)
{
    if (bulk_)
        return;
    beginRemoveRows({}, first - 1, last - 1);
}

void DataTableModel::rowsRemoved()
{
    if (bulk_)
        return;
    endRemoveRows();
}

void DataTableModel::cellsChanged(int row, int firstCol, int lastCol)
{
    if (bulk_)
        return;
    // The title row is the horizontal header, so a change there signals the header and not the
    // cells.
    if (row == 0)
        emit headerDataChanged(Qt::Horizontal, firstCol, lastCol);
    else
        emit dataChanged(index(row - 1, firstCol), index(row - 1, lastCol));
}

void DataTableModel::aboutToReset()
{
    if (bulk_)
        return;
    beginResetModel();
}

void DataTableModel::reset()
{
    if (bulk_)
        return;
    endResetModel();
}
