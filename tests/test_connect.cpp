// Finding the sign, the port dialog and the chain of reads that follows the probe.
#include "app/MainFormTexts.h"
#include "app/ProgramFolder.h"
#include "app/WinIniFile.h"
#include "config/TimeForm.h"
#include "data/CollectorDownload.h"
#include "data/DataTableModel.h"
#include "link/ConnectionState.h"
#include "link/ControllerFrame.h"
#include "link/SignConnector.h"
#include "link/SignState.h"
#include "shell/MessageForm.h"
#include "shell/ProgressForm.h"
#include "shell/SerialForm.h"
#include "support/ArmReply.h"
#include "support/EmulatorWindows.h"
#include "support/FullDisk.h"
#include "support/MainWindowFixture.h"

#include <QSerialPort>

namespace {

using Direction = EmulatorProcess::Direction;

// A general-parameter block ('a' without its code) with the schedule switch as given.
QString generalParams(bool schedulesOn)
{
    // Holds 41 zero bytes. Bytes 0 to 7 get the text and bytes 30 to 40 get the 11 values. Only
    // the tenth value, byte 39, follows schedulesOn. The block goes into the scenario as spaced,
    // upper-case hex.
    QByteArray block(41, '\0');
    block.replace(0, 8, "EMU SIGN");
    const char values[] = {0, 1, 100, 10, 90, 50, 70, 12, 2, static_cast<char>(schedulesOn ? 1 : 0), 0};
    block.replace(30, 11, QByteArray(values, 11));
    return QStringLiteral("param.general = %1\n").arg(QString::fromLatin1(block.toHex(' ').toUpper()));
}

// Reads the key back from rizu.ini in the test folder, so the checks see what the program wrote to
// disk and not what it holds in memory.
QString settingValue(const TestProgramFolder& folder, const char* key)
{
    return WinIniFile(folder.file(QStringLiteral("rizu.ini"))).readString(QStringLiteral("Serial"), QLatin1String(key));
}

// Runs the port search against a fake serial port instead of real devices. The combo box lists
// four entries and the automatic search is on with a 3000 ms timeout.
class PortSearchTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Only COM4 and COM6 open; every open is recorded.
        setSerialPortOpener([this, open = port.opener()](const PortSettings& s) -> std::unique_ptr<SerialPort> {
            tried.append(s.device);
            return s.device == QStringLiteral("COM4") || s.device == QStringLiteral("COM6") ? open(s) : nullptr;
        });
        // Closes any port the fixture opened, so each search starts with no handle.
        CloseSerialPort(MainForm->Connection().PortHandle);
        SerialForm->SerialComboBox->clear();
        // The CR LF after COM3 is stripped before opening, since the list of tried ports records
        // plain "COM3".
        SerialForm->SerialComboBox->addItems({"COM3\r\n", "COM4", "COM5", "COM6"});
        MainForm->Connection().AutoScan = true;
        MainForm->Connection().AutoSearchTimeout = 3000;
    }

    // The timeout of the probe in hand, as the timer would fire it.
    void probeTimesOut()
    {
        // Firing the timer only while the probe's 'y' is awaited keeps the helper from ending some
        // other read.
        ASSERT_EQ(AwaitedReply(), 'y');
        MainForm->TimeOutTimer();
    }

    // Device names in the order each open was tried, including the ones that were refused.
    QStringList tried;
};

