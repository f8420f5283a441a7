// The ".csv" export, handed to the desktop's spreadsheet program.
#include "app/MainForm.h"

#include "app/CheckedFile.h"
#include "app/MainFormTexts.h"
#include "app/Services.h"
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
    const QString path = Files().AskDataFileName(Texts().SaveDialogTitleXls, started, 2, QStringLiteral("csv"), true);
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
        const QString cannotCreate = Texts().ExportTempFileError;
        Services::prompter().message(created ? cannotCreate + u' ' + error : cannotCreate);
        return;
    }
    ExcelTimer.setEnabled(true);
    Statistics().State().UnsavedData = false;
}

void TMainForm::ExcelTimerTimer()
{
    ExcelTimer.setEnabled(false);
    const QString path = Statistics().State().ExportFileName;
    // The file is written all the same: the user is told where it is.
    Services::prompter().openUrl(QUrl::fromLocalFile(path), this, [this, path](bool opened) {
        if (!opened)
            Prompts().message(Texts().NoExcel + u'\n' + Texts().ExportSavedAs.arg(QDir::toNativeSeparators(path)));
    });
}
