// Saving the table as ".dfs" or ".txt" and reading a ".dfs" file back.
#include "app/MainForm.h"

#include "app/CheckedFile.h"
#include "app/FileDialogFilter.h"
#include "app/HandlerGuard.h"
#include "app/MainFormTexts.h"
#include "app/OperationProgress.h"
#include "app/Services.h"
#include "config/ParameterExchanges.h"
#include "data/DataFileActions.h"
#include "data/DataFiles.h"
#include "data/DataTableModel.h"
#include "data/StatisticsDownload.h"
#include "data/StatisticsGrid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

void TMainForm::MenuSavedataClick()
{
    Files().SaveDataFile(true);
}

void TMainForm::MenuSavedataTXTClick()
{
    Files().SaveDataFile(false);
}

QString DataFileActions::AskDataFileName(const QString& title, const QString& name, int filterIndex,
                                         const QString& extension, bool confirmOverwrite)
{
    AdatokSaveFilterIndex = filterIndex;
    AdatokSaveDefaultExt = extension;
    const auto typeChange = [this](const QString& picked) {
        if (const int index = QtFileFilterIndex(form_.Texts().AdatokSaveFilter, picked);
            index > 0 && index != AdatokSaveFilterIndex) {
            AdatokSaveFilterIndex = index;
            runGuarded([this] { AdatokSaveTypeChange(); });
        }
        return AdatokSaveDefaultExt;
    };
    QString selected = QtFileFilterEntry(form_.Texts().AdatokSaveFilter, filterIndex);
    const QString path =
        Services::prompter().saveFileName(title, name, QtFileFilter(form_.Texts().AdatokSaveFilter), &selected,
                                          {AdatokSaveDefaultExt, typeChange}, confirmOverwrite);
    if (path.isEmpty())
        return path;
    // A dialog that did not report its last change of filter still names it at the end.
    typeChange(selected);
    return WithDefaultSuffix(path, AdatokSaveDefaultExt);
}

void DataFileActions::AdatokSaveTypeChange()
{
    AdatokSaveDefaultExt = DataFiles::ExtensionOfFilter(AdatokSaveFilterIndex, AdatokSaveDefaultExt);
}

DataFiles::FileHeader DataFileActions::DataFileHeader() const
{
    return {form_.LabelStPeriod->text(), form_.StorePeriod->text(),
            form_.LabelStAlsoH->text(),  form_.StoreAlsoH->text(),
            form_.LabelStLepcso->text(), form_.StoreLepcso->text(),
            form_.Parameters().IdentGroupCaption(),   form_.LabelIdent->text()};
}

QString DataFileActions::DefaultDataFileName()
{
    return DefaultDataFileName(Services::clock().now());
}

QString DataFileActions::DefaultDataFileName(const QDateTime& at)
{
    int forbidden = 0;
    const QString name =
        DataFiles::DefaultFileName(form_.LabelIdent->text(), at, form_.Texts().DateTimeFileFormat, &forbidden);
    for (int i = 0; i < forbidden; ++i)
        Services::prompter().message(form_.Texts().NoValidFilename);
    return name;
}

void DataFileActions::ShowWriteProgress()
{
    OperationProgress& progress = form_.Progress();
    progress.SetCaption(progress.Text(ProgressText::SaveCaption));
    progress.SetLayout(ProgressLayout::DataProcessing, form_.Grid()->RowCount() - 1);
    progress.Show();
}

void DataFileActions::EndWriteProgress()
{
    OperationProgress& progress = form_.Progress();
    progress.SetPosition(progress.Maximum());
    progress.Close();
    progress.EndDataProcessing();
}