// The first step skips COM3, which won't open, and probes COM4 with a 'Y' frame. Its timeout
// closes COM4, passes over COM5 and probes COM6. The timeout after that runs off the end of the
// list, so the search stops, the index returns to 0 and the sign is reported as not found.
TEST_F(PortSearchTest, EachStepProbesTheNextPortThatOpensUntilTheListEnds)
{
    MainForm->MenuSerialSearchClick();
    EXPECT_EQ(tried, (QStringList{"COM3", "COM4"}));
    EXPECT_EQ(MainForm->Connection().PortName, QStringLiteral("COM4:115200,8,N,1"));
    EXPECT_EQ(port.written(), *buildControllerFrame("Y"));
    EXPECT_EQ(AwaitedReply(), 'y');
    EXPECT_TRUE(ReplyTimerRunning());
    EXPECT_EQ(ReplyInterval(), 8000);
    EXPECT_TRUE(MainForm->Connection().PortSearchActive);
    EXPECT_TRUE(ProgressForm->isVisible());
    EXPECT_EQ(ProgressForm->LabelSearchDevice->text(), ProgressForm->SearchDeviceText + QStringLiteral(": COM4"));
    EXPECT_EQ(MainForm->StatusText(), MainForm->Texts().Opening);

    // Taking the count here means only the close of COM4 by the timeout is measured.
    const int closes = port.closeCount();
    probeTimesOut();
    EXPECT_EQ(tried, (QStringList{"COM3", "COM4", "COM5", "COM6"}));
    EXPECT_EQ(port.closeCount(), closes + 1);
    EXPECT_EQ(MainForm->Connection().PortName, QStringLiteral("COM6:115200,8,N,1"));
    // No message while ports are still left to try.
    EXPECT_TRUE(prompter.shown.empty());

    probeTimesOut();
    EXPECT_FALSE(MainForm->Connection().PortHandle);
    EXPECT_FALSE(MainForm->Connection().PortSearchActive);
    EXPECT_FALSE(ProgressForm->isVisible());
    EXPECT_EQ(MainForm->Connection().PortSearchIndex, 0);
    EXPECT_EQ(MainForm->StatusText(), MainForm->Texts().StatusTimeout);
    showPrompts();
    EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().SignNotFoundMsg});
    EXPECT_FALSE(ReplyTimerRunning());
}

// Progress().Close() is the program hiding the window, and it leaves the search running.
// ProgressForm->close() is the user's Abort: it sets PortSearchCancelled, and the next timeout
// ends the search and clears the flag.
TEST_F(PortSearchTest, OnlyTheUsersAbortEndsTheSearchNotAWindowClosedBySomethingElse)
{
    ASSERT_TRUE(MainForm->Connector().SearchNextPort());
    // Another operation's end hides the window: the search is not given up.
    MainForm->Progress().Close();
    probeTimesOut();
    EXPECT_EQ(tried, (QStringList{"COM3", "COM4", "COM5", "COM6"}));
    EXPECT_TRUE(MainForm->Connection().PortSearchActive);
    EXPECT_TRUE(ProgressForm->isVisible());

    // The user's Abort is: the next unanswered probe ends the search.
    ProgressForm->close();
    EXPECT_TRUE(MainForm->Connection().PortSearchCancelled);
    probeTimesOut();
    EXPECT_FALSE(MainForm->Connection().PortSearchActive);
    EXPECT_FALSE(MainForm->Connection().PortSearchCancelled);
    EXPECT_TRUE(log().endsWith(QStringLiteral("Sign search aborted ('y')\r\n")));
}

// An empty list makes SearchNextPort return false at once. Closing the window before COM4's
// timeout ends the search after that one port, without going on to COM6.
TEST_F(PortSearchTest, AnEmptyListEndsAtOnceAndAClosedProgressWindowEndsTheSearch)
{
    SerialForm->SerialComboBox->clear();
    EXPECT_FALSE(MainForm->Connector().SearchNextPort());
    showPrompts();
    EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().SignNotFoundMsg});
    EXPECT_FALSE(ProgressForm->isVisible());

    prompter.shown.clear();
    SerialForm->SerialComboBox->addItems({"COM4", "COM6"});
    ASSERT_TRUE(MainForm->Connector().SearchNextPort());
    ProgressForm->close();
    probeTimesOut();
    EXPECT_EQ(tried, (QStringList{"COM4"}));
    showPrompts();
    EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().SignNotFoundMsg});
    EXPECT_TRUE(log().endsWith(QStringLiteral("Sign search aborted ('y')\r\n")));
    EXPECT_EQ(MainForm->Connection().PortSearchIndex, 0);
}

