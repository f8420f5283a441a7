#pragma once

#include "data/DataTable.h"

#include <QAbstractTableModel>
#include <QStringList>

// The view's side of the main data table. It owns the DataTable and follows
// every change of it; the grid-style calls are the table's own. The view shows
// grid rows 1 onwards (row 0 is its header).
class DataTableModel : public QAbstractTableModel, private DataTableObserver
{
    Q_OBJECT
public:
    explicit DataTableModel(int colCount = DataTable::DefaultColumns, QObject* parent = nullptr);
    ~DataTableModel() override;

    DataTable& Table() { return table_; }
    const DataTable& Table() const { return table_; }

    int ColCount() const { return table_.ColCount(); }
    void SetColCount(int count) { table_.SetColCount(count); }
    int RowCount() const { return table_.RowCount(); }
    void SetRowCount(int count) { table_.SetRowCount(count); }
    QString Cell(int col, int row) const { return table_.Cell(col, row); }
    void SetCell(int col, int row, const QString& text) { table_.SetCell(col, row, text); }
    QStringList Row(int row) const { return table_.Row(row); }
    void SetRow(int row, const QStringList& cells) { table_.SetRow(row, cells); }
    void ClearData() { table_.ClearData(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // What changes between these two reaches the view as one reset, not a signal
    // for every row: for work that rebuilds the table while the view does not draw.
    void BeginBulkChange();
    void EndBulkChange();

private:
    void rowsAboutToBeInserted(int first, int last) override;
    void rowsInserted() override;
    void rowsAboutToBeRemoved(int first, int last) override;
    void rowsRemoved() override;
    void cellsChanged(int row, int firstCol, int lastCol) override;
    void aboutToReset() override;
    void reset() override;

    DataTable table_;
    bool bulk_ = false;
};
