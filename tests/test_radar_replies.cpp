// The radar reply processor on a scripted line: the hand-off back to the
// receive tick, information, data pages, invalid frames and the erase.
#include "app/MainFormTexts.h"
#include "data/DataTableModel.h"
#include "data/StatisticsDownload.h"
#include "link/ConnectionState.h"
#include "link/ControllerLink.h"
#include "link/SignState.h"
#include "service/RadarCodes.h"
#include "service/RadarFrame.h"
#include "service/RadarUnitLink.h"
#include "service/RazovudSetVarForm.h"
#include "shell/ProgressForm.h"
#include "support/ArmReply.h"
#include "support/MainWindowFixture.h"

#include <QLineEdit>
#include <QTest>

namespace {

QByteArray hex(const char* text)
{
    // QByteArray::fromHex skips characters that are not hex digits, so spacing inside a literal
    // would not change the bytes.
    return QByteArray::fromHex(text);
}

// A single page of `count` km/h records in 24-byte slots a quarter hour
// apart, the rest 0xFF.
QByteArray singlePage(int count, int firstTime = 900000)
{
    // Each slot is the 0xAA marker, a length byte of 0x18 (24), a 4-byte time, the unit byte 3 and
    // 17 class counts: 2 + 4 + 1 + 17 = 24 bytes, so eleven slots fill 264 bytes.
    QByteArray page;
    for (int s = 0; s < 11; ++s) {
        // Slots past `count` stay all 0xFF, so singlePage(0) is a page with no record at all,
        // which the download handles as its end page.
        if (s >= count) {
            page.append(24, '\xFF');
            continue;
        }
        QByteArray slot = hex("AA18");
        // Each slot is 900 s after the one before it: with the default start, slot 3 is stamped
        // 902700, and the second page of the single-page test starts at 900000 + 11 * 900 =
        // 909900.
        const int time = firstTime + 900 * s;
        slot.append(reinterpret_cast<const char*>(&time), 4);  // little-endian machine
        slot.append('\x03');
        // Every class count equals the slot index, so records from different slots never compare
        // equal.
        slot.append(17, static_cast<char>(s));
        page += slot;
    }
    // The 0x10 code byte goes in front, giving 265 bytes that still need buildRadarFrame, through
    // reply, to become a frame.
    return hex("10") + page;
}

// Drives the main window's radar reply handling without a real line: frames go straight into the
// connection state, while the fixture's port, prompter and log record what the handlers sent,
// showed and wrote.
class RadarReplyTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        MainForm->Sign().DataCollectorCode = QStringLiteral("H");
        // Starting with the progress form closed makes every later isVisible check reflect what
        // the handlers did.
        ProgressForm->close();
    }

    // What the receive tick hands over: the frame in RxBuffer, RxTimer off, RxTimer2 on.
    void deliver(const QByteArray& bytes)
    {
        MainForm->Connection().RxBuffer = bytes;
        MainForm->Connection().RxLength = static_cast<uint32_t>(bytes.size());
        // Setting RadarFrameLength to RxLength marks the whole buffer as the frame to judge,
        // trailing bytes included.
        MainForm->Connection().RadarFrameLength = MainForm->Connection().RxLength;
        MainForm->RxTimer.setEnabled(false);
        MainForm->RxTimer2.setEnabled(true);
        MainForm->RxTimer2Timer();
        // These checks hold for every input, valid or not: the processor always empties the buffer
        // and hands the line back to the receive tick.
        EXPECT_TRUE(MainForm->Connection().RxBuffer.isEmpty());
        EXPECT_EQ(MainForm->Connection().RxLength, 0u);
        EXPECT_TRUE(MainForm->RxTimer.Enabled());
        EXPECT_FALSE(MainForm->RxTimer2.Enabled());
    }
    // buildRadarFrame wraps the payload in complete framing, so reply always delivers a
    // well-formed frame; deliver is for broken bytes.
    void reply(const QByteArray& payload) { deliver(buildRadarFrame(payload)); }

    // The boxes the handlers queued, once the tick is over.
    QStringList boxes()
    {
        // Waits up to a second for the queued boxes to be shown. A timeout fails the EXPECT, but
        // whatever was shown by then is still returned.
        EXPECT_TRUE(QTest::qWaitFor(
            [] { return MainForm->Prompts().pendingCount() == 0 && !MainForm->Prompts().isShowing(); }, 1000));
        return prompter.texts();
    }

    void startDownload(bool multiPage, int page = 0)
    {
        // Sets the paging state the request is built from: single-page mode asks for one page at a
        // time, multi-page mode for five. DataRecords is cleared so that record counts in a test
        // cover only this download.
        MainForm->Statistics().State().RadarMultiPage = multiPage;
        MainForm->Statistics().State().RadarPagesPerRequest = multiPage ? 5 : 1;
        MainForm->Statistics().State().RadarPage = static_cast<uint16_t>(page);
        MainForm->Statistics().State().PageRetries = 0;
        MainForm->Statistics().State().DataRecords.clear();
        ProgressForm->SetLayout(ProgressLayout::RadarDownload);
        ProgressForm->show();
        // As the download's header leaves it: the download holds the line.
        HoldLine(LineOperation::RadarDownload);
        // The page number goes out little-endian: page 0 in single-page mode is payload 11 00 00,
        // and page 40 in multi-page mode is 23 28 00 05, with 0x28 = 40 and the page count last.
        MainForm->RadarUnit().SendRadarPageRequest();
    }

    // QList::value returns an empty QByteArray for an out-of-range index, so with no writes at all
    // this yields an empty array instead of failing.
    QByteArray lastWrite() const { return port.writes().value(port.writes().size() - 1); }
    // Concatenates every write after the first `count`, so a test sees only what one step sent,
    // even when it took several writes.
    QByteArray writtenSince(qsizetype count) const { return port.writes().mid(count).join(); }
};