// The menu action changes only its check mark. AutoScan stays on and no port is opened.
TEST_F(PortSearchTest, TheMenuMarkOfTheAutomaticSearchOnlyToggles)
{
    const bool before = MainForm->MenuPortSearch->isChecked();
    MainForm->MenuPortSearch->trigger();
    EXPECT_NE(MainForm->MenuPortSearch->isChecked(), before);
    EXPECT_TRUE(MainForm->Connection().AutoScan);
    EXPECT_TRUE(tried.isEmpty());
}

class ConnectEndToEnd : public EmulatorWindows
{
};

// The silent emulator gets the 'Y' probe and is then closed. The sign answers and gets the whole
// chain Y, N, A, T. A 300 ms timeout keeps the pass over the silent port short.
TEST_F(ConnectEndToEnd, SearchPassesASilentPortAndStoresThePortOfTheSign)
{
    EmulatorProcess silent(QString(), {QStringLiteral("--silent")});
    EmulatorProcess sign(QStringLiteral("ident.radar-type = 1\n"));
    ASSERT_TRUE(silent.isReady() && sign.isReady());
    startProgram({silent.linkPath(), sign.linkPath()}, "[Serial]\nAutoSearchTimeout=300\n");
    // Nothing opened before the first expiry: the probe of the start went nowhere.
    EXPECT_EQ(AwaitedReply(), 'y');
    EXPECT_FALSE(MainForm->Connection().PortHandle);

    // The count of 4 matches the four frames checked below.
    ASSERT_TRUE(waitForQuiet(sign, 4));
    EXPECT_EQ(received(silent), QStringList{"Y"});
    EXPECT_TRUE(silent.waitForLog(QRegularExpression(QStringLiteral("^CLOSE$"))));
    EXPECT_EQ(received(sign), (QStringList{"Y", "N", "A", "T"}));
    // The line settings the sign saw match the ":115200,8,N,1" suffix of the stored port text.
    EXPECT_EQ(sign.logLines(QStringLiteral("LINE")).value(0).rest, QStringLiteral("115200 8N1"));

    const QString portText = sign.linkPath() + QStringLiteral(":115200,8,N,1");
    EXPECT_EQ(settingValue(folder, "Port"), portText);
    EXPECT_TRUE(log().contains(QStringLiteral("Sign found on port: ") + portText + QStringLiteral("\r\n")));
    EXPECT_FALSE(MainForm->Connection().PortSearchActive);
    EXPECT_FALSE(ProgressForm->isVisible());
    EXPECT_TRUE(prompter.shown.empty());
}

// Both starts use the same emulator. The second start therefore checks only the frames after the
// first four, which came from the first start.
TEST_F(ConnectEndToEnd, AStoredPortIsProbedAtStartAndAMissingOneTurnsTheSearchOn)
{
    EmulatorProcess sign(QStringLiteral("ident.radar-type = 1\n"));
    ASSERT_TRUE(sign.isReady());
    const QString portText = sign.linkPath() + QStringLiteral(":115200,8,N,1");
    startProgram({sign.linkPath()}, "[Serial]\nAutoScan=0\nAutoSearchTimeout=5000\nPort=" + portText.toUtf8() + "\n");
    // With AutoScan=0 the stored port is opened at start. The ident label shows "..." until the
    // chain has answered.
    EXPECT_TRUE(MainForm->Connection().PortHandle);
    EXPECT_FALSE(MainForm->Connection().AutoScan);
    EXPECT_EQ(MainForm->LabelIdent->text(), QStringLiteral("..."));
    ASSERT_TRUE(waitForQuiet(sign, 4));
    EXPECT_EQ(received(sign), (QStringList{"Y", "N", "A", "T"}));
    EXPECT_TRUE(log().contains(QStringLiteral("Sign found on port: ") + portText));
    FreeAllForms();

    // The stored port is gone: the search takes over, the menu mark stays off.
    startProgram({sign.linkPath()}, "[Serial]\nAutoScan=0\nAutoSearchTimeout=300\nPort=/no/such/port:115200,8,N,1\n");
    EXPECT_FALSE(MainForm->Connection().PortHandle);
    EXPECT_TRUE(MainForm->Connection().AutoScan);
    EXPECT_FALSE(MainForm->MenuPortSearch->isChecked());
    EXPECT_EQ(AwaitedReply(), 'y');
    ASSERT_TRUE(waitForQuiet(sign, 8));
    // The search writes the sign's port back over the missing one.
    EXPECT_EQ(received(sign).mid(4), (QStringList{"Y", "N", "A", "T"}));
    EXPECT_EQ(settingValue(folder, "Port"), portText);
}

