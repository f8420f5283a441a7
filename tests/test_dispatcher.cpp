/*
 * Exercises the main window's receive tick (RxTimerTimer) and reply timeout (TimeOutTimer) against
 * the fixture's scripted serial port. Bytes queued with port.queueRead are read by a tick and
 * split into frames by RxScanner. Each frame is matched against the tag set by ArmReply, and a
 * match reaches the exchange's slots OnBlock, OnAck or OnChainEnd. The fixture clock nowMs is
 * advanced by hand, so held partial frames and the once-a-second log summary can be driven without
 * waiting. The timeout tests arm a tag, run the timeout directly and check its log line, its box
 * (shown only once showPrompts runs) and that the slots it armed are cleared.
 */
#include "app/MainFormTexts.h"
#include "data/StatisticsDownload.h"
#include "data/StatisticsGrid.h"
#include "link/ConnectionState.h"
#include "link/ControllerFrame.h"
#include "link/ControllerLink.h"
#include "link/FrameScanner.h"
#include "link/SignState.h"
#include "link/TimeoutRoute.h"
#include "service/FirmwareUploadState.h"
#include "service/RadarCodes.h"
#include "service/RadarUnitLink.h"
#include "support/ArmReply.h"
#include "support/ControllerBytes.h"
#include "support/MainWindowFixture.h"

#include <QStatusBar>

#include <array>

namespace {

// The block at the address armRead() awaits.
QByteArray memoryBlock(uint8_t fill)
{
    // The payload is 16 bytes of `fill` at address 0x10. MemoryReplyRouting sees OnBlock called
    // with length 18, and the first case below expects the handed-on block to equal this block
    // minus its first byte, so memoryBlockOf yields 19 bytes here.
    return memoryBlockOf(0x10, QByteArray(16, static_cast<char>(fill)));
}

// Fixture for the tick tests: armRead prepares an awaited memory read and `blocks` collects what
// the read slot is given.
class DispatcherTest : public MainWindowFixture
{
protected:
    // Arms the read slot, recording the blocks it receives, and awaits the block.
    void armRead()
    {
        // Must match the 0x10 that memoryBlock() builds its blocks for; the two are always used
        // together.
        MainForm->Link().Exchange().MemoryReadAddress = 0x10;  // the address of memoryBlock()
        // Copies each block so the cases can compare its bytes after the tick has returned.
        MainForm->Link().Exchange().OnBlock = [this](const uint8_t* block, int length) {
            blocks.append(QByteArray(reinterpret_cast<const char*>(block), length));
        };
        // ']' is the tag these tests arm for a memory read reply.
        ArmReply(']');
    }

    // Every block OnBlock received, in order; tests that loop over cases clear it at the start of
    // each case.
    QList<QByteArray> blocks;
};

// How frames are found among junk is the scanner's; here, what the tick makes of them.
TEST_F(DispatcherTest, HandsTheAwaitedReplyOnAndKeepsWhatIsStillToCome)
{
    struct Case
    {
        const char* what;
        std::vector<QByteArray> reads;  // what the port holds at the first tick, one read each
        qint64 silenceMs;               // then this much silence and a second tick
        int handled;                    // blocks the read slot received
        qsizetype held;                 // bytes the scanner still holds at the end
    };
    // The one awaited reply used by every case, wrapped as a frame on the line.
    const QByteArray frame = frameOf(memoryBlock(0x42));
    // The second case cuts the frame after byte 7. The third appends a second complete frame that
    // nothing awaits, and it is dropped, not held. The fourth removes the final byte, so after
    // 1000 ms of silence all frame.size() - 1 bytes are still held.
    const Case cases[] = {
        {"whole frame in one read", {frame}, 0, 1, 0},
        {"frame split over two reads", {frame.left(7), frame.mid(7)}, 0, 1, 0},
        {"a second block nobody awaits", {frame + frameOf(memoryBlock(0x43))}, 0, 1, 0},
        // The rest of an awaited reply may come late (adapters pause); the exchange's timeout ends the wait.
        {"line feed missing: kept while the reply is awaited", {frame.chopped(1)}, 1000, 0, frame.size() - 1},
    };
    // Each case starts from an empty scanner and an empty `blocks`, so nothing carries over from
    // the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        blocks.clear();
        MainForm->Connection().RxScanner.clear();
        armRead();
        for (const QByteArray& bytes : c.reads)
            port.queueRead(bytes);
        // The empty read is how the scripted port says it has nothing more, which ends the first
        // tick.
        port.queueEmptyReads(1);
        MainForm->RxTimerTimer();
        // Silence between the two ticks; only the fourth case sets it, to show that a held partial
        // reply outlasts a second while it is still awaited.
        nowMs += c.silenceMs;
        MainForm->RxTimerTimer();
        EXPECT_EQ(blocks.size(), c.handled);
        // Once the awaited reply is handled, the timeout stops, nothing is awaited and the status
        // bar shows the finish text.
        if (c.handled) {
            // The read slot is given the block without its first byte.
            EXPECT_EQ(blocks[0], memoryBlock(0x42).mid(1));
            EXPECT_FALSE(ReplyTimerRunning());
            EXPECT_EQ(AwaitedReply(), 0);
            EXPECT_EQ(MainForm->StatusText(), MainForm->Texts().StatusFinish);
        } else {
            EXPECT_TRUE(ReplyTimerRunning());
        }
        // In every case RxLength is back to 0, the tick's timer stays enabled and each queued read
        // has been taken.
        EXPECT_EQ(MainForm->Connection().RxScanner.size(), c.held);
        EXPECT_EQ(MainForm->Connection().RxLength, 0u);
        EXPECT_TRUE(MainForm->RxTimer.Enabled());
        EXPECT_EQ(port.pendingReads(), 0);
    }
}