TEST_F(RadarReplyTest, AReplyNoRequestAwaitsChangesNothing)
{
    // Each case is a radar reply or a broken frame, but only a controller reply is awaited, so
    // none of them may be taken as an answer.
    const QByteArray cases[] = {
        buildRadarFrame(hex("0E") + "RZV\nCAP=1"),
        buildRadarFrame(singlePage(3)),
        buildRadarFrame(hex("1300")),
        buildRadarFrame(hex("7F01")),
        hex("F30ECEE2FC"),                        // bad CRC
        hex("F30E"),                              // cut short
        hex("F3") + QByteArray(5000, '\xAA'),     // no end byte at all
        buildRadarFrame(hex("0E")) + hex("AA05790700"),  // a controller frame behind it
    };
    // ArmReply sets a controller wait for 'a'; after each delivery that wait and its timer must
    // still be in place.
    ArmReply('a');
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.left(12).toHex(' ').toStdString());
        deliver(bytes);
        EXPECT_TRUE(ReplyTimerRunning());
        EXPECT_EQ(AwaitedReply(), 'a');
    }
    // A reply nobody asked for may write nothing, store nothing, show nothing and mark nothing
    // unsaved.
    EXPECT_TRUE(port.writes().isEmpty());
    EXPECT_TRUE(MainForm->Statistics().State().DataRecords.empty());
    EXPECT_TRUE(boxes().isEmpty());
    EXPECT_FALSE(MainForm->Statistics().State().UnsavedData);
}