// Worked cases: 'F' is read only when the schedule switch in generalParams is on. Radar type 3 and
// 'P' end with the radar frame <0E>, and 'P' reads '[' before 'A'. Only 9-byte rows leave
// ShortScheduleRows false. Radar 1 gives collector S, and the other types give H.
TEST_F(ConnectEndToEnd, TheChainReadsWhatEachSignNeeds)
{
    struct Case
    {
        const char* what;
        QString scenario;
        QStringList sent;
        bool shortRows;
        // A pointer to member, so the expected text is taken from the running program's
        // MainFormTexts at the time of the check.
        QString MainFormTexts::*radarText;
        const char* collector;
        // Every listed case sets this to true.
        bool readyAtEnd;
    };
    const Case cases[] = {
        {"radar 1, no schedules", QStringLiteral("ident.radar-type = 1\n"), {"Y", "N", "A", "T"}, true,
         &MainFormTexts::Radar1, "S", true},
        {"radar 1, schedules in 9-byte rows", QStringLiteral("ident.radar-type = 1\n") + generalParams(true),
         {"Y", "N", "A", "F", "T"}, false, &MainFormTexts::Radar1, "S", true},
        {"radar 1, schedules in 8-byte rows",
         QStringLiteral("ident.radar-type = 1\nschedule.row-size = 8\n") + generalParams(true),
         {"Y", "N", "A", "F", "T"}, true, &MainFormTexts::Radar1, "S", true},
        {"radar 3, no schedules", QStringLiteral("ident.radar-type = 3\n"), {"Y", "N", "A", "T", "<0E>"}, true,
         &MainFormTexts::Radar3, "H", true},
        {"radar 3, schedules", QStringLiteral("ident.radar-type = 3\n") + generalParams(true),
         {"Y", "N", "A", "F", "T", "<0E>"}, false, &MainFormTexts::Radar3, "H", true},
        {"parameterised radar: the configuration block first",
         QStringLiteral("ident.radar-type = 'P'\nmemory.0x200 = 48 68\n"), {"Y", "N", "[", "A", "T", "<0E>"}, true,
         &MainFormTexts::Radar3, "H", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EmulatorProcess sign(c.scenario);
        ASSERT_TRUE(sign.isReady());
        startProgram({sign.linkPath()}, "[Serial]\nAutoSearchTimeout=200\n");
        // Waits for as many frames as the case expects. The pause that follows catches any extra
        // frame.
        ASSERT_TRUE(waitForQuiet(sign, static_cast<int>(c.sent.size())));
        QTest::qWait(100);  // nothing more goes out
        EXPECT_EQ(received(sign), c.sent);
        EXPECT_EQ(MainForm->Sign().ShortScheduleRows, c.shortRows);
        EXPECT_EQ(MainForm->Sign().RadarTypeText, MainForm->Texts().*c.radarText);
        EXPECT_EQ(MainForm->Sign().DataCollectorCode, QString::fromLatin1(c.collector));
        EXPECT_FALSE(ProgressForm->isVisible());
        EXPECT_EQ(ReplyInterval(), 4000);  // set for the storing read
        if (c.readyAtEnd) {
            EXPECT_TRUE(MessageForm->isVisible());
            EXPECT_EQ(MessageForm->LabelMessage->text(), MainForm->Texts().PopupFinish);
        }
        EXPECT_TRUE(prompter.shown.empty());
        // Each case gets a fresh program on a new emulator.
        FreeAllForms();
    }
}

TEST_F(ConnectEndToEnd, TheTableHeaderSuitsTheRadarTypeFromTheConnection)
{
    struct Case
    {
        const char* what;
        bool detector;
    };
    const Case cases[] = {{"1", false}, {"4", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EmulatorProcess sign(QStringLiteral("ident.radar-type = %1\n").arg(QLatin1String(c.what)));
        ASSERT_TRUE(sign.isReady());
        startProgram({sign.linkPath()}, "[Serial]\nAutoSearchTimeout=200\n");
        // Columns 1 to 20 of row 0, read just after start, before the chain has set the radar
        // type.
        const QStringList before = MainForm->Grid()->Row(0).mid(1, 20);
        ASSERT_TRUE(waitForQuiet(sign, 4));
        EXPECT_EQ(received(sign), (QStringList{"Y", "N", "A", "T"}));
        const QStringList detector = CollectorDownload::DetectorHeaderTexts(
            MainForm->Texts().StrDetector15Min, MainForm->Texts().StrDetectorDaily,
            MainForm->Texts().StrDetectorAnnual, MainForm->Texts().StrDetectorError);
        // No download yet: the header is the one the sign's rows will have.
        EXPECT_EQ(MainForm->Grid()->Row(0).mid(1, 20), c.detector ? detector : before);
        // The header kept for radar 1 must differ from the detector header, or the check above
        // would prove nothing.
        EXPECT_NE(before, detector);
        FreeAllForms();
    }
}

TEST_F(ConnectEndToEnd, AnEmptyTableTakesTheHeaderOfEachSignConnected)
{
    // A detector sign, then a sign counting classes on the same line: each
    // connection gives the empty table the header its rows will have.
    EmulatorProcess sign(QStringLiteral("ident.radar-type = 4\n"));
    ASSERT_TRUE(sign.isReady());
    startProgram({sign.linkPath()}, "[Serial]\nAutoSearchTimeout=200\n");
    const QStringList classes = MainForm->Grid()->Row(0).mid(1, 20);
    const QStringList detector = CollectorDownload::DetectorHeaderTexts(
        MainForm->Texts().StrDetector15Min, MainForm->Texts().StrDetectorDaily, MainForm->Texts().StrDetectorAnnual,
        MainForm->Texts().StrDetectorError);
    ASSERT_NE(classes, detector);
    const struct
    {
        const char* radarType;
        // Refers to the lists above, which outlive the loop.
        const QStringList& header;
    } steps[] = {{"4", detector}, {"1", classes}, {"4", detector}};
    // Worked count: each connection adds four frames, giving 4, 8 and 12. The slice starting at
    // frames - 4 picks out the latest chain.
    int frames = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.radarType);
        if (frames > 0) {
            // After the first step, the emulator's radar type is changed, and a new search
            // connects to the same line again.
            ASSERT_TRUE(sign.sendControl(QStringLiteral("set ident.radar-type = %1").arg(QLatin1String(step.radarType))));
            MainForm->MenuSerialSearchClick();
        }
        frames += 4;
        ASSERT_TRUE(waitForQuiet(sign, frames));
        EXPECT_EQ(received(sign).mid(frames - 4), (QStringList{"Y", "N", "A", "T"}));
        EXPECT_EQ(MainForm->Grid()->Row(0).mid(1, 20), step.header);
    }
}

