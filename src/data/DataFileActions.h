#pragma once

#include "app/CheckedFile.h"
#include "data/StoredDataPanel.h"

#include <QString>

class DataTableModel;
class ParameterExchanges;
class QDateTime;
class ReportSink;
class StatisticsDownload;
namespace DataFiles {
struct FileHeader;
}

// Saving and naming data files; owned by the main window, reached through TMainForm::Files().
class DataFileActions
{
public:
    // table: the rows written; panel: the values a file carries with them and the sign's
    // identification its name takes; statistics: whose rows become saved.
    DataFileActions(ReportSink& report, DataTableModel& table, const StoredDataPanel& panel,
                    StatisticsDownload& statistics);
    DataFileActions(const DataFileActions&) = delete;
    DataFileActions& operator=(const DataFileActions&) = delete;
    // The parameters' part is made after this one.
    void ConnectParts(ParameterExchanges& parameters);

    void SaveDataFile(bool dfs);
    DataFiles::FileHeader DataFileHeader() const;
    // The sign's identification and the time; "Temp" (with a message per character) for a name a file cannot carry.
    QString DefaultDataFileName(const QDateTime& at);
    // The save dialog AdatokSave of every data file (saves and export) with its
    // filter at `filterIndex` (1 first), offering the default name for `at` in the
    // folder the program runs in; the chosen filter's extension is added to a name
    // without one. Empty: cancelled. `confirmOverwrite` false: the caller asks
    // about an existing file itself.
    QString AskDataFileName(const QString& title, const QDateTime& at, int filterIndex, const QString& extension,
                            bool confirmOverwrite);
    // The save dialog's filter changed to AdatokSaveFilterIndex: the default extension follows it.
    void AdatokSaveTypeChange();
    // The progress window while the table is written to a file (saving, export), and its end.
    void ShowWriteProgress();
    void EndWriteProgress();
    // FileNotRegular or FileTooLarge for a file a reader refused as such; empty otherwise.
    QString FileRefusalText(CheckedFile::Read::Status status, const QString& name, qint64 maxBytes) const;

    // ---- the save dialog (AdatokSave): its default extension and filter in force
    QString AdatokSaveDefaultExt = QStringLiteral("txt");
    int AdatokSaveFilterIndex = 1; // 1 first, as AdatokSaveFilter lists them

private:
    ReportSink& report_;
    DataTableModel& table_;
    StoredDataPanel panel_;
    StatisticsDownload& statistics_;
    ParameterExchanges* parameters_ = nullptr;
};
