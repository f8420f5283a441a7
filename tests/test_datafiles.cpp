// The ".dfs" and ".txt" data files against small expected files, byte for byte.
#include "app/FileDialogFilter.h"
#include "app/MainForm.h"
#include "app/MainFormTexts.h"
#include "app/Services.h"
#include "data/DataFileActions.h"
#include "data/DataFiles.h"
#include "data/DataTableModel.h"
#include "data/DateTimeValue.h"
#include "data/StatisticsDownload.h"
#include "support/DataTableSample.h"
#include "support/MainWindowFixture.h"
#include "support/PinnedTimeZone.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

using namespace DataFiles;

TEST(DataFiles, NewFilesMatchTheExpectedBytes)
{
    DataTable table;
    fillTable(table);
    QStringList dateErrors;
    // Date cells the writer cannot convert are collected here; the file is still written in full
    // and matches the stored bytes.
    EXPECT_EQ(TableBytes(table, header, Format::Dfs, true, {}, &dateErrors), expectedFile("table.dfs"));
    // Only one sample row fails, and it is reported by its cell text as the grid shows it.
    EXPECT_EQ(dateErrors, QStringList{QStringLiteral("03.10.2017 15:42")});
    // The Txt form is given ", " as its separator; the stored file uses the same one.
    EXPECT_EQ(TableBytes(table, header, Format::Txt, true, QStringLiteral(", ")), expectedFile("table.txt"));
}

TEST(DataFiles, AppendingAddsTheDataRowsOnly)
{
    DataTable table;
    fillTable(table);
    const QByteArray file = expectedFile("table.dfs");
    // With false the writer leaves out the header and the title row, so appending to an existing
    // file adds only rows.
    const QByteArray more = TableBytes(table, header, Format::Dfs, false);
    // The data lines of a new file, again: no header and no title row.
    EXPECT_TRUE(file.endsWith(more));
    // One CRLF-ended line per data row of the sample, three in all, with nothing for the empty
    // last row.
    EXPECT_EQ(more.count("\r\n"), 3);
    EXPECT_TRUE(more.startsWith("2017-10-03 15:12,1,2,"));
}

TEST(DataFiles, TheReaderLoadsWhatTheWriterWroteAndOlderFiles)
{
    // ReadDfs rebuilds column 0 from each parsed time through this function, so read rows use the
    // grid's date form whatever form the file used.
    const auto gridText = [](double time) { return DateTimeValue::FormatGridDateTime(time, "yyyy.MM.dd", "HH:mm"); };
    DataTable written;
    fillTable(written);
    // Row 3's date is the one the writer reports as an error; it is replaced by a readable form so
    // that all three rows read back.
    written.ClearRecord(3);
    written.SetCell(0, 3, QStringLiteral("2017-10-03 15:42")); // a row with a readable time
    DataTable table;
    // Reading replaces the table's contents: it ends with just the file's data rows.
    ReadResult result = ReadDfs(TableBytes(written, header, Format::Dfs, true), table, gridText);
    ASSERT_EQ(result.Outcome, ReadResult::Status::Ok);
    EXPECT_EQ(result.Period, QString());  // "Period 15 perc" has no ':'
    // Ident and Period are expected with a leading space, so the reader keeps the text it takes
    // from the header untrimmed.
    EXPECT_EQ(result.Ident, QStringLiteral(" Fő út 7"));
    ASSERT_EQ(table.DataRowCount(), 3);
    EXPECT_EQ(table.Row(0), written.Row(0));
    // The file spells this row "2017-10-03 15:12"; after the read it shows in the dotted grid form
    // that gridText makes.
    EXPECT_EQ(table.Cell(0, 1), QStringLiteral("2017.10.03 15:12"));
    // The row whose date was rewritten above now has a record at exactly that time.
    EXPECT_EQ(table.Record(3)->Time, at(2017, 10, 3, 15, 42));
    // Apart from column 0, every cell of each data row is read back as written.
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(table.Row(r).mid(1), written.Row(r).mid(1)) << r;

    // Reading into the same table drops the earlier rows, so the count is again 3, not 6.
    result = ReadDfs(expectedFile("legacy.dfs"), table, gridText);
    ASSERT_EQ(result.Outcome, ReadResult::Status::Ok);
    EXPECT_EQ(result.Period, QStringLiteral(" 15 perc"));
    EXPECT_EQ(result.Ident, QStringLiteral(" Road 7"));
    ASSERT_EQ(table.DataRowCount(), 3);
    EXPECT_EQ(table.Record(1)->Time, at(2017, 3, 10, 12, 30));
    EXPECT_EQ(table.Record(2)->Time, at(2017, 3, 10, 0, 30));
    EXPECT_EQ(table.Record(3)->Time, at(2017, 10, 4, 9, 5));
    // Column 25, the last of the 26 columns, is filled from this file too.
    EXPECT_EQ(table.Cell(25, 3), QStringLiteral("8"));
}

