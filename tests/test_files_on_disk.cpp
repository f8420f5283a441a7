// Files on a full disk, files of any kind or size: nothing written counts
// until it reached the disk, nothing read blocks or eats the memory.
#include "app/CheckedFile.h"
#include "app/FileDialogFilter.h"
#include "app/MainForm.h"
#include "app/MainFormTexts.h"
#include "app/ProgramFolder.h"
#include "app/WinIniFile.h"
#include "data/DataFileActions.h"
#include "data/DataFiles.h"
#include "data/DataTableModel.h"
#include "data/StatisticsDownload.h"
#include "data/ExportForm.h"
#include "link/ControllerFirmware.h"
#include "service/RadarFirmwareFile.h"
#include "support/DataTableSample.h"
#include "support/FullDisk.h"
#include "support/MainWindowFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/stat.h>

#include <functional>

#include <gtest/gtest.h>

namespace {

using Status = CheckedFile::Read::Status;

// Makes a FIFO with no writer: opening it for reading the usual way blocks for good.
QString makeFifo(const QTemporaryDir& dir, const QString& name)
{
    // The FIFO is made readable and writable by the owner only. The path is returned even when
    // mkfifo fails, so a failed setup shows up here as an expectation failure.
    const QString path = dir.filePath(name);
    EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    return path;
}

// A file name that leads to an endless device.
QString linkToZero(const QTemporaryDir& dir)
{
    // The name carries the firmware suffix, so by name it looks like a firmware file. QFile::link
    // makes a symbolic link, and any reader that follows it reaches a device that returns zeros
    // without end.
    const QString path = dir.filePath(QStringLiteral("zero.frm"));
    EXPECT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path));
    return path;
}

// Writes bytes to a new file in dir. A size of zero or more then sets the file's length; here that
// always stretches the file far past the bytes written. The file is closed when the QFile leaves
// scope.
QString makeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes, qint64 size = -1)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    if (size >= 0)
        file.resize(size); // sparse: no disk taken
    return path;
}

