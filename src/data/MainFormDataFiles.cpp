// Saving the table as ".dfs" or ".txt" and reading a ".dfs" file back.
#include "app/MainForm.h"

#include "app/FileDialogFilter.h"
#include "app/HandlerGuard.h"
#include "app/Services.h"
#include "data/DataFiles.h"
#include "data/DataTableModel.h"
#include "shell/ProgressForm.h"

#include <QFile>

// Saves the table as ".dfs"; SaveDataFile(true) picks the ".dfs" dialog title, filter entry 3 and
// the "dfs" extension.
void TMainForm::MenuSavedataClick()
{
    SaveDataFile(true);
}

void TMainForm::MenuSavedataTXTClick()
{
    SaveDataFile(false);
}

QString TMainForm::AskDataFileName(const QString& title, const QString& name, int filterIndex, const QString& extension)
{
    // Kept in members so that the typeChange callback and AdatokSaveTypeChange can update them
    // while the dialog is open.
    AdatokSaveFilterIndex = filterIndex;
    AdatokSaveDefaultExt = extension;
    const auto typeChange = [this](const QString& picked) {
        // Only an index above zero that differs from the one in force changes the extension;
        // picking the same filter again does nothing.
        if (const int index = QtFileFilterIndex(AdatokSaveFilter, picked); index > 0 && index != AdatokSaveFilterIndex) {
            AdatokSaveFilterIndex = index;
            runGuarded([this] { AdatokSaveTypeChange(); });
        }
        // Returns the extension in force after any change, to whoever calls the callback.
        return AdatokSaveDefaultExt;
    };
    // The dialog opens with the entry at filterIndex chosen, and selected is handed over by
    // pointer.
    QString selected = QtFileFilterEntry(AdatokSaveFilter, filterIndex);
    const QString path = Services::prompter().saveFileName(title, name, QtFileFilter(AdatokSaveFilter), &selected,
                                                           {AdatokSaveDefaultExt, typeChange});
    // A cancelled dialog returns the empty path and leaves the filter index and extension as the
    // dialog left them.
    if (path.isEmpty())
        return path;
    // A dialog that did not report its last change of filter still names it at the end.
    typeChange(selected);
    return WithDefaultSuffix(path, AdatokSaveDefaultExt);
}

void TMainForm::AdatokSaveTypeChange()
{
    AdatokSaveDefaultExt = DataFiles::ExtensionOfFilter(AdatokSaveFilterIndex, AdatokSaveDefaultExt);
}

DataFiles::FileHeader TMainForm::DataFileHeader() const
{
    // Label and value texts in pairs for period, bound and step, then the ident group caption and
    // ident, in FileHeader's member order.
    return {LabelStPeriod->text(), StorePeriod->text(), LabelStAlsoH->text(), StoreAlsoH->text(),
            LabelStLepcso->text(), StoreLepcso->text(), IdentGroupCaption(), LabelIdent->text()};
}

QString TMainForm::DefaultDataFileName()
{
    return DefaultDataFileName(Services::clock().now());
}

QString TMainForm::DefaultDataFileName(const QDateTime& at)
{
    int forbidden = 0;
    const QString name = DataFiles::DefaultFileName(LabelIdent->text(), at, DateTimeFileFormat, &forbidden);
    // One message for each count reported through forbidden, so a count of 2 shows the message
    // twice.
    for (int i = 0; i < forbidden; ++i)
        Services::prompter().message(NoValidFilename);
    return name;
}

void TMainForm::SaveDataFile(bool dfs)
{
    const QString path = AskDataFileName(dfs ? SaveDialogTitleDfs : SaveDialogTitleTxt, DefaultDataFileName(),
                                         dfs ? 3 : 4, dfs ? QStringLiteral("dfs") : QStringLiteral("txt"));
    if (path.isEmpty())
        return;

    QFile file(path);
    // Append mode: an existing file is extended, not truncated.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        // The table stays unsaved: closing the program must still warn.
        Services::prompter().message(dfs ? QStringLiteral("Cannot create DFS file.") : QStringLiteral("Cannot create text file."));
        return;
    }
    ProgressForm->setWindowTitle(ProgressForm->ProgressFormSaveCaption);
    ProgressForm->SetLayout(ProgressLayout::DataProcessing, Grid()->RowCount() - 1);
    ProgressForm->show();

    QStringList dateErrors;
    // file.size() == 0 tells TableBytes whether the file held nothing before this write.
    const QByteArray bytes = DataFiles::TableBytes(Grid()->Table(), DataFileHeader(),
                                                   dfs ? DataFiles::Format::Dfs : DataFiles::Format::Txt,
                                                   file.size() == 0, SeparatorTXT, &dateErrors);
    // Each cell whose date failed to convert gets its own log line.
    for (const QString& cell : dateErrors)
        WriteLog(QStringLiteral("Date conversion error: %1\r\n").arg(cell));
    // A short write or a failed flush both count as failure.
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    ProgressForm->ProgressBar->setValue(ProgressForm->ProgressBar->maximum());
    ProgressForm->close();
    ProgressForm->LabelSumm->hide();
    // The progress window gets its usual caption back and its sum label hidden, for the next user
    // of the shared window.
    ProgressForm->setWindowTitle(ProgressForm->ProgressFormCaption);
    if (!written) {
        // Nothing is lost on screen: the table stays unsaved.
        Services::prompter().message(file.errorString(), {}, Prompter::Icon::Error);
        return;
    }
    // Cleared only after a full write.
    UnsavedData = false;
}

void TMainForm::MenuOpenDataClick()
{
    const QString path = Services::prompter().openFileName({}, {}, QtFileFilter(OpenDialogDatFilter));
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Services::prompter().message(QStringLiteral("Nem lehet megnyitni a fájlt"));
        return;
    }
    // Reads at most MaxReadBytes bytes of the file.
    const QByteArray bytes = file.read(DataFiles::MaxReadBytes);
    // The records are dropped before ReadDfs fills the table, so they are gone even when the file
    // turns out to be legacy.
    DataRecords.clear();
    const DataFiles::ReadResult result =
        DataFiles::ReadDfs(bytes, Grid()->Table(), GridDateTimeTexts());
    // A legacy file stops here, before the header fields are set.
    if (result.Outcome == DataFiles::ReadResult::Status::Legacy) {
        Services::prompter().message(QStringLiteral("Unsupported legacy .DFS file format."));
        return;
    }
    StorePeriod->setText(result.Period);
    StoreAlsoH->setText(result.Bound);
    StoreLepcso->setText(result.Step);
    LabelIdent->setText(result.Ident);
    // The header fields are already filled from the file; the message follows them.
    if (result.Outcome == DataFiles::ReadResult::Status::UnsupportedDate)
        Services::prompter().message(QStringLiteral("Cannot load file: Unsupported .DFS file format."));
}
