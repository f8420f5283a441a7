#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

// The main data table, addressed like the string grid the program was written
// for: row 0 holds the column titles (shown as the header), data rows are 1 to
// RowCount()-2 and the last row is kept empty. The view shows rows 1 onwards.
class DataTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DataTableModel(int colCount = 26, QObject* parent = nullptr);

    int ColCount() const { return colCount_; }
    void SetColCount(int count);

    // Grid rows, the title row and the empty last row included (at least 2).
    int RowCount() const { return static_cast<int>(rows_.size()); }
    void SetRowCount(int count);

    QString Cell(int col, int row) const;
    void SetCell(int col, int row, const QString& text);
    QStringList Row(int row) const;
    void SetRow(int row, const QStringList& cells);

    // Bulk edits without copying the rest of the table for each row.
    void InsertRows(int row, int count);
    void RemoveRows(int row, int count);

    // Back to the title row and one empty row.
    void ClearData();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    bool validCell(int col, int row) const;

    int colCount_;
    std::vector<QStringList> rows_;
};
