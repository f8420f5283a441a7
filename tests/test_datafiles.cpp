// The ".dfs" and ".txt" data files against small expected files, byte for byte.
#include "app/MainForm.h"
#include "data/DataFiles.h"
#include "data/DataTableModel.h"
#include "data/DateTimeValue.h"
#include "support/DataTableSample.h"
#include "support/MainWindowFixture.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace DataFiles;

TEST(DataFiles, NewFilesMatchTheExpectedBytes)
{
    DataTable table;
    fillTable(table);
    QStringList dateErrors;
    EXPECT_EQ(TableBytes(table, header, Format::Dfs, true, {}, &dateErrors), expectedFile("table.dfs"));
    EXPECT_EQ(dateErrors, QStringList{QStringLiteral("03.10.2017 15:42")});
    EXPECT_EQ(TableBytes(table, header, Format::Txt, true, QStringLiteral(", ")), expectedFile("table.txt"));
}

TEST(DataFiles, AppendingAddsTheDataRowsOnly)
{
    DataTable table;
    fillTable(table);
    const QByteArray file = expectedFile("table.dfs");
    const QByteArray more = TableBytes(table, header, Format::Dfs, false);
    // The data lines of a new file, again: no header and no title row.
    EXPECT_TRUE(file.endsWith(more));
    EXPECT_EQ(more.count("\r\n"), 3);
    EXPECT_TRUE(more.startsWith("2017-10-03 15:12,1,2,"));
}

TEST(DataFiles, TheReaderLoadsWhatTheWriterWroteAndOlderFiles)
{
    const auto gridText = [](double time) { return DateTimeValue::FormatGridDateTime(time, "yyyy.MM.dd", "HH:mm"); };
    DataTable written;
    fillTable(written);
    written.ClearRecord(3);
    written.SetCell(0, 3, QStringLiteral("2017-10-03 15:42")); // a row with a readable time
    DataTable table;
    ReadResult result = ReadDfs(TableBytes(written, header, Format::Dfs, true), table, gridText);
    ASSERT_EQ(result.Outcome, ReadResult::Status::Ok);
    EXPECT_EQ(result.Period, QString());  // "Period 15 perc" has no ':'
    EXPECT_EQ(result.Ident, QStringLiteral(" Fő út 7"));
    ASSERT_EQ(table.DataRowCount(), 3);
    EXPECT_EQ(table.Row(0), written.Row(0));
    EXPECT_EQ(table.Cell(0, 1), QStringLiteral("2017.10.03 15:12"));
    EXPECT_EQ(table.Record(3)->Time, at(2017, 10, 3, 15, 42));
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(table.Row(r).mid(1), written.Row(r).mid(1)) << r;

    result = ReadDfs(expectedFile("legacy.dfs"), table, gridText);
    ASSERT_EQ(result.Outcome, ReadResult::Status::Ok);
    EXPECT_EQ(result.Period, QStringLiteral(" 15 perc"));
    EXPECT_EQ(result.Ident, QStringLiteral(" Road 7"));
    ASSERT_EQ(table.DataRowCount(), 3);
    EXPECT_EQ(table.Record(1)->Time, at(2017, 3, 10, 12, 30));
    EXPECT_EQ(table.Record(2)->Time, at(2017, 3, 10, 0, 30));
    EXPECT_EQ(table.Record(3)->Time, at(2017, 10, 4, 9, 5));
    EXPECT_EQ(table.Cell(25, 3), QStringLiteral("8"));
}

TEST(DataFiles, TheReaderRefusesOtherLayoutsAndDates)
{
    const auto gridText = [](double) { return QStringLiteral("t"); };
    DataTable table;
    table.SetCell(0, 0, QStringLiteral("old title"));
    EXPECT_EQ(ReadDfs("a:1\r\nb:2\r\nc:3\r\nd:4\r\n;x,y,z\r\n", table, gridText).Outcome, ReadResult::Status::Legacy);
    EXPECT_EQ(table.RowCount(), 2);
    EXPECT_EQ(table.Cell(0, 0), QString());
    EXPECT_EQ(ReadDfs("", table, gridText).Outcome, ReadResult::Status::Legacy);

    const QByteArray title = ";D" + QByteArray(25, ',') + "\r\n";
    const QByteArray bad = "h\r\n" + title + "2017-10-03 15:12" + QByteArray(25, ',') + "\r\n13/45/2017 10:00" +
                           QByteArray(25, ',') + "\r\n";
    EXPECT_EQ(ReadDfs(bad, table, gridText).Outcome, ReadResult::Status::UnsupportedDate);
    ASSERT_EQ(table.DataRowCount(), 2);
    EXPECT_TRUE(table.Record(1)); // the rows before keep their records
    EXPECT_FALSE(table.Record(2));
    // A line of 250 characters or more is skipped.
    const QByteArray longLine = "h\r\n" + title + QByteArray(260, 'x') + "\r\n";
    EXPECT_EQ(ReadDfs(longLine, table, gridText).Outcome, ReadResult::Status::Ok);
    EXPECT_EQ(table.DataRowCount(), 0);
}

TEST(DataFiles, CellTimesInTheAcceptedForms)
{
    struct Case
    {
        const char* cell;
        std::optional<double> time;
    };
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
    EXPECT_EQ(DefaultFileName(QStringLiteral("A/B:C"), now, QStringLiteral("yy_MM_dd_HH_mm"), &forbidden),
              QStringLiteral("Temp_17_10_03_15_12"));
    EXPECT_EQ(forbidden, 2);
    EXPECT_EQ(ForbiddenNameCharacters.size(), 20);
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
    MainForm->UnsavedData = true;
    const QString path = folder.file(QStringLiteral("out.dfs"));
    prompter.fileNames = {path, path, folder.file(QStringLiteral("missing/dir/out.txt"))};
    MainForm->MenuSavedataClick();
    EXPECT_FALSE(MainForm->UnsavedData);
    MainForm->MenuSavedataClick();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QByteArray once = TableBytes(table, MainForm->DataFileHeader(), Format::Dfs, true);
    EXPECT_EQ(bytes, once + TableBytes(table, MainForm->DataFileHeader(), Format::Dfs, false));
    EXPECT_EQ(log().count(QStringLiteral("Date conversion error: 03.10.2017 15:42\r\n")), 2);

    MainForm->UnsavedData = true;
    MainForm->MenuSavedataTXTClick();
    EXPECT_TRUE(MainForm->UnsavedData);
    EXPECT_EQ(prompter.texts().last(), QStringLiteral("Cannot create text file."));
}
