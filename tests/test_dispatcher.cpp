#include "link/ControllerFrame.h"
#include "link/RadarPages.h"
#include "support/MainWindowFixture.h"

#include <QStatusBar>

#include <array>

namespace {

// A reply as the sign sends it: the frame and its line feed.
QByteArray reply(QByteArray payload, bool lineFeed = true)
{
    QByteArray frame = *buildControllerFrame(payload);
    if (lineFeed)
        frame.append('\n');
    return frame;
}

QByteArray memoryBlock(uint8_t fill)
{
    QByteArray payload(1, ']');
    payload.append('\x10').append('\x00');
    payload.append(QByteArray(16, static_cast<char>(fill)));
    return payload;
}

class DispatcherTest : public MainWindowFixture
{
protected:
    // Arms the read slot and records the blocks it receives.
    void armRead()
    {
        MainForm->MemoryReadAddress = 0x10;  // the address of memoryBlock()
        MainForm->CallbackPending = 1;
        MainForm->ReadCallback = [this](const uint8_t* block, int length) {
            blocks.append(QByteArray(reinterpret_cast<const char*>(block), length));
        };
    }

    QList<QByteArray> blocks;
};

TEST_F(DispatcherTest, CollectsOneFrameAndHandsItOn)
{
    struct Case
    {
        const char* what;
        std::vector<QByteArray> reads; // one entry per read of the first tick; empty = an empty read
        int ticks;
        int handled;           // blocks the read slot received
        QByteArray bufferLeft; // RxBuffer after the last tick
    };
    const QByteArray frame = reply(memoryBlock(0x42));
    const QByteArray garbage("\x01\x02\x55", 3);
    const Case cases[] = {
        {"whole frame in one read", {frame}, 1, 1, {}},
        {"frame split within one tick", {frame.left(7), frame.mid(7)}, 1, 1, {}},
        {"garbage before the frame", {garbage + frame}, 1, 1, {}},
        {"two frames in one read: the second is lost", {frame + reply(memoryBlock(0x43))}, 1, 1, {}},
        {"line feed missing: dropped", {frame.chopped(1)}, 1, 0, {}},
        {"partial frame waits for the next tick", {frame.left(10)}, 1, 0, frame.left(10)},
        {"garbage then the start of a frame", {garbage + QByteArray("\xAA\x05\x6E", 3)}, 1, 0,
         QByteArray("\xAA\x05\x6E", 3)},
        {"bad CRC: dropped", {QByteArray(frame).replace(frame.size() - 3, 1, "\x00")}, 1, 0, {}},
        {"only garbage", {garbage}, 1, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        blocks.clear();
        MainForm->RxBuffer.clear();
        MainForm->RxLength = 0;
        armRead();
        MainForm->TimeOut.Tag = ']';
        MainForm->TimeOut.setEnabled(true);
        for (const QByteArray& bytes : c.reads)
            bytes.isEmpty() ? port.queueEmptyReads() : port.queueRead(bytes);
        port.queueEmptyReads(4);
        for (int i = 0; i < c.ticks; ++i)
            MainForm->RxTimerTimer();
        EXPECT_EQ(blocks.size(), c.handled);
        if (c.handled) {
            EXPECT_EQ(blocks[0], memoryBlock(0x42).mid(1));
            EXPECT_FALSE(MainForm->TimeOut.Enabled());
            EXPECT_EQ(MainForm->TimeOut.Tag, 0);
            EXPECT_EQ(MainForm->StatusText(), MainForm->StatusFinish);
        } else {
            EXPECT_TRUE(MainForm->TimeOut.Enabled());
        }
        EXPECT_EQ(MainForm->RxBuffer, c.bufferLeft);
        EXPECT_EQ(MainForm->RxLength, static_cast<uint32_t>(c.bufferLeft.size()));
        EXPECT_TRUE(MainForm->RxTimer.Enabled());
        std::array<uint8_t, 8192> unread{};
        while (port.pendingReads() > 0) // what a case left unread
            port.read(unread.data(), static_cast<int>(unread.size()), 0);
    }
}

TEST_F(DispatcherTest, AFrameCompletedByALaterTickIsHandled)
{
    armRead();
    const QByteArray frame = reply(memoryBlock(0x42));
    port.queueRead(frame.left(10));
    port.queueEmptyReads(4);
    MainForm->RxTimerTimer();
    EXPECT_TRUE(blocks.isEmpty());
    port.queueRead(frame.mid(10));
    MainForm->RxTimerTimer();
    ASSERT_EQ(blocks.size(), 1);
    EXPECT_EQ(MainForm->RxLength, 0u);
}

TEST_F(DispatcherTest, ReadsStopOnceTheFrameIsInAndAnIdleTickDoesNotWait)
{
    armRead();
    MainForm->TimeOut.Tag = ']';
    MainForm->TimeOut.setEnabled(true);
    port.queueRead(reply(memoryBlock(1)));
    port.queueRead(QByteArray("late"));
    MainForm->RxTimerTimer();
    // The frame, then one look at what is already there; no waiting for four empty reads.
    EXPECT_EQ(port.readTimeouts(), (QList<int>{50, 0}));
    EXPECT_EQ(MainForm->RxTimer.Interval(), MainForm->RxIntervalNormal);

    // Nothing awaited: one read that does not wait.
    MainForm->RxTimerTimer();
    port.queueEmptyReads(1);
    MainForm->RxTimerTimer();
    EXPECT_EQ(port.readTimeouts().mid(2), (QList<int>{0, 0}));
}

TEST_F(DispatcherTest, ATickThatNeverEndsIsBounded)
{
    for (int i = 0; i < 40; ++i)
        port.queueRead(QByteArray(4096, '\x01'));
    MainForm->TimeOut.setEnabled(true);
    MainForm->RxTimerTimer();
    EXPECT_LE(static_cast<int>(MainForm->TickRxCount), TMainForm::RxBufferCap);
    EXPECT_GT(port.pendingReads(), 0);
    EXPECT_EQ(MainForm->RxLength, 0u);
    EXPECT_TRUE(MainForm->RxTimer.Enabled());
}

TEST_F(DispatcherTest, RadarFramesGoToTheSecondTimer)
{
    port.queueRead(QByteArray("\x00\xF3\x19\x01\xFC", 5) + reply(memoryBlock(1)));
    MainForm->RxTimerTimer();
    EXPECT_FALSE(MainForm->RxTimer.Enabled());
    EXPECT_TRUE(MainForm->RxTimer2.Enabled());
    EXPECT_EQ(MainForm->RxTimer2.Interval(), MainForm->RxIntervalNormal);
    EXPECT_EQ(static_cast<uint8_t>(MainForm->RxBuffer[0]), 0xF3);
    EXPECT_EQ(MainForm->RadarFrameLength, MainForm->RxLength);
}

TEST_F(DispatcherTest, GenericHandlingOfTheAwaitedCode)
{
    struct Case
    {
        const char* what;
        QByteArray payload;
        int tagBefore;
        bool timeoutRunsAfter;
        bool finishShown;
    };
    const Case cases[] = {
        {"awaited code stops the timeout", QByteArray("g"), 'g', false, true},
        {"'v' stops it whatever the tag", QByteArray("v"), 'x', false, false},
        {"another code leaves it running", QByteArray("g"), 'a', true, false},
        {"empty payload matches a tag of 0", QByteArray(), 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MainForm->SetStatusText(QStringLiteral("before"));
        MainForm->TimeOut.Tag = c.tagBefore;
        MainForm->TimeOut.setEnabled(true);
        port.queueRead(reply(c.payload));
        MainForm->RxTimerTimer();
        EXPECT_EQ(MainForm->TimeOut.Enabled(), c.timeoutRunsAfter);
        EXPECT_EQ(MainForm->TimeOut.Tag, c.timeoutRunsAfter ? c.tagBefore : 0);
        EXPECT_EQ(MainForm->StatusText(), c.finishShown ? MainForm->StatusFinish : QStringLiteral("before"));
    }
}

TEST_F(DispatcherTest, MemoryReplyRouting)
{
    // A closure that replaces its own slot while it runs.
    int calls = 0;
    MainForm->MemoryReadAddress = 0x10;
    MainForm->CallbackPending = 1;
    MainForm->ReadCallback = [&](const uint8_t*, int length) {
        ++calls;
        EXPECT_EQ(length, 18);
        MainForm->ReadCallback = [](const uint8_t*, int) {};
    };
    port.queueRead(reply(memoryBlock(7)));
    MainForm->RxTimerTimer();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(MainForm->ReadCallback); // cleared after the call
    EXPECT_EQ(MainForm->CallbackPending, 0);

    // Pending without a closure: logged and reported.
    MainForm->MemoryReadAddress = 0x10;
    MainForm->CallbackPending = 1;
    port.queueRead(reply(memoryBlock(7)));
    MainForm->RxTimerTimer();
    EXPECT_EQ(MainForm->CallbackPending, 0);
    EXPECT_EQ(prompter.texts(), QStringList{MainForm->InternalErrorMsg});
    EXPECT_TRUE(log().contains(QStringLiteral("Internal error: no callback function set ('[')'\r\n")));

    // A write sequence: the acknowledge slot stays set and the closure re-arms the flag.
    int acks = 0;
    MainForm->CallbackPending = 1;
    MainForm->AckCallback = [&] {
        if (++acks == 1)
            MainForm->CallbackPending = 1;
    };
    port.queueRead(reply(QByteArray(")")));
    MainForm->RxTimerTimer();
    port.queueRead(reply(QByteArray(")")));
    MainForm->RxTimerTimer();
    EXPECT_EQ(acks, 2);
    EXPECT_TRUE(MainForm->AckCallback);
    EXPECT_EQ(MainForm->CallbackPending, 0);
}

TEST_F(DispatcherTest, ChainEndRouting)
{
    for (const char code : {'n', 'p'}) {
        SCOPED_TRACE(code);
        int ends = 0;
        MainForm->ChainCallbackPending = 1;
        MainForm->AckCallback = [&] { ++ends; };
        port.queueRead(reply(QByteArray(1, code)));
        MainForm->RxTimerTimer();
        EXPECT_EQ(ends, 1);
        EXPECT_FALSE(MainForm->AckCallback);
        EXPECT_EQ(MainForm->ChainCallbackPending, 0);

        MainForm->ChainCallbackPending = 1;
        port.queueRead(reply(QByteArray(1, code)));
        MainForm->RxTimerTimer();
        EXPECT_TRUE(log().contains(QStringLiteral("Internal error: no callback function set ('%1')\r\n")
                                       .arg(QLatin1Char(code))));
    }
}

class TimeoutTest : public MainWindowFixture
{
protected:
    void fire(int tag)
    {
        MainForm->TimeOut.Tag = tag;
        MainForm->TimeOut.setEnabled(true);
        MainForm->TimeOutTimer();
    }
};

TEST_F(TimeoutTest, EachBranchReportsAndResets)
{
    struct Case
    {
        const char* what;
        int tag;
        std::function<void()> before;
        const char* logLine;
        std::function<QString()> box; // empty: no box
        int intervalAfter;
    };
    TMainForm* f = MainForm;
    const Case cases[] = {
        {"communication", 'a', [] {}, "Communication timeout.\r\n", [f] { return f->PopupTimeout; }, 2000},
        {"nothing particular awaited", 0, [] {}, "Communication timeout.\r\n", [f] { return f->PopupTimeout; }, 2000},
        {"modem read is no firmware update", 'w', [] {}, "Communication timeout.\r\n",
         [f] { return f->PopupTimeout; }, 2000},
        {"firmware update", 'w', [f] { f->FirmwareUpdateRequested = 1; }, "Controller firmware update timeout ('w')\r\n",
         [f] { return f->FirmError + QStringLiteral(": time out"); }, 2000},
        {"clock with seconds", '}', [] {}, "Time zone set timeout.\r\n", [f] { return f->PopupTimeout; }, 2000},
        {"radar bootloader entry", 1, [] {}, "Controller fimrware update timeout ('0x01')\r\n",
         [f] { return f->PopupTimeout; }, 2000},
        {"radar page write", 2, [] {}, "Radar fimrware update timeout ('0x02')\r\n", [f] { return f->PopupTimeout; },
         2000},
        {"collector download: no radar retries", 'x', [f] { f->DataCollectorCode = QStringLiteral("S"); },
         "Data download timeout ('x')\r\n", [f] { return f->DownloadInterrupted; }, 2000},
        {"manual port timeout ends the search", 'y', [f] { f->AutoScan = false; f->AutoSearchTimeout = 3000; },
         "Sign search aborted ('y')\r\n", [f] { return f->SignNotFoundMsg; }, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompter.shown.clear();
        MainForm->TimeOut.setInterval(1234);
        MainForm->CallbackPending = 1;
        MainForm->ChainCallbackPending = 1;
        MainForm->ReadCallback = [](const uint8_t*, int) {};
        MainForm->FailCallback = [] {};
        c.before();
        const int purges = port.purgeCount();
        fire(c.tag);
        EXPECT_EQ(port.purgeCount(), purges + 1);
        EXPECT_FALSE(MainForm->TimeOut.Enabled());
        EXPECT_EQ(MainForm->TimeOut.Tag, 0);
        EXPECT_EQ(MainForm->TimeOut.Interval(), c.intervalAfter);
        EXPECT_TRUE(log().endsWith(QString::fromLatin1(c.logLine)));
        EXPECT_EQ(prompter.texts(), QStringList{c.box()});
        EXPECT_TRUE(MainForm->FailCallback); // never touched
        MainForm->FirmwareUpdateRequested = 0;
        MainForm->DataCollectorCode.clear();
        MainForm->AutoScan = true;
    }
    // The chain state is back at rest after a communication timeout.
    MainForm->ParamFormRead = true;
    MainForm->StoreReadByUser = true;
    MainForm->CallbackPending = 1;
    MainForm->AckCallback = [] {};
    fire('t');
    EXPECT_FALSE(MainForm->ParamFormRead);
    EXPECT_FALSE(MainForm->StoreReadByUser);
    EXPECT_EQ(MainForm->CallbackPending, 0);
    EXPECT_FALSE(MainForm->AckCallback);
}

TEST_F(TimeoutTest, RadarPagesAreRetriedFiveTimesThenTheDownloadTimesOut)
{
    MainForm->DataCollectorCode = QStringLiteral("H");
    MainForm->RadarPage = 12;
    for (int i = 0; i < 5; ++i) {
        fire('x');
        EXPECT_TRUE(MainForm->TimeOut.Enabled());
        EXPECT_EQ(MainForm->TimeOut.Tag, 'x');
    }
    EXPECT_EQ(MainForm->PageRetries, 5);
    EXPECT_EQ(log().count(QStringLiteral("Download++\r\n")), 5);
    EXPECT_TRUE(prompter.shown.empty());
    fire('x');
    EXPECT_FALSE(MainForm->TimeOut.Enabled());
    EXPECT_EQ(prompter.texts(), QStringList{MainForm->DownloadInterrupted});
    EXPECT_TRUE(MainForm->GridRedrawOn);
}

TEST_F(TimeoutTest, ANoisyStartByteDoesNotHoldTheBuffer)
{
    MainForm->RxBuffer = QByteArray("\xAA\xFF\x01", 3);
    MainForm->RxLength = 3;
    fire('a');
    EXPECT_EQ(MainForm->RxLength, 0u);
    EXPECT_TRUE(MainForm->RxBuffer.isEmpty());
}

TEST(RadarPageRequest, CountNeverZeroNorBeyondTheLastPage)
{
    const struct
    {
        int page;
        bool multi;
        int perRequest;
        QByteArray expected;
    } cases[] = {
        {12, false, 5, QByteArray("\x11\x0C\x00", 3)},
        {0x0123, true, 5, QByteArray("\x23\x23\x01\x05", 4)},
        {2045, true, 5, QByteArray("\x23\xFD\x07\x03", 4)},
        {2047, true, 5, QByteArray("\x23\xFF\x07\x01", 4)},
        {10, true, 0, QByteArray("\x23\x0A\x00\x01", 4)},
        {10, true, 300, QByteArray("\x23\x0A\x00\xFF", 4)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RadarPageRequest(c.page, c.multi, c.perRequest), c.expected) << c.page;
}

} // namespace
