/*
 * Checks WinIniFile against exact INI bytes. Each test writes a file into a fresh temporary
 * directory through the fixture, builds a WinIniFile on that path, and compares what it reads or
 * the bytes it leaves on disk. The cases fix the read rules: case-blind names, first match among
 * duplicate sections and keys, quote removal, a 2047-character cut, and integer parsing with hex
 * and range limits. They also cover code-page text, kept line ends, caching of the first read, and
 * how failures are reported. Sample files for each line-end kind come from the source tree, and
 * the full-disk test runs only when FullDisk can set up a filled disk.
 */
#include "app/WinIniFile.h"
#include "support/FullDisk.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// Each test gets its own QTemporaryDir, so a file made by one test never reaches another; every
// helper works on the one path inside it.
class WinIniFileTest : public ::testing::Test
{
protected:
    // The path does not exist until setFile or a write creates it, which the missing-file test
    // relies on.
    QString path() const { return m_dir.filePath(QStringLiteral("rizu.ini")); }

    // Replaces the whole file with exactly these bytes. An ASSERT inside a void helper ends only
    // the helper, so a failed write shows as a failure while the calling test carries on.
    void setFile(const QByteArray& bytes) const
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // A marker text stands in for a file that cannot be opened, so it never compares equal to an
    // expected empty file.
    QByteArray fileBytes() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    QTemporaryDir m_dir;
};