// A frame whose first 10 bytes come in one tick and the rest 150 ms later is joined and handed on
// once.
TEST_F(DispatcherTest, AFrameCompletedByALaterTickIsHandled)
{
    armRead();
    const QByteArray frame = frameOf(memoryBlock(0x42));
    port.queueRead(frame.left(10));
    port.queueEmptyReads(1);
    MainForm->RxTimerTimer();
    // The first tick alone must not hand on the incomplete frame.
    EXPECT_TRUE(blocks.isEmpty());
    nowMs += 150;
    port.queueRead(frame.mid(10));
    MainForm->RxTimerTimer();
    ASSERT_EQ(blocks.size(), 1);
    // The joined frame is consumed whole, leaving the scanner empty.
    EXPECT_TRUE(MainForm->Connection().RxScanner.isEmpty());
}

TEST_F(DispatcherTest, ATickTakesWhatIsThereAndReturns)
{
    // A noisy line while a reply is due: each tick reads until the port has
    // nothing more, dispatches, and is done; the reply behind the noise is found.
    armRead();
    // Fifty 5-byte reads of noise come ahead of the awaited frame.
    for (int i = 0; i < 50; ++i)
        port.queueRead(QByteArray("\x01\xAA\xF3\x00\x55", 5));
    port.queueRead(frameOf(memoryBlock(1)));
    port.queueEmptyReads(1);
    // Queued behind the empty read, so the first tick must stop before reaching it.
    port.queueRead(QByteArray("later"));
    const int readsBefore = port.readCount();
    MainForm->RxTimerTimer();
    // 52 reads: 50 of noise, 1 with the frame and the empty one that ends the tick.
    EXPECT_EQ(port.readCount() - readsBefore, 52);
    EXPECT_EQ(port.pendingReads(), 1) << "what was not there yet is left for the next tick";
    // The second tick comes StaleMs later; only then is the handed-on block counted.
    nowMs += FrameScanner::StaleMs;
    MainForm->RxTimerTimer();
    EXPECT_EQ(blocks.size(), 1);

    // Nothing awaited and nothing there: one read.
    const int idleBefore = port.readCount();
    MainForm->RxTimerTimer();
    EXPECT_EQ(port.readCount() - idleBefore, 1);
    EXPECT_EQ(MainForm->RxTimer.Interval(), MainForm->Connection().RxIntervalNormal);
}

// 40 reads of 4096 bytes is 163840 bytes. One tick takes no more than 64 KiB of it (TickRxCount),
// leaves the rest in the port and keeps its timer enabled.
TEST_F(DispatcherTest, AFloodIsTakenInBoundedBites)
{
    for (int i = 0; i < 40; ++i)
        port.queueRead(QByteArray(4096, '\x01'));
    // Tag 0 awaits nothing particular, so none of the flood is held in the scanner.
    ArmReply(0);
    MainForm->RxTimerTimer();
    EXPECT_LE(static_cast<int>(MainForm->Connection().TickRxCount), 64 * 1024);
    EXPECT_GT(port.pendingReads(), 0);
    EXPECT_TRUE(MainForm->Connection().RxScanner.isEmpty());
    EXPECT_TRUE(MainForm->RxTimer.Enabled());
}

TEST_F(DispatcherTest, APartialFrameThatNothingAwaitsIsDroppedByTheIdleTick)
{
    // Three bytes of a frame that never completes, read while no reply is awaited.
    port.queueRead(QByteArray("\xAA\xFF\x01", 3));
    MainForm->RxTimerTimer();
    // Dropped by the same tick instead of being kept for a later one.
    EXPECT_TRUE(MainForm->Connection().RxScanner.isEmpty());
    EXPECT_FALSE(MainForm->Link().ReplyAwaited());
}