TEST(CheckedFile, ReadsRegularFilesUpToTheirLimitOnly)
{
    QTemporaryDir dir;
    const QString zero = linkToZero(dir);
    // Every case uses a limit of 3 bytes. 'abc' is exactly the limit and passes. 'abcd' is one
    // byte over and comes back TooLarge with no bytes at all, so a refused read never hands over a
    // partial buffer.
    const struct
    {
        const char* what;
        QString path;
        qint64 limit;
        Status outcome;
        QByteArray bytes;
    } cases[] = {
        {"a small file", makeFile(dir, "small", "abc"), 3, Status::Ok, "abc"},
        {"an empty file", makeFile(dir, "empty", ""), 3, Status::Ok, ""},
        {"one byte above the limit", makeFile(dir, "large", "abcd"), 3, Status::TooLarge, ""},
        {"a FIFO", makeFifo(dir, "fifo"), 3, Status::NotRegular, ""},
        {"a link to an endless device", zero, 3, Status::NotRegular, ""},
        {"a folder", dir.path(), 3, Status::NotRegular, ""},
        {"a missing file", dir.filePath("missing"), 3, Status::CannotOpen, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A FIFO with no writer would block an ordinary open for good. So this call has to return
        // for the FIFO case at all, and it must report NotRegular.
        const CheckedFile::Read read = CheckedFile::ReadRegular(c.path, c.limit);
        EXPECT_EQ(read.Outcome, c.outcome);
        EXPECT_EQ(read.Bytes, c.bytes);
    }
    // A missing file must also carry a readable reason in Error, not only the CannotOpen status.
    EXPECT_FALSE(CheckedFile::ReadRegular(dir.filePath("missing"), 3).Error.isEmpty());
}

TEST(CheckedFile, AWriteThatDoesNotFitLeavesTheFileAsItWas)
{
    // FullDisk gives a small file system that can be filled up. Where none can be had, the test is
    // skipped with the reason instead of failing.
    FullDisk disk;
    if (!disk.ready())
        GTEST_SKIP() << disk.why().toStdString();
    // Both files get their content before fill(), so they exist with known bytes once no free
    // space is left.
    disk.write(QStringLiteral("replaced"), "old content\r\n");
    disk.write(QStringLiteral("appended"), "old rows\r\n");
    disk.fill();
    // 64 KiB of new data, far more than the filled disk has room for.
    const QByteArray more(64 * 1024, 'x');

    // Replace reports failure as a non-empty message. The old content must survive, so the new
    // bytes were not written over the file in place.
    EXPECT_FALSE(CheckedFile::Replace(disk.file(QStringLiteral("replaced")), "new\r\n").isEmpty());
    EXPECT_EQ(disk.read(QStringLiteral("replaced")), QByteArray("old content\r\n"));

    QFile file(disk.file(QStringLiteral("appended")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
    // Called here without a created flag, on a file that was there before the write.
    const QString error = CheckedFile::Append(file, more);
    file.close();
    // The message must name the real cause, lack of space, in any letter case.
    EXPECT_TRUE(error.contains(QStringLiteral("space"), Qt::CaseInsensitive)) << error.toStdString();
    EXPECT_EQ(disk.read(QStringLiteral("appended")), QByteArray("old rows\r\n")) << "no half row stays";
}

TEST(CheckedFile, AWriteThatDoesNotFitLeavesNoFileWhereThereWasNone)
{
    FullDisk disk;
    if (!disk.ready())
        GTEST_SKIP() << disk.why().toStdString();
    // An existing but empty file, to tell "was there" apart from "has content" in the append loop
    // below.
    disk.write(QStringLiteral("empty"), {});
    disk.fill();
    const QByteArray more(64 * 1024, 'x');

    // Replacing a file that never existed must leave no file behind when the write fails.
    EXPECT_FALSE(CheckedFile::Replace(disk.file(QStringLiteral("new.csv")), more).isEmpty());
    EXPECT_FALSE(QFile::exists(disk.file(QStringLiteral("new.csv"))));

    // Appending: a file this write made goes again; one that was there, even empty, stays.
    for (const char* name : {"new.dfs", "empty"}) {
        SCOPED_TRACE(name);
        // Existence is read before OpenToAppend, because that call creates the file when it is
        // missing.
        const bool existed = QFile::exists(disk.file(QString::fromLatin1(name)));
        QFile file(disk.file(QString::fromLatin1(name)));
        bool created = false;
        ASSERT_TRUE(CheckedFile::OpenToAppend(file, created));
        // created must be true only for the file this open made: new.dfs, not empty.
        EXPECT_EQ(created, !existed);
        // The created flag goes into Append, so a failed append removes a file that this open
        // made, and only such a file.
        EXPECT_FALSE(CheckedFile::Append(file, more, created).isEmpty());
        file.close();
        EXPECT_EQ(QFile::exists(disk.file(QString::fromLatin1(name))), existed);
    }
    // The file that was there before is still there and still empty.
    EXPECT_EQ(disk.read(QStringLiteral("empty")), QByteArray());
}

TEST(CheckedFile, OpenToAppendAddsToAFileOrMakesIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rows.txt"));
    // Two passes over one path: the first must create the file, the second must add to it.
    for (const QByteArray& rows : {QByteArray("first\r\n"), QByteArray("second\r\n")}) {
        QFile file(path);
        bool created = false;
        ASSERT_TRUE(CheckedFile::OpenToAppend(file, created));
        // created is true only in the first pass, the one whose rows start with "first".
        EXPECT_EQ(created, rows.startsWith("first"));
        EXPECT_TRUE(CheckedFile::Append(file, rows, created).isEmpty());
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Both passes' rows appear in order, so the second open appended instead of truncating.
    EXPECT_EQ(file.readAll(), QByteArray("first\r\nsecond\r\n"));

    QFile nowhere(dir.filePath(QStringLiteral("no folder/rows.txt")));
    // created starts true, so the check below shows that OpenToAppend sets it false on failure
    // rather than leaving it as it was.
    bool created = true;
    EXPECT_FALSE(CheckedFile::OpenToAppend(nowhere, created));
    EXPECT_FALSE(created);
    // The QFile keeps the system's reason for the failed open: here, that the folder does not
    // exist.
    EXPECT_TRUE(nowhere.errorString().contains(QStringLiteral("No such file"))) << nowhere.errorString().toStdString();
}

// Where no tmpfs can be mounted, a device whose writes fail still shows that
// a buffered write is judged by its flush.
TEST(CheckedFile, AWriteCountsOnlyOnceItsFlushSucceeded)
{
    // /dev/full opens normally, but every write that reaches the device fails with no space left.
    QFile full(QStringLiteral("/dev/full"));
    if (!full.open(QIODevice::WriteOnly))
        GTEST_SKIP() << "no /dev/full here";
    // QFile buffers, so this write reports all 11 bytes although nothing has reached the device
    // yet.
    EXPECT_EQ(full.write("a few bytes"), 11) << "buffered: the write alone looks fine";
    // WriteAll must return false here, which the buffered write alone would never show.
    EXPECT_FALSE(CheckedFile::WriteAll(full, "more"));
    // The error kept by the QFile names the lack of space.
    EXPECT_TRUE(full.errorString().contains(QStringLiteral("space"), Qt::CaseInsensitive))
        << full.errorString().toStdString();
}

// ---- the program's readers

TEST(RadarFirmwareFile, FilesOfAnyKindOrSizeAreRefusedBeforeTheirFirstLine)
{
    QTemporaryDir dir;
    const QString zero = linkToZero(dir);
    const struct
    {
        const char* what;
        QString path;
        Status file;
        RadarFirmwareFault fault;
    } cases[] = {
        {"a FIFO", makeFifo(dir, "fifo.frm"), Status::NotRegular, RadarFirmwareFault::NotRegular},
        {"a link to /dev/zero", zero, Status::NotRegular, RadarFirmwareFault::NotRegular},
        {"a file above the limit", makeFile(dir, "huge.frm", "S", RadarFirmwareMaxFileBytes + 1), Status::TooLarge,
         RadarFirmwareFault::TooLarge},
    };
    // Each case must fail before any line is parsed. bytes is -1, errorLine is 0, and the file
    // status and the fault name the same reason.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RadarImage image{};
        const RadarFirmwareLoad load =
            readHexFile(QFile::encodeName(c.path).toStdString(), image, defaultRadarFirmwareKey());
        // A byte count of -1 marks a refused load, and errorLine 0 shows that no line was reached.
        EXPECT_EQ(load.bytes, -1);
        EXPECT_EQ(load.file, c.file);
        EXPECT_EQ(load.fault, c.fault);
        EXPECT_EQ(load.errorLine, 0);
    }
}

TEST(RadarFirmwareFile, ALineOf512CharactersAndItsLineEndIsRead)
{
    // S1, count 253 (address, 250 data bytes, checksum) and CR LF: 512 characters scrambled, then the LF.
    QByteArray record = "S1FD0000";
    // The checksum sums the count byte 0xFD, the two address bytes (both zero, so they add
    // nothing) and every data byte.
    unsigned sum = 0xFD;
    for (int i = 0; i < 250; ++i) {
        // Data values run from 0x10 to 0x6F, so each prints as exactly two hex digits with no
        // padding. That gives 8 + 250 × 2 + 2 for the checksum + 2 for CR LF = 512 characters.
        record += QByteArray::number(0x10 + i % 0x60, 16).toUpper();
        sum += static_cast<unsigned>(0x10 + i % 0x60);
    }
    // The checksum is 0xFF minus the low byte of the sum, padded to two digits, as S-records use.
    record += QByteArray::number(0xFF - (sum & 0xFF), 16).rightJustified(2, '0').toUpper() + "\r\n";
    ASSERT_EQ(record.size(), 512);
    const auto stored = scrambleLine(record.toStdString(), 1, defaultRadarFirmwareKey());
    ASSERT_TRUE(stored);
    // The stored line is one byte longer than the 512-character record.
    ASSERT_EQ(stored->size(), 513u);
    RadarImage image{};
    const RadarFirmwareLoad load = readHexText(*stored, image, defaultRadarFirmwareKey());
    EXPECT_EQ(load.bytes, 250) << load.report;
    // The last data byte is 0x10 + 249 mod 0x60 = 0x10 + 57 = 0x49, read back into the image.
    EXPECT_EQ(image[249], 0x10 + 249 % 0x60);

    // One character more is still refused.
    const std::string longer = std::string(514, 'A') + "\n";
    // 514 characters before the line feed, two more than the 512 read above. The fault names the
    // length, not the content, so the length is judged first.
    const RadarFirmwareLoad refused = readHexText(longer, image, defaultRadarFirmwareKey());
    EXPECT_EQ(refused.bytes, -1);
    EXPECT_EQ(refused.fault, RadarFirmwareFault::LineTooLong);
}

TEST(ControllerFirmware, AFifoIsRefusedWithoutBlocking)
{
    QTemporaryDir dir;
    // Load returns for a FIFO that has no writer and reports it as not regular.
    EXPECT_EQ(ControllerFirmware::Load(makeFifo(dir, "fw.bin")).status, ControllerFirmware::FileStatus::NotRegular);
}

// ---- the windows

class FileWindowTest : public MainWindowFixture
{
protected:
    // Each test gets its own temporary folder, which is removed when the fixture ends.
    QTemporaryDir dir;
};

TEST_F(FileWindowTest, TheDataReaderRefusesOnlyWhatItCannotReadAndLeavesTheTableThen)
{
    // The table is filled first. Each refused open must then leave its title row and its three
    // data rows as they were.
    fillTable(MainForm->Grid()->Table());
    const QStringList before = MainForm->Grid()->Table().Row(0);
    const QString fifo = makeFifo(dir, QStringLiteral("day.dfs"));
    // One byte over MaxReadBytes and sparse, so only the size check can refuse it.
    const QString huge = makeFile(dir, QStringLiteral("huge.dfs"), ";", DataFiles::MaxReadBytes + 1);
    // Four "key:value" lines before the title row: a layout the reader refuses with its own
    // message.
    const QString legacy = makeFile(dir, QStringLiteral("legacy.dfs"), "a:1\r\nb:2\r\nc:3\r\nd:4\r\n;x,y,z\r\n");
    const struct
    {
        const char* what;
        QString path;
        QString message;
    } cases[] = {
        {"a FIFO", fifo, MainForm->Texts().FileNotRegular.arg(QDir::toNativeSeparators(fifo))},
        {"a file above the limit", huge,
         MainForm->Texts().FileTooLarge.arg(QDir::toNativeSeparators(huge)).arg(DataFiles::MaxReadBytes)},
        {"another layout", legacy, QStringLiteral("Unsupported legacy .DFS file format.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Messages from the previous case are cleared, so each case sees only its own.
        prompter.shown.clear();
        // The scripted prompter answers the open dialog with this path.
        prompter.fileNames = {c.path};
        MainForm->MenuOpenDataClick();
        EXPECT_EQ(prompter.texts(), QStringList{c.message});
        EXPECT_EQ(MainForm->Grid()->Table().Row(0), before) << "the title row stays";
        EXPECT_EQ(MainForm->Grid()->Table().DataRowCount(), 3) << "and so do the rows";
    }
}

TEST_F(FileWindowTest, TheDataReaderTakesAWholeLargeDownloadAndAsksBeforeUnsavedRowsGo)
{
    // 15,000 rows as the program writes them: some 1.4 MB.
    QByteArray file = "Period: 15\r\nLowest: 10\r\nStep: 10\r\nIdent: Road 7\r\n;D" + QByteArray(25, ',') + "\r\n";
    // Each row is a 16-character time, 25 cells of ",12" and CR LF, 93 bytes in all. So 15,000
    // rows make 1,395,000 bytes, plus a 78-byte header, which is over 1 MiB.
    const QByteArray cells = QByteArray(",12").repeated(25) + "\r\n";
    for (int i = 0; i < 15000; ++i) {
        // Rows are 900 seconds apart. The last one lies 14,999 × 900 = 13,499,100 seconds after
        // the first: 156 days, 5 hours and 45 minutes.
        const QDateTime time = QDateTime(QDate(2017, 1, 1), QTime(0, 0), Qt::UTC).addSecs(900LL * i);
        file += time.toString(QStringLiteral("yyyy-MM-dd HH:mm")).toLatin1() + cells;
    }
    ASSERT_GT(file.size(), 1024 * 1024);
    const QString path = makeFile(dir, QStringLiteral("big.dfs"), file);

    // With unsaved rows, the open must ask before they are discarded.
    MainForm->Statistics().State().UnsavedData = true;
    prompter.fileNames = {path};
    // No is the first answer, so the open stops before the file dialog.
    prompter.answers = {false};
    MainForm->MenuOpenDataClick();
    // The question defaults to No, so a stray Enter keeps the rows.
    EXPECT_EQ(prompter.defaultOf(MainForm->Texts().OpenDiscardsUnsaved), Prompter::Default::No);
    EXPECT_TRUE(prompter.fileDialogs.isEmpty()) << "No keeps the unsaved rows";

    prompter.shown.clear();
    // Yes this time: the same single question, then the whole file is read.
    prompter.answers = {true};
    MainForm->MenuOpenDataClick();
    EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().OpenDiscardsUnsaved});
    const DataTable& table = MainForm->Grid()->Table();
    ASSERT_EQ(table.DataRowCount(), 15000);
    EXPECT_EQ(table.Record(15000)->Time, *DateTimeValue::Encode(2017, 6, 6, 5, 45));
    EXPECT_EQ(table.Cell(25, 15000), QStringLiteral("12"));
}

TEST_F(FileWindowTest, SavingIntoAnExistingFileAsksToAddTheRowsAndNoGoesBackToTheDialog)
{
    fillTable(MainForm->Grid()->Table());
    // An existing file with one line, which the declined append must leave intact.
    const QString path = makeFile(dir, QStringLiteral("day1.dfs"), "kept\r\n");
    const QString other = dir.filePath(QStringLiteral("day2.dfs"));
    MainForm->Statistics().State().UnsavedData = true;

    // No: the dialog comes again; a new name is written without a question.
    prompter.fileNames = {path, other};
    // A single answer, No to the append question; the dialog then comes again and returns the
    // second name in fileNames.
    prompter.answers = {false};
    MainForm->MenuSavedataClick();
    // Neither save dialog asked its own overwrite question; the append question takes its place.
    EXPECT_EQ(prompter.overwriteConfirms, (QList<bool>{false, false})) << "the dialog asks no \"replace?\"";
    EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().AppendRowsConfirm.arg(QDir::toNativeSeparators(path))});
    EXPECT_EQ(prompter.defaultOf(prompter.texts().value(0)), Prompter::Default::No);
    // The second name was written without any question, since the prompter shows only the one
    // text.
    EXPECT_TRUE(QFile::exists(other));
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("kept\r\n"));

    // Yes: the rows are added to the end.
    prompter.shown.clear();
    prompter.fileNames = {path};
    prompter.answers = {true};
    // The TXT save asks the same question about the same path, and Yes appends.
    MainForm->MenuSavedataTXTClick();
    kept.seek(0);
    // The file must hold the old line followed by exactly the bytes TableBytes gives for this
    // table in the TXT format with its separator.
    EXPECT_EQ(kept.readAll(),
              "kept\r\n" + DataFiles::TableBytes(MainForm->Grid()->Table(), MainForm->Files().DataFileHeader(),
                                                 DataFiles::Format::Txt, false, MainForm->Texts().SeparatorTXT));
}

