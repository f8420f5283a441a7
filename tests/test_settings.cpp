/*
 * Checks how the program starts and closes around its settings file rizu.ini and language file
 * Lang.ini: which keys are read, with what defaults and bounds, what is logged and what is written
 * back. It also checks how the windows and pickers follow stored geometry, language and locale.
 * StartupTest gives each test a program folder, a prompter, a clock fixed at one moment and a
 * locale. start() writes the settings and then creates every form, and TearDown frees them again.
 * Loops that need a fresh folder per case create and free the forms themselves, and the
 * WindowGeometry and StartupFormats helpers are checked without any window.
 */
#include "app/Application.h"
#include "app/CodePage.h"
#include "app/Forms.h"
#include "app/LangTexts.h"
#include "app/LogWriter.h"
#include "app/MainForm.h"
#include "app/MainFormTexts.h"
#include "app/ProgramEntry.h"
#include "app/StartupFormats.h"
#include "app/WinIniFile.h"
#include "app/WindowGeometry.h"
#include "config/HolidayForm.h"
#include "config/TimeForm.h"
#include "data/DataTableModel.h"
#include "data/StatisticsDownload.h"
#include "link/ConnectionState.h"
#include "support/FakeServices.h"
#include "support/ScriptedPort.h"
#include "support/TestProgramFolder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

// The settings and log files use CRLF line ends, and several tests compare them byte for byte, so
// test texts are written with \n and converted here.
QByteArray crlf(const char* text)
{
    return QByteArray(text).replace("\n", "\r\n");
}

class StartupTest : public ::testing::Test
{
protected:
    // Forms are freed first, then any port opener a test set is removed and termination is reset,
    // so none of it reaches the next test.
    void TearDown() override
    {
        FreeAllForms();
        setSerialPortOpener(nullptr);
        Application::ResetTermination();
    }

    // An empty argument writes no rizu.ini, so the forms start from whatever the folder already
    // holds.
    void start(const QByteArray& settings = {})
    {
        if (!settings.isEmpty())
            folder.write(QStringLiteral("rizu.ini"), settings);
        CreateAllForms();
    }

    TestProgramFolder folder;
    FakePrompter prompter;
    // The fixed clock fixes the log file name, found through LogWriter::fileName(clock.now()), and
    // the moment the date picker starts from.
    FakeClock clock{QDateTime(QDate(2026, 3, 10), QTime(14, 30))};
    FakeLocale locale;
};

TEST_F(StartupTest, WithoutTheLanguageFileTheProgramEndsBeforeConnectingAndTouchesNothing)
{
    // Without Lang.ini the program must end before opening any port. It shows one two-language
    // message, creates no log, leaves rizu.ini byte for byte and frees its windows.
    TestProgramFolder bare(TestProgramFolder::Lang::None);
    bare.write(QStringLiteral("rizu.ini"), crlf("[Serial]\nAutoScan=0\n"));

    EXPECT_NE(RunProgram(*qApp), 0);

    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text,
              QStringLiteral("A Lang.ini nyelvi fájl nem található. A program most kilép.\n\n"
                             "The Lang.ini language file cannot be found. The program now exits."));
    EXPECT_TRUE(bare.logFiles().isEmpty());
    EXPECT_EQ(bare.read(QStringLiteral("rizu.ini")), crlf("[Serial]\nAutoScan=0\n"));
    EXPECT_EQ(MainForm, nullptr); // the windows were freed on the way out
}