TEST_F(DispatcherTest, UnawaitedRepliesChangeNothingAndAreCountedInTheLog)
{
    // -1 means no reply awaited at all; 'n' means a reply is awaited, but not the 'y' that comes.
    for (const int tag : {-1, int('n')}) {
        SCOPED_TRACE(tag);
        if (tag >= 0)
            ArmReply(tag);
        else
            DisarmReply();
        // Snapshots of the settings file, the port's writes and the log lines, so the case can
        // show that the unawaited frames changed none of them.
        const QByteArray settingsBefore = folder.read(QStringLiteral("rizu.ini"));
        const int writesBefore = static_cast<int>(port.writes().size());
        const int linesBefore = static_cast<int>(log().count(QStringLiteral("Unawaited replies dropped")));
        // 200 frames of 'y' in a single read.
        QByteArray flood;
        for (int i = 0; i < 200; ++i)
            flood += frameOf(QByteArray("y"));
        port.queueRead(flood);
        MainForm->RxTimerTimer();
        EXPECT_EQ(folder.read(QStringLiteral("rizu.ini")), settingsBefore);
        EXPECT_EQ(port.writes().size(), writesBefore);
        // The reply timeout keeps running only when a reply was awaited, and the flood does not
        // stop it.
        EXPECT_EQ(ReplyTimerRunning(), tag >= 0);
        // The first drop in a second is logged at once, with a count of 1 and the last code.
        EXPECT_TRUE(log().endsWith(QStringLiteral("Unawaited replies dropped: 1 (last 'y')\r\n")));
        // The rest within the second is counted, not logged one by one.
        MainForm->RxTimerTimer();
        EXPECT_EQ(log().count(QStringLiteral("Unawaited replies dropped")), linesBefore + 1);
        // Once a second has passed, the next tick logs the other 199 drops in one line.
        nowMs += 1000;
        MainForm->RxTimerTimer();
        EXPECT_TRUE(log().endsWith(QStringLiteral("Unawaited replies dropped: 199 (last 'y')\r\n")));
        // Moves past the summary second so the next iteration starts with a fresh count.
        nowMs += 1000;
    }
}

TEST_F(DispatcherTest, EachFrameIsCheckedAgainstWhatIsAwaitedWhenItsTurnComes)
{
    // 'N' awaits 'n'; the reply to it sends the next request, after which an
    // 'n' further on in the same read answers nothing.
    int ends = 0;
    // Runs when the first 'n' arrives and sends the next request, so 't' is awaited before the
    // second 'n' is looked at.
    MainForm->Link().Exchange().OnChainEnd = [&] {
        ++ends;
        ASSERT_TRUE(MainForm->Link().SendRequest(QByteArray("T"), 't'));
    };
    ArmReply('n');
    // Both frames arrive in one read, so the tick must check the awaited tag again for each frame.
    port.queueRead(frameOf(QByteArray("n")) + frameOf(QByteArray("n")));
    MainForm->RxTimerTimer();
    // The second 'n' is checked against 't', answers nothing and leaves the 't' timeout running.
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(AwaitedReply(), 't');
    EXPECT_TRUE(ReplyTimerRunning());
}

TEST_F(DispatcherTest, RadarFramesGoToTheSecondTimer)
{
    const QByteArray radar("\xF3\x0E\xCE\xE1\xFC", 5);
    // As the radar information request arms it.
    MainForm->RadarUnit().State().AwaitedRadarReply = 0x0E;
    ArmReply(RadarReplyTag);
    port.queueRead("\x00" + radar + frameOf(memoryBlock(1)));
    MainForm->RxTimerTimer();
    // A radar frame is handed to the second timer: RxTimer stops, RxTimer2 runs at the normal
    // interval, and RxBuffer holds exactly the 5-byte frame.
    EXPECT_FALSE(MainForm->RxTimer.Enabled());
    EXPECT_TRUE(MainForm->RxTimer2.Enabled());
    EXPECT_EQ(MainForm->RxTimer2.Interval(), MainForm->Connection().RxIntervalNormal);
    EXPECT_EQ(MainForm->Connection().RxBuffer, radar);
    EXPECT_EQ(MainForm->Connection().RxLength, 5u);
    EXPECT_EQ(MainForm->Connection().RadarFrameLength, 5u);
    // The frame behind it waits in the scanner, not lost.
    EXPECT_EQ(MainForm->Connection().RxScanner.size(), frameOf(memoryBlock(1)).size());
    // The second timer's tick hands reception back: RxTimer is enabled again and RxLength is
    // cleared.
    MainForm->RxTimer2Timer();
    EXPECT_TRUE(MainForm->RxTimer.Enabled());
    EXPECT_EQ(MainForm->Connection().RxLength, 0u);

    // Nothing awaits a radar reply: dropped.
    port.queueRead(radar);
    // With the timeout stopped nothing awaits a radar reply, so the frame is dropped and RxTimer2
    // stays off.
    StopReplyTimer();
    MainForm->RxTimerTimer();
    EXPECT_TRUE(MainForm->RxTimer.Enabled());
    EXPECT_FALSE(MainForm->RxTimer2.Enabled());
}

