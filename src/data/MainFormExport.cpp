// The ".csv" export, handed to the desktop's spreadsheet program.
#include "app/MainForm.h"

#include "app/CheckedFile.h"
#include "app/MainFormTexts.h"
#include "app/ProgramFolder.h"
#include "app/Services.h"
#include "data/CsvExport.h"
#include "data/DataFileActions.h"
#include "data/DataFiles.h"
#include "data/DataTableModel.h"
#include "data/StatisticsDownload.h"
#include "data/ExportForm.h"

#include <QDir>
#include <QUrl>

void TMainForm::MenuExportDataClick()
{
    const QDateTime started = Services::clock().now();
    Statistics().State().ExportConfirmed = true;
    ExportForm->ShowModal();
    if (!Statistics().State().ExportConfirmed)
        return;
    // After the dialog: a cancelled export has no name to complain about.
    const QString name = Files().DefaultDataFileName(started);
    Statistics().State().ExportFileName = QDir(CsvExport::DefaultFolder(ProgramFolder::path())).filePath(name);
    const QString path =
        Files().AskDataFileName(Texts().SaveDialogTitleXls, Statistics().State().ExportFileName, 2, QStringLiteral("csv"), true);
    if (path.isEmpty())
        return;
    Statistics().State().ExportFileName = path;

    Files().ShowWriteProgress();
    const QByteArray bytes =
        DataFiles::TableBytes(Grid()->Table(), Files().DataFileHeader(), DataFiles::Format::Csv, true,
                              Texts().SeparatorCSV);
    // An existing file is replaced only by a complete new one.
    bool created = false;
    const QString error = CheckedFile::Replace(Statistics().State().ExportFileName, bytes, false, &created);
    Files().EndWriteProgress();
    if (!error.isEmpty()) {
        // The old file, if any, stays as it was; the table stays unsaved.
        const QString cannotCreate = QStringLiteral("Can't create the temp file!");
        Services::prompter().message(created ? cannotCreate + u' ' + error : cannotCreate);
        return;
    }
    ExcelTimer.setEnabled(true);
    Statistics().State().UnsavedData = false;
}

void TMainForm::ExcelTimerTimer()
{
    ExcelTimer.setEnabled(false);
    if (!Services::prompter().openUrl(QUrl::fromLocalFile(Statistics().State().ExportFileName)))
        Prompts().message(Texts().NoExcel);
}