TEST_F(StartupTest, SettingsAreReadWithTheirDefaultsAndBounds)
{
    struct Case
    {
        const char* settings;
        bool autoScan;
        const char* port;
        int autoSearchTimeout;
        int recalculation;
        int razovudPages;
        const char* pagesLogged = "";  // a page count the radar cannot send is never changed silently
    };
    // The defaults are search on, no port, 4000 ms, method 0 and 5 pages. AutoScan=0 with no
    // stored port gives COM2:115200,8,N,1. Section and key names match in any case, and 0x10 reads
    // as 16. A timeout of 0 or -5 falls back to 4000, and a method of 2 or -1 gives 0. Pages are
    // held within 1 to 30, each correction logged. AutoScan=false is not read as off.
    const Case cases[] = {
        {"", true, "", 4000, 0, 5},
        {"[Serial]\nAutoScan=0\n", false, "COM2:115200,8,N,1", 4000, 0, 5},
        {"[serial]\nautoscan=0\nPORT=COM7:115200,8,N,1\nAutoSearchTimeout=0x10\n", false, "COM7:115200,8,N,1", 16, 0, 5},
        {"[Serial]\nAutoSearchTimeout=0\n[Status]\nRecalculationMethod=1\nRazovudPages=31\n", true, "", 4000, 1, 30,
         "RazovudPages=31 is outside 1 to 30: 30 used.\r\n"},
        {"[Serial]\nAutoSearchTimeout=-5\n[Status]\nRecalculationMethod=2\nRazovudPages=0\n", true, "", 4000, 0, 1,
         "RazovudPages=0 is outside 1 to 30: 1 used.\r\n"},
        {"[Serial]\nAutoScan=false\n[Status]\nRecalculationMethod=-1\nRazovudPages=30\n", true, "", 4000, 0, 30},
    };
    // A stored port that opens keeps the automatic search off.
    ScriptedPort port;
    setSerialPortOpener(port.opener());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        // Each case gets its own folder and forms, freed at the end of the loop body, so no case
        // sees another's settings or log.
        TestProgramFolder caseFolder;
        caseFolder.write(QStringLiteral("rizu.ini"), crlf(c.settings));
        CreateAllForms();
        EXPECT_EQ(MainForm->Connection().AutoScan, c.autoScan);
        EXPECT_EQ(MainForm->MenuPortSearch->isChecked(), c.autoScan);
        EXPECT_EQ(MainForm->Connection().PortName, QString::fromLatin1(c.port));
        EXPECT_EQ(MainForm->Connection().AutoSearchTimeout, c.autoSearchTimeout);
        EXPECT_EQ(MainForm->Statistics().State().RecalculationMethod, c.recalculation);
        EXPECT_EQ(MainForm->Statistics().State().RazovudPages, c.razovudPages);
        // The log is decoded through the program's code page and must mention RazovudPages only
        // where a correction is expected.
        const QString logged = CodePage::toUnicode(caseFolder.read(LogWriter::fileName(clock.now())));
        EXPECT_EQ(logged.contains(QStringLiteral("RazovudPages=")), *c.pagesLogged != '\0');
        if (*c.pagesLogged != '\0') {
            EXPECT_TRUE(logged.contains(QString::fromLatin1(c.pagesLogged))) << qPrintable(logged);
        }
        FreeAllForms();
    }
}

TEST(WindowGeometry, KeepsAStoredGeometryOnTheScreenAndAtASaneSize)
{
    // Sizes over the screen are cut to it, and a zero or negative size becomes 320x240 at 0,0. A
    // window at 1800,1000 of 775x570 moves back to end at the screen's edges: 1920 - 775 = 1145
    // and 1040 - 570 = 470. The extreme int values give the whole screen.
    const QRect screen(0, 0, 1920, 1040);
    const struct
    {
        int left, top, width, height;
        QRect expected;
    } cases[] = {
        {30, 40, 800, 600, QRect(30, 40, 800, 600)},
        {0, 0, 16777216, 16777216, QRect(0, 0, 1920, 1040)},
        {0, 0, 100000, 570, QRect(0, 0, 1920, 570)},
        {-5, -5, 0, -3, QRect(0, 0, 320, 240)},
        {1800, 1000, 775, 570, QRect(1145, 470, 775, 570)},
        {2147483647, -2147483647 - 1, 2147483647, 2147483647, QRect(0, 0, 1920, 1040)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << "," << c.top << " " << c.width << "x" << c.height);
        EXPECT_EQ(WindowGeometry::clamped(c.left, c.top, c.width, c.height, screen), c.expected);
    }
    // A screen on the left of the primary one, and one smaller than the minimum.
    EXPECT_EQ(WindowGeometry::clamped(-3000, 10, 800, 600, QRect(-1280, 0, 1280, 1024)), QRect(-1280, 10, 800, 600));
    EXPECT_EQ(WindowGeometry::clamped(0, 0, 10, 10, QRect(0, 0, 200, 100)), QRect(0, 0, 200, 100));
}