// Loads a sample from the source tree's test data. EXPECT rather than ASSERT keeps the test
// running, so the comparisons that use the result report as well.
QByteArray settingsFile(const QString& name)
{
    QFile file(QStringLiteral(SIGNDESK_SOURCE_DIR "/tests/data/settings/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

TEST_F(WinIniFileTest, ReadsStringsAsTheProfileFunctionsDo)
{
    const QString missing = QStringLiteral("<default>");
    // Duplicate sections are not merged: only the first section of a name is searched, so a key
    // found only in a later one reads as missing. One pair of matching quotes around the trimmed
    // value is removed, and a lone or mismatched quote stays as text.
    const struct
    {
        const char* what;
        QByteArray file;
        QString section;
        QString key;
        QString expected;
    } cases[] = {
        {"plain", "[S]\r\nk=v\r\n", "S", "k", "v"},
        {"LF line ends", "[S]\nk=v\n", "S", "k", "v"},
        {"no line end at the end", "[S]\r\nk=v", "S", "k", "v"},
        {"names and value trimmed", "  [ S ]  \r\n\t k \t=  a b \t\r\n", "S", "k", "a b"},
        {"section and key ignore case", "[SeRiAl]\r\nPORT=COM1\r\n", "serial", "port", "COM1"},
        {"first key wins", "[S]\r\nk=1\r\nK=2\r\n", "S", "k", "1"},
        {"first section wins", "[S]\r\nk=1\r\n[s]\r\nk=2\r\n", "S", "k", "1"},
        {"key only in a later duplicate section", "[S]\r\na=1\r\n[S]\r\nk=2\r\n", "S", "k", missing},
        {"key in another section", "[A]\r\nk=1\r\n[B]\r\n", "B", "k", missing},
        {"missing section", "[A]\r\nk=1\r\n", "B", "k", missing},
        {"keys before any section", "k=1\r\n[S]\r\n", "S", "k", missing},
        {"comment line", "[S]\r\n;k=1\r\n", "S", "k", missing},
        {"indented comment line", "[S]\r\n   ;k=1\r\nk=2\r\n", "S", "k", "2"},
        {"no inline comment", "[S]\r\nk=b ;c\r\n", "S", "k", "b ;c"},
        {"no escapes", "[S]\r\nk=C:\\new\\t\r\n", "S", "k", "C:\\new\\t"},
        {"first equals sign splits", "[S]\r\nk=a=b\r\n", "S", "k", "a=b"},
        {"empty value is not the default", "[S]\r\nk=\r\n", "S", "k", ""},
        {"line without equals sign is no key", "[S]\r\nk\r\n", "S", "k", missing},
        {"double quotes removed", "[S]\r\nk=\" a \"\r\n", "S", "k", " a "},
        {"single quotes removed", "[S]\r\nk='x'\r\n", "S", "k", "x"},
        {"only one pair removed", "[S]\r\nk=\"\"x\"\"\r\n", "S", "k", "\"x\""},
        {"empty quotes", "[S]\r\nk=\"\"\r\n", "S", "k", ""},
        {"unmatched quotes kept", "[S]\r\nk=\"x'\r\n", "S", "k", "\"x'"},
        {"leading quote only kept", "[S]\r\nk=\"x\r\n", "S", "k", "\"x"},
        {"single quote character kept", "[S]\r\nk=\"\r\n", "S", "k", "\""},
        {"quotes inside the blanks", "[S]\r\nk=  'x'  \r\n", "S", "k", "x"},
        {"no-break space is text", "[S]\r\nk=\xA0x\xA0\r\n", "S", "k", QString::fromUtf16(u"\u00A0x\u00A0")},
        {"code page text", "[\xD5sz]\r\nn\xE9v=\xC1rv\xEDzt\xFBr\xF5\r\n", QString::fromUtf16(u"ősz"),
         QString::fromUtf16(u"NÉV"), QString::fromUtf16(u"Árvíztűrő")},
    };
    // The file is rewritten and a fresh object built for each case, so no earlier content carries
    // over. The default is a marker so an empty value and a missing key stay apart. In the
    // code-page case the file's single-byte text is decoded before names are compared without
    // regard to case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setFile(c.file);
        EXPECT_EQ(WinIniFile(path()).readString(c.section, c.key, missing), c.expected);
    }
}

// The quoted value holds 2047 characters plus two quotes and comes back whole, so the 2047 cut
// applies after the quotes are removed. The unquoted 3000-character value keeps its first 2047.
TEST_F(WinIniFileTest, CutsValuesAt2047Characters)
{
    const QByteArray longValue(3000, 'x');
    setFile("[S]\r\nlong=" + longValue + "\r\nquoted=\"" + QByteArray(2047, 'y') + "\"\r\n");
    const WinIniFile ini(path());
    EXPECT_EQ(ini.readString("S", "long"), QString(2047, u'x'));
    EXPECT_EQ(ini.readString("S", "quoted"), QString(2047, u'y'));
}

TEST_F(WinIniFileTest, ReadsIntegersOrTheDefault)
{
    constexpr int kDefault = -7777;
    // Decimal text outside the 32-bit signed range gives the default, while hex text after 0x, 0X
    // or $ keeps its low 32 bits: 0xFFFFFFFF reads as -1 and 0x100000005 as 5. A sign before hex,
    // trailing text, a bare prefix or sign, and an empty value all give the default.
    const struct
    {
        const char* text;
        int expected;
    } cases[] = {
        {"123", 123},
        {"007", 7},
        {"+5", 5},
        {"-5", -5},
        {"  42  ", 42},
        {"\"42\"", 42},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", kDefault},
        {"-2147483649", kDefault},
        {"99999999999999999999", kDefault},
        {"0x1F", 31},
        {"0X1f", 31},
        {"$ff", 255},
        {"0x7FFFFFFF", 2147483647},
        {"0xFFFFFFFF", -1},
        {"0x100000005", 5},
        {"0x", kDefault},
        {"$", kDefault},
        {"0xG", kDefault},
        {"$1G", kDefault},
        {"-0x10", kDefault},
        {"12abc", kDefault},
        {"1.5", kDefault},
        {"1 2", kDefault},
        {"abc", kDefault},
        {"-", kDefault},
        {"+", kDefault},
        {"", kDefault},
    };
    // All cases go into one section as keys k0, k1 and so on, so one file and one object serve
    // every case; the index ties each result to its case.
    QByteArray file = "[N]\r\n";
    for (size_t i = 0; i < std::size(cases); ++i)
        file += "k" + QByteArray::number(qulonglong(i)) + "=" + cases[i].text + "\r\n";
    setFile(file);

    const WinIniFile ini(path());
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].text);
        EXPECT_EQ(ini.readInteger("N", "k" + QString::number(i), kDefault), cases[i].expected);
    }
    EXPECT_EQ(ini.readInteger("N", "missing", kDefault), kDefault);
}

