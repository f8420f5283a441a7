// The receive path against a hostile line: noise, a silent device, a device
// that repeats replies nobody asked for.
#include "app/MainFormTexts.h"
#include "link/ConnectionState.h"
#include "link/ControllerFrame.h"
#include "link/ControllerLink.h"
#include "link/SignState.h"
#include "service/MemoryReadForm.h"
#include "shell/ProgressForm.h"
#include "shell/SerialForm.h"
#include "support/ArmReply.h"
#include "support/EmulatorWindows.h"
#include "support/MainWindowFixture.h"

#include <QTimer>

namespace {

// Runs the event loop with the receive timer on until a test timer of 10 ms
// has beaten `beats` times (bounded); gives the beats and the receive ticks.
struct Pace
{
    int beats = 0;
    int ticks = 0;
};

Pace runIdle(int beats)
{
    Pace pace;
    const QMetaObject::Connection counting =
        QObject::connect(&MainForm->RxTimer, &VclTimer::fired, [&] { ++pace.ticks; });
    QTimer beat;
    beat.setInterval(10);
    QObject::connect(&beat, &QTimer::timeout, [&] { ++pace.beats; });
    beat.start();
    (void)QTest::qWaitFor([&] { return pace.beats >= beats; }, 30000);
    QObject::disconnect(counting);
    return pace;
}

// The idle state: nothing is due, the window answers (a 10 ms timer keeps
// beating) and the receive tick sleeps until bytes come, at most one beat after
// the exchange ended.
void expectIdle()
{
    EXPECT_FALSE(MainForm->Link().ReplyAwaited());
    EXPECT_FALSE(MainForm->Connection().PortSearchActive);
    EXPECT_EQ(MainForm->RxTimer.Interval(), MainForm->Connection().RxIntervalNormal);
    const Pace pace = runIdle(40);
    EXPECT_GE(pace.beats, 40) << "the test timer stopped beating";
    EXPECT_LE(pace.ticks, 1) << "the receive tick beats while idle";
    EXPECT_TRUE(MainForm->RxTimer.Enabled()) << "bytes coming could not wake it";
    EXPECT_FALSE(MainForm->RxTimer.isCounting());
    EXPECT_TRUE(MainForm->Connection().RxScanner.isEmpty());
}

class ReceiveEndToEnd : public EmulatorWindows
{
};

TEST_F(ReceiveEndToEnd, ASilentStoredPortLeavesTheWindowIdle)
{
    EmulatorProcess silent(QString(), {QStringLiteral("--silent")});
    ASSERT_TRUE(silent.isReady());
    const QString portText = silent.linkPath() + QStringLiteral(":115200,8,N,1");
    startProgram({silent.linkPath()}, "[Serial]\nAutoScan=0\nAutoSearchTimeout=300\nPort=" + portText.toUtf8() + "\n");
    ASSERT_TRUE(MainForm->Connection().PortHandle);
    ASSERT_TRUE(QTest::qWaitFor([] { return !ReplyTimerRunning(); }, 10000));
    EXPECT_TRUE(log().contains(QStringLiteral("Communication timeout.\r\n")));
    expectIdle();
}

TEST_F(ReceiveEndToEnd, ASilentPortFromThePortDialogLeavesTheWindowIdle)
{
    EmulatorProcess silent(QString(), {QStringLiteral("--silent")});
    ASSERT_TRUE(silent.isReady());
    startProgram({silent.linkPath()}, "[Serial]\nAutoScan=0\nAutoSearchTimeout=300\nPort=/no/such:115200,8,N,1\n");
    // The search the missing port started finds nothing; then the user picks the port.
    ASSERT_TRUE(QTest::qWaitFor([] { return !MainForm->Connection().PortSearchActive; }, 15000));
    SerialForm->SerialComboBox->setCurrentIndex(SerialForm->SerialComboBox->findText(silent.linkPath()));
    SerialForm->SerialTimeoutEdit->setText(QStringLiteral("300"));
    MainForm->Connection().AutoScan = false;
    SerialForm->SerialOKClick();
    ASSERT_TRUE(MainForm->Connection().PortSearchActive);
    ASSERT_TRUE(QTest::qWaitFor([] { return !ReplyTimerRunning(); }, 10000));
    expectIdle();
}

TEST_F(ReceiveEndToEnd, TheProgramConnectsAndReadsItsSignThroughLineNoise)
{
    EmulatorProcess sign(QStringLiteral("ident.radar-type = 1\nmemory.0x010 = 11 22 33\n"),
                         {QStringLiteral("--fault"), QStringLiteral("noise 96")});
    ASSERT_TRUE(sign.isReady());
    const QString portText = sign.linkPath() + QStringLiteral(":115200,8,N,1");
    startProgram({sign.linkPath()}, "[Serial]\nAutoScan=0\nAutoSearchTimeout=3000\nPort=" + portText.toUtf8() + "\n");
    ASSERT_TRUE(waitForQuiet(sign, 4));
    EXPECT_EQ(received(sign), (QStringList{"Y", "N", "A", "T"}));
    EXPECT_EQ(MainForm->Sign().RadarTypeText, MainForm->Texts().Radar1);
    EXPECT_FALSE(log().contains(QStringLiteral("timeout")));
    EXPECT_TRUE(log().contains(QStringLiteral("Unawaited replies dropped")));
    EXPECT_TRUE(sign.logLines(QStringLiteral("FAULT")).size() >= 4);

    // And reads its memory.
    QByteArray block;
    MainForm->Link().readMemory(
        0x010, [&](const uint8_t* b, int length) { block = QByteArray(reinterpret_cast<const char*>(b), length); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !block.isEmpty(); }, 10000));
    EXPECT_EQ(block.mid(2, 3), QByteArray("\x11\x22\x33"));
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(ReceiveEndToEnd, AnAwaitedReplyThatPausesInsideItsFrameIsWaitedFor)
{
    // A serial adapter's pause, longer than the silence after which a frame
    // that nothing awaits is given up.
    EmulatorProcess sign(QStringLiteral("ident.radar-type = 1\n"),
                         {QStringLiteral("--fault"), QStringLiteral("split 300 cmd=N once")});
    ASSERT_TRUE(sign.isReady());
    const QString portText = sign.linkPath() + QStringLiteral(":115200,8,N,1");
    startProgram({sign.linkPath()}, "[Serial]\nAutoScan=0\nAutoSearchTimeout=3000\nPort=" + portText.toUtf8() + "\n");
    ASSERT_TRUE(waitForQuiet(sign, 4));
    EXPECT_EQ(received(sign), (QStringList{"Y", "N", "A", "T"}));
    int splits = 0;
    for (const EmulatorProcess::LogLine& line : sign.logLines(QStringLiteral("FAULT")))
        splits += line.rest.startsWith(QStringLiteral("applied split")) ? 1 : 0;
    EXPECT_EQ(splits, 1);
    EXPECT_EQ(MainForm->Sign().RadarTypeText, MainForm->Texts().Radar1);
    EXPECT_FALSE(log().contains(QStringLiteral("Incomplete frame dropped")));
    EXPECT_FALSE(log().contains(QStringLiteral("timeout")));
    EXPECT_TRUE(prompter.shown.empty());
}

class ReceiveTickTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        MainForm->Connection().RxClockMs = MonotonicMs;
    }
};