void DataFileActions::SaveDataFile(bool dfs)
{
    // The writers add to an existing file; the dialog does not ask, this does, saying so.
    QString path;
    do {
        path = AskDataFileName(dfs ? form_.Texts().SaveDialogTitleDfs : form_.Texts().SaveDialogTitleTxt,
                               DefaultDataFileName(), dfs ? 3 : 4, dfs ? QStringLiteral("dfs") : QStringLiteral("txt"),
                               false);
        if (path.isEmpty())
            return;
    } while (QFileInfo::exists(path) &&
             !Services::prompter().askYesNo(form_.Texts().AppendRowsConfirm.arg(QDir::toNativeSeparators(path)), {},
                                            Prompter::Icon::Question, Prompter::Default::No));

    // A FIFO or a device would hold the open for good.
    if (const QFileInfo info(path); info.exists() && !info.isFile()) {
        Services::prompter().message(form_.Texts().FileNotRegular.arg(QDir::toNativeSeparators(path)), {},
                                     Prompter::Icon::Error);
        return;
    }
    QFile file(path);
    bool created = false;
    if (!CheckedFile::OpenToAppend(file, created)) {
        // The table stays unsaved: closing the program must still warn.
        Services::prompter().message(dfs ? QStringLiteral("Cannot create DFS file.") : QStringLiteral("Cannot create text file."));
        return;
    }
    ShowWriteProgress();

    QStringList dateErrors;
    const QByteArray bytes =
        DataFiles::TableBytes(form_.Grid()->Table(), DataFileHeader(),
                              dfs ? DataFiles::Format::Dfs : DataFiles::Format::Txt, file.size() == 0,
                              form_.Texts().SeparatorTXT, &dateErrors);
    for (const QString& cell : dateErrors)
        form_.WriteLog(QStringLiteral("Date conversion error: %1\r\n").arg(cell));
    // The cause is taken before the close, which forgets it.
    const QString error = CheckedFile::Append(file, bytes, created);
    file.close();
    EndWriteProgress();
    if (!error.isEmpty()) {
        // Nothing is lost on screen: the table stays unsaved, the file as it was
        // (or not there, when this save would have made it).
        Services::prompter().message(form_.Texts().FileWriteError.arg(QDir::toNativeSeparators(path), error), {},
                                     Prompter::Icon::Error);
        return;
    }
    form_.Statistics().State().UnsavedData = false;
}

QString DataFileActions::FileRefusalText(CheckedFile::Read::Status status, const QString& name, qint64 maxBytes) const
{
    switch (status) {
    case CheckedFile::Read::Status::NotRegular:
        return form_.Texts().FileNotRegular.arg(QDir::toNativeSeparators(name));
    case CheckedFile::Read::Status::TooLarge:
        return form_.Texts().FileTooLarge.arg(QDir::toNativeSeparators(name)).arg(maxBytes);
    case CheckedFile::Read::Status::Ok:
    case CheckedFile::Read::Status::CannotOpen: break;
    }
    return {};
}

void TMainForm::MenuOpenDataClick()
{
    // The file's rows replace the table's.
    if (Statistics().State().UnsavedData &&
        !Services::prompter().askYesNo(Texts().OpenDiscardsUnsaved, {}, Prompter::Icon::Warning, Prompter::Default::No))
        return;
    const QString path = Services::prompter().openFileName({}, {}, QtFileFilter(Texts().OpenDialogDatFilter));
    if (path.isEmpty())
        return;
    const CheckedFile::Read read = CheckedFile::ReadRegular(path, DataFiles::MaxReadBytes);
    if (read.Outcome != CheckedFile::Read::Status::Ok) {
        const QString refused = Files().FileRefusalText(read.Outcome, path, DataFiles::MaxReadBytes);
        Services::prompter().message(refused.isEmpty() ? QStringLiteral("Nem lehet megnyitni a fájlt") : refused);
        return;
    }
    const DataFiles::ReadResult result =
        DataFiles::ReadDfs(read.Bytes, Grid()->Table(), GridView().GridDateTimeTexts());
    if (result.Outcome == DataFiles::ReadResult::Status::Legacy) {
        Services::prompter().message(QStringLiteral("Unsupported legacy .DFS file format."));
        return;
    }
    Statistics().State().DataRecords.clear();
    StorePeriod->setText(result.Period);
    StoreAlsoH->setText(result.Bound);
    StoreLepcso->setText(result.Step);
    LabelIdent->setText(result.Ident);
    if (result.Outcome == DataFiles::ReadResult::Status::UnsupportedDate)
        Services::prompter().message(QStringLiteral("Cannot load file: Unsupported .DFS file format."));
}