TEST(DataFiles, TheReaderRefusesOtherLayoutsAndDates)
{
    // A constant grid text is enough, since only outcomes and row counts are checked.
    const auto gridText = [](double) { return QStringLiteral("t"); };
    DataTable table;
    // A marker in the title cell shows whether a refused read changed the table.
    table.SetCell(0, 0, QStringLiteral("old title"));
    EXPECT_EQ(ReadDfs("a:1\r\nb:2\r\nc:3\r\nd:4\r\n;x,y,z\r\n", table, gridText).Outcome, ReadResult::Status::Legacy);
    // After a Legacy refusal the table still has just its title row and empty last row.
    EXPECT_EQ(table.RowCount(), 2);
    EXPECT_EQ(table.Cell(0, 0), QStringLiteral("old title")) << "a refused file leaves the table as it was";
    // Empty input is refused as Legacy, not read as an empty file.
    EXPECT_EQ(ReadDfs("", table, gridText).Outcome, ReadResult::Status::Legacy);

    // ";D" and 25 commas give 26 cells, the width of a data row.
    const QByteArray title = ";D" + QByteArray(25, ',') + "\r\n";
    // One header line, the title, one good row, then a row whose month 13 and day 45 make no date.
    const QByteArray bad = "h\r\n" + title + "2017-10-03 15:12" + QByteArray(25, ',') + "\r\n13/45/2017 10:00" +
                           QByteArray(25, ',') + "\r\n";
    EXPECT_EQ(ReadDfs(bad, table, gridText).Outcome, ReadResult::Status::UnsupportedDate);
    // UnsupportedDate is found during the read: the good row is already loaded, and the bad row is
    // in the table too.
    ASSERT_EQ(table.DataRowCount(), 2);
    EXPECT_TRUE(table.Record(1)); // the rows before keep their records
    EXPECT_FALSE(table.Record(2));
    // An empty first title cell still counts: the writer's own file reads back.
    DataTable untitled;
    fillTable(untitled);
    untitled.SetCell(0, 0, QString());
    // The empty title cell still passes; the read stops at UnsupportedDate because the sample's
    // last row has the date the writer could not convert.
    EXPECT_EQ(ReadDfs(TableBytes(untitled, header, Format::Dfs, true), table, gridText).Outcome, ReadResult::Status::UnsupportedDate);
    EXPECT_EQ(table.Row(0), untitled.Row(0));
    EXPECT_EQ(table.DataRowCount(), 3);
    // A line of 250 characters or more is skipped.
    const QByteArray longLine = "h\r\n" + title + QByteArray(260, 'x') + "\r\n";
    EXPECT_EQ(ReadDfs(longLine, table, gridText).Outcome, ReadResult::Status::Ok);
    // The skipped line adds no row, and the rows of the earlier read are gone, so a read always
    // clears the table first.
    EXPECT_EQ(table.DataRowCount(), 0);
}

