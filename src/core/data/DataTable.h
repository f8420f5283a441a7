#pragma once

#include "data/MeasurementRecord.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Told of every change of a DataTable, before and after, so that a view can follow.
class DataTableObserver
{
public:
    virtual ~DataTableObserver() = default;
    virtual void rowsAboutToBeInserted(int first, int last) = 0;
    virtual void rowsInserted() = 0;
    virtual void rowsAboutToBeRemoved(int first, int last) = 0;
    virtual void rowsRemoved() = 0;
    virtual void cellsChanged(int row, int firstCol, int lastCol) = 0;
    virtual void aboutToReset() = 0;
    virtual void reset() = 0;
};

// The traffic data table, addressed like the string grid the program was
// designed around: row 0 holds the column titles, data rows are 1 to
// RowCount()-2, and the last row is always kept empty. Every cell holds text.
//
// Each data row carries its own MeasurementRecord, or none (rows of the
// controller's collector, markers, inserted rows): inserting, deleting or
// reordering rows moves the record with its row, so no row can end up with
// another row's record.
//
// A row's cells are kept as one compact UTF-8 string, so a full table of
// 65,535 rows stays a few megabytes.
class DataTable
{
public:
    static constexpr int DefaultColumns = 26;

    explicit DataTable(int colCount = DefaultColumns);
    ~DataTable();
    DataTable(const DataTable&) = delete;
    DataTable& operator=(const DataTable&) = delete;

    void setObserver(DataTableObserver* observer) { observer_ = observer; }

    int ColCount() const { return colCount_; }
    // Cells beyond a smaller count are dropped.
    void SetColCount(int count);

    // Grid rows: the title row and the empty last row included (at least 2).
    int RowCount() const { return static_cast<int>(rows_.size()); }
    int DataRowCount() const { return RowCount() - 2; }
    // Rows are added or taken before the last row, which stays empty.
    void SetRowCount(int count);

    // Out of range reads give an empty text and writes do nothing.
    QString Cell(int col, int row) const;
    // Its UTF-8 bytes, valid until the table changes: many cells read without a text each.
    QByteArrayView CellBytes(int col, int row) const;
    void SetCell(int col, int row, const QString& text);
    // All ColCount() cells of a row.
    QStringList Row(int row) const;
    void SetRow(int row, const QStringList& cells);
    bool IsCellEmpty(int col, int row) const;
    bool IsRowEmpty(int row) const;

    // The append rule: the text goes into the first empty cell of the row, an
    // empty text as " " so that no gap remains; when every cell holds text the
    // append does nothing and false is returned.
    bool AppendCell(int row, const QString& text);

    // A new empty data row before the last row; returns its index. With a
    // record, the row carries it.
    int AppendDataRow();
    int AppendDataRow(MeasurementRecord record);

    // An empty row without a record directly below `row` (it becomes row+1);
    // `row` may be the title row or any data row. The caller sets its record.
    void InsertGridRow(int row);
    // The same below each of `rows` (ascending; a row named twice gets two), in one
    // pass and one reset of the observer; the new rows' numbers, ascending.
    std::vector<int> InsertGridRows(const std::vector<int>& rows);
    // Removes data row `row` together with its record.
    void DeleteDataRow(int row);
    // Removes every data row for which `remove(row)` is true, in one pass
    // (for merges that drop many rows); rows are numbered as before the call.
    void DeleteDataRowsIf(const std::function<bool(int row)>& remove);

    // The record of a data row, null when it has none.
    const MeasurementRecord* Record(int row) const;
    MeasurementRecord* Record(int row);
    void SetRecord(int row, MeasurementRecord record);
    void ClearRecord(int row);
    // The records of the data rows in row order (rows without one are skipped).
    std::vector<MeasurementRecord> Records() const;

    // Title row kept, every data row and the last row cleared: RowCount() 2.
    void ClearData();

private:
    struct StoredRow
    {
        std::string cells; // per stored cell: its UTF-8 length as a varint, then the bytes
        std::unique_ptr<MeasurementRecord> record;
    };

    bool validCell(int col, int row) const;
    bool validDataRow(int row) const;
    std::vector<std::string> decode(int row) const;
    void store(int row, const std::vector<std::string>& cells);
    void changed(int row, int firstCol, int lastCol);

    int colCount_;
    std::vector<StoredRow> rows_;
    DataTableObserver* observer_ = nullptr;
};