TEST_F(WinIniFileTest, ReadsBooleansAsIntegers)
{
    // readBool reads the value as an integer: any nonzero number is true and zero is false. Text
    // that is not a number, "true" and an empty value included, falls back to the default just as
    // a missing key does.
    const struct
    {
        const char* text; // nullptr: key missing
        bool withDefaultFalse;
        bool withDefaultTrue;
    } cases[] = {
        {"1", true, true},      {"0", false, false},     {"-1", true, true},     {"2", true, true},
        {"0x0", false, false},  {"false", false, true},  {"true", false, true},  {"", false, true},
        {nullptr, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "<missing>");
        // nullptr leaves the key out entirely, so a missing key can be compared with an empty one.
        setFile(c.text ? QByteArray("[Serial]\r\nAutoScan=") + c.text + "\r\n" : QByteArray("[Serial]\r\n"));
        const WinIniFile ini(path());
        EXPECT_EQ(ini.readBool("Serial", "AutoScan", false), c.withDefaultFalse);
        EXPECT_EQ(ini.readBool("Serial", "AutoScan", true), c.withDefaultTrue);
    }
}

TEST_F(WinIniFileTest, ListsSectionsAndKeys)
{
    // The sections Serial and SERIAL are not merged, so Extra in the second one is not found
    // through the first, and the commented-out Old is never a key.
    setFile("[Serial]\r\nPort=COM1\r\n; Old=1\r\nport=COM9\r\nAutoScan=0\r\n\r\n[SERIAL]\r\nExtra=1\r\n[Form]\r\n");
    const WinIniFile ini(path());
    EXPECT_TRUE(ini.sectionExists("sErIaL"));
    EXPECT_TRUE(ini.sectionExists("form"));
    EXPECT_FALSE(ini.sectionExists("Status"));
    EXPECT_TRUE(ini.valueExists("serial", "AUTOSCAN"));
    EXPECT_FALSE(ini.valueExists("Serial", "Extra"));
    EXPECT_FALSE(ini.valueExists("Serial", "Old"));
    // Keys come back in file order and as spelled, including a duplicate that differs only in
    // case, even though a read finds only the first of them.
    EXPECT_EQ(ini.readSectionKeys("SERIAL"), (QStringList{"Port", "port", "AutoScan"}));
    // A section without keys and a missing section both give an empty list.
    EXPECT_EQ(ini.readSectionKeys("Form"), QStringList());
    EXPECT_EQ(ini.readSectionKeys("Status"), QStringList());
    EXPECT_EQ(ini.fileName(), path());
}

// Reading a missing file is no error and creates nothing; the first write creates the file with
// the section line and the key line, each ended by CR LF.
TEST_F(WinIniFileTest, MissingFileReadsAsEmptyAndIsCreatedByTheFirstWrite)
{
    WinIniFile ini(path());
    EXPECT_EQ(ini.readString("Serial", "Port", "COM2:115200,8,N,1"), "COM2:115200,8,N,1");
    EXPECT_EQ(ini.readInteger("Serial", "AutoSearchTimeout", 4000), 4000);
    EXPECT_FALSE(ini.sectionExists("Serial"));
    EXPECT_FALSE(QFile::exists(path()));

    ASSERT_TRUE(ini.writeString("Serial", "Port", "COM3:115200,8,N,1"));
    EXPECT_EQ(fileBytes(), "[Serial]\r\nPort=COM3:115200,8,N,1\r\n");
}