// Which payloads end the awaited exchange. A matching code stops the timeout and shows the finish
// text. 'v' ends only an awaited 'x', without the finish text. Any other code, or an empty
// payload, leaves the exchange as it was.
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
        {"'v' ends a block download", QByteArray("v"), 'x', false, false},
        {"'v' answers nothing else", QByteArray("v"), 'a', true, false},
        {"another code leaves it running", QByteArray("g"), 'a', true, false},
        {"an empty payload answers nothing", QByteArray(), 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A known status text, so the case can tell whether the finish text replaced it.
        MainForm->SetStatusText(QStringLiteral("before"));
        ArmReply(c.tagBefore);
        port.queueRead(frameOf(c.payload));
        MainForm->RxTimerTimer();
        EXPECT_EQ(ReplyTimerRunning(), c.timeoutRunsAfter);
        // The awaited tag is cleared only when the timeout stopped; otherwise it is still the one
        // armed.
        EXPECT_EQ(AwaitedReply(), c.timeoutRunsAfter ? c.tagBefore : 0);
        EXPECT_EQ(MainForm->StatusText(), c.finishShown ? MainForm->Texts().StatusFinish : QStringLiteral("before"));
    }
}

TEST_F(DispatcherTest, MemoryReplyRouting)
{
    // A closure that replaces its own slot while it runs.
    int calls = 0;
    MainForm->Link().Exchange().MemoryReadAddress = 0x10;
    // The slot replaces itself while it runs; the dispatcher must keep the replacement instead of
    // clearing the slot after the call.
    MainForm->Link().Exchange().OnBlock = [&](const uint8_t*, int length) {
        ++calls;
        // Length 18: the 16 bytes of fill plus two more of the block, without its first byte.
        EXPECT_EQ(length, 18);
        MainForm->Link().Exchange().OnBlock = [](const uint8_t*, int) {};
    };
    ArmReply(']');
    port.queueRead(frameOf(memoryBlock(7)));
    MainForm->RxTimerTimer();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(MainForm->Link().Exchange().OnBlock); // what the closure armed while it ran stays
    MainForm->Link().Exchange().OnBlock = nullptr;

    // A write sequence: a closure that writes again arms the next acknowledge; the
    // last one leaves nothing armed.
    int acks = 0;
    // The first acknowledge arms a second closure that does not re-arm. After it runs the slot is
    // empty, so a slot that was not replaced is cleared once called.
    MainForm->Link().Exchange().OnAck = [&] {
        if (++acks == 1)
            MainForm->Link().Exchange().OnAck = [&] { ++acks; };
    };
    // The acknowledge names no write: it is taken once the line is quiet, and a copy
    // meanwhile answers nothing.
    ArmReply(')');
    port.queueRead(frameOf(QByteArray(")")));
    MainForm->RxTimerTimer();
    port.queueRead(frameOf(QByteArray(")")));
    MainForm->RxTimerTimer();
    // Two acknowledges read on two ticks, and neither has run the slot yet.
    EXPECT_EQ(acks, 0);
    // Only once the line is quiet is the acknowledge taken, once, although two copies came.
    ASSERT_TRUE(WaitForQuietLine());
    EXPECT_EQ(acks, 1);
    ArmReply(')');
    port.queueRead(frameOf(QByteArray(")")));
    MainForm->RxTimerTimer();
    ASSERT_TRUE(WaitForQuietLine());
    EXPECT_EQ(acks, 2);
    // The last closure armed nothing, so nothing is left armed.
    EXPECT_FALSE(MainForm->Link().Exchange().OnAck);
}

TEST_F(DispatcherTest, ChainEndRouting)
{
    // 'n' and 'p' are both chain ends; each calls OnChainEnd once and then leaves it cleared.
    for (const char code : {'n', 'p'}) {
        SCOPED_TRACE(code);
        int ends = 0;
        MainForm->Link().Exchange().OnChainEnd = [&] { ++ends; };
        ArmReply(code);
        port.queueRead(frameOf(QByteArray(1, code)));
        MainForm->RxTimerTimer();
        EXPECT_EQ(ends, 1);
        EXPECT_FALSE(MainForm->Link().Exchange().OnChainEnd);
    }
}