TEST_F(ConnectEndToEnd, TheObsoleteWarningDoesNotHoldUpTheReplies)
{
    EmulatorProcess sign(QStringLiteral("ident.major = 6\nident.minor = 0\nident.radar-type = 1\n") +
                         generalParams(true));
    ASSERT_TRUE(sign.isReady());
    const QString portText = sign.linkPath() + QStringLiteral(":115200,8,N,1");
    // The box stands until the chain has gone on past 'F'; its reply must not time out meanwhile.
    bool chainWentOn = false;
    // Runs while the warning box is up. qWaitFor keeps events flowing, so the chain's replies can
    // be handled underneath the box.
    prompter.onMessage = [&](const QString& text) {
        if (text == MainForm->Texts().ObsoleteTavenorMsg)
            chainWentOn = QTest::qWaitFor([&] { return received(sign).contains(QStringLiteral("T")); }, 5000);
    };
    startProgram({sign.linkPath()}, "[Serial]\nAutoScan=0\nAutoSearchTimeout=3000\nPort=" + portText.toUtf8() + "\n");
    ASSERT_TRUE(waitForQuiet(sign, 5));
    EXPECT_TRUE(chainWentOn);
    EXPECT_EQ(received(sign), (QStringList{"Y", "N", "A", "F", "T"}));
    EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().ObsoleteTavenorMsg});
    EXPECT_FALSE(log().contains(QStringLiteral("Communication timeout.")));
}

