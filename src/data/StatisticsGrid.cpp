// The data grid: its time texts, its column widths and its drawing.
#include "data/StatisticsGrid.h"

#include "app/MainForm.h"
#include "app/Services.h"
#include "app/StartupFormats.h"
#include "data/DataTableModel.h"
#include "data/DateTimeValue.h"
#include "data/GridColumns.h"

#include <QHeaderView>
#include <QStyle>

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
    QTableView* grid = form_.AdatokGrid;
    QHeaderView* header = grid->horizontalHeader();
    // A cell's text keeps a margin on either side, and the grid line takes a pixel.
    const int cellMargin = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) + 1;
    const QFontMetrics cellFont(grid->font());
    int dateWidth = 0;
    for (const QString& text : GridColumns::DateSamples([this](double time) { return GridDateTimeText(time); }))
        dateWidth = std::max(dateWidth, cellFont.horizontalAdvance(text));
    for (int column = 0; column < form_.Grid()->columnCount(); ++column) {
        // Only widened: a column the user made wider keeps its width.
        int needed = header->sectionSizeHint(column);
        if (column == 0)
            needed = std::max(needed, dateWidth + cellMargin);
        if (grid->columnWidth(column) < needed)
            header->resizeSection(column, needed);
    }
}

void StatisticsGrid::SetGridRedraw(bool on)
{
    form_.AdatokGrid->setUpdatesEnabled(on);
    form_.AdatokGrid->viewport()->setUpdatesEnabled(on);
}