class TimeoutTest : public MainWindowFixture
{
protected:
    // Arms `tag` and runs the timeout handler at once, without waiting for the reply timer.
    void fire(int tag)
    {
        ArmReply(tag);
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
    // Captured by the case lambdas, which run later inside the loop.
    TMainForm* f = MainForm;
    const Case cases[] = {
        {"communication", 'a', [] {}, "Communication timeout.\r\n", [f] { return f->Texts().PopupTimeout; }, 2000},
        {"nothing particular awaited", 0, [] {}, "Communication timeout.\r\n", [f] { return f->Texts().PopupTimeout; }, 2000},
        {"modem read is no firmware update", 'w', [] {}, "Communication timeout.\r\n",
         [f] { return f->Texts().PopupTimeout; }, 2000},
        {"firmware update", AwaitTag::ControllerBootloader, [f] { f->Firmware().FirmwareUpdateRequested = 1; },
         "Controller firmware update timeout ('w')\r\n",
         [f] { return f->Texts().FirmError + QStringLiteral(": time out"); }, 2000},
        {"clock with seconds", '}', [] {}, "Time zone set timeout.\r\n", [f] { return f->Texts().PopupTimeout; }, 2000},
        {"radar bootloader entry", AwaitTag::RadarBootloaderEntry, [] {}, "Controller fimrware update timeout ('0x01')\r\n",
         [f] { return f->Texts().PopupTimeout; }, 2000},
        {"radar page write", AwaitTag::RadarPageWrite, [] {}, "Radar fimrware update timeout ('0x02')\r\n", [f] { return f->Texts().PopupTimeout; },
         2000},
        {"collector download: no radar retries", 'x', [f] { f->Sign().DataCollectorCode = QStringLiteral("S"); },
         "Data download timeout ('x')\r\n", [f] { return f->Texts().DownloadInterrupted; }, 2000},
        {"no collector: no radar retries", 'x', [] {}, "Data download timeout ('x')\r\n",
         [f] { return f->Texts().DownloadInterrupted; }, 2000},
        {"radar without a collector of its own: no retries", 'x', [f] { f->Sign().DataCollectorCode = QStringLiteral("\xFF"); },
         "Data download timeout ('x')\r\n", [f] { return f->Texts().DownloadInterrupted; }, 2000},
        {"manual port timeout ends the search", 'y', [f] { f->Connection().AutoScan = false; f->Connection().AutoSearchTimeout = 3000; },
         "Sign search aborted ('y')\r\n", [f] { return f->Texts().SignNotFoundMsg; }, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompter.shown.clear();
        // An interval other than 2000, so the check below proves the timeout resets it.
        SetReplyInterval(1234);
        // Slots armed before each timeout, so the checks after it show the timeout clears each of
        // them.
        MainForm->Link().Exchange().OnChainEnd = [] {};
        MainForm->Link().Exchange().OnBlock = [](const uint8_t*, int) {};
        MainForm->Link().Exchange().OnFail = [] {};
        MainForm->Link().Exchange().RowSizeProbe = true;
        c.before();
        const int purges = port.purgeCount();
        fire(c.tag);
        // Each timeout purges the port exactly once.
        EXPECT_EQ(port.purgeCount(), purges + 1);
        EXPECT_FALSE(ReplyTimerRunning());
        EXPECT_EQ(AwaitedReply(), 0);
        EXPECT_EQ(ReplyInterval(), c.intervalAfter);
        EXPECT_TRUE(log().endsWith(QString::fromLatin1(c.logLine)));
        // The box is deferred: nothing is shown while the timeout handler runs, and showPrompts
        // then shows exactly one box.
        EXPECT_TRUE(prompter.shown.empty()) << "no box inside the timeout";
        showPrompts();
        EXPECT_EQ(prompter.texts(), QStringList{c.box()});
        // Nothing the exchange armed outlives it.
        EXPECT_FALSE(MainForm->Link().Exchange().OnChainEnd);
        EXPECT_FALSE(MainForm->Link().Exchange().OnBlock);
        EXPECT_FALSE(MainForm->Link().Exchange().OnFail);
        EXPECT_FALSE(MainForm->Link().Exchange().RowSizeProbe);
        // Undoes what `before` may have set, so each case starts from the same state.
        MainForm->Firmware().FirmwareUpdateRequested = 0;
        MainForm->Sign().DataCollectorCode.clear();
        MainForm->Connection().AutoScan = true;
    }
    // The chain state is back at rest after a communication timeout.
    MainForm->Link().Exchange().ParamFormRead = true;
    MainForm->Link().Exchange().StoreReadByUser = true;
    MainForm->Link().Exchange().OnAck = [] {};
    MainForm->Link().Exchange().ConnectSequence = true;
    MainForm->Link().Exchange().RadarInfoRequested = true;
    MainForm->RadarUnit().State().PendingRadarCommand = 1;
    MainForm->ParancsTimer.setEnabled(true);
    fire('t');
    EXPECT_FALSE(MainForm->Link().Exchange().ParamFormRead);
    EXPECT_FALSE(MainForm->Link().Exchange().StoreReadByUser);
    EXPECT_FALSE(MainForm->Link().Exchange().OnAck);
    EXPECT_FALSE(MainForm->Link().Exchange().ConnectSequence);
    EXPECT_FALSE(MainForm->Link().Exchange().RadarInfoRequested);
    // A deferred command is no part of the exchange that timed out: it still waits its turn.
    EXPECT_EQ(MainForm->RadarUnit().State().PendingRadarCommand, 1);
    // ParancsTimer keeps running, like the deferred command it belongs to.
    EXPECT_TRUE(MainForm->ParancsTimer.Enabled());
    // Clean-up, so the later tests start with no deferred command.
    MainForm->RadarUnit().State().PendingRadarCommand = 0;
    MainForm->ParancsTimer.setEnabled(false);
}

TEST_F(TimeoutTest, EachAwaitedTagReachesThePartThatAsked)
{
    struct Case
    {
        const char* what;
        int tag;
        std::function<void()> before;
        TimeoutRoute route;
        const char* logLine; // the part's own
    };
    TMainForm* f = MainForm;
    // The second case has no FirmwareUpdateRequested and still routes to the controller firmware
    // part. 'w' with the request set goes the general way. A radar page with collector "H" and
    // page 12 routes to DataPages and logs "Download++"; 'x' under the same setup is also
    // DataPages but logs the data download timeout.
    const Case cases[] = {
        {"controller firmware update", AwaitTag::ControllerBootloader, [f] { f->Firmware().FirmwareUpdateRequested = 1; },
         TimeoutRoute::ControllerFirmware, "Controller firmware update timeout ('w')\r\n"},
        {"bootloader of an upload the search found", AwaitTag::ControllerBootloader, [] {},
         TimeoutRoute::ControllerFirmware, "Controller firmware update timeout ('w')\r\n"},
        {"modem read", 'w', [f] { f->Firmware().FirmwareUpdateRequested = 1; }, TimeoutRoute::General,
         "Communication timeout.\r\n"},
        {"update asked, another tag", 'a', [f] { f->Firmware().FirmwareUpdateRequested = 1; }, TimeoutRoute::General,
         "Communication timeout.\r\n"},
        {"radar page", AwaitTag::RadarPage, [f] { f->Sign().DataCollectorCode = QStringLiteral("H"); f->Statistics().State().RadarPage = 12; },
         TimeoutRoute::DataPages, "Download++\r\n"},
        {"collector block", 'x', [f] { f->Sign().DataCollectorCode = QStringLiteral("S"); }, TimeoutRoute::DataPages,
         "Data download timeout ('x')\r\n"},
        {"probe", 'y', [f] { f->Connection().AutoScan = false; }, TimeoutRoute::Probe, "Sign search aborted ('y')\r\n"},
        {"clock with seconds", '}', [] {}, TimeoutRoute::Clock, "Time zone set timeout.\r\n"},
        {"radar bootloader entry", AwaitTag::RadarBootloaderEntry, [] {}, TimeoutRoute::RadarBootloader,
         "Controller fimrware update timeout ('0x01')\r\n"},
        {"radar page write", AwaitTag::RadarPageWrite, [] {}, TimeoutRoute::RadarBootloader,
         "Radar fimrware update timeout ('0x02')\r\n"},
        {"radar reply", AwaitTag::RadarReply, [] {}, TimeoutRoute::General, "Communication timeout.\r\n"},
        {"radar erase", AwaitTag::RadarErase, [] {}, TimeoutRoute::General, "Communication timeout.\r\n"},
        {"a radar page is no collector block", 'x', [f] { f->Sign().DataCollectorCode = QStringLiteral("H"); f->Statistics().State().RadarPage = 12; },
         TimeoutRoute::DataPages, "Data download timeout ('x')\r\n"},
        {"nothing particular", 0, [] {}, TimeoutRoute::General, "Communication timeout.\r\n"},
        {"a tag no part claims", 0x55, [] {}, TimeoutRoute::General, "Communication timeout.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        // The route is checked before firing, while the case's state is still in place.
        EXPECT_EQ(TimeoutRouteFor(c.tag), c.route);
        fire(c.tag);
        EXPECT_TRUE(log().endsWith(QString::fromLatin1(c.logLine)));
        StopReplyTimer();
        MainForm->Firmware().FirmwareUpdateRequested = 0;
        MainForm->Sign().DataCollectorCode.clear();
        // Radar page timeouts add to PageRetries, so it is reset for the next case.
        MainForm->Statistics().State().PageRetries = 0;
        MainForm->Connection().AutoScan = true;
        // Shows and discards each case's box so it cannot count in the next case.
        showPrompts();
    }
}

// With collector "H" and page 12, each of the first five timeouts re-arms the page request, logs
// "Download++" and shows no box; the sixth ends the download.
TEST_F(TimeoutTest, RadarPagesAreRetriedFiveTimesThenTheDownloadTimesOut)
{
    MainForm->Sign().DataCollectorCode = QStringLiteral("H");
    MainForm->Statistics().State().RadarPage = 12;
    for (int i = 0; i < 5; ++i) {
        fire(RadarPageTag);
        EXPECT_TRUE(ReplyTimerRunning());
        EXPECT_EQ(AwaitedReply(), RadarPageTag);
    }
    EXPECT_EQ(MainForm->Statistics().State().PageRetries, 5);
    EXPECT_EQ(log().count(QStringLiteral("Download++\r\n")), 5);
    showPrompts();
    EXPECT_TRUE(prompter.shown.empty());
    fire(RadarPageTag);
    EXPECT_FALSE(ReplyTimerRunning());
    showPrompts();
    EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().DownloadInterrupted});
    // Ending the download also turns the grid's redraw back on.
    EXPECT_TRUE(MainForm->GridView().GridRedrawOn);
}

TEST_F(TimeoutTest, WhatCameBeforeIsNotTheAnswerToTheNextRequest)
{
    // A late block of a read that timed out, already in the port when the same
    // address is read again, must not answer the new read.
    int blocks = 0;
    MainForm->Link().Exchange().OnBlock = [&](const uint8_t*, int) { ++blocks; };
    // A partial frame fed with the current time, as if left over from the read that is about to
    // time out.
    MainForm->Connection().RxScanner.feed(QByteArray("\xAA\xFF\x01", 3), nowMs);
    fire(']');
    // The timeout empties the scanner.
    EXPECT_TRUE(MainForm->Connection().RxScanner.isEmpty());
    // Queued before the new read is sent, as a late block that is already in the port.
    port.queueRead(frameOf(memoryBlock(1)));
    ASSERT_TRUE(MainForm->Link().readMemory(0x10, [&](const uint8_t*, int) { ++blocks; }));
    MainForm->RxTimerTimer();
    // The block queued before the request reaches neither slot, and the new read is still awaited.
    EXPECT_EQ(blocks, 0);
    EXPECT_TRUE(ReplyTimerRunning());
}

TEST_F(TimeoutTest, ARequestThatDoesNotFitAFrameArmsNothing)
{
    // Set so the test can show that a failed send also ends the exchange it belonged to.
    MainForm->Link().Exchange().RowSizeProbe = true;
    // 300 bytes do not fit a frame: SendRequest returns false, writes nothing, arms no timeout,
    // logs the length and shows the internal error box.
    EXPECT_FALSE(MainForm->Link().SendRequest(QByteArray(300, 'R'), 'r'));
    EXPECT_FALSE(ReplyTimerRunning());
    EXPECT_FALSE(MainForm->Link().Exchange().RowSizeProbe);  // the exchange it would have continued is over
    EXPECT_TRUE(port.writes().isEmpty());
    EXPECT_TRUE(log().contains(QStringLiteral("Command too long for a frame: 300 bytes")));
    showPrompts();
    EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().InternalErrorMsg});
}