// Worked numbers: 3000 - 2400 leaves only 600 ms of the probe's wait. 'N' is answered after 900
// ms, so it would time out if the identification reused what was left.
TEST_F(ConnectEndToEnd, AProbeAnsweredLateLeavesTheIdentificationItsWholeWait)
{
    // The stored port's probe waits 3 s; its answer comes after 2.4 s. The identification
    // that follows must have its own 3 s, not what the probe left of its wait.
    EmulatorProcess sign(QStringLiteral("ident.radar-type = 1\n"),
                         {QStringLiteral("--fault"), QStringLiteral("delay 2400 cmd=Y once"), QStringLiteral("--fault"),
                          QStringLiteral("delay 900 cmd=N once")});
    ASSERT_TRUE(sign.isReady());
    const QString portText = sign.linkPath() + QStringLiteral(":115200,8,N,1");
    startProgram({sign.linkPath()}, "[Serial]\nAutoScan=0\nAutoSearchTimeout=3000\nPort=" + portText.toUtf8() + "\n");
    ASSERT_TRUE(waitForQuiet(sign, 4));
    EXPECT_EQ(received(sign), (QStringList{"Y", "N", "A", "T"}));
    EXPECT_FALSE(log().contains(QStringLiteral("Communication timeout.")));
}

TEST_F(ConnectEndToEnd, ClockRepliesEndTheChain)
{
    EmulatorProcess sign(QStringLiteral("ident.radar-type = 1\n"));
    ASSERT_TRUE(sign.isReady());
    startProgram({sign.linkPath()}, "[Serial]\nAutoSearchTimeout=200\n");
    ASSERT_TRUE(waitForQuiet(sign, 4));
    // Hidden, so the visibility check after SendPcTime reflects only the clock reply.
    MessageForm->hide();

    // The clock setting of the connection: with seconds, then (older firmware) without.
    clock.current = QDateTime(QDate(2026, 3, 10), QTime(2, 14, 30));
    // The chain's four frames are followed here by a fifth, the clock frame '{'.
    TimeForm->SendPcTime();
    ASSERT_TRUE(waitForQuiet(sign, 5));
    EXPECT_TRUE(log().endsWith(QStringLiteral("Time set.\r\n")));
    EXPECT_TRUE(MessageForm->isVisible());
    EXPECT_TRUE(sign.waitForLog(QRegularExpression(QStringLiteral("^NOTE clock set to 26 03 10 02 14 30 02$"))));

    MessageForm->hide();
    // An older version number makes the next setting use 'J', the sixth frame.
    MainForm->Sign().SignVersionMajor = 2;
    MainForm->Sign().SignVersionMinor = 107;
    MainForm->Sign().SignVersionNumber = 2107;
    TimeForm->SendPcTime();
    ASSERT_TRUE(waitForQuiet(sign, 6));
    EXPECT_EQ(log().count(QStringLiteral("Time set.\r\n")), 2);
    EXPECT_FALSE(MessageForm->isVisible());  // radar type 1: 'j' ends without a pop-up
    EXPECT_EQ(received(sign).mid(4), (QStringList{"{", "J"}));
}

