// Abort and the reply waits against the emulator: an aborted download ends within about a
// second whatever the sign does, keeping the reply already on its way; a reply that comes
// later answers nothing. Each radar request waits its own interval from the moment it goes out.
#include "link/CommandCodes.h"
#include "link/ControllerLink.h"
#include "link/LineOperation.h"
#include "link/RadarPages.h"
#include "service/RazovudSetVarForm.h"
#include "support/LongOperations.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QRegularExpression>

#include <functional>

namespace {

class DownloadAbortEndToEnd : public LongOperations
{
protected:
    // Long enough that the download still runs when a fault is armed from the test.
    static constexpr int ManyRecords = 1600;
    static QString scenario(bool radar)
    {
        return radar ? QStringLiteral("ident.radar-type = 3\nradar.generate = %1\n").arg(ManyRecords)
                     : QStringLiteral("record.count = %1\nrecord.seed = 7\nrecord.start = 2026-03-01 00:00\n")
                           .arg(ManyRecords);
    }
    // Records a block holds, and a page request asks for (5 pages of 10).
    static int recordsPerRequest(bool radar)
    {
        return radar ? 10 * MainForm->Statistics().State().RadarPagesPerRequest : 4;
    }
    static QString requestCode(bool radar) { return radar ? QStringLiteral("#") : QStringLiteral("O"); }
    static int faultsApplied(const EmulatorProcess& sign)
    {
        int applied = 0;
        for (const auto& line : sign.logLines(QStringLiteral("FAULT")))
            applied += line.rest.startsWith(QStringLiteral("applied")) ? 1 : 0;
        return applied;
    }
    void abortWhileAReplyIsAwaited(bool radar, const QString& fault, int waitMs, bool lateReply);
    // The download ended: nothing awaited, the line free, its box queued and shown.
    static bool downloadEnded(int timeoutMs)
    {
        return QTest::qWaitFor(
            [] {
                return MainForm->Link().LineHolder() == LineOperation::None && !ReplyTimerRunning() &&
                       !MainForm->Statistics().State().ProcessingData && MainForm->Prompts().pendingCount() == 0 &&
                       !MainForm->Prompts().isShowing();
            },
            timeoutMs);
    }
};

// Abort while the request the fault hits awaits its reply; `waitMs` is the wait a silent
// sign would otherwise last (a block's is made long here). A reply 3 s late comes after the
// Abort's second: it is not kept, and answers nothing later; one on its way is kept.
void DownloadAbortEndToEnd::abortWhileAReplyIsAwaited(bool radar, const QString& fault, int waitMs, bool lateReply)
{
    EmulatorProcess sign(scenario(radar));
    ASSERT_TRUE(sign.isReady()) << sign.errorString().toStdString();
    connect(sign);
    MainForm->Activate(MainForm->ButtonDownload);
    const QString code = requestCode(radar);
    ASSERT_TRUE(waitForCode(sign, code, 2));
    if (!radar)
        SetReplyInterval(waitMs);
    ASSERT_TRUE(sign.sendControl(QStringLiteral("fault ") + fault));
    ASSERT_TRUE(QTest::qWaitFor([&] { return faultsApplied(sign) == 1; }, 10000));
    ASSERT_EQ(MainForm->Link().LineHolder(), radar ? LineOperation::RadarDownload : LineOperation::CollectorDownload);
    QElapsedTimer sinceAbort;
    sinceAbort.start();
    ProgressForm->ButtonAbort->click();
    ASSERT_TRUE(downloadEnded(30000));
    // Before the wait of a silent sign would have run out.
    EXPECT_LT(sinceAbort.elapsed(), waitMs);
    const qsizetype asked = received(sign).count(code);
    const int rowsAtEnd = rows();
    EXPECT_EQ(rowsAtEnd, recordsPerRequest(radar) * (asked - (lateReply ? 1 : 0)))
        << received(sign).join(' ').toStdString();
    EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().DownloadAborted});
    EXPECT_FALSE(ProgressForm->isVisible());
    EXPECT_TRUE(MainForm->Statistics().State().UnsavedData);
    // The Abort's short wait is not left in force for the requests after it.
    EXPECT_EQ(ReplyInterval(), DefaultTimeoutMs);
    if (!lateReply)
        return;
    // The late reply comes, and changes nothing.
    const qsizetype replies = sign.frames(EmulatorProcess::Direction::FromSign).size();
    ASSERT_TRUE(sign.waitForFrames(EmulatorProcess::Direction::FromSign, static_cast<int>(replies) + 1, 10000));
    QTest::qWait(500);
    EXPECT_EQ(rows(), rowsAtEnd);
    EXPECT_EQ(received(sign).count(code), asked);
    EXPECT_EQ(MainForm->Link().LineHolder(), LineOperation::None);
    EXPECT_FALSE(ReplyTimerRunning());
    EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().DownloadAborted});
    EXPECT_TRUE(log().contains(QStringLiteral("Download aborted; the reply awaited did not come.")));
    // The next download runs whole.
    prompter.shown.clear();
    prompter.answers = {true};
    MainForm->Activate(MainForm->ButtonDownload);
    ASSERT_TRUE(idle(60000));
    EXPECT_EQ(rows(), ManyRecords);
    EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().DownloadReplacesUnsaved});
}