TEST(DataFiles, CellTimesInTheAcceptedForms)
{
    struct Case
    {
        const char* cell;
        std::optional<double> time;
    };
    // 12-hour times: "12:30 am" is hour 0, "12:30 pm" stays 12 and "01:30 pm" becomes 13. Dotted
    // dates, month 13, non-digits and empty text give no time at all.
    const Case cases[] = {
        {"2017-10-03 15:12", at(2017, 10, 3, 15, 12)},
        {"2017 10 03 15:12", at(2017, 10, 3, 15, 12)},
        {"10/03/2017 12:30 pm", at(2017, 10, 3, 12, 30)},
        {"10/03/2017 12:30 am", at(2017, 10, 3, 0, 30)},
        {"10/03/2017 01:30 pm", at(2017, 10, 3, 13, 30)},
        {"2017.10.03 15:12", std::nullopt},
        {"2017-13-03 15:12", std::nullopt},
        {"2017-1x-03 15:12", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseCellTime(QString::fromLatin1(c.cell)), c.time) << c.cell;
}

TEST(DataFiles, DefaultFileName)
{
    const QDateTime now(QDate(2017, 10, 3), QTime(15, 12));
    int forbidden = -1;
    EXPECT_EQ(DefaultFileName(QStringLiteral("Road 7"), now, QStringLiteral("yy_MM_dd_HH_mm"), &forbidden),
              QStringLiteral("Road 7_17_10_03_15_12"));
    EXPECT_EQ(forbidden, 0);
    // An ident with forbidden characters is replaced by "Temp"; the count reports two here, the
    // slash and the colon.
    EXPECT_EQ(DefaultFileName(QStringLiteral("A/B:C"), now, QStringLiteral("yy_MM_dd_HH_mm"), &forbidden),
              QStringLiteral("Temp_17_10_03_15_12"));
    EXPECT_EQ(forbidden, 2);
    EXPECT_EQ(ForbiddenNameCharacters.size(), 20);
}

TEST(DataFiles, TheSaveDialogsExtensionFollowsItsFilter)
{
    // The filters picked in turn, starting from the command's extension.
    struct Case
    {
        const char* start;
        std::vector<int> picks;
        const char* extension;
    };
    // Trace: entry 2 gives csv, 3 gives dfs and 4 gives txt, while 1, 5 and any other index keep
    // the current extension. So csv then 4, 3, 0, 6 goes txt, dfs, dfs, dfs.
    const Case cases[] = {
        {"dfs", {}, "dfs"},          {"dfs", {4}, "txt"},       {"dfs", {2}, "csv"},
        {"txt", {3}, "dfs"},         {"csv", {1}, "csv"},       {"dfs", {5}, "dfs"},
        {"dfs", {4, 5}, "txt"},      {"txt", {2, 1, 5}, "csv"}, {"csv", {4, 3, 0, 6}, "dfs"},
    };
    for (const Case& c : cases) {
        QString extension = QString::fromLatin1(c.start);
        for (const int index : c.picks)
            extension = ExtensionOfFilter(index, extension);
        EXPECT_EQ(extension, QLatin1String(c.extension)) << c.start << " picks " << c.picks.size();
    }
}

TEST(FileDialogFilter, DesignedFiltersBecomeQtFilters)
{
    // Each "label|patterns" pair becomes "label (patterns)", with the other case of each extension
    // added. A label that already ends in parentheses has them replaced, and "*.*" is left alone.
    EXPECT_EQ(QtFileFilter(QStringLiteral("Bin (*.bin)|*.BIN|* (*.*)|*.*")), QStringLiteral("Bin (*.BIN *.bin);;* (*.*)"));
    EXPECT_EQ(QtFileFilter(QStringLiteral("Dfs files|*.dfs|All files|*.*")),
              QStringLiteral("Dfs files (*.dfs *.DFS);;All files (*.*)"));
    EXPECT_EQ(QtFileFilter(QStringLiteral("Text (*.txt)")), QStringLiteral("Text (*.txt)"));
}

TEST(FileDialogFilter, EntriesIndexesAndTheDefaultSuffix)
{
    const QString designed = QStringLiteral("Csv files|*.csv|Dfs files|*.dfs|All files|*.*");
    // Entries are numbered from 1; index 0 and indexes past the last entry give empty text.
    EXPECT_EQ(QtFileFilterEntry(designed, 2), QStringLiteral("Dfs files (*.dfs *.DFS)"));
    EXPECT_EQ(QtFileFilterEntry(designed, 0), QString());
    EXPECT_EQ(QtFileFilterEntry(designed, 4), QString());
    for (int index = 1; index <= 3; ++index)
        EXPECT_EQ(QtFileFilterIndex(designed, QtFileFilterEntry(designed, index)), index);
    // Only a complete entry text is found; the bare label matches nothing and gives 0.
    EXPECT_EQ(QtFileFilterIndex(designed, QStringLiteral("Dfs files")), 0);

    struct Case
    {
        const char* path;
        const char* suffix;
        const char* result;
    };
    // A suffix is added only when the file name has no dot. A dot in a folder name does not count,
    // a trailing dot counts as an extension, and an empty suffix or empty path adds nothing.
    const Case cases[] = {
        {"/tmp/out", "dfs", "/tmp/out.dfs"},     {"/tmp/out.txt", "dfs", "/tmp/out.txt"},
        {"/tmp/out.", "dfs", "/tmp/out."},       {"/tmp/a.b/out", "csv", "/tmp/a.b/out.csv"},
        {"/tmp/out", "", "/tmp/out"},            {"", "dfs", ""},
        {"Road 7_17_10_03", "txt", "Road 7_17_10_03.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WithDefaultSuffix(QString::fromLatin1(c.path), QString::fromLatin1(c.suffix)), QLatin1String(c.result))
            << c.path;
}

// The desktop's save dialog reports each filter the user picks, and the suffix
// it then adds is the one the program answered.
TEST(DesktopSaveDialog, TheDefaultSuffixFollowsTheFilterPicked)
{
    QTemporaryDir dir;
    const QString designed = QStringLiteral("Csv files|*.csv|Dfs files|*.dfs|All files|*.*");
    bool driven = false;
    bool asksAboutAnExistingFile = true;
    // The timer stands in for the user, because the dialog's own event loop blocks the test until
    // the dialog closes.
    QTimer user;
    user.setInterval(10);
    QObject::connect(&user, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            if (!dialog || !dialog->isVisible())
                continue;
            // Stopping first keeps the handler from acting on the same dialog again.
            user.stop();
            asksAboutAnExistingFile = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
            // These object names belong to the widgets of Qt's own widget-based dialog. If they
            // are missing the dialog is rejected, and the assertion on driven fails.
            auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (types && name && types->count() == 3) {
                types->setCurrentIndex(1);
                // setCurrentIndex alone does not emit the activated signals that a user's click
                // sends, so both are emitted here.
                emit types->activated(1);
                emit types->textActivated(types->itemText(1));
                // A name without an extension, so the dialog must add the suffix.
                name->setText(QStringLiteral("picked"));
                driven = true;
                static_cast<QDialog*>(dialog)->accept(); // the button OK
            } else {
                dialog->reject();
            }
        }
    });
    user.start();
    QStringList reported;
    QString selected = QtFileFilterEntry(designed, 1);
    // "csv" is the starting default suffix. The callback hears each filter the user picks and
    // returns the suffix to use from then on.
    const QString path = Services::prompter().saveFileName(
        QStringLiteral("Save"), dir.filePath(QStringLiteral("start")), QtFileFilter(designed), &selected,
        {QStringLiteral("csv"), [&](const QString& filter) {
             reported << filter;
             return QStringLiteral("dfs");
         }},
        false);
    ASSERT_TRUE(driven);
    EXPECT_FALSE(asksAboutAnExistingFile) << "the caller asks what it will do to the file";
    // Combo index 1 is designed entry 2, Dfs, because combo indexes start at 0 and entries at 1.
    EXPECT_EQ(reported, QStringList{QtFileFilterEntry(designed, 2)});
    EXPECT_EQ(selected, QtFileFilterEntry(designed, 2));
    // The suffix comes from the callback's answer, not from the starting csv.
    EXPECT_EQ(path, dir.filePath(QStringLiteral("picked.dfs")));
}

// ---- the menu commands

class DataFileWindowTest : public MainWindowFixture
{
};

TEST_F(DataFileWindowTest, SavingAppendsAndAFileThatCannotBeMadeKeepsTheDataUnsaved)
{
    DataTable& table = MainForm->Grid()->Table();
    fillTable(table);
    MainForm->LabelIdent->setText(QStringLiteral("Road 7"));
    MainForm->Statistics().State().UnsavedData = true;
    const QString path = folder.file(QStringLiteral("out.dfs"));
    // The prompter hands out these names in order, one for each save dialog: both dfs saves, then
    // the txt save into a folder that does not exist.
    prompter.fileNames = {path, path, folder.file(QStringLiteral("missing/dir/out.txt"))};
    MainForm->MenuSavedataClick();
    // A successful save clears the unsaved-data flag.
    EXPECT_FALSE(MainForm->Statistics().State().UnsavedData);
    prompter.answers = {true}; // add the rows to the file's end
    MainForm->MenuSavedataClick();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QByteArray once = TableBytes(table, MainForm->Files().DataFileHeader(), Format::Dfs, true);
    // The second save, answered with true, added only the data rows after the full first write.
    EXPECT_EQ(bytes, once + TableBytes(table, MainForm->Files().DataFileHeader(), Format::Dfs, false));
    // Each save logs the unconvertible date once, so two saves give two lines.
    EXPECT_EQ(log().count(QStringLiteral("Date conversion error: 03.10.2017 15:42\r\n")), 2);

    MainForm->Statistics().State().UnsavedData = true;
    MainForm->MenuSavedataTXTClick();
    // The failed text save keeps the flag set and shows the error message.
    EXPECT_TRUE(MainForm->Statistics().State().UnsavedData);
    EXPECT_EQ(prompter.texts().last(), QStringLiteral("Cannot create text file."));
}

TEST_F(DataFileWindowTest, TheFilterPickedChoosesTheExtensionButNotTheContent)
{
    DataTable& table = MainForm->Grid()->Table();
    fillTable(table);
    // Entries of the form's save filter, numbered from 1; the dfs command starts at entry 3 and
    // the txt command at 4.
    const auto entry = [](int index) { return QtFileFilterEntry(MainForm->Texts().AdatokSaveFilter, index); };

    // The ".dfs" save, switched to "Txt files" and then "All files": ".dfs" content in a ".txt" file.
    prompter.filterPicks = {entry(4), entry(5)};
    prompter.fileNames = {folder.file(QStringLiteral("picked"))};
    MainForm->MenuSavedataClick();
    EXPECT_EQ(prompter.initialFilters.value(0), entry(3));
    EXPECT_EQ(prompter.defaultSuffix, QStringLiteral("txt"));
    QFile picked(folder.file(QStringLiteral("picked.txt")));
    ASSERT_TRUE(picked.open(QIODevice::ReadOnly));
    // The content is still dfs: the command decides the format, and the filter decides only the
    // extension.
    EXPECT_EQ(picked.readAll(), TableBytes(table, MainForm->Files().DataFileHeader(), Format::Dfs, true));

    // The ".txt" save, switched to the first filter: the extension stays.
    prompter.filterPicks = {entry(1)};
    prompter.fileNames = {folder.file(QStringLiteral("kept"))};
    MainForm->MenuSavedataTXTClick();
    // One initial filter is recorded for each dialog opened, so index 1 belongs to this second
    // save.
    EXPECT_EQ(prompter.initialFilters.value(1), entry(4));
    QFile kept(folder.file(QStringLiteral("kept.txt")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // Entry 1 keeps txt, and the content is Txt with the separator the form's texts give.
    EXPECT_EQ(kept.readAll(),
              TableBytes(table, MainForm->Files().DataFileHeader(), Format::Txt, true, MainForm->Texts().SeparatorTXT));

    // A name the user gave an extension keeps it.
    prompter.filterPicks = {entry(2)};
    prompter.fileNames = {folder.file(QStringLiteral("own.dat"))};
    MainForm->MenuSavedataClick();
    // Entry 2 would give csv, but the name already has an extension, so nothing is added.
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("own.dat"))));
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("own.dat.csv"))));
}

