/*
 * Makes a QTableWidget act as a grid whose row 0 can be a fixed title row, held in the horizontal
 * header. Each row method works in grid rows: isFixed sends row 0 to the header and tableRow moves
 * every other row down by fixedRows_. Cells get their items when the grid is built. The text
 * accessors treat a missing item as empty, and the data-row helpers skip the fixed row. A wheel
 * hook lets the owner take scrolling over.
 */
#include "config/StringGrid.h"

#include <QHeaderView>
#include <QWheelEvent>

#include <algorithm>

// The table gets the rows minus the fixed one. With 3 columns, 5 rows and fixedRows 1, that is 4
// table rows plus the header; 0 rows with fixedRows 1 gives 0 table rows, not -1.
StringGrid::StringGrid(int columns, int rows, int fixedRows, QWidget* parent)
    : QTableWidget(std::max(0, rows - std::clamp(fixedRows, 0, 1)), columns, parent)
    , fixedRows_(std::clamp(fixedRows, 0, 1))
{
    // In debug builds, a fixedRows outside 0 to 1 stops here; release builds go on with the
    // clamped value.
    Q_ASSERT(fixedRows == fixedRows_);
    verticalHeader()->hide();
    QHeaderView* header = horizontalHeader();
    header->setVisible(fixedRows_ > 0);
    // Looks and acts as a row of the grid: no sorting, resizing or highlight.
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setSectionResizeMode(QHeaderView::Fixed);
    // The header is as high as one data row, so the title row looks like the rows below it.
    header->setFixedHeight(verticalHeader()->defaultSectionSize());
    SetFixedRowStyle(QColor(192, 192, 192), QColor(Qt::black), Qt::AlignLeft | Qt::AlignVCenter);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWordWrap(false);
    // Tab leaves the grid for the next control; the arrows move within it.
    setTabKeyNavigation(false);
    // Every cell gets an empty item up front, because SetCell ignores cells that have no item.
    for (int c = 0; c < columns; ++c) {
        if (fixedRows_ > 0)
            setHorizontalHeaderItem(c, new QTableWidgetItem());
        // QTableWidget::rowCount counts table rows here; the grid's own rowCount would add the
        // fixed row.
        for (int r = 0; r < QTableWidget::rowCount(); ++r)
            QTableWidget::setItem(r, c, new QTableWidgetItem());
    }
}

// The style sheet replaces the header's native look. The border colour is the palette's Mid colour
// at the time of the call, so a later palette change is not picked up until this runs again.
void StringGrid::SetFixedRowStyle(const QColor& background, const QColor& text, Qt::Alignment alignment)
{
    // Flat cells with the grid's lines, as the data rows below them.
    horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: %1; color: %2; padding: 0px 2px;"
                       " border: none; border-right: 1px solid %3; border-bottom: 1px solid %3; }")
            .arg(background.name(), text.name(), palette().color(QPalette::Mid).name()));
    horizontalHeader()->setDefaultAlignment(alignment);
}

int StringGrid::rowCount() const
{
    return QTableWidget::rowCount() + fixedRows_;
}

QTableWidgetItem* StringGrid::item(int row, int column) const
{
    // isFixed is false for negative rows, so row -1 maps to a table row below 0 and gets a null
    // item.
    return isFixed(row) ? horizontalHeaderItem(column) : QTableWidget::item(tableRow(row), column);
}

int StringGrid::currentRow() const
{
    const int row = QTableWidget::currentRow();
    // "No current cell" stays -1 rather than becoming 0 when fixedRows_ is added.
    return row < 0 ? -1 : row + fixedRows_;
}

void StringGrid::setCurrentCell(int row, int column)
{
    // The fixed row can never be current, so a call for it does nothing.
    if (!isFixed(row))
        QTableWidget::setCurrentCell(tableRow(row), column);
}

int StringGrid::rowHeight(int row) const
{
    // The fixed row's height is the header's maximum height, which setFixedHeight sets in the
    // constructor and in setRowHeight.
    return isFixed(row) ? horizontalHeader()->maximumHeight() : QTableWidget::rowHeight(tableRow(row));
}

void StringGrid::setRowHeight(int row, int height)
{
    if (isFixed(row))
        horizontalHeader()->setFixedHeight(height);
    else
        QTableWidget::setRowHeight(tableRow(row), height);
}

bool StringGrid::isRowHidden(int row) const
{
    // For the fixed row, this reports whether the whole header is hidden.
    return isFixed(row) ? horizontalHeader()->isHidden() : QTableWidget::isRowHidden(tableRow(row));
}

void StringGrid::setRowHidden(int row, bool hide)
{
    if (isFixed(row))
        horizontalHeader()->setHidden(hide);
    else
        QTableWidget::setRowHidden(tableRow(row), hide);
}

QString StringGrid::Cells(int column, int row) const
{
    // A row or column out of range has no item and reads as an empty string.
    const QTableWidgetItem* cell = item(row, column);
    return cell ? cell->text() : QString();
}

void StringGrid::SetCell(int column, int row, const QString& text)
{
    // A write to a cell without an item is dropped.
    if (QTableWidgetItem* cell = item(row, column))
        cell->setText(text);
}

int StringGrid::Row() const
{
    const int row = currentRow();
    // currentRow already returns either -1 or a row at or after fixedRows_, so this gives -1 or a
    // data row.
    return row >= fixedRows_ ? row : -1;
}

void StringGrid::SelectRow(int row)
{
    // Rows out of range, the fixed row among them, are ignored.
    if (row >= fixedRows_ && row < rowCount())
        setCurrentCell(row, 0);
}

void StringGrid::SetColWidth(int column, int width)
{
    // Only 0 hides the column. A negative width shows the column at its old width: SetColWidth(2,
    // -1) un-hides column 2 and leaves its width as it was.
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
    // Short rows are padded with empty texts, and texts beyond columnCount are dropped.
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
    // The grid keeps its row count: rows past the end of the vector are cleared, and extra vector
    // rows are dropped.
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
    // When OnMouseWheel returns true, the event is accepted and the grid does not scroll.
    if (OnMouseWheel && OnMouseWheel()) {
        event->accept();
        return;
    }
    QTableWidget::wheelEvent(event);
}