TEST_F(ConnectEndToEnd, ThePortDialogRefusesWhatItCannotUseAndProbesTheChosenPort)
{
    EmulatorProcess sign(QStringLiteral("ident.radar-type = 1\n"));
    ASSERT_TRUE(sign.isReady());
    const QString missing = QStringLiteral("/no/such/port");
    startProgram({missing, sign.linkPath()}, "[Serial]\nAutoSearchTimeout=60000\n");
    DisarmReply();
    SerialForm->show();
    // The dialog shows the timeout that start-up loaded.
    EXPECT_EQ(SerialForm->SerialTimeoutEdit->text(), QStringLiteral("60000"));
    const int listed = SerialForm->SerialComboBox->count();
    ASSERT_GE(listed, 2);
    EXPECT_EQ(SerialForm->SerialComboBox->itemText(listed - 1), sign.linkPath());
    // No entry is selected when the dialog opens, so OK has no port to use.
    EXPECT_EQ(SerialForm->SerialComboBox->currentIndex(), -1);

    // No port chosen: nothing happens.
    SerialForm->SerialTimeoutEdit->setText(QStringLiteral("700"));
    SerialForm->SerialOKClick();
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_TRUE(SerialForm->isVisible());

    // A timeout that is no usable number: refused, nothing stored.
    SerialForm->SerialComboBox->setCurrentIndex(listed - 1);
    // Each of these texts is refused: empty, non-numeric, trailing letters, zero and negative.
    // Neither the memory value nor the ini value changes.
    for (const char* text : {"", "abc", "12x", "0", "-5"}) {
        SCOPED_TRACE(text);
        prompter.shown.clear();
        SerialForm->SerialTimeoutEdit->setText(QString::fromLatin1(text));
        SerialForm->SerialOKClick();
        EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().PortTimeoutError});
        EXPECT_EQ(MainForm->Connection().AutoSearchTimeout, 60000);
        EXPECT_EQ(settingValue(folder, "AutoSearchTimeout"), QStringLiteral("60000"));
    }

    // A port that does not open: the dialog stays, the timeout is kept.
    prompter.shown.clear();
    SerialForm->SerialComboBox->setCurrentIndex(listed - 2);
    SerialForm->SerialTimeoutEdit->setText(QStringLiteral("1500"));
    SerialForm->SerialOKClick();
    EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().CantOpenPort + missing});
    EXPECT_TRUE(SerialForm->isVisible());
    EXPECT_FALSE(MainForm->Connection().PortHandle);
    // PortName takes the chosen port even though it failed to open.
    EXPECT_EQ(MainForm->Connection().PortName, missing + QStringLiteral(":115200,8,N,1"));
    // The timeout is stored before the open fails.
    EXPECT_EQ(settingValue(folder, "AutoSearchTimeout"), QStringLiteral("1500"));
    EXPECT_TRUE(received(sign).isEmpty());

    // The sign's port: probed, the dialog closes and the chain follows.
    prompter.shown.clear();
    SerialForm->SerialComboBox->setCurrentIndex(listed - 1);
    SerialForm->SerialOKClick();
    EXPECT_FALSE(SerialForm->isVisible());
    // The probe waits for the timeout just entered in the dialog.
    EXPECT_EQ(ReplyInterval(), 1500);
    EXPECT_EQ(MainForm->StatusText(), MainForm->Texts().Opening);
    ASSERT_TRUE(waitForQuiet(sign, 4));
    EXPECT_EQ(received(sign), (QStringList{"Y", "N", "A", "T"}));
    EXPECT_TRUE(prompter.shown.empty());
}

