// The ".csv" export: its bytes, the separator dialog and the menu command.
#include "app/MainForm.h"
#include "app/MainFormTexts.h"
#include "app/ProgramFolder.h"
#include "data/CsvExport.h"
#include "data/DataFileActions.h"
#include "data/DataTableModel.h"
#include "data/StatisticsDownload.h"
#include "data/ExportForm.h"
#include "support/DataTableSample.h"
#include "support/MainWindowFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>

using namespace DataFiles;

// The ";" file must match table.csv byte for byte. The tab case builds its expected bytes by
// swapping every ';' in that file, so it holds only while table.csv has no ';' other than
// separators; a quoted ';' inside a cell would stay unquoted with tabs.
TEST(CsvExport, TheFileMatchesTheExpectedBytes)
{
    DataTable table;
    fillTable(table);
    const QByteArray bytes = TableBytes(table, header, Format::Csv, true, QStringLiteral(";"));
    EXPECT_EQ(bytes, expectedFile("table.csv"));

    // Tab: the same file with tabs in place of the separators.
    QByteArray tabbed = expectedFile("table.csv");
    tabbed.replace(';', '\t');
    EXPECT_EQ(TableBytes(table, header, Format::Csv, true, QStringLiteral("\t")), tabbed);
}

// Only the title row is set here, so the output is the header lines followed by that single row.
TEST(CsvExport, AnEmptyTableGivesTheHeaderAndTheTitleRow)
{
    DataTable table;
    table.SetRow(0, QStringList(26, QStringLiteral("T")));
    const QByteArray bytes = TableBytes(table, header, Format::Csv, true, QStringLiteral(","));
    const QByteArray expected = expectedFile("table.csv");
    // Everything before the first "D;" counts as header lines, so those lines must not contain
    // "D;". They are reused unchanged for the "," export, so the header itself does not depend on
    // the separator.
    const qsizetype titleStart = expected.indexOf("D;");
    // Every cell is followed by the separator, the last one too. With 26 cells of "T" that gives
    // "T," 26 times, then CRLF.
    EXPECT_EQ(bytes, expected.left(titleStart) + QByteArray("T,").repeated(26) + "\r\n");
}

TEST(CsvExport, CellsHoldingTheSeparatorAQuoteOrALineBreakAreQuoted)
{
    struct Case
    {
        const char* cell;
        const char* separator;
        const char* field;
    };
    // A field is quoted when it holds the separator in use, a quote or a line break, and quotes
    // inside are doubled: 5" becomes "5""". A separator that belongs to another choice stays bare,
    // as "a,b" does under ";". Blank and empty cells pass unchanged. With the two-character
    // separator "|;", the cell "x|y" is quoted because it holds the '|'.
    const Case cases[] = {
        {"a;b", ";", "\"a;b\""},     {"a,b", ";", "a,b"},        {"a,b", ",", "\"a,b\""},
        {"a\tb", "\t", "\"a\tb\""}, {"a;b", "\t", "a;b"},       {"5\"", ";", "\"5\"\"\""},
        {"a\r\nb", ",", "\"a\r\nb\""}, {" ", ";", " "},          {"", ";", ""},
        {"x|y", "|;", "\"x|y\""},     {"03.10.2017 15:12", ",", "03.10.2017 15:12"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CsvField(QString::fromLatin1(c.cell), QString::fromLatin1(c.separator)), QLatin1String(c.field)) << c.cell;

    // In the file: the cells and the identification line, for the separator in use only.
    DataTable table;
    // Twenty-six cells in all. Under ";", only "1;9" needs quotes; "Date, time" stays bare.
    table.SetRow(0, QStringList{QStringLiteral("Date, time"), QStringLiteral("1;9")} + QStringList(24, QStringLiteral("T")));
    FileHeader withSeparators = header;
    withSeparators.Ident = QStringLiteral("Road 7; east");
    const QByteArray bytes = TableBytes(table, withSeparators, Format::Csv, true, QStringLiteral(";"));
    // The identification label and value form one field, quoted as a whole because it holds ";".
    // The title row follows directly on the next line.
    EXPECT_TRUE(bytes.contains("\r\n\"Identification Road 7; east\"\r\nDate, time;\"1;9\";T;")) << bytes.constData();
}

TEST(CsvExport, SeparatorChoices)
{
    struct Case
    {
        const char* listSeparator;
        int choice;
    };
    // Any list separator not recognised here, such as "|" or an empty one, falls back to choice 0,
    // the ";" separator.
    for (const Case& c : {Case{";", 0}, Case{",", 1}, Case{"\t", 2}, Case{"\t;", 2}, Case{"|", 0}, Case{"", 0}})
        EXPECT_EQ(CsvExport::ChoiceOfSeparator(QString::fromLatin1(c.listSeparator)), c.choice) << c.listSeparator;
    EXPECT_EQ(CsvExport::SeparatorOfChoice(0), QStringLiteral(";"));
    EXPECT_EQ(CsvExport::SeparatorOfChoice(1), QStringLiteral(","));
    EXPECT_EQ(CsvExport::SeparatorOfChoice(2), QStringLiteral("\t"));
    // A longer locale separator is cut to its first three characters, so "abcd" gives "abc".
    EXPECT_EQ(CsvExport::LocaleSeparator(QStringLiteral("abcd")), QStringLiteral("abc"));
}

class ExportWindowTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        fillTable(MainForm->Grid()->Table());
        MainForm->LabelIdent->setText(QStringLiteral("Road 7"));
        // Marking the data unsaved lets each test check whether an export clears this flag or
        // leaves it.
        MainForm->Statistics().State().UnsavedData = true;
    }

    // Runs the export, answering the separator dialog with `item` (-1: Cancel).
    void exportWith(int item)
    {
        // The zero-delay timer fires inside the event loop that MenuExportDataClick runs while the
        // dialog is open, so the click lands on the dialog while it is shown. MenuExportDataClick
        // returns only after the dialog has been answered.
        QTimer::singleShot(0, [item] {
            if (item < 0) {
                ExportForm->BitBtn1->click();
            } else {
                ExportForm->SetItemIndex(item);
                ExportForm->ExportButton->click();
            }
        });
        MainForm->MenuExportDataClick();
    }
};

