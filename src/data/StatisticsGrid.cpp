// The data grid: its time texts, its column widths and its drawing.
#include "data/StatisticsGrid.h"

#include "app/Services.h"
#include "app/StartupFormats.h"
#include "data/DateTimeValue.h"
#include "data/GridColumns.h"

#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>

#include <algorithm>

QString StatisticsGrid::GridTimeFormat() const
{
    const LocaleFormats& locale = Services::locale();
    return StartupFormats::timeWithoutSeconds(locale.timeFormat(), locale.timeSeparator(), QStringLiteral("HH:mm"));
}

QString StatisticsGrid::GridDateTimeText(double time) const
{
    return DateTimeValue::FormatGridDateTime(time, Services::locale().shortDateFormat(), GridTimeFormat());
}

std::function<QString(double)> StatisticsGrid::GridDateTimeTexts() const
{
    return DateTimeValue::GridDateTimeTexts(Services::locale().shortDateFormat(), GridTimeFormat());
}

void StatisticsGrid::FitGridColumns()
{
    QTableView* grid = &grid_;
    QHeaderView* header = grid->horizontalHeader();
    // Measured as the view's delegate lays a cell out (its font, the style's text
    // margins, fractional text widths rounded up), so that no date is elided; the
    // grid line takes a pixel of the column.
    QStyleOptionViewItem cell;
    cell.initFrom(grid);
    cell.font = grid->font();
    cell.fontMetrics = QFontMetrics(cell.font);
    cell.features = QStyleOptionViewItem::HasDisplay;
    cell.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    cell.textElideMode = grid->textElideMode();
    const int gridLine = grid->showGrid() ? 1 : 0;
    const auto cellWidth = [&](const QString& text) {
        cell.text = text;
        return grid->style()->sizeFromContents(QStyle::CT_ItemViewItem, &cell, QSize(), grid).width() + gridLine;
    };
    int dateWidth = 0;
    for (const QString& text : GridColumns::DateSamples([this](double time) { return GridDateTimeText(time); }))
        dateWidth = std::max(dateWidth, cellWidth(text));
    const int restartWidth = cellWidth(QString::fromUtf16(GridColumns::RestartMarker));
    for (int column = 0; column < grid->model()->columnCount(); ++column) {
        // Only widened: a column the user made wider keeps its width.
        int needed = header->sectionSizeHint(column);
        if (column == 0)
            needed = std::max(needed, dateWidth);
        if (column == 1)
            needed = std::max(needed, restartWidth);
        if (grid->columnWidth(column) < needed)
            header->resizeSection(column, needed);
    }
}

void StatisticsGrid::SetGridRedraw(bool on)
{
    grid_.setUpdatesEnabled(on);
    grid_.viewport()->setUpdatesEnabled(on);
}