TEST(WindowGeometry, KeepsACentredDialogWithinTheScreen)
{
    // A dialog moves only as far as it must to stay on the screen: a 600x300 one at 500,600 goes
    // to 1024 - 600 = 424 and 740 - 300 = 440. One larger than the screen keeps its top left at
    // 0,0.
    const QRect screen(0, 0, 1024, 740);
    const struct
    {
        QPoint wanted;
        QSize own;
        QPoint expected;
    } cases[] = {
        {{100, 80}, {400, 300}, {100, 80}},      // inside: unchanged
        {{-31, 10}, {837, 600}, {0, 10}},        // wider than the main window, left of the screen
        {{500, 600}, {600, 300}, {424, 440}},    // beyond the right and bottom edges
        {{-50, -70}, {1200, 900}, {0, 0}},       // larger than the screen: its top left stays in reach
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wanted.x() << "," << c.wanted.y() << " " << c.own.width() << "x"
                                        << c.own.height());
        EXPECT_EQ(WindowGeometry::keptWithin(c.wanted, c.own, screen), c.expected);
    }
    // A screen on the left of the primary one.
    EXPECT_EQ(WindowGeometry::keptWithin({-100, 0}, {400, 300}, QRect(-1280, 0, 1280, 1024)), QPoint(-400, 0));
}

TEST_F(StartupTest, AHugeStoredWindowSizeFitsTheScreen)
{
    // Both stored sizes exceed any screen; the window must fit the primary screen's available area
    // and must still show and paint.
    for (const char* size : {"16777216", "100000"}) {
        SCOPED_TRACE(size);
        TestProgramFolder caseFolder;
        caseFolder.write(QStringLiteral("rizu.ini"),
                         crlf((QByteArray("[Form]\nTop=0\nLeft=0\nWidth=") + size + "\nHeight=" + size + "\n")
                                  .constData()));
        CreateAllForms();
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_LE(MainForm->width(), available.width());
        EXPECT_LE(MainForm->height(), available.height());
        MainForm->show();
        MainForm->grab(); // painted at that size
        FreeAllForms();
    }
}

TEST_F(StartupTest, StartAndCloseWriteExactlyTheirKeys)
{
    // The comment line and the unknown section must come back in place after close, with only the
    // changed values different.
    start(crlf("; kept as it is\n"
               "[Serial]\nAutoScan=0\nPort=COM5:115200,8,N,1\nAutoSearchTimeout=2500\n"
               "[Form]\nTop=40\nLeft=30\nWidth=800\nHeight=600\nInitMax=0\nLogonscreen=0\n"
               "[Status]\nRecalculationMethod=1\nRazovudPages=7\nCheckBoxDelete=1\nAutoTime=0\n"
               "[Other]\nKey=value\n"));
    EXPECT_TRUE(MainForm->CheckBoxDelete->isChecked());
    EXPECT_EQ(MainForm->size(), QSize(800, 600));
    EXPECT_EQ(folder.logFiles().size(), 1);

    // Each change maps to one key written on close: CheckBoxDelete 1 to 0, AutoTime 0 to 1, and
    // AutoScan 0 to 1 through the port search menu. Top and Left come from the move, Width and
    // Height from the resize.
    MainForm->CheckBoxDelete->setChecked(false);
    MainForm->MenuAutoTime->trigger();
    MainForm->MenuPortSearch->trigger();
    MainForm->move(50, 60);
    MainForm->resize(900, 650);
    MainForm->show();
    ASSERT_TRUE(MainForm->close());

    EXPECT_EQ(QString::fromLatin1(folder.read(QStringLiteral("rizu.ini"))),
              QString::fromLatin1(crlf("; kept as it is\n"
                                       "[Serial]\nAutoScan=1\nPort=COM5:115200,8,N,1\nAutoSearchTimeout=2500\n"
                                       "[Form]\nTop=60\nLeft=50\nWidth=900\nHeight=650\nInitMax=0\nLogonscreen=0\n"
                                       "[Status]\nRecalculationMethod=1\nRazovudPages=7\nCheckBoxDelete=0\nAutoTime=1\n"
                                       "[Other]\nKey=value\n")));
    // The single log file must record the start and must end with the exit line.
    const QString log = CodePage::toUnicode(folder.read(folder.logFiles().value(0)));
    EXPECT_TRUE(log.contains(QStringLiteral("Program start.\r\n")));
    EXPECT_TRUE(log.endsWith(QStringLiteral("Program exit.\r\n")));
}