TEST_F(FileWindowTest, AFullDiskKeepsEveryFileAsItWasAndSaysWhy)
{
    FullDisk disk;
    if (!disk.ready())
        GTEST_SKIP() << disk.why().toStdString();
    fillTable(MainForm->Grid()->Table());
    // A whole page of the tmpfs, so that the rows need a new one.
    const QByteArray rows = QByteArray(4094, 'r') + "\r\n";
    // 4,094 bytes plus CR LF make 4,096, one full page, so any appended byte needs a page the full
    // disk cannot give.
    disk.write(QStringLiteral("day.dfs"), rows);
    disk.write(QStringLiteral("day.csv"), "exported before\r\n");
    disk.fill();

    // ".dfs": the real cause, the file not grown by half a table.
    MainForm->Statistics().State().UnsavedData = true;
    prompter.fileNames = {disk.file(QStringLiteral("day.dfs"))};
    // Yes to the append question, so the second message must be the save error.
    prompter.answers = {true};
    MainForm->MenuSavedataClick();
    ASSERT_EQ(prompter.texts().size(), 2);
    const QString saveError = prompter.texts().value(1);
    EXPECT_TRUE(saveError.contains(QStringLiteral("space"), Qt::CaseInsensitive)) << saveError.toStdString();
    // Since the cause is known, the error must not fall back to a generic text.
    EXPECT_FALSE(saveError.contains(QStringLiteral("Unknown error")));
    // Byte for byte the old rows: no part of the table stayed in the file.
    EXPECT_EQ(disk.read(QStringLiteral("day.dfs")), rows);
    // The rows still count as unsaved, since they never reached the disk.
    EXPECT_TRUE(MainForm->Statistics().State().UnsavedData);

    // ".csv": the export replaces the file only with a complete one.
    prompter.shown.clear();
    prompter.fileNames = {disk.file(QStringLiteral("day.csv"))};
    // The click is queued before the call. It can only run from an event loop entered inside
    // MenuExportDataClick, and then it presses Export on the form.
    QTimer::singleShot(0, [] { ExportForm->ExportButton->click(); });
    MainForm->MenuExportDataClick();
    ASSERT_EQ(prompter.texts().size(), 1);
    // The export fails while making its temporary file, and the target file is left untouched.
    EXPECT_TRUE(prompter.texts().value(0).startsWith(QStringLiteral("Can't create the temp file! ")));
    EXPECT_EQ(disk.read(QStringLiteral("day.csv")), QByteArray("exported before\r\n"));
    EXPECT_TRUE(MainForm->Statistics().State().UnsavedData);
    // ExcelTimer is not left running after the failed export.
    EXPECT_FALSE(MainForm->ExcelTimer.Enabled());
}