// ---- row times in real zones: a ".dfs" keeps every row's own wall-clock time

class DataFilesInRealZone : public InRealZone<>
{
};

// For each real time zone, rows whose wall-clock times fall in the spring gap and the autumn fold
// must be written and read back unchanged.
TEST_P(DataFilesInRealZone, RowsInTheGapAndTheFoldAreWrittenAndReadBack)
{
    const auto gridText = [](double time) { return DateTimeValue::FormatGridDateTime(time, "yyyy.MM.dd", "HH:mm"); };
    // Built in UTC so that Qt neither moves a wall time that is missing locally nor picks one side
    // of a repeated one.
    const QDateTime walls[] = {QDateTime(zone().SpringDay, zone().InGap, Qt::UTC),
                               QDateTime(zone().SpringDay, zone().InGap.addSecs(15 * 60), Qt::UTC),
                               QDateTime(zone().AutumnDay, zone().InFold, Qt::UTC)};
    DataTable written;
    fillTable(written);
    // Every data row of the sample goes, so the table holds only the three rows added below.
    written.DeleteDataRowsIf([](int) { return true; }); // the title row stays
    for (const QDateTime& wall : walls) {
        const double time = at(wall.date().year(), wall.date().month(), wall.date().day(), wall.time().hour(),
                               wall.time().minute());
        const int row = written.AppendDataRow(MeasurementRecord{time, {}});
        written.SetRow(row, QStringList{gridText(time)} + QStringList(25, QStringLiteral("1")));
        // The grid text equals the wall time, so encoding and formatting did not move it.
        EXPECT_EQ(written.Cell(0, row), wall.toString(QStringLiteral("yyyy.MM.dd HH:mm")));
    }
    QStringList dateErrors;
    const QByteArray file = TableBytes(written, header, Format::Dfs, true, {}, &dateErrors);
    // No row is reported as a date error, so every wall time got its file spelling.
    EXPECT_TRUE(dateErrors.isEmpty()) << dateErrors.join(u'|').toStdString();
    for (const QDateTime& wall : walls)
        EXPECT_TRUE(file.contains("\r\n" + wall.toString(QStringLiteral("yyyy-MM-dd HH:mm")).toLatin1() + ",1,"));

    DataTable read;
    ASSERT_EQ(ReadDfs(file, read, gridText).Outcome, ReadResult::Status::Ok);
    ASSERT_EQ(read.DataRowCount(), written.DataRowCount());
    // Starting at 0 also compares the title row; records exist only from row 1.
    for (int r = 0; r <= written.DataRowCount(); ++r) {
        EXPECT_EQ(read.Row(r), written.Row(r)) << r;
        if (r > 0) {
            ASSERT_NE(read.Record(r), nullptr);
            EXPECT_EQ(read.Record(r)->Time, written.Record(r)->Time) << r;
        }
    }
}

// One instance for each entry of RealZones, named by RealZoneName.
INSTANTIATE_TEST_SUITE_P(RealZones, DataFilesInRealZone, ::testing::ValuesIn(RealZones), RealZoneName);