TEST_F(DownloadAbortEndToEnd, AbortEndsACollectorDownloadWithinAboutASecond)
{
    {
        SCOPED_TRACE("a block's reply 3 s late");
        abortWhileAReplyIsAwaited(false, QStringLiteral("delay 3000 cmd=O once"), 15000, true);
    }
    FreeAllForms();
    prompter.shown.clear();
    {
        SCOPED_TRACE("a block's reply on its way");
        abortWhileAReplyIsAwaited(false, QStringLiteral("delay 500 cmd=O once"), 15000, false);
    }
}

TEST_F(DownloadAbortEndToEnd, AbortEndsARadarDownloadWithinAboutASecond)
{
    {
        SCOPED_TRACE("a page reply 3 s late");
        abortWhileAReplyIsAwaited(true, QStringLiteral("delay 3000 cmd=0x23 once"), MultiPageTimeoutMs, true);
    }
    FreeAllForms();
    prompter.shown.clear();
    {
        SCOPED_TRACE("a page reply on its way");
        abortWhileAReplyIsAwaited(true, QStringLiteral("delay 500 cmd=0x23 once"), MultiPageTimeoutMs, false);
    }
}

TEST_F(DownloadAbortEndToEnd, AbortWhileTheHeaderIsAwaitedEndsWithinAboutASecond)
{
    // The controller's header may take 20 s; a sign gone silent must not keep the window that long.
    EmulatorProcess sign(collectorScenario());
    ASSERT_TRUE(sign.isReady());
    connect(sign);
    ASSERT_TRUE(sign.sendControl(QStringLiteral("fault silent cmd=L once")));
    MainForm->Activate(MainForm->ButtonDownload);
    ASSERT_TRUE(waitForCode(sign, QStringLiteral("L"), 1));
    ASSERT_GT(ReplyInterval(), 10000);
    QElapsedTimer sinceAbort;
    sinceAbort.start();
    ProgressForm->ButtonAbort->click();
    ASSERT_TRUE(downloadEnded(30000));
    EXPECT_LT(sinceAbort.elapsed(), 10000);
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().DownloadAborted});
    EXPECT_FALSE(ProgressForm->isVisible());
    EXPECT_EQ(ReplyInterval(), DefaultTimeoutMs);
    EXPECT_FALSE(log().contains(QStringLiteral("Communication timeout")));
}

// ---- each radar request waits its own interval, from the moment it goes out

using RadarRequestWaits = DownloadAbortEndToEnd;