TEST_F(FileWindowTest, AFullDiskLeavesNoFileWhereASaveOrExportWouldHaveMadeOne)
{
    FullDisk disk;
    if (!disk.ready())
        GTEST_SKIP() << disk.why().toStdString();
    fillTable(MainForm->Grid()->Table());
    disk.fill();
    // Lists every file, hidden ones too, so a leftover temporary or empty file would change the
    // string.
    const auto files = [&disk] {
        return QDir(disk.path()).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString();
    };
    // Taken after fill(), so whatever fill() leaves in the folder is part of the baseline.
    const std::string before = files();

    const struct
    {
        const char* name;
        std::function<void()> save;
    } saves[] = {
        {"day.dfs", [] { MainForm->MenuSavedataClick(); }},
        {"day.txt", [] { MainForm->MenuSavedataTXTClick(); }},
        {"day.csv",
         [] {
             QTimer::singleShot(0, [] { ExportForm->ExportButton->click(); });
             MainForm->MenuExportDataClick();
         }},
    };
    // Each save runs on the same full disk, with UnsavedData set anew and its own name, so no case
    // leans on an earlier one.
    for (const auto& save : saves) {
        SCOPED_TRACE(save.name);
        MainForm->Statistics().State().UnsavedData = true;
        prompter.shown.clear();
        prompter.fileNames = {disk.file(QString::fromLatin1(save.name))};
        save.save();
        ASSERT_EQ(prompter.texts().size(), 1) << "the cause is shown";
        EXPECT_TRUE(prompter.texts().value(0).contains(QStringLiteral("space"), Qt::CaseInsensitive))
            << prompter.texts().value(0).toStdString();
        EXPECT_EQ(files(), before) << "no empty file stays";
        EXPECT_TRUE(MainForm->Statistics().State().UnsavedData);
    }
}

