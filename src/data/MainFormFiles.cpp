// The File menu's data items: saving the table as ".dfs" or ".txt" and reading a ".dfs" file back.
#include "app/MainForm.h"

#include "app/CheckedFile.h"
#include "app/FileDialogFilter.h"
#include "app/MainFormTexts.h"
#include "app/Services.h"
#include "data/DataFileActions.h"
#include "data/DataFiles.h"
#include "data/DataTableModel.h"
#include "data/StatisticsDownload.h"
#include "data/StatisticsGrid.h"

void TMainForm::MenuSavedataClick()
{
    Files().SaveDataFile(true);
}

void TMainForm::MenuSavedataTXTClick()
{
    Files().SaveDataFile(false);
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
    // Any outcome other than Ok ends the command with a message.
    const CheckedFile::Read read = CheckedFile::ReadRegular(path, DataFiles::MaxReadBytes);
    if (read.Outcome != CheckedFile::Read::Status::Ok) {
        const QString refused = Files().FileRefusalText(read.Outcome, path, DataFiles::MaxReadBytes);
        // The generic text stands in when FileRefusalText gives none for that outcome.
        Services::prompter().message(refused.isEmpty() ? QStringLiteral("Nem lehet megnyitni a fájlt") : refused);
        return;
    }
    const DataFiles::ReadResult result =
        DataFiles::ReadDfs(read.Bytes, Grid()->Table(), GridView().GridDateTimeTexts());
    // Returns before the records are cleared and before the header fields change.
    if (result.Outcome == DataFiles::ReadResult::Status::Legacy) {
        Services::prompter().message(Texts().DfsLegacyUnsupported);
        return;
    }
    // The records are cleared only once a non-legacy file has been read.
    Statistics().State().DataRecords.clear();
    StorePeriod->setText(result.Period);
    StoreAlsoH->setText(result.Bound);
    StoreLepcso->setText(result.Step);
    LabelIdent->setText(result.Ident);
    // An unsupported date still keeps the header fields just loaded, then warns.
    if (result.Outcome == DataFiles::ReadResult::Status::UnsupportedDate)
        Services::prompter().message(Texts().DfsFormatUnsupported);
}