TEST_F(WinIniFileTest, WritesLinesInPlaceAndKeepsEveryOtherByte)
{
    // Each case gives the exact bytes before and after one write. Only the target line is
    // rewritten, as key=value with CR LF and the key spelled as in the file; every other byte
    // stays as it was, LF-only lines, comments and spacing included. A new key goes right after
    // the section's last key line, before trailing comments and blank lines; in a section without
    // keys it goes after the last non-blank line.
    const struct
    {
        const char* what;
        QByteArray before;
        QString section;
        QString key;
        QString value;
        QByteArray after;
    } cases[] = {
        {"existing key keeps its spelling and gets CRLF",
         "; settings\n[Form]\r\nTop=1\r\n  [ serial ] ; x\n  PORT = COM1 \nAutoScan=1\r\n\r\n[Status]\nA=1",
         "Serial", "Port", "COM7",
         "; settings\n[Form]\r\nTop=1\r\n  [ serial ] ; x\nPORT=COM7\r\nAutoScan=1\r\n\r\n[Status]\nA=1"},
        {"first of duplicate keys and sections",
         "[S]\r\nk=1\r\nk=2\r\n[S]\r\nk=3\r\n", "s", "K", "9", "[S]\r\nk=9\r\nk=2\r\n[S]\r\nk=3\r\n"},
        {"unended last line replaced", "[S]\r\nk=1", "S", "k", "2", "[S]\r\nk=2\r\n"},
        {"new key after the section's last key",
         "[A]\r\nx=1\r\ny=2\r\n; trailing comment\r\n\r\n[B]\r\nz=3\n", "a", "new", "5",
         "[A]\r\nx=1\r\ny=2\r\nnew=5\r\n; trailing comment\r\n\r\n[B]\r\nz=3\n"},
        {"new key in a section without keys", "[A]\r\n; c\r\n\r\n[B]\r\nz=3\r\n", "A", "k", "v",
         "[A]\r\n; c\r\nk=v\r\n\r\n[B]\r\nz=3\r\n"},
        {"new key after an unended last line", "[A]\r\nx=1", "A", "y", "2", "[A]\r\nx=1\r\ny=2\r\n"},
        {"new section at the end", "[A]\r\nx=1\n", "B", "k", "v", "[A]\r\nx=1\n[B]\r\nk=v\r\n"},
        {"new section after an unended last line", "[A]\r\nx=1", "B", "k", "v", "[A]\r\nx=1\r\n[B]\r\nk=v\r\n"},
        {"code page text", "[A]\r\nx=1\r\n", QString::fromUtf16(u"Ősz"), QString::fromUtf16(u"Név"),
         QString::fromUtf16(u"Árvíztűrő 日"), "[A]\r\nx=1\r\n[\xD5sz]\r\nN\xE9v=\xC1rv\xEDzt\xFBr\xF5 ?\r\n"},
    };
    // New sections are added at the end of the file, and an unended last line first gets CR LF. A
    // character the code page lacks is written as '?', as the last case shows.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setFile(c.before);
        ASSERT_TRUE(WinIniFile(path()).writeString(c.section, c.key, c.value));
        EXPECT_EQ(fileBytes(), c.after);
    }
}

TEST_F(WinIniFileTest, ReadsAndWritesLinesEndedByCrLfByLfOrByCrAlone)
{
    // Changed and new lines end as all the file's lines do; in a file of mixed ends, in CR LF.
    for (const char* kind : {"crlf", "lf", "cr", "mixed"}) {
        SCOPED_TRACE(kind);
        // Each kind is read from a sample, and the result of three writes is compared with the
        // matching "-written" sample, so the expected bytes for each line-end style live in the
        // test data.
        setFile(settingsFile(QStringLiteral("%1.ini").arg(QLatin1String(kind))));
        WinIniFile ini(path());
        EXPECT_FALSE(ini.readBool("Serial", "AutoScan", true));
        EXPECT_EQ(ini.readString("Serial", "Port"), "COM4:115200,8,N,1");
        EXPECT_EQ(ini.readInteger("Form", "Top", 0), 40);
        EXPECT_EQ(ini.readInteger("Form", "Left", 0), 30);
        EXPECT_EQ(ini.readString("Foreign", "Kept"), "yes");
        EXPECT_EQ(ini.readSectionKeys("Form"), (QStringList{"Top", "Left"}));

        ASSERT_TRUE(ini.writeInteger("Form", "Top", 60));
        ASSERT_TRUE(ini.writeInteger("Form", "Width", 900));
        ASSERT_TRUE(ini.writeInteger("Status", "RecalculationMethod", 1));
        EXPECT_EQ(fileBytes(), settingsFile(QStringLiteral("%1-written.ini").arg(QLatin1String(kind))));
        // A fresh object reads the written file from disk, so the bytes are checked to parse back
        // and not only this object's view.
        const WinIniFile reread(path());
        EXPECT_EQ(reread.readInteger("Form", "Top", 0), 60);
        EXPECT_EQ(reread.readInteger("Form", "Width", 0), 900);
        EXPECT_EQ(reread.readString("Serial", "Port"), "COM4:115200,8,N,1");
    }
}