TEST_F(FileWindowTest, SettingsThatCannotBeSavedAtExitKeepTheOldFileAndAreReported)
{
    FullDisk disk;
    if (!disk.ready())
        GTEST_SKIP() << disk.why().toStdString();
    // Has a section besides the window's, to show that the whole file stays as it was and not just
    // the window's keys.
    const QByteArray settings = "[Form]\r\nTop=40\r\nLeft=30\r\nWidth=800\r\nHeight=600\r\n[Foreign]\r\nKept=yes\r\n";
    disk.write(QStringLiteral("rizu.ini"), settings);
    disk.fill();
    // From here until the path is set back at the end, the program takes its settings folder to be
    // the full disk.
    ProgramFolder::setPath(disk.path());
    MainForm->show();
    // Moving the window gives the settings new values to write when the window closes.
    MainForm->move(70, 80);
    EXPECT_TRUE(MainForm->close()) << "the program still ends";
    EXPECT_EQ(disk.read(QStringLiteral("rizu.ini")), settings);
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts().value(0).contains(QStringLiteral("space"), Qt::CaseInsensitive));
    // The same message also goes to the log, ending in CR LF.
    EXPECT_TRUE(log().contains(prompter.texts().value(0) + QStringLiteral("\r\n")));
    ProgramFolder::setPath(folder.path());
}

TEST_F(FileWindowTest, SettingsThatCannotBeReadAreNotWrittenOverAndTheReportSaysSo)
{
    // A FIFO stands where the settings file should be; an ordinary read of it would block.
    const QString settings = makeFifo(dir, QStringLiteral("rizu.ini"));
    ProgramFolder::setPath(dir.path());
    MainForm->show();
    EXPECT_TRUE(MainForm->close()) << "the program still ends";
    // The folder is set back right after close, before any check can end the test early.
    ProgramFolder::setPath(folder.path());
    // The FIFO is still there and no regular file took its place, so settings that could not be
    // read were not written over.
    EXPECT_FALSE(QFileInfo(settings).isFile()) << "the FIFO is not replaced";
    const QString expected = MainForm->Texts().SettingsNotRead.arg(QDir::toNativeSeparators(settings),
                                                                   QStringLiteral("it is not a regular file"));
    EXPECT_EQ(prompter.texts(), QStringList{expected});
    EXPECT_TRUE(log().contains(expected + QStringLiteral("\r\n")));
}

} // namespace
