#pragma once

#include <QTableWidget>

#include <functional>
#include <vector>

#include "config/GridRows.h"

// A grid of texts addressed as Cells(column, row), its first rows fixed (the
// header, grey and not selectable), a click selecting the whole row.
class StringGrid : public QTableWidget
{
    Q_OBJECT
public:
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

    // Returns true when the wheel event is handled (and so ignored by the grid).
    std::function<bool()> OnMouseWheel;

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    QTableWidgetItem* itemAt(int column, int row) const;
    int fixedRows_;
};