// A wake runs the tick only when RxTimer is enabled and no firmware upload is active; in the other
// two cases the frame stays unread in the port.
TEST_F(DispatcherTest, BytesComingWakeTheTickOnlyWhereItsTimerWouldRun)
{
    const QByteArray frame = frameOf(memoryBlock(0x42));
    const struct
    {
        const char* what;
        bool rxTimerOn;
        bool upload;
        int handled;
    } cases[] = {
        {"the timer counts", true, false, 1},
        {"inside a tick or a radar hand-off", false, false, 0},
        {"a firmware upload keeps its pace", true, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        blocks.clear();
        MainForm->Connection().RxScanner.clear();
        armRead();
        port.queueRead(frame);
        // A beat too long to come during the test: only the wake can run the tick.
        MainForm->RxTimer.setInterval(60000);
        MainForm->RxTimer.setEnabled(c.rxTimerOn);
        MainForm->Firmware().FirmwareUploadActive = c.upload;
        MainForm->Link().WakeReceiveTick();
        MainForm->Link().WakeReceiveTick();  // a second wake before the first ran adds nothing
        EXPECT_EQ(blocks.size(), 0);  // posted, never run inside the caller
        QCoreApplication::processEvents();
        EXPECT_EQ(blocks.size(), c.handled);
        // A frame that was not handled was never read, so one read is still pending.
        EXPECT_EQ(port.pendingReads(), 1 - c.handled);
        MainForm->Firmware().FirmwareUploadActive = false;
        MainForm->RxTimer.setEnabled(false);
        // Takes whatever is still queued, so the next case starts with an empty port.
        while (port.pendingReads() > 0)
            SerialRead(MainForm->Connection().PortHandle.get(), std::array<uint8_t, 256>{}.data(), 256);
    }
}

// Enabled but not counting means asleep. The timer beats only while a reply is awaited, part of a
// frame is held, a tick's cap left bytes unread or a firmware upload runs. With no port, or once
// the port has hung up, it sleeps even if a reply is awaited.
TEST_F(DispatcherTest, TheTickSleepsUnlessThereIsWorkForIt)
{
    // After one tick: whether its timer still beats. Asleep it stays enabled,
    // so that bytes coming wake it.
    const struct
    {
        const char* what;
        std::function<void()> arrange;
        bool beats;
    } cases[] = {
        {"an open port, nothing awaited, nothing there", [] {}, false},
        {"a stray partial frame nothing awaits",
         [this] { port.queueRead(QByteArray("\xAA\xFF\x01\x02", 4)); }, false},
        {"no port", [] { CloseSerialPort(MainForm->Connection().PortHandle); }, false},
        {"a reply awaited", [] { ArmReply(0); }, true},
        {"a reply awaited, part of its frame held",
         [this] {
             armRead();
             port.queueRead(frameOf(memoryBlock(0x42)).left(7));
         },
         true},
        {"more there than one tick takes",
         [this] {
             for (int i = 0; i < 20; ++i)
                 port.queueRead(QByteArray(4096, '\x01'));
         },
         true},
        {"the controller firmware upload", [] { MainForm->Firmware().FirmwareUploadActive = true; },
         true},
        {"the radar firmware upload", [] { MainForm->Firmware().RadarFirmwareMode = true; }, true},
        // Last: the scripted port stays hung up.
        {"a port gone away",
         [this] {
             port.queueHangUp();
             ArmReply(0);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The "no port" case closes the port, so it is reopened before each later case.
        if (!MainForm->Connection().PortHandle)
            MainForm->Connection().PortHandle = OpenSerialPort(QStringLiteral("COM1:115200,8,N,1"));
        c.arrange();
        MainForm->RxTimerTimer();
        EXPECT_TRUE(MainForm->RxTimer.Enabled());
        EXPECT_EQ(MainForm->RxTimer.isCounting(), c.beats);
        EXPECT_FALSE(MainForm->RxTimer2.isCounting());
        if (c.beats) {
            // The radar firmware upload beats at the slow interval; every other case that beats
            // uses the normal one.
            EXPECT_EQ(MainForm->RxTimer.Interval(), MainForm->Firmware().RadarFirmwareMode
                                                        ? MainForm->Connection().RxIntervalSlow
                                                        : MainForm->Connection().RxIntervalNormal);
        }
        // Clears every flag, slot and byte a case may have left, and stops the timer for the next
        // case.
        MainForm->Firmware().FirmwareUploadActive = false;
        MainForm->Firmware().RadarFirmwareMode = false;
        DisarmReply();
        MainForm->Link().Exchange().MemoryReadAddress = -1;
        MainForm->Link().Exchange().OnBlock = nullptr;
        MainForm->Connection().RxScanner.clear();
        MainForm->RxTimer.setEnabled(false);
        while (port.pendingReads() > 0)
            SerialRead(MainForm->Connection().PortHandle.get(), std::array<uint8_t, 4096>{}.data(), 4096);
    }
}

TEST_F(DispatcherTest, BytesComingWakeTheSleepingTick)
{
    // A tick with nothing to do puts the timer to sleep, still enabled.
    MainForm->RxTimerTimer();
    ASSERT_TRUE(MainForm->RxTimer.Enabled());
    ASSERT_FALSE(MainForm->RxTimer.isCounting());

    // A request goes out and its reply comes: the port's signal runs the tick.
    armRead();
    port.queueRead(frameOf(memoryBlock(0x42)));
    // The port's data signal posts the tick; the tick runs only when events are processed.
    notifySerialDataArrived();
    EXPECT_TRUE(blocks.isEmpty());  // posted, never inside the port's signal
    QCoreApplication::processEvents();
    ASSERT_EQ(blocks.size(), 1);
    // Answered, nothing more awaited: asleep again.
    EXPECT_FALSE(MainForm->RxTimer.isCounting());
    EXPECT_TRUE(MainForm->RxTimer.Enabled());

    // During an upload the wake only starts the beat again; the tick keeps the upload's pace.
    MainForm->Firmware().FirmwareUploadActive = true;
    const int readsBefore = port.readCount();
    notifySerialDataArrived();
    QCoreApplication::processEvents();
    EXPECT_EQ(port.readCount(), readsBefore);
    EXPECT_TRUE(MainForm->RxTimer.isCounting());
    MainForm->Firmware().FirmwareUploadActive = false;
}

} // namespace