TEST_F(ReceiveTickTest, AStrayPartialFrameIsDroppedByTheIdleTickWhichStaysIdle)
{
    port.queueRead(QByteArray("\xAA\xFF\x01\x02", 4));
    MainForm->RxTimer.setEnabled(true);
    const int readsBefore = port.readCount();
    const Pace pace = runIdle(40);
    MainForm->RxTimer.setEnabled(false);
    EXPECT_TRUE(MainForm->Connection().RxScanner.isEmpty());
    EXPECT_FALSE(MainForm->Link().ReplyAwaited());
    EXPECT_GE(pace.beats, 40);
    // One tick takes what is there, the frame's bytes, then a read that found nothing; then it sleeps.
    EXPECT_EQ(pace.ticks, 1);
    EXPECT_EQ(port.readCount() - readsBefore, 2);
}

// A box that runs its own event loop for a while, as a real one does.
class ModalPrompter : public FakePrompter
{
public:
    void message(const QString& text, const QString& title, Icon icon) override
    {
        maxDepth = std::max(maxDepth, ++depth);
        FakePrompter::message(text, title, icon);
        QTest::qWait(100);
        --depth;
    }
    int depth = 0;
    int maxDepth = 0;
};

TEST_F(ReceiveTickTest, ADeviceRepeatingARepliesNeverNestsBoxes)
{
    // 'n' of a firmware the program is too old for, then 'a' over and over.
    MainForm->Texts().ObsoleteVersion = QStringLiteral("6");
    QByteArray ident(1, 'n');
    ident += QByteArray(16, 'S') + QByteArray("\x06\x00\x01\x00\x00\x00\x00", 7);
    ArmReply('n');
    port.queueRead(*buildControllerFrame(ident) + '\n');
    const QByteArray a = *buildControllerFrame(QByteArray(1, 'a') + QByteArray(41, '\0')) + '\n';
    for (int i = 0; i < 300; ++i) {
        port.queueRead(a);
        port.queueEmptyReads(1);
    }
    {
        ModalPrompter modal;  // in place of the fixture's prompter while it lives
        MainForm->RxTimer.setEnabled(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return port.pendingReads() == 0; }, 60000));
        QTest::qWait(300);
        MainForm->RxTimer.setEnabled(false);
        EXPECT_EQ(modal.maxDepth, 1);
        EXPECT_EQ(modal.texts().count(MainForm->Texts().ObsoleteTavenorMsg), 1);
    }
    Services::setPrompter(&prompter);
    EXPECT_TRUE(log().contains(QStringLiteral("Unawaited replies dropped")));
    EXPECT_EQ(port.written().count(*buildControllerFrame("A")), 1);
}

} // namespace