TEST_F(RadarRequestWaits, EachVariableRequestWaitsItsOwnIntervalWhateverCameBefore)
{
    EmulatorProcess sign(radarScenario());
    ASSERT_TRUE(sign.isReady());
    connect(sign);
    // A multi-page download leaves 5 s in force.
    MainForm->Activate(MainForm->ButtonDownload);
    ASSERT_TRUE(idle(60000));
    ASSERT_EQ(rows(), RadarRecords);
    ASSERT_EQ(ReplyInterval(), MultiPageTimeoutMs);
    const struct
    {
        const char* name;
        const char* command; // the radar command the request goes out as
        std::function<void()> start;
    } cases[] = {
        {"read all", "0x18", [] { MainForm->Activate(MainForm->MenuRazovudRadarSettingsRead); }},
        {"reset", "0x17",
         [this] {
             prompter.answers = {true};
             MainForm->Activate(MainForm->MenuRazovudRadarSettings);
         }},
        {"the variable window's read", "0x18",
         [] {
             RazovudSetVarForm->RazovudSetVarEdit1->setText(QStringLiteral("HI"));
             RazovudSetVarForm->ButtonHVReadClick();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.shown.clear();
        // What the exchange before left in force, as a multi-page download does.
        SetReplyInterval(MultiPageTimeoutMs);
        ASSERT_TRUE(
            sign.sendControl(QStringLiteral("fault delay 3000 cmd=%1 once").arg(QLatin1String(c.command))));
        const qsizetype replies = sign.frames(EmulatorProcess::Direction::FromSign).size();
        c.start();
        ASSERT_TRUE(ReplyTimerRunning());
        EXPECT_EQ(ReplyInterval(), DefaultTimeoutMs);
        // Its answer 3 s late comes after its own wait, whatever the one before had been.
        ASSERT_TRUE(idle());
        EXPECT_TRUE(prompter.texts().contains(MainForm->Texts().PopupTimeout)) << prompter.texts().join('|').toStdString();
        EXPECT_EQ(MainForm->Link().LineHolder(), LineOperation::None);
        // The late answer comes, and is no answer to anything.
        ASSERT_TRUE(sign.waitForFrames(EmulatorProcess::Direction::FromSign, static_cast<int>(replies) + 1, 10000));
        QTest::qWait(300);
        EXPECT_FALSE(ReplyTimerRunning());
    }
}

TEST_F(RadarRequestWaits, APageAskedAgainAfterABrokenReplyWaitsItsWholeInterval)
{
    // The broken reply comes 4 of the 5 s late, the page asked again is answered 1.5 s later:
    // within its own wait, which starts when it goes out.
    EmulatorProcess sign(scenario(true));
    ASSERT_TRUE(sign.isReady());
    connect(sign);
    MainForm->Activate(MainForm->ButtonDownload);
    ASSERT_TRUE(waitForCode(sign, QStringLiteral("#"), 2));
    // While one page is answered late, the next page's reply is set to come broken and late.
    ASSERT_TRUE(sign.sendControl(QStringLiteral("fault delay 2500 cmd=0x23 once")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return faultsApplied(sign) == 1; }, 10000));
    ASSERT_TRUE(sign.sendControl(QStringLiteral("fault bad-crc cmd=0x23 once")));
    ASSERT_TRUE(sign.sendControl(QStringLiteral("fault delay 4000 cmd=0x23 once")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return faultsApplied(sign) == 3; }, 10000));
    // The page asked again.
    ASSERT_TRUE(sign.sendControl(QStringLiteral("fault delay 1500 cmd=0x23 once")));
    ASSERT_TRUE(idle(60000));
    EXPECT_EQ(rows(), ManyRecords);
    EXPECT_TRUE(prompter.shown.empty()) << prompter.texts().join('|').toStdString();
    EXPECT_TRUE(log().contains(QStringLiteral("Download++ [2]\r\n")));
    // No page was asked again because its wait ran out.
    EXPECT_FALSE(log().contains(QStringLiteral("Download++\r\n")));
}

} // namespace