TEST_F(StartupTest, ClosingMaximisedKeepsTheGeometryKeys)
{
    // InitMax=1 opens the window maximised. On close the stored normal geometry, 800 wide at top
    // 40, is kept rather than the maximised one; the default of -1 would show a missing key.
    start(crlf("[Form]\nTop=40\nLeft=30\nWidth=800\nHeight=600\nInitMax=1\n"));
    EXPECT_TRUE(MainForm->windowState() & Qt::WindowMaximized);
    MainForm->show();
    ASSERT_TRUE(MainForm->close());
    const WinIniFile settings(folder.file(QStringLiteral("rizu.ini")));
    EXPECT_EQ(settings.readInteger(QStringLiteral("Form"), QStringLiteral("InitMax"), -1), 1);
    EXPECT_EQ(settings.readInteger(QStringLiteral("Form"), QStringLiteral("Width"), -1), 800);
    EXPECT_EQ(settings.readInteger(QStringLiteral("Form"), QStringLiteral("Top"), -1), 40);
}

TEST_F(StartupTest, LanguageSectionIsChosenWithoutRegardToCase)
{
    struct Case
    {
        const char* lang;
        const char* language;
        const char* menuExit;
        const char* noSave;
    };
    // Without a section the defaults hold: Hungarian menu captions, English messages.
    const Case cases[] = {
        {"[Lang]\nLang=Hu\n", "Hu", "Kilépés", "No saved data"},
        {"[Lang]\nLang=hu\n[Hu]\nMenuExit=Vége\nNoSave=Nincs mentve\n", "hu", "Vége", "Nincs mentve"},
        {"[Lang]\n[En]\nMenuExit=Quit\n", "En", "Quit", "No saved data"},
    };
    // Lang.ini is written in the program's code page, so the accented captions exercise its
    // decoding. Lang=hu picks the [Hu] section while Language keeps the text as written, and with
    // no Lang value En is used.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        TestProgramFolder caseFolder(TestProgramFolder::Lang::None);
        caseFolder.write(QStringLiteral("Lang.ini"), CodePage::fromUnicode(QString::fromUtf8(crlf(c.lang))));
        CreateAllForms();
        EXPECT_EQ(MainForm->Texts().Language, QString::fromLatin1(c.language));
        EXPECT_EQ(MainForm->MenuExit->text(), QString::fromUtf8(c.menuExit));
        EXPECT_EQ(MainForm->Texts().NoSave, QString::fromUtf8(c.noSave));
        // The grid's row label, ObsoleteVersion and RadarVarDefaults[9] must be the same whichever
        // section is chosen.
        EXPECT_EQ(MainForm->Grid()->Cell(25, 0), QStringLiteral("Min"));
        EXPECT_EQ(MainForm->Texts().ObsoleteVersion, QStringLiteral("6"));
        EXPECT_EQ(MainForm->Texts().RadarVarDefaults[9], QStringLiteral("6"));
        FreeAllForms();
    }
}

TEST_F(StartupTest, QtsOwnTextsAndTheCalendarsFollowTheChosenLanguage)
{
    // Without Qt's Hungarian translation file the language cannot show on Qt's own buttons, so the
    // test is skipped.
    const QString translations = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFile::exists(QDir(translations).filePath(QStringLiteral("qtbase_hu.qm"))))
        GTEST_SKIP() << "no qtbase_hu.qm in " << translations.toStdString()
                     << " (Debian package qt6-translations-l10n, installed by scripts/install-deps.sh)";
    // Builds a throwaway question box and reads its Yes caption, which shows the translation
    // installed at that moment.
    const auto yesText = [] {
        QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
        return box.button(QMessageBox::Yes)->text();
    };
    // Taken before any forms exist, so this is the untranslated caption.
    const QString english = yesText();
    const struct
    {
        const char* lang;
        bool hungarian;
    } cases[] = {{"[Lang]\nLang=Hu\n", true}, {"[Lang]\nLang=En\n", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        TestProgramFolder caseFolder(TestProgramFolder::Lang::None);
        caseFolder.write(QStringLiteral("Lang.ini"), crlf(c.lang));
        CreateAllForms();
        // Only Hungarian changes the caption, and only then do the calendars of SpecDaysForm and
        // TimeForm take the Hungarian locale.
        EXPECT_EQ(yesText() != english, c.hungarian) << yesText().toStdString();
        EXPECT_EQ(SpecDaysForm->MonthCalendar1->locale().language() == QLocale::Hungarian, c.hungarian);
        EXPECT_EQ(TimeForm->DatePicker->locale().language() == QLocale::Hungarian, c.hungarian);
        FreeAllForms();
        // The translations go with the windows.
        EXPECT_EQ(yesText(), english);
    }
}

