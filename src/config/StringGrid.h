#pragma once

#include <QTableWidget>

#include <functional>
#include <vector>

#include "config/GridRows.h"

// A grid of texts addressed as Cells(column, row), its first row fixed (grey and
// not selectable), a click selecting the whole row.
//
// The fixed row is the table's horizontal header, so that a screen reader hears
// the titles as column headers and not as a first data row. Grid row r >= 1 is
// the table's row r - 1. The row functions below hide QTableWidget's and count
// grid rows, the title row included: callers address rows as they see them.
class StringGrid : public QTableWidget
{
    Q_OBJECT
public:
    // fixedRows is 0 or 1.
    StringGrid(int columns, int rows, int fixedRows, QWidget* parent = nullptr);

    int ColCount() const { return columnCount(); }
    int RowCount() const { return rowCount(); }
    int FixedRows() const { return fixedRows_; }

    QString Cells(int column, int row) const;
    void SetCell(int column, int row, const QString& text);

    // The selected row (a data row), or -1.
    int Row() const;
    void SelectRow(int row);

    // Width 0 hides the column.
    void SetColWidth(int column, int width);

    // Data rows as texts, and back.
    std::vector<GridRow> DataRows() const;
    void SetDataRows(const std::vector<GridRow>& rows);
    GridRow RowCells(int row) const;
    void SetRowCells(int row, const GridRow& cells);
    void ClearRow(int row);
    void ClearDataRows();

    // The fixed row's colours and text alignment (grey, black, left by default).
    void SetFixedRowStyle(const QColor& background, const QColor& text, Qt::Alignment alignment);

    // The grid row of a table index (as a delegate is given it).
    int GridRowOf(const QModelIndex& index) const { return index.row() + fixedRows_; }

    // In grid rows, row 0 being the fixed row.
    int rowCount() const;
    QTableWidgetItem* item(int row, int column) const;
    int currentRow() const;
    void setCurrentCell(int row, int column);
    int rowHeight(int row) const;
    void setRowHeight(int row, int height);
    bool isRowHidden(int row) const;
    void setRowHidden(int row, bool hide);

    // Returns true when the wheel event is handled (and so ignored by the grid).
    std::function<bool()> OnMouseWheel;

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    bool isFixed(int row) const { return row >= 0 && row < fixedRows_; }
    int tableRow(int row) const { return row - fixedRows_; }

    int fixedRows_;
};
