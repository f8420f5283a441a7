#pragma once

#include <QString>

#include <functional>

class QTableView;

// How the data grid shows times and sizes its columns; owned by the main window, reached through
// TMainForm::GridView().
class StatisticsGrid
{
public:
    // The main window's data grid (AdatokGrid), with its model set.
    explicit StatisticsGrid(QTableView& grid) : grid_(grid) {}
    StatisticsGrid(const StatisticsGrid&) = delete;
    StatisticsGrid& operator=(const StatisticsGrid&) = delete;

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

private:
    QTableView& grid_;
};