TEST_F(StartupTest, TheLanguageFileHoldsEveryKeyTheProgramReadsAndNoOther)
{
    // Both sections of the folder's Lang.ini are compared with the keys the program reads. Keys
    // are lowered on both sides since they match in any case, and the differences are sorted for a
    // stable failure message.
    start();
    EXPECT_EQ(MainForm->windowTitle(), QStringLiteral("Tavenor 5.137.1.1"));
    EXPECT_EQ(MainForm->LabelIdentLabel->text(), QStringLiteral("Identification:"));
    EXPECT_EQ(MainForm->LabelStPeriod->text(), QStringLiteral("Period:"));

    QSet<QString> read;
    for (const QString& key : LangTexts::keysRead())
        read.insert(key.toLower());
    const WinIniFile lang(folder.file(QStringLiteral("Lang.ini")));
    for (const QString& section : {QStringLiteral("En"), QStringLiteral("Hu")}) {
        SCOPED_TRACE(section.toStdString());
        QSet<QString> inFile;
        for (const QString& key : lang.readSectionKeys(section))
            inFile.insert(key.toLower());
        QStringList missing = (read - inFile).values();
        QStringList unused = (inFile - read).values();
        missing.sort();
        unused.sort();
        EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(unused.isEmpty()) << unused.join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(StartupTest, PickersTakeTheLocaleFormatsAndTheDownloadPeriodStart)
{
    // The pickers take the locale's formats, the time one without seconds. The date picker starts
    // at the first of January for the fixed clock, and the receive timer runs after start.
    locale.shortDate = QStringLiteral("dd.MM.yyyy");
    locale.time = QStringLiteral("H:mm:ss");
    start();
    EXPECT_EQ(MainForm->DatePicker->displayFormat(), QStringLiteral("dd.MM.yyyy"));
    EXPECT_EQ(MainForm->TimePicker->displayFormat(), QStringLiteral("H:mm"));
    EXPECT_EQ(MainForm->DatePicker->date(), QDate(2026, 1, 1));
    EXPECT_EQ(MainForm->TimePicker->time(), QTime(0, 0)); // as it reads, in any zone
    EXPECT_TRUE(MainForm->RxTimer.Enabled());
}

// Drops the separator and seconds but keeps any AM/PM part after them. A format without seconds is
// kept, and if the given separator does not stand before the seconds the fallback is returned.
TEST(StartupFormats, TimeWithoutSeconds)
{
    const struct
    {
        const char* format;
        const char* separator;
        const char* expected;
    } cases[] = {
        {"HH:mm:ss", ":", "HH:mm"},
        {"h:mm:ss tt", ":", "h:mm tt"},
        {"h:mm:ss AP", ":", "h:mm AP"},
        {"HH:mm", ":", "HH:mm"},
        {"HH.mm.ss", ".", "HH.mm"},
        {"HH:mm:ss", ".", "fallback"}, // separator not where the seconds were
    };
    for (const auto& c : cases)
        EXPECT_EQ(StartupFormats::timeWithoutSeconds(QString::fromLatin1(c.format), QString::fromLatin1(c.separator),
                                                     QStringLiteral("fallback")),
                  QString::fromLatin1(c.expected))
            << c.format;
}

// Each case fits the earlier of the first of January of the given year and the date 30 days back,
// at midnight. Mid-January reaches back into December, while a July date stops at the first of
// January.
TEST(StartupFormats, DownloadPeriodStart)
{
    const struct
    {
        QDateTime now;
        QDateTime expected;
    } cases[] = {
        {QDateTime(QDate(2017, 1, 15), QTime(10, 0)), QDateTime(QDate(2016, 12, 16), QTime(0, 0))},
        {QDateTime(QDate(2017, 1, 31), QTime(12, 0)), QDateTime(QDate(2017, 1, 1), QTime(0, 0))},
        {QDateTime(QDate(2017, 1, 30), QTime(23, 0)), QDateTime(QDate(2016, 12, 31), QTime(0, 0))},
        {QDateTime(QDate(2017, 7, 4), QTime(8, 0)), QDateTime(QDate(2017, 1, 1), QTime(0, 0))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StartupFormats::downloadPeriodStart(c.now, c.now.date().year()), c.expected)
            << c.now.toString().toStdString();
}

} // namespace