// rizu.ini on a full disk: the port and the timeout are used all the same, the old file
// stays, and the log and a box say why it was not written.
TEST_F(ConnectEndToEnd, SettingsThatCannotBeWrittenAreReportedAndTheSignIsStillFound)
{
    FullDisk disk;
    // Skipped instead of failed when a full disk can't be set up.
    if (!disk.ready())
        GTEST_SKIP() << disk.why().toStdString();
    EmulatorProcess sign(QStringLiteral("ident.radar-type = 1\n"));
    ASSERT_TRUE(sign.isReady());
    startProgram({sign.linkPath()}, "[Serial]\nAutoSearchTimeout=60000\n");
    DisarmReply();
    const QByteArray settings = "[Serial]\r\nAutoSearchTimeout=60000\r\nPort=COM9:115200,8,N,1\r\n";
    // Written before the disk is filled, so an old file exists that the failed writes must leave
    // intact.
    disk.write(QStringLiteral("rizu.ini"), settings);
    disk.fill();
    // Makes the program write its settings to the full disk. The test folder is restored once the
    // chain is done.
    ProgramFolder::setPath(disk.path());

    SerialForm->show();
    SerialForm->SerialComboBox->setCurrentIndex(SerialForm->SerialComboBox->count() - 1);
    SerialForm->SerialTimeoutEdit->setText(QStringLiteral("1500"));
    SerialForm->SerialOKClick();
    ASSERT_TRUE(waitForQuiet(sign, 4));
    ProgramFolder::setPath(folder.path());

    EXPECT_EQ(received(sign), (QStringList{"Y", "N", "A", "T"}));
    EXPECT_EQ(MainForm->Connection().AutoSearchTimeout, 1500);
    EXPECT_EQ(disk.read(QStringLiteral("rizu.ini")), settings);
    // Both writes (the timeout, then the port that answered) failed alike.
    ASSERT_FALSE(prompter.texts().isEmpty());
    for (const QString& text : prompter.texts()) {
        // Only the part of SettingsNotSaved before its first '%' is compared, so the reason filled
        // in after it doesn't matter.
        EXPECT_TRUE(text.startsWith(MainForm->Texts().SettingsNotSaved.section(QLatin1Char('%'), 0, 0))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("space"), Qt::CaseInsensitive)) << text.toStdString();
    }
    // Each failed write logs the same text as its box.
    EXPECT_EQ(log().count(prompter.texts().value(0) + QStringLiteral("\r\n")), 2);
}

// The emulator's radar side, spoken to directly with the radar frame of the wire examples.
TEST(SignEmulatorRadar, AnswersTheRadarInformationRequestInARadarFrame)
{
    EmulatorProcess sign(QStringLiteral("radar.info = \"RZV 2.05\\x0ACAP=3\"\n"));
    ASSERT_TRUE(sign.isReady());
    QSerialPort port(sign.linkPath());
    ASSERT_TRUE(port.open(QIODevice::ReadWrite));
    port.setBaudRate(115200);
    port.write(QByteArray("\xF3\x0E\xCE\xE1\xFC", 5));
    QByteArray got;
    // Polls for up to 50 × 100 ms, until the end byte FC arrives.
    for (int i = 0; i < 50 && !got.endsWith('\xFC'); ++i) {
        port.waitForReadyRead(100);
        got += port.readAll();
    }
    // F3, 0E, the text, CRC-16/XMODEM low and high, FC; no byte of it needs escaping here.
    ASSERT_TRUE(got.startsWith(QByteArray("\xF3\x0E" "RZV 2.05\nCAP=3", 16))) << got.toHex(' ').toStdString();
    // 19 = F3 + 0E + 14 text bytes + 2 CRC bytes + FC.
    ASSERT_EQ(got.size(), 19);
    quint16 crc = 0;
    // The CRC runs over bytes 1 to 15, the code and the text, and leaves out the start byte F3.
    for (char c : got.mid(1, 15)) {
        crc ^= static_cast<quint16>(static_cast<quint8>(c) << 8);
        for (int b = 0; b < 8; ++b)
            crc = (crc & 0x8000) ? static_cast<quint16>((crc << 1) ^ 0x1021) : static_cast<quint16>(crc << 1);
    }
    EXPECT_EQ(static_cast<quint8>(got[16]), crc & 0xFF);
    EXPECT_EQ(static_cast<quint8>(got[17]), crc >> 8);
    EXPECT_EQ(sign.frames(Direction::ToSign).value(0).code, QStringLiteral("<0E>"));

    // A wrong CRC gets no answer.
    port.write(QByteArray("\xF3\x0E\xCE\xE2\xFC", 5));
    EXPECT_TRUE(sign.waitForLog(QRegularExpression(QStringLiteral("^RXBAD radar-crc F3 0E CE E2 FC$"))));
    // Still one frame from the sign, which is the answer to the first request.
    EXPECT_EQ(sign.frames(Direction::FromSign).size(), 1);
}

} // namespace