TEST_F(ExportWindowTest, TheDialogStartsWithTheLocaleSeparator)
{
    // FormCreate ran at start with the fake locale's ";".
    EXPECT_EQ(ExportForm->ItemIndex(), 0);
    EXPECT_EQ(MainForm->Texts().SeparatorCSV, QStringLiteral(";"));
    // FormCreate reads the locale's list separator again. It sets both the selected item and
    // Texts().SeparatorCSV from it.
    locale.list = QStringLiteral(",");
    ExportForm->FormCreate();
    EXPECT_EQ(ExportForm->ItemIndex(), 1);
    EXPECT_EQ(MainForm->Texts().SeparatorCSV, QStringLiteral(","));
}

TEST_F(ExportWindowTest, TheFileIsWrittenAndOpenedTwoSecondsLater)
{
    const QString path = folder.file(QStringLiteral("out.csv"));
    prompter.fileNames = {path};
    exportWith(2);
    // The choice made in the dialog is stored, so later exports start with the tab separator.
    EXPECT_EQ(MainForm->Texts().SeparatorCSV, QStringLiteral("\t"));
    EXPECT_FALSE(MainForm->Statistics().State().UnsavedData);
    EXPECT_EQ(MainForm->Statistics().State().ExportFileName, path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The written bytes use the header from Files().DataFileHeader(), which includes the
    // identification set in SetUp.
    EXPECT_EQ(file.readAll(), TableBytes(MainForm->Grid()->Table(), MainForm->Files().DataFileHeader(), Format::Csv,
                                         true, QStringLiteral("\t")));
    EXPECT_TRUE(prompter.openedUrls.isEmpty());
    // The export itself does not open the file; it only starts ExcelTimer. Calling ExcelTimerTimer
    // directly stands in for the timer firing, which opens the file once and stops the timer.
    EXPECT_TRUE(MainForm->ExcelTimer.Enabled());
    MainForm->ExcelTimerTimer();
    EXPECT_FALSE(MainForm->ExcelTimer.Enabled());
    EXPECT_EQ(prompter.openedUrls, QList<QUrl>{QUrl::fromLocalFile(path)});
    EXPECT_TRUE(prompter.texts().isEmpty());
}

TEST_F(ExportWindowTest, WhenNothingOpensTheFileTheUserIsToldWhereItIs)
{
    const QString path = folder.file(QStringLiteral("out.csv"));
    prompter.fileNames = {path};
    exportWith(0);
    // The failure is set only after the export, so just the delayed open fails, not the writing of
    // the file.
    prompter.openUrlResult = false;
    MainForm->ExcelTimerTimer();
    showPrompts();
    EXPECT_EQ(prompter.openedUrls, QList<QUrl>{QUrl::fromLocalFile(path)});
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts().front().startsWith(MainForm->Texts().NoExcel)) << prompter.texts().front().toStdString();
    // The message gives the path with native separators, so on Windows it shows backslashes.
    EXPECT_TRUE(prompter.texts().front().contains(QDir::toNativeSeparators(path)))
        << prompter.texts().front().toStdString();
}