TEST_F(WinIniFileTest, AFileThatCannotBeReadIsNotWrittenAndSaysWhy)
{
    const QString fifo = m_dir.filePath("fifo.ini");
    // mkfifo gives a path that exists but is not a regular file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString large = m_dir.filePath("large.ini");
    {
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Form]\r\nTop=40\r\n");
        file.resize(5 * 1024 * 1024); // sparse: no disk taken
    }
    const struct
    {
        const char* what;
        QString path;
        const char* cause;
    } cases[] = {
        {"a FIFO", fifo, "it is not a regular file"},
        {"above 4 MiB", large, "it is larger than 4194304 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both paths are refused on read: every key then reads as its default, and a write is
        // refused instead of rewriting a file whose contents were never loaded.
        WinIniFile ini(c.path);
        EXPECT_EQ(ini.readInteger("Form", "Top", 7), 7);
        EXPECT_FALSE(ini.writeInteger("Form", "Top", 60));
        EXPECT_TRUE(ini.readFailed());
        EXPECT_EQ(ini.errorString(), c.cause);
    }
    // The refused write left the large file at its full size.
    EXPECT_EQ(QFileInfo(large).size(), 5 * 1024 * 1024);

    // A write that fails for another cause is no read failure.
    WinIniFile inMissingFolder(m_dir.filePath("no/such/folder/rizu.ini"));
    EXPECT_FALSE(inMissingFolder.writeString("S", "k", "v"));
    EXPECT_FALSE(inMissingFolder.readFailed());
}

// Integers are written in decimal with their sign and booleans as 1 or 0. Keys go to the end of
// their section and new sections to the end of the file, in the order of the writes.
TEST_F(WinIniFileTest, WritesIntegersAndBooleans)
{
    WinIniFile ini(path());
    ASSERT_TRUE(ini.writeInteger("Form", "Top", -12));
    ASSERT_TRUE(ini.writeBool("Form", "InitMax", true));
    ASSERT_TRUE(ini.writeBool("Serial", "AutoScan", false));
    EXPECT_EQ(fileBytes(), "[Form]\r\nTop=-12\r\nInitMax=1\r\n[Serial]\r\nAutoScan=0\r\n");
    EXPECT_EQ(ini.readInteger("form", "top", 0), -12);
    EXPECT_TRUE(ini.readBool("Form", "InitMax", false));
    EXPECT_FALSE(ini.readBool("Serial", "AutoScan", true));
}

TEST_F(WinIniFileTest, TextRoundTripsThroughTheCodePage)
{
    // Every character here survives the file's code page, unlike the '日' in the in-place write
    // cases, which became '?'.
    const QString text = QString::fromUtf16(u"ÁRVÍZTŰRŐ tükörfúrógép – „idézet” 25 °C");
    WinIniFile ini(path());
    ASSERT_TRUE(ini.writeString("Hu", "Text", text));
    EXPECT_EQ(WinIniFile(path()).readString("HU", "text"), text);
}

TEST_F(WinIniFileTest, TwoObjectsOnOneFileKeepEachOthersChanges)
{
    // Each write works on the file as it is on disk, so the second object's write keeps the first
    // object's key, and after their writes both objects read what the other wrote.
    WinIniFile first(path());
    WinIniFile second(path());
    EXPECT_EQ(first.readString("Serial", "Port", "none"), "none");
    ASSERT_TRUE(first.writeString("Serial", "Port", "COM1"));
    ASSERT_TRUE(second.writeInteger("Serial", "AutoSearchTimeout", 5000));
    ASSERT_TRUE(first.writeBool("Form", "InitMax", false));
    EXPECT_EQ(fileBytes(), "[Serial]\r\nPort=COM1\r\nAutoSearchTimeout=5000\r\n[Form]\r\nInitMax=0\r\n");
    EXPECT_EQ(first.readInteger("Serial", "AutoSearchTimeout", 0), 5000);
    EXPECT_EQ(second.readString("Serial", "Port"), "COM1");
}

TEST_F(WinIniFileTest, ReadsTheFileOnceAndThenWhatItWroteItself)
{
    setFile("[Lang]\r\nLang=Hu\r\n[Hu]\r\nA=1\r\nB=2\r\n");
    // The first read loads the whole file and keeps it; later reads come from that copy until the
    // object writes.
    WinIniFile ini(path());
    EXPECT_EQ(ini.readString("Lang", "Lang"), "Hu");
    // Changed on disk after the first read: this object's reads do not go back to the file.
    setFile("[Lang]\r\nLang=En\r\n[Hu]\r\nA=9\r\n");
    EXPECT_EQ(ini.readInteger("Hu", "A", 0), 1);
    EXPECT_EQ(ini.readInteger("Hu", "B", 0), 2);
    EXPECT_TRUE(ini.valueExists("Hu", "B"));
    // A new object on the same path sees the changed file, so the difference lies in the kept
    // copy, not on disk.
    EXPECT_EQ(WinIniFile(path()).readInteger("Hu", "A", 0), 9);

    // A write works on the file as it is now, and the object reads the result.
    ASSERT_TRUE(ini.writeInteger("Hu", "C", 3));
    // C lands after A=9, the section's last key in the changed file, not after the kept B=2.
    EXPECT_EQ(fileBytes(), "[Lang]\r\nLang=En\r\n[Hu]\r\nA=9\r\nC=3\r\n");
    EXPECT_EQ(ini.readInteger("Hu", "A", 0), 9);
    EXPECT_EQ(ini.readString("Lang", "Lang"), "En");
    EXPECT_FALSE(ini.valueExists("Hu", "B"));
}