TEST_F(RadarReplyTest, ConnectInformationSetsThePagingMode)
{
    // RazovudPages supplies the per-request page count once the information turns multi-page mode
    // on, as the first case's 7 shows.
    MainForm->Statistics().State().RazovudPages = 7;
    const struct
    {
        QByteArray text;
        int multiPage;
        int perRequest;
        const char* status;
    } cases[] = {
        {"RZV 2.05\nCAP=3", 1, 7, "OK (Razovud Multipage)"},
        {"RZV 2.05\nCAP=2", 0, 1, "OK (Razovud Single Page)"},
        {"RZV 1.00", 0, 1, "OK (Razovud Single Page)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const qsizetype before = port.writes().size();
        ProgressForm->LabelSearchDevice->setText(QStringLiteral("before"));
        // Scheduling only records command 1 and starts ParancsTimer; the request goes out when the
        // timer fires.
        MainForm->RadarUnit().ScheduleRadarInfo();
        EXPECT_EQ(MainForm->RadarUnit().State().PendingRadarCommand, 1);
        EXPECT_TRUE(MainForm->ParancsTimer.Enabled());
        EXPECT_TRUE(ProgressForm->isVisible());
        EXPECT_EQ(ProgressForm->LabelSearchDevice->text(), MainForm->Texts().CaptionRadarSysInfo);

        MainForm->ParancsTimerTimer();
        EXPECT_FALSE(MainForm->ParancsTimer.Enabled());
        EXPECT_EQ(MainForm->RadarUnit().State().PendingRadarCommand, 0);
        EXPECT_EQ(writtenSince(before), hex("F30ECEE1FC"));
        EXPECT_EQ(AwaitedReply(), RadarReplyTag);
        EXPECT_TRUE(ReplyTimerRunning());
        // Its wait goes with the request.
        EXPECT_EQ(ReplyInterval(), 4000);

        // CAP=3 switches to multi-page mode with RazovudPages per request; CAP=2, or no CAP line
        // at all, gives single-page mode with one page per request.
        reply(hex("0E") + c.text);
        EXPECT_FALSE(ReplyTimerRunning());
        EXPECT_EQ(MainForm->Statistics().State().RadarMultiPage, c.multiPage);
        EXPECT_EQ(MainForm->Statistics().State().RadarPagesPerRequest, c.perRequest);
        EXPECT_EQ(MainForm->StatusText(), QString::fromLatin1(c.status));
        EXPECT_FALSE(ProgressForm->isVisible());
        // The label goes back to what it held before the request, not to a fixed text.
        EXPECT_EQ(ProgressForm->LabelSearchDevice->text(), QStringLiteral("before"));
        // The log line carries the information text with each newline turned into a space.
        EXPECT_TRUE(log().endsWith(QString::fromLatin1(c.text).replace('\n', ' ') + QStringLiteral("\r\n")));
    }
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(RadarReplyTest, InformationAskedFromTheMenuIsOnlyShown)
{
    MainForm->Statistics().State().RadarMultiPage = 1;
    MainForm->Statistics().State().RadarPagesPerRequest = 5;
    // A menu request sends the same frame as a scheduled one, but its reply is only shown in a
    // box, so the paging state set above must survive the CAP=0 reply.
    MainForm->MenuRazovudReadClick();
    EXPECT_EQ(port.written(), hex("F30ECEE1FC"));
    reply(hex("0E") + "RZV 2.05\nCAP=0");
    EXPECT_EQ(boxes(), QStringList{QStringLiteral("RZV 2.05\nCAP=0")});
    EXPECT_EQ(MainForm->Statistics().State().RadarMultiPage, 1);
    EXPECT_EQ(MainForm->Statistics().State().RadarPagesPerRequest, 5);
    EXPECT_FALSE(MainForm->Link().Exchange().RadarInfoRequested);
}

TEST_F(RadarReplyTest, SinglePagesAreStoredAndTheNextPageRequested)
{
    startDownload(false);
    // The first single-page request asks for page 0 and waits 2000 ms.
    EXPECT_EQ(lastWrite(), buildRadarFrame(hex("110000")));
    EXPECT_EQ(AwaitedReply(), RadarPageTag);
    EXPECT_EQ(ReplyInterval(), 2000);
    // Eleven records fill the first page and four more the second, 15 in all. Record 11 is the
    // second page's first; its time 909900 is 0x000DE24C, stored as 4C E2 0D 00.
    reply(singlePage(11));
    reply(singlePage(4, 900000 + 11 * 900));
    EXPECT_EQ(MainForm->Statistics().State().DataRecords.size(), 15u);
    EXPECT_EQ(MainForm->Statistics().State().DataRecords[11].Raw.left(4), QByteArray("\x4C\xE2\x0D\x00", 4));
    EXPECT_EQ(MainForm->Statistics().State().RadarPage, 2);
    EXPECT_EQ(ProgressForm->PageCaption->text(), QStringLiteral("2"));
    EXPECT_EQ(lastWrite(), buildRadarFrame(hex("110200")));
    EXPECT_TRUE(ReplyTimerRunning());

    // The end page ends the download: everything processed, nothing more asked.
    const int writes = static_cast<int>(port.writes().size());
    // An all-0xFF page holds no record and ends the download.
    reply(singlePage(0));
    EXPECT_EQ(port.writes().size(), writes);
    EXPECT_FALSE(ReplyTimerRunning());
    EXPECT_TRUE(MainForm->Statistics().State().UnsavedData);
    EXPECT_EQ(MainForm->Statistics().State().RadarPage, 0);
    EXPECT_FALSE(ProgressForm->isVisible());
    EXPECT_TRUE(log().endsWith(QStringLiteral("Download completed, data processing.\r\n")));
    EXPECT_TRUE(boxes().isEmpty());
    // The records became the rows, one a quarter hour.
    EXPECT_TRUE(MainForm->Statistics().State().DataRecords.empty());
    // Each record becomes one row, after the grid's two leading rows.
    ASSERT_EQ(MainForm->Grid()->RowCount(), 2 + 15);
    EXPECT_EQ(MainForm->Grid()->Table().Records()[11].Raw.left(4), QByteArray("\x4C\xE2\x0D\x00", 4));
}

TEST_F(RadarReplyTest, TheLastPageIsReadAndNothingBeyondItAsked)
{
    // When the download starts at page 2047, that page is handled as the last one: its two records
    // become rows and no further request is sent.
    startDownload(false, 2047);
    const int writes = static_cast<int>(port.writes().size());
    reply(singlePage(2));
    EXPECT_EQ(MainForm->Grid()->RowCount(), 2 + 2);
    EXPECT_EQ(port.writes().size(), writes);
    EXPECT_TRUE(MainForm->Statistics().State().UnsavedData);
    EXPECT_FALSE(ReplyTimerRunning());
}

TEST_F(RadarReplyTest, InvalidPagesAreAskedForAgainFiveTimesButNotTheFirstPage)
{
    startDownload(false);
    // Only an invalid frame counts against the download; a well-formed reply of the wrong kind
    // leaves the wait running.
    reply(hex("0E"));  // not a page: dropped, still waiting
    EXPECT_TRUE(ReplyTimerRunning());
    // A bad check byte on page 0 is never retried: the download stops with the timeout box and no
    // reply awaited.
    deliver(hex("F30ECEE2FC"));
    EXPECT_EQ(boxes(), QStringList{MainForm->Texts().StatusTimeout});
    EXPECT_FALSE(ReplyTimerRunning());
    EXPECT_EQ(AwaitedReply(), 0);
    EXPECT_EQ(MainForm->StatusText(), MainForm->Texts().StatusTimeout);

    prompter.shown.clear();
    startDownload(true, 40);
    // Page 40 as 28 00, low byte first, then five pages per request.
    const QByteArray request = buildRadarFrame(hex("232800") + QByteArray(1, '\x05'));
    EXPECT_EQ(lastWrite(), request);
    // Each of the five spoiled replies resends the same request, counts one retry and waits again
    // with the 5000 ms multi-page wait.
    for (int i = 1; i <= 5; ++i) {
        deliver(buildRadarFrame(hex("24AA")).replace(3, 1, "\x00", 1));  // CRC spoiled
        EXPECT_EQ(MainForm->Statistics().State().PageRetries, i);
        EXPECT_EQ(lastWrite(), request);
        EXPECT_TRUE(ReplyTimerRunning());
        EXPECT_EQ(ReplyInterval(), 5000);
    }
    EXPECT_EQ(log().count(QStringLiteral("Download++ [2]\r\n")), 5);
    EXPECT_TRUE(boxes().isEmpty());
    // A sixth bad frame, here one cut short, exceeds the retries and ends the download the same
    // way a timeout does.
    deliver(hex("F324"));
    EXPECT_EQ(boxes(), QStringList{MainForm->Texts().StatusTimeout});
    EXPECT_FALSE(ReplyTimerRunning());
    EXPECT_FALSE(ProgressForm->isVisible());
}

TEST_F(RadarReplyTest, TheEndOfADownloadOffersTheEraseUnlessTheUserAborted)
{
    // With the delete box ticked, a completed download asks whether to erase the radar, and the
    // prompt defaults to No.
    MainForm->CheckBoxDelete->setChecked(true);
    startDownload(false, 5);
    reply(singlePage(0));
    EXPECT_EQ(boxes(), QStringList{MainForm->Texts().FullEraseConfirm});
    EXPECT_EQ(prompter.defaultOf(MainForm->Texts().FullEraseConfirm), Prompter::Default::No);

    prompter.shown.clear();
    startDownload(false, 5);
    // Abort only flags the download; the reply already in flight still arrives and is processed.
    ProgressForm->ButtonAbortClick();
    const qsizetype writes = port.writes().size();
    reply(singlePage(11));  // the reply in flight ends the download, its records kept
    EXPECT_EQ(port.writes().size(), writes);
    EXPECT_TRUE(MainForm->Statistics().State().DataRecords.empty());
    EXPECT_GT(MainForm->Grid()->Table().DataRowCount(), 0);
    EXPECT_TRUE(MainForm->Statistics().State().UnsavedData);
    EXPECT_FALSE(MainForm->Statistics().State().AbortDownload);
    // No erase offered; the rows kept are said to be unsaved.
    EXPECT_EQ(boxes(), QStringList{MainForm->Texts().DownloadAborted});

    // An invalid page after the Abort is not asked for again: the download ends with what came.
    prompter.shown.clear();
    startDownload(false, 5);
    ProgressForm->ButtonAbortClick();
    const qsizetype before = port.writes().size();
    deliver(buildRadarFrame(singlePage(11)).replace(3, 1, "\x00", 1));  // CRC spoiled
    EXPECT_EQ(port.writes().size(), before);
    EXPECT_FALSE(ReplyTimerRunning());
    EXPECT_FALSE(ProgressForm->isVisible());
    EXPECT_EQ(boxes(), QStringList{MainForm->Texts().DownloadAborted});
}

TEST_F(RadarReplyTest, MultiPageRecordsWarningsAndHostileLengths)
{
    // Builds a km/h-shaped record whose length byte can be set, so a page can carry a length that
    // does not match its bytes.
    const auto record = [](int time, uint8_t length = 24) {
        QByteArray r = hex("AA");
        r.append(static_cast<char>(length));
        r.append(reinterpret_cast<const char*>(&time), 4);
        r.append('\x03');
        r.append(17, '\x02');
        return r;
    };
    // Pads the records to 256 bytes, then adds the format version byte and seven zeros, making 264
    // bytes per page.
    const auto page = [](const QByteArray& records, char version) {
        QByteArray p = records;
        p.append(264 - 8 - p.size(), '\xFF');
        p.append(version);
        p.append(7, '\x00');
        return p;
    };
    startDownload(true);
    // Page 1 holds records 1, 2 (with length 1) and 3; the bad length drops the rest of that page,
    // so record 3 is lost. Page 2 has the unknown version 9, yet its records 4 and 5 are still
    // kept.
    reply(hex("24") + page(record(1) + record(2, 1) + record(3), 1) + page(record(4) + record(5), 9));
    EXPECT_EQ(MainForm->Statistics().State().DataRecords.size(), 3u);  // 1, then page 2: 4 and 5
    EXPECT_EQ(MainForm->Statistics().State().RadarPage, 2);
    EXPECT_TRUE(log().contains(QStringLiteral("Unknown Razovud record format version: 9\r\n")));
    EXPECT_TRUE(log().contains(QStringLiteral("Radar data record of length 1 does not fit its page")));
    // Two pages came back, so the next request starts at page 2, again for five pages.
    EXPECT_EQ(lastWrite(), buildRadarFrame(hex("23020005")));
    reply(hex("24") + page(record(6), 9));  // the format warning once per download
    // The all-0xFF page ends the download, and records 1, 4, 5 and 6 become the four rows.
    reply(hex("24") + QByteArray(264, '\xFF'));
    EXPECT_EQ(MainForm->Grid()->RowCount(), 2 + 4);
    EXPECT_TRUE(log().endsWith(QStringLiteral("Download completed, processing data.\r\n")));
    // The unknown-format box appears only once, although two pages carried version 9, and the
    // invalid-record box follows it.
    EXPECT_EQ(boxes(), (QStringList{MainForm->Texts().UnknownRecordFormat, MainForm->Texts().InvalidDataRecord + '\n'}));
    EXPECT_TRUE(MainForm->Statistics().State().WarnUnknownRecordFormat);
}

TEST_F(RadarReplyTest, EraseReportsTheRadarsStatus)
{
    const struct
    {
        const char* status;
        // A pointer to the MainFormTexts member that holds the expected box text; it is read
        // through MainForm->Texts() below.
        QString MainFormTexts::*text;
    } cases[] = {{"00", &MainFormTexts::FullEraseOk}, {"FF", &MainFormTexts::RadarEraseFailed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        prompter.shown.clear();
        const qsizetype before = port.writes().size();
        MainForm->RadarUnit().ScheduleRadarErase();
        EXPECT_EQ(MainForm->RadarUnit().State().PendingRadarCommand, 2);
        EXPECT_TRUE(MainForm->ParancsTimer.Enabled());
        MainForm->ParancsTimerTimer();
        EXPECT_EQ(writtenSince(before), hex("F3127332FC"));
        EXPECT_EQ(AwaitedReply(), RadarEraseTag);
        // The erase gets a 30000 ms wait, and the progress form shows LabelMoment without an Abort
        // button.
        EXPECT_EQ(ReplyInterval(), 30000);
        EXPECT_TRUE(ProgressForm->isVisible());
        EXPECT_TRUE(ProgressForm->LabelMoment->isVisible());
        EXPECT_FALSE(ProgressForm->ButtonAbort->isVisible());
        // Status byte 00 reports success, FF reports failure.
        reply(hex("13") + hex(c.status));
        EXPECT_FALSE(ReplyTimerRunning());
        EXPECT_FALSE(ProgressForm->isVisible());
        EXPECT_EQ(boxes(), QStringList{MainForm->Texts().*c.text});
    }
    // A second acknowledge belongs to no erase.
    prompter.shown.clear();
    // The erase's wait is already over, so a further acknowledge shows nothing.
    reply(hex("1300"));
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(RadarReplyTest, AnAcknowledgeToTheVariableDialogsReadIsARefusal)
{
    RazovudSetVarForm->RazovudSetVarEdit1->setText(QStringLiteral("HI"));
    // The read sets the awaited radar reply to Variable. The acknowledge 13 00 is no variable
    // value, so the dialog shows its Error1 and both exchange callbacks are cleared.
    RazovudSetVarForm->ButtonHVReadClick();
    ASSERT_EQ(MainForm->RadarUnit().State().AwaitedRadarReply, RadarReply::Variable);
    reply(QByteArray("\x13\x00", 2));
    EXPECT_FALSE(ReplyTimerRunning());
    EXPECT_EQ(boxes(), QStringList{RazovudSetVarForm->Error1});
    EXPECT_FALSE(MainForm->Link().Exchange().OnAck || MainForm->Link().Exchange().OnFail);
}

TEST_F(RadarReplyTest, ARadarFrameDuringAControllerExchangeIsNotHandedOver)
{
    // While the controller reply 'a' is awaited, a radar frame with its third byte changed to 0x55
    // stays with the receive tick: RxTimer2 is not started and the controller wait goes on.
    ASSERT_TRUE(MainForm->Link().SendRequest(QByteArray("A"), 'a'));
    port.queueRead(buildRadarFrame(QByteArray("\x10\x00", 2)).replace(2, 1, "\x55"));
    MainForm->RxTimerTimer();
    EXPECT_FALSE(MainForm->RxTimer2.Enabled());
    EXPECT_TRUE(MainForm->RxTimer.Enabled());
    EXPECT_TRUE(ReplyTimerRunning());
}

TEST_F(RadarReplyTest, UnknownDeferredCommandsAreLogged)
{
    // A pending command number that has no handler is logged and cleared, and nothing is sent for
    // it.
    MainForm->RadarUnit().State().PendingRadarCommand = 8;
    MainForm->ParancsTimer.setEnabled(true);
    MainForm->ParancsTimerTimer();
    EXPECT_TRUE(log().endsWith(QStringLiteral("Unknown Razovud radar command: 8\r\n")));
    EXPECT_EQ(MainForm->RadarUnit().State().PendingRadarCommand, 0);
    EXPECT_TRUE(port.writes().isEmpty());
}

TEST_F(RadarReplyTest, TheHiddenTestButtonAsksForMultiPages)
{
    MainForm->Statistics().State().RazovudPages = 4;
    // A leftover record and extra rows show that the button clears both before it asks.
    MainForm->Statistics().State().DataRecords.push_back({});
    MainForm->Grid()->SetRowCount(5);
    MainForm->RadarTesztBtn->setEnabled(true);
    MainForm->RadarTesztBtnClick();
    EXPECT_FALSE(MainForm->RadarTesztBtn->isEnabled());
    EXPECT_TRUE(MainForm->Statistics().State().DataRecords.empty());
    EXPECT_EQ(MainForm->Grid()->RowCount(), 2);
    EXPECT_EQ(MainForm->Statistics().State().RadarMultiPage, 1);
    // The request is for page 0 with four pages per request, taken from RazovudPages, and
    // multi-page mode is forced on.
    EXPECT_EQ(port.written(), buildRadarFrame(hex("23000004")));
    EXPECT_EQ(AwaitedReply(), RadarPageTag);
    EXPECT_EQ(ReplyInterval(), 5000);
    EXPECT_TRUE(log().endsWith(QStringLiteral("radarnak adatkérés kiküldve\r\n")));
}

} // namespace