TEST_F(ExportWindowTest, CancelWritesNothing)
{
    prompter.fileNames = {folder.file(QStringLiteral("out.csv"))};
    exportWith(-1);
    // With Cancel, no save dialog is ever shown, so the file name prepared in prompter is never
    // used.
    EXPECT_TRUE(prompter.fileDialogs.isEmpty());
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("out.csv"))));
    EXPECT_FALSE(MainForm->ExcelTimer.Enabled());
    EXPECT_TRUE(MainForm->Statistics().State().UnsavedData);
}

TEST_F(ExportWindowTest, EscapeCancelsAsCancelDoesAndNeitherComplainsAboutTheName)
{
    const struct
    {
        const char* what;
        std::function<void()> cancel;
    } cases[] = {
        {"Cancel", [] { ExportForm->BitBtn1->click(); }},
        {"Escape", [] { QTest::keyClick(ExportForm, Qt::Key_Escape); }},
    };
    // An identification that cannot be part of a file name.
    MainForm->LabelIdent->setText(QStringLiteral("Road/7"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the prompts shown so far means each case sees only its own messages.
        prompter.shown.clear();
        prompter.fileNames = {folder.file(QStringLiteral("out.csv"))};
        QTimer::singleShot(0, c.cancel);
        MainForm->MenuExportDataClick();
        EXPECT_FALSE(ExportForm->isVisible());
        EXPECT_FALSE(MainForm->Statistics().State().ExportConfirmed);
        EXPECT_TRUE(prompter.fileDialogs.isEmpty());
        EXPECT_TRUE(prompter.texts().isEmpty());
        EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("out.csv"))));
        EXPECT_TRUE(MainForm->Statistics().State().UnsavedData);
    }
    // Going on, the name is checked after the dialog.
    prompter.fileNames = {folder.file(QStringLiteral("out.csv"))};
    exportWith(0);
    // Once the dialog is confirmed, the same invalid name gives exactly one message,
    // NoValidFilename.
    EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().NoValidFilename});
}

TEST_F(ExportWindowTest, EverySaveDialogOffersTheDefaultNameInTheFolderTheProgramRunsIn)
{
    // The program's own folder (a build folder, a system folder) is not where data goes.
    const QTemporaryDir programFolder;
    // Pointing the program folder somewhere else shows that the suggested folder comes from the
    // current directory instead. The guard restores the fixture's folder even when an ASSERT
    // leaves the test early.
    ProgramFolder::setPath(programFolder.path());
    const auto restore = qScopeGuard([this] { ProgramFolder::setPath(folder.path()); });
    const struct
    {
        const char* what;
        std::function<void()> save;
    } cases[] = {
        {"dfs", [] { MainForm->MenuSavedataClick(); }},
        {"txt", [] { MainForm->MenuSavedataTXTClick(); }},
        {"csv", [this] { exportWith(0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prompter.suggestedPaths.clear();
        c.save(); // the dialog is cancelled
        // Each of the three save commands suggests exactly one path. The file name starts with the
        // identification "Road 7".
        ASSERT_EQ(prompter.suggestedPaths.size(), 1);
        const QFileInfo suggested(prompter.suggestedPaths.front());
        EXPECT_EQ(suggested.fileName(), QStringLiteral("Road 7_17_10_03_09_05"));
        EXPECT_EQ(suggested.absolutePath(), QDir::currentPath());
    }
    EXPECT_TRUE(prompter.texts().isEmpty());
}

TEST_F(ExportWindowTest, AFileThatCannotBeMadeKeepsTheDataUnsaved)
{
    // The folder "missing/dir" does not exist, so the output file cannot be created.
    prompter.fileNames = {folder.file(QStringLiteral("missing/dir/out.csv"))};
    exportWith(0);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("Can't create the temp file!")});
    EXPECT_TRUE(MainForm->Statistics().State().UnsavedData);
    // After a failed write the data stays unsaved and no delayed open is scheduled.
    EXPECT_FALSE(MainForm->ExcelTimer.Enabled());
}