TEST_F(WinIniFileTest, LineBreaksAndNulInAWriteNeverMakeALineOfTheirOwn)
{
    // CR, LF and NUL in a section, key or value are each written as one space, so CR LF becomes
    // two spaces. The written text stays on one line, and no injected section or key appears when
    // the file is read again.
    const struct
    {
        const char* what;
        QString section;
        QString key;
        QString value;
        QByteArray after;
    } cases[] = {
        {"CR LF and a section in a value", "Serial", "Port", "COM1\r\n[Evil]\r\nAutoScan=0",
         "[Serial]\r\nAutoScan=1\r\nPort=COM1  [Evil]  AutoScan=0\r\n"},
        {"LF alone", "Serial", "Port", "a\nAutoScan=0", "[Serial]\r\nAutoScan=1\r\nPort=a AutoScan=0\r\n"},
        {"CR alone", "Serial", "Port", "a\rb", "[Serial]\r\nAutoScan=1\r\nPort=a b\r\n"},
        {"NUL", "Serial", "Port", QStringLiteral("a") + QChar(0) + QStringLiteral("b"),
         "[Serial]\r\nAutoScan=1\r\nPort=a b\r\n"},
        {"in the key", "Serial", "Port\n[X]\nk", "v", "[Serial]\r\nAutoScan=1\r\nPort [X] k=v\r\n"},
        {"in the section", "New\r\nk=1", "Port", "v", "[Serial]\r\nAutoScan=1\r\n[New  k=1]\r\nPort=v\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setFile("[Serial]\r\nAutoScan=1\r\n");
        ASSERT_TRUE(WinIniFile(path()).writeString(c.section, c.key, c.value));
        EXPECT_EQ(fileBytes(), c.after);
        const WinIniFile reread(path());
        // AutoScan keeps its 1, so no value text became a line that sets it to 0.
        EXPECT_EQ(reread.readInteger("Serial", "AutoScan", -1), 1);
        EXPECT_FALSE(reread.sectionExists("Evil"));
        EXPECT_FALSE(reread.sectionExists("X"));
    }
}

TEST_F(WinIniFileTest, WriteFailsWhenTheFileCannotBeWritten)
{
    // Writes fail for a path under a missing folder and for a path that names a directory; the
    // directory case also reads every key as its default.
    WinIniFile inMissingFolder(m_dir.filePath("no/such/folder/rizu.ini"));
    EXPECT_FALSE(inMissingFolder.writeString("S", "k", "v"));

    ASSERT_TRUE(QDir(m_dir.path()).mkdir("rizu.ini"));
    WinIniFile onFolder(path());
    EXPECT_FALSE(onFolder.writeInteger("S", "k", 1));
    EXPECT_EQ(onFolder.readInteger("S", "k", 3), 3);
}

TEST(WinIniFileOnAFullDisk, AWriteThatDoesNotFitKeepsTheOldFileAndSaysWhy)
{
    FullDisk disk;
    // Without a filled disk to work on the test is skipped, with FullDisk's reason.
    if (!disk.ready())
        GTEST_SKIP() << disk.why().toStdString();
    const QByteArray before = "[Form]\r\nTop=40\r\nLeft=30\r\n[Foreign]\r\nKept=yes\r\n";
    disk.write("rizu.ini", before);
    // The disk is filled only after the file exists, so only the rewrite lacks room.
    disk.fill();

    WinIniFile ini(disk.file("rizu.ini"));
    EXPECT_FALSE(ini.writeInteger("Form", "Top", 60));
    // The failed write leaves the old bytes in place, and its error text mentions space.
    EXPECT_EQ(disk.read("rizu.ini"), before);
    EXPECT_TRUE(ini.errorString().contains("space", Qt::CaseInsensitive)) << ini.errorString().toStdString();
    // The object still reports the old value after its own failed write.
    EXPECT_EQ(ini.readInteger("Form", "Top", 0), 40);
}

} // namespace
