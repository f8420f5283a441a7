// The data grid's column widths.
#include "app/MainForm.h"

#include "data/DataTableModel.h"
#include "data/GridColumns.h"

#include <QHeaderView>
#include <QStyle>

#include <algorithm>

void TMainForm::FitGridColumns()
{
    QHeaderView* header = AdatokGrid->horizontalHeader();
    // A cell's text keeps a margin on either side, and the grid line takes a pixel.
    const int cellMargin = 2 * (AdatokGrid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, AdatokGrid) + 1) + 1;
    const QFontMetrics cellFont(AdatokGrid->font());
    int dateWidth = 0;
    for (const QString& text : GridColumns::DateSamples([this](double time) { return GridDateTimeText(time); }))
        dateWidth = std::max(dateWidth, cellFont.horizontalAdvance(text));
    for (int column = 0; column < Grid()->columnCount(); ++column) {
        // Only widened: a column the user made wider keeps its width.
        int needed = header->sectionSizeHint(column);
        if (column == 0)
            needed = std::max(needed, dateWidth + cellMargin);
        if (AdatokGrid->columnWidth(column) < needed)
            header->resizeSection(column, needed);
    }
}
