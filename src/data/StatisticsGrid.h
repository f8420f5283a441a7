#pragma once

#include "app/MainFormPart.h"

#include <QString>

#include <functional>

// How the data grid shows times and sizes its columns; owned by the main window, reached through
// TMainForm::GridView().
class StatisticsGrid : public MainFormPart
{
public:
    using MainFormPart::MainFormPart;

    // The column-0 text of a time in the user's formats.
    QString GridDateTimeText(double time) const;
    // The same for work over many rows: the formats are read from the locale
    // once, when it is made, and not again for every row.
    std::function<QString(double)> GridDateTimeTexts() const;
    // The time format of column 0: the user's, without seconds.
    QString GridTimeFormat() const;
    // Widens each grid column to its header and column 0 to its widest date text.
    void FitGridColumns();
    // Drawing of AdatokGrid on or off (the bulk-update mode of long edits).
    void SetGridRedraw(bool on);

    bool GridRedrawOn = false;
};
