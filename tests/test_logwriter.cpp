/*
 * Tests how LogWriter turns written text into stamped lines in monthly files. The fixture installs
 * a clock that returns a settable time and locale formats with settable date and time patterns;
 * both go through Services before each test and are removed after it. Each LogWriter gathers text
 * until a line feed, then writes one entry. Many tests also check what happens when a write fails:
 * the text is kept, its size is capped, no part of an entry reaches the disk, and it is written
 * together with the next successful entry.
 */
#include "app/LogWriter.h"

#include "app/ClockAndLocale.h"
#include "support/FullDisk.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Gives LogWriter the exact time held in `time`, so a test can move the clock between writes and
// predict every stamp.
class FakeClock final : public Clock
{
public:
    QDateTime now() const override { return time; }
    QDateTime time;
};

// Gives LogWriter the date and time patterns in `date` and `time`. Separators are fixed, so only
// the patterns change from case to case.
class FakeLocale final : public LocaleFormats
{
public:
    QString shortDateFormat() const override { return date; }
    QString timeFormat() const override { return time; }
    QString timeSeparator() const override { return QStringLiteral(":"); }
    QString listSeparator() const override { return QStringLiteral(";"); }
    QString date = QStringLiteral("dd.MM.yyyy");
    QString time = QStringLiteral("H:mm:ss");
};

QDateTime at(int year, int month, int day, int h, int m, int s, int ms)
{
    return QDateTime(QDate(year, month, day), QTime(h, m, s, ms));
}

class LogWriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Every stamp in the tests below that leaves the clock alone is "03.10.2017 9:05:07.045",
        // and the file name is "Log2017_10.txt".
        m_clock.time = at(2017, 10, 3, 9, 5, 7, 45);
        Services::setClock(&m_clock);
        Services::setLocale(&m_locale);
    }

    void TearDown() override
    {
        // Clears the services so that no later test reaches this fixture's clock or locale after
        // they are destroyed.
        Services::setClock(nullptr);
        Services::setLocale(nullptr);
    }

    QString folder() const { return m_dir.path(); }

    // Returns "<no file>" when the file cannot be opened, so a test can tell a missing file from
    // an empty one.
    QByteArray logBytes(const QString& name = QStringLiteral("Log2017_10.txt")) const
    {
        QFile file(QDir(folder()).filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
    }

    QTemporaryDir m_dir;
    FakeClock m_clock;
    FakeLocale m_locale;
};

