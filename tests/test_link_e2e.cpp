// The program's link against the sign emulator over a pseudo-terminal.
#include "app/MainFormTexts.h"
#include "link/ConnectionState.h"
#include "link/ControllerLink.h"
#include "link/SerialPort.h"
#include "support/ArmReply.h"
#include "support/EmulatorProcess.h"
#include "support/MainWindowFixture.h"

#include <QTest>

namespace {

class LinkEndToEnd : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        setSerialPortOpener(nullptr); // the real serial port from here on
        ASSERT_TRUE(emulator.isReady()) << emulator.errorString().toStdString();
        MainForm->Connection().PortHandle = OpenSerialPort(emulator.linkPath() + QStringLiteral(":115200,8,N,1"));
        ASSERT_TRUE(MainForm->Connection().PortHandle);
        MainForm->RxTimer.setInterval(5);
        MainForm->RxTimer.setEnabled(true);
    }

    // Reads 16 bytes of sign memory through the read slot; true when the block came.
    bool readMemory(int timeoutMs)
    {
        const int before = blocks;
        SetReplyInterval(timeoutMs);
        MainForm->Link().readMemory(0x20, [this](const uint8_t* block, int length) {
            if (length == 18 && block[0] == 0x20 && block[1] == 0x00 && block[2] == 0xAB)
                ++blocks;
        });
        return QTest::qWaitFor([&] { return blocks > before || !ReplyTimerRunning(); }, timeoutMs + 3000) &&
               blocks > before;
    }

    EmulatorProcess emulator{QStringLiteral("memory.0x020 = AB CD\n")};
    int blocks = 0;
};

TEST_F(LinkEndToEnd, OpensTheLineAsTheSignExpectsAndGetsTheProbeAnswer)
{
    ASSERT_TRUE(MainForm->Link().SendRequest(QByteArray("Y"), 'y', 2000));
    // The emulator reads the line settings when the first bytes come.
    EXPECT_TRUE(emulator.waitForLog(QRegularExpression(QStringLiteral("^LINE 115200 8N1$"))));
    // The answer 'y' is taken: the identification request follows it.
    ASSERT_TRUE(emulator.waitForFrames(EmulatorProcess::Direction::ToSign, 2));
    const auto received = emulator.frames(EmulatorProcess::Direction::ToSign);
    EXPECT_EQ(received[0].bytes, QByteArray("\xAA\x05\x59", 3) + received[0].bytes.mid(3, 1) + QByteArray("\x0D"));
    EXPECT_EQ(received[1].code, QStringLiteral("N"));
    EXPECT_EQ(emulator.frames(EmulatorProcess::Direction::FromSign).value(0).code, QStringLiteral("y"));
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(LinkEndToEnd, FaultsAreRejectedAndTheLinkRecovers)
{
    struct Case
    {
        const char* fault;
        bool accepted; // the faulty reply itself
    };
    const Case cases[] = {
        {"silent once", false},      {"bad-crc once", false},     {"no-lf once", false},
        {"split 300 once", true},    {"garbage 00FF55F3 once", true}, {"garbage 0055 once", true},
        {"garbage AAAAF3AAFF once", true},
        {"double once", true},       {"delay 400 once", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        prompter.shown.clear();
        ASSERT_TRUE(emulator.sendControl(QStringLiteral("fault ") + QString::fromLatin1(c.fault)));
        EXPECT_EQ(readMemory(1500), c.accepted);
        if (!c.accepted) {
            // The box comes after the timeout handler has returned.
            EXPECT_TRUE(QTest::qWaitFor([] { return MainForm->Prompts().pendingCount() == 0; }, 2000));
            EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().PopupTimeout});
        }
        // The next exchange goes through.
        if (!MainForm->RxTimer.Enabled() && !MainForm->RxTimer2.Enabled())
            MainForm->RxTimer.setEnabled(true);
        EXPECT_TRUE(readMemory(1500));
    }
    EXPECT_EQ(log().count(QStringLiteral("Communication timeout.")), 3);
}

TEST_F(LinkEndToEnd, AHangUpIsSurvived)
{
    ASSERT_TRUE(readMemory(1500));
    ASSERT_TRUE(emulator.sendControl(QStringLiteral("hangup")));
    EXPECT_FALSE(readMemory(500));
    EXPECT_TRUE(QTest::qWaitFor([] { return !MainForm->Connection().PortHandle || !MainForm->Connection().PortHandle->isOpen(); }, 3000));
    // The port error is logged once, and the window goes on ticking.
    QTest::qWait(300);
    EXPECT_EQ(log().count(QStringLiteral("Serial Rx Error")) + log().count(QStringLiteral("Serial Tx Error")), 1);
    EXPECT_TRUE(MainForm->RxTimer.Enabled());
    EXPECT_FALSE(readMemory(300));
}

} // namespace
