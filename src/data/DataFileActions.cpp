// Saving the table as ".dfs" or ".txt": the file's name, its dialog and its writing.
#include "data/DataFileActions.h"

#include "app/CheckedFile.h"
#include "app/FileDialogFilter.h"
#include "app/HandlerGuard.h"
#include "app/MainFormTexts.h"
#include "app/OperationProgress.h"
#include "app/ReportSink.h"
#include "app/Services.h"
#include "config/ParameterExchanges.h"
#include "data/DataFiles.h"
#include "data/DataTableModel.h"
#include "data/StatisticsDownload.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

DataFileActions::DataFileActions(ReportSink& report, DataTableModel& table, const StoredDataPanel& panel,
                                 StatisticsDownload& statistics)
    : report_(report), table_(table), panel_(panel), statistics_(statistics)
{
}

void DataFileActions::ConnectParts(ParameterExchanges& parameters)
{
    parameters_ = &parameters;
}

QString DataFileActions::AskDataFileName(const QString& title, const QDateTime& at, int filterIndex,
                                         const QString& extension, bool confirmOverwrite)
{
    // A name without a folder: the dialog starts in the current folder.
    const QString name = DefaultDataFileName(at);
    AdatokSaveFilterIndex = filterIndex;
    AdatokSaveDefaultExt = extension;
    const auto typeChange = [this](const QString& picked) {
        if (const int index = QtFileFilterIndex(report_.Texts().AdatokSaveFilter, picked);
            index > 0 && index != AdatokSaveFilterIndex) {
            AdatokSaveFilterIndex = index;
            runGuarded([this] { AdatokSaveTypeChange(); });
        }
        return AdatokSaveDefaultExt;
    };
    QString selected = QtFileFilterEntry(report_.Texts().AdatokSaveFilter, filterIndex);
    const QString path =
        Services::prompter().saveFileName(title, name, QtFileFilter(report_.Texts().AdatokSaveFilter), &selected,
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
    return {panel_.LabelStPeriod.text(), panel_.StorePeriod.text(),
            panel_.LabelStAlsoH.text(),  panel_.StoreAlsoH.text(),
            panel_.LabelStLepcso.text(), panel_.StoreLepcso.text(),
            parameters_->IdentGroupCaption(), panel_.LabelIdent.text()};
}

QString DataFileActions::DefaultDataFileName(const QDateTime& at)
{
    int forbidden = 0;
    const QString name =
        DataFiles::DefaultFileName(panel_.LabelIdent.text(), at, report_.Texts().DateTimeFileFormat, &forbidden);
    for (int i = 0; i < forbidden; ++i)
        Services::prompter().message(report_.Texts().NoValidFilename);
    return name;
}

void DataFileActions::ShowWriteProgress()
{
    OperationProgress& progress = report_.Progress();
    progress.SetCaption(progress.Text(ProgressText::SaveCaption));
    progress.SetLayout(ProgressLayout::DataProcessing, table_.RowCount() - 1);
    progress.Show();
}

void DataFileActions::EndWriteProgress()
{
    OperationProgress& progress = report_.Progress();
    progress.SetPosition(progress.Maximum());
    progress.Close();
    progress.EndDataProcessing();
}

void DataFileActions::SaveDataFile(bool dfs)
{
    // The writers add to an existing file; the dialog does not ask, this does, saying so.
    QString path;
    do {
        path = AskDataFileName(dfs ? report_.Texts().SaveDialogTitleDfs : report_.Texts().SaveDialogTitleTxt,
                               Services::clock().now(), dfs ? 3 : 4, dfs ? QStringLiteral("dfs") : QStringLiteral("txt"),
                               false);
        if (path.isEmpty())
            return;
    } while (QFileInfo::exists(path) &&
             !Services::prompter().askYesNo(report_.Texts().AppendRowsConfirm.arg(QDir::toNativeSeparators(path)), {},
                                            Prompter::Icon::Question, Prompter::Default::No));

    // A FIFO or a device would hold the open for good.
    if (const QFileInfo info(path); info.exists() && !info.isFile()) {
        Services::prompter().message(report_.Texts().FileNotRegular.arg(QDir::toNativeSeparators(path)), {},
                                     Prompter::Icon::Error);
        return;
    }
    QFile file(path);
    bool created = false;
    if (!CheckedFile::OpenToAppend(file, created)) {
        // The table stays unsaved: closing the program must still warn.
        Services::prompter().message(dfs ? report_.Texts().CannotCreateDfs : report_.Texts().CannotCreateTxt);
        return;
    }
    ShowWriteProgress();

    QStringList dateErrors;
    const QByteArray bytes =
        DataFiles::TableBytes(table_.Table(), DataFileHeader(),
                              dfs ? DataFiles::Format::Dfs : DataFiles::Format::Txt, file.size() == 0,
                              report_.Texts().SeparatorTXT, &dateErrors);
    for (const QString& cell : dateErrors)
        report_.WriteLog(QStringLiteral("Date conversion error: %1\r\n").arg(cell));
    // The cause is taken before the close, which forgets it.
    const QString error = CheckedFile::Append(file, bytes, created);
    file.close();
    EndWriteProgress();
    if (!error.isEmpty()) {
        // Nothing is lost on screen: the table stays unsaved, the file as it was
        // (or not there, when this save would have made it).
        Services::prompter().message(report_.Texts().FileWriteError.arg(QDir::toNativeSeparators(path), error), {},
                                     Prompter::Icon::Error);
        return;
    }
    statistics_.State().UnsavedData = false;
}

QString DataFileActions::FileRefusalText(CheckedFile::Read::Status status, const QString& name, qint64 maxBytes) const
{
    switch (status) {
    case CheckedFile::Read::Status::NotRegular:
        return report_.Texts().FileNotRegular.arg(QDir::toNativeSeparators(name));
    case CheckedFile::Read::Status::TooLarge:
        return report_.Texts().FileTooLarge.arg(QDir::toNativeSeparators(name)).arg(maxBytes);
    case CheckedFile::Read::Status::Ok:
    case CheckedFile::Read::Status::CannotOpen: break;
    }
    return {};
}