TEST_F(LogWriterTest, PrefixesEachEntryWithDateAndTwentyFourHourTime)
{
    // Whatever the locale's time pattern, the stamp uses 24-hour hours and drops any AM/PM marker.
    // It adds milliseconds after the last shown field and ends with two spaces. For "h:mm a" at
    // 13:04:59.007, the seconds are not shown and the result is "13:04.007". A quoted literal such
    // as 'h' stays as it is.
    const struct
    {
        const char* date;
        const char* time;
        QDateTime when;
        const char* prefix;
    } cases[] = {
        {"dd.MM.yyyy", "H:mm:ss", at(2017, 10, 3, 9, 5, 7, 45), "03.10.2017 9:05:07.045  "},
        {"yyyy. MM. dd.", "HH:mm:ss", at(2017, 10, 3, 9, 5, 7, 0), "2017. 10. 03. 09:05:07.000  "},
        {"M/d/yyyy", "h:mm:ss AP", at(2017, 10, 3, 21, 5, 7, 999), "10/3/2017 21:05:07.999  "},
        {"M/d/yy", "hh:mm:ss ap", at(2017, 10, 3, 0, 0, 1, 5), "10/3/17 00:00:01.005  "},
        {"d/M/yyyy", "h:mm a", at(2017, 10, 3, 13, 4, 59, 7), "3/10/2017 13:04.007  "},
        {"yyyy-MM-dd", "AP h:mm:ss", at(2017, 10, 3, 15, 0, 0, 100), "2017-10-03 15:00:00.100  "},
        {"yyyy-MM-dd", "H'h'mm", at(2017, 10, 3, 15, 30, 0, 1), "2017-10-03 15h30.001  "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        // Each case gets a new folder so that its file holds only its own entry. With a shared
        // folder, later cases would append to the first case's file.
        QTemporaryDir dir;
        m_locale.date = c.date;
        m_locale.time = c.time;
        m_clock.time = c.when;
        LogWriter log(dir.path());
        ASSERT_TRUE(log.write("Program start.\r\n"));
        QFile file(QDir(dir.path()).filePath("Log2017_10.txt"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray(c.prefix) + "Program start.\r\n");
    }
}

TEST_F(LogWriterTest, CollectsTextUntilALineFeedAndStampsItThen)
{
    LogWriter log(folder());
    EXPECT_TRUE(log.write("abc"));
    // Text without a line feed stays in memory: write reports success, but no file exists yet.
    EXPECT_EQ(logBytes(), "<no file>");
    EXPECT_TRUE(log.write(""));
    EXPECT_EQ(logBytes(), "<no file>");

    m_clock.time = at(2017, 10, 3, 9, 5, 8, 500);
    // The stamp uses the time of the write that brings the line feed (9:05:08.500), not the time
    // when "abc" was written.
    EXPECT_TRUE(log.write("def\r\n"));
    // One write that holds two lines gets a single prefix: "Second line" follows without a stamp
    // of its own. The characters are stored one byte each in the code page.
    EXPECT_TRUE(log.write(QString::fromUtf16(u"Hőmérséklet: 25 °C\r\nSecond line\r\n")));
    EXPECT_EQ(logBytes(), "03.10.2017 9:05:08.500  abcdef\r\n"
                          "03.10.2017 9:05:08.500  H\xF5m\xE9rs\xE9klet: 25 \xB0" "C\r\nSecond line\r\n");
}

TEST_F(LogWriterTest, StartsANewFileEachMonth)
{
    // The clock's year and month pick the file, as Log<year>_<two-digit month>.txt, so each of the
    // three writes lands in a different file.
    LogWriter log(folder());
    ASSERT_TRUE(log.write("october\r\n"));
    m_clock.time = at(2017, 11, 1, 0, 0, 0, 0);
    ASSERT_TRUE(log.write("november\r\n"));
    m_clock.time = at(2018, 1, 1, 0, 0, 0, 0);
    ASSERT_TRUE(log.write("january\r\n"));

    EXPECT_EQ(logBytes("Log2017_10.txt"), "03.10.2017 9:05:07.045  october\r\n");
    EXPECT_EQ(logBytes("Log2017_11.txt"), "01.11.2017 0:00:00.000  november\r\n");
    EXPECT_EQ(logBytes("Log2018_01.txt"), "01.01.2018 0:00:00.000  january\r\n");
}

TEST_F(LogWriterTest, AppendsToAnExistingFile)
{
    QFile file(QDir(folder()).filePath("Log2017_10.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("earlier\r\n");
    file.close();

    LogWriter log(folder());
    ASSERT_TRUE(log.write("later\r\n"));
    // The existing content is kept unchanged, and the new entry goes after it.
    EXPECT_EQ(logBytes(), "earlier\r\n03.10.2017 9:05:07.045  later\r\n");
}

TEST_F(LogWriterTest, KeepsTheTextOfAFailedWriteForTheNextEntry)
{
    // A folder in the way of the file fails even for root.
    const QString blocker = QDir(folder()).filePath("Log2017_10.txt");
    ASSERT_TRUE(QDir().mkdir(blocker));

    LogWriter log(folder());
    // The failed write returns false and keeps its text. The next write without a line feed only
    // adds to that text and reports success.
    EXPECT_FALSE(log.write("first\r\n"));
    EXPECT_TRUE(log.write("partial "));

    ASSERT_TRUE(QDir().rmdir(blocker));
    m_clock.time = at(2017, 10, 3, 9, 6, 0, 0);
    EXPECT_TRUE(log.write("second\r\n"));
    // After the folder is removed, both kept texts go out under a single prefix, using the time of
    // the successful write.
    EXPECT_EQ(logBytes(), "03.10.2017 9:06:00.000  first\r\npartial second\r\n");
}

TEST_F(LogWriterTest, AFullDiskAddsNoHalfEntryAndTheTextWaitsForTheNext)
{
    // Runs only where a nearly full volume can be set up, and is skipped otherwise.
    FullDisk disk;
    if (!disk.ready())
        GTEST_SKIP() << disk.why().toStdString();
    disk.write("Log2017_10.txt", "old\r\n");
    disk.fill();
    LogWriter log(disk.path());
    // Larger than what is left of the file's page: a part of it would fit.
    EXPECT_FALSE(log.write(QString(6000, u'a') + QStringLiteral("\r\n")));
    // Even though some of the entry would fit, the file is left byte for byte as it was, with no
    // half entry.
    EXPECT_EQ(disk.read("Log2017_10.txt"), QByteArray("old\r\n"));

    // Removing the filler frees space. The next write then sends the kept 6000-character entry and
    // the new line together.
    ASSERT_TRUE(QFile::remove(disk.file(".filler")));
    EXPECT_TRUE(log.write("next\r\n"));
    EXPECT_EQ(disk.read("Log2017_10.txt"),
              "old\r\n03.10.2017 9:05:07.045  " + QByteArray(6000, 'a') + "\r\nnext\r\n");
}

TEST_F(LogWriterTest, AFullDiskLeavesNoEmptyFileForANewMonth)
{
    FullDisk disk;
    if (!disk.ready())
        GTEST_SKIP() << disk.why().toStdString();
    disk.fill();
    LogWriter log(disk.path());
    EXPECT_FALSE(log.write(QString(6000, u'a') + QStringLiteral("\r\n")));
    // Because the write fails, the month's file must not exist at all, not even as an empty file.
    EXPECT_FALSE(QFile::exists(disk.file("Log2017_10.txt")));

    ASSERT_TRUE(QFile::remove(disk.file(".filler")));
    EXPECT_TRUE(log.write("next\r\n"));
    EXPECT_EQ(disk.read("Log2017_10.txt"), "03.10.2017 9:05:07.045  " + QByteArray(6000, 'a') + "\r\nnext\r\n");
}

TEST_F(LogWriterTest, KeepsOnlyTheNewestTextWhileWritesFail)
{
    const QString missing = QDir(folder()).filePath("later");
    // The folder does not exist yet, so every write that reaches the disk fails until it is
    // created below.
    LogWriter log(missing);
    const QByteArray older = QByteArray(15000, 'a') + "\r\n";
    const QByteArray newer = QByteArray(15000, 'b') + "\r\n";
    EXPECT_FALSE(log.write(QString::fromLatin1(older)));
    EXPECT_FALSE(log.write(QString::fromLatin1(newer)));
    // Counted in code page bytes: one per character.
    EXPECT_TRUE(log.write(QString(30000, u'\u0151')));

    ASSERT_TRUE(QDir().mkdir(missing));
    // Only the newest MaxPendingBytes of held bytes remain. Both 15002-byte texts written earlier
    // are gone, and the kept bytes all come from the last write.
    ASSERT_TRUE(log.write("end\r\n"));
    QFile file(QDir(missing).filePath("Log2017_10.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "03.10.2017 9:05:07.045  " + QByteArray(LogWriter::MaxPendingBytes, '\xF5') + "end\r\n");
}

TEST_F(LogWriterTest, WritesToTheCurrentFolderWhenGivenNone)
{
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder()));
    LogWriter log;
    const bool written = log.write("here\r\n");
    // The working folder is restored before any assertion, so a failure here does not leave later
    // tests in the wrong folder.
    QDir::setCurrent(previous);

    EXPECT_TRUE(written);
    EXPECT_EQ(logBytes(), "03.10.2017 9:05:07.045  here\r\n");
}

} // namespace
