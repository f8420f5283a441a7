// The radar behind the sign, end to end against the emulator: the radar
// information of the connection, downloads of its record store in single and
// multi pages, a corrupted page, a hostile length byte and the erase.
#include "app/MainFormTexts.h"
#include "data/DataTableModel.h"
#include "data/StatisticsDownload.h"
#include "link/RadarPages.h"
#include "link/SignState.h"
#include "service/RadarCodes.h"
#include "service/RadarUnitLink.h"
#include "shell/MessageForm.h"
#include "shell/ProgressForm.h"
#include "support/ArmReply.h"
#include "support/EmulatorWindows.h"

namespace {

using Direction = EmulatorProcess::Direction;

// Pairs the records a test expects back with the scenario text that loads the same records into
// the emulator.
struct RecordStore
{
    std::vector<QByteArray> records;  // time, unit, counts: what the program keeps of each
    // One "radar.record.N = hex bytes" line per record, N counting up from 0 in record order.
    QString scenario;
};

// count records every 15 minutes from a full hour (as the program reads the
// stamps); every mphEvery-th one (0: none) in mph with 20 classes; with a
// count byte (0 up to 255) every class holds it.
RecordStore makeRecords(int count, int mphEvery = 0, int everyCount = -1)
{
    RecordStore store;
    for (int i = 0; i < count; ++i) {
        // The mph records are those at i % mphEvery == mphEvery - 1: with mphEvery 4 they are
        // records 3, 7, 11 and so on, 14 of 57.
        const bool mph = mphEvery > 0 && i % mphEvery == mphEvery - 1;
        // Each record is 900 seconds (15 minutes) after the one before it.
        const uint32_t time = 1779999300u + 900u * static_cast<uint32_t>(i);
        QByteArray r;
        // The stamp goes in least significant byte first.
        for (int b = 0; b < 4; ++b)
            r.append(static_cast<char>((time >> (8 * b)) & 0xFF));
        // Byte 4 is the unit: 2 for mph, 3 for km/h; ofUnit filters on it.
        r.append(mph ? '\x02' : '\x03');
        // 17 classes in km/h and 20 in mph, so the records are 22 and 25 bytes long. With no fixed
        // count, class k of record i holds (i * 7 + k * 13) % 256: record 1, class 2 holds 33.
        for (int k = 0; k < (mph ? 20 : 17); ++k)
            r.append(static_cast<char>(everyCount >= 0 ? everyCount : (i * 7 + k * 13) % 256));  // 0xAA, 0xF3, 0xFC, 0xFF among them
        store.records.push_back(r);
        // toHex with ' ' gives the space-separated hex pairs the scenario line takes.
        store.scenario += QStringLiteral("radar.record.%1 = %2\n").arg(i).arg(QString::fromLatin1(r.toHex(' ')));
    }
    return store;
}

// The records the rows were built from, in row order; restart rows left out.
std::vector<QByteArray> rawRecords()
{
    std::vector<QByteArray> raws;
    // Rows the table inserted for gaps carry the raw text "Restart", not a record.
    for (const MeasurementRecord& r : MainForm->Grid()->Table().Records())
        if (r.Raw != "Restart")
            raws.push_back(r.Raw);
    return raws;
}

// The records of one unit: those a sign of that unit makes rows of.
std::vector<QByteArray> ofUnit(const std::vector<QByteArray>& records, char unit)
{
    std::vector<QByteArray> kept;
    for (const QByteArray& r : records)
        if (r[4] == unit)
            kept.push_back(r);
    return kept;
}

class RadarEndToEnd : public EmulatorWindows
{
protected:
    // Connects; the chain ends with the radar information.
    void connect(const EmulatorProcess& sign, const QByteArray& status = {})
    {
        // A 200 ms search timeout keeps the connection quick; any status lines the test gives go
        // under [Status].
        startProgram({sign.linkPath()}, "[Serial]\nAutoSearchTimeout=200\n[Status]\n" + status);
        ASSERT_TRUE(waitForConnection(sign));
    }

    // What the download header does for a DivoRedu sign, then the pages until the end.
    bool download(int firstPage = 0)
    {
        // Clears what an earlier download left, so the records a test checks come from this
        // download only.
        MainForm->Statistics().State().DataRecords.clear();
        MainForm->Statistics().State().RadarPage = static_cast<uint16_t>(firstPage);
        MainForm->Statistics().State().PageRetries = 0;
        ProgressForm->SetLayout(ProgressLayout::RadarDownload);
        ProgressForm->show();
        HoldLine(LineOperation::RadarDownload);
        MainForm->RadarUnit().SendRadarPageRequest();
        // Done when no radar reply is awaited and the reply timer has stopped; false if that takes
        // over 30 seconds.
        return QTest::qWaitFor([] { return MainForm->RadarUnit().State().AwaitedRadarReply == 0 && !ReplyTimerRunning(); },
                               30000);
    }

    // Page numbers of the page requests the emulator received.
    static QList<int> requestedPages(const EmulatorProcess& sign, const QString& code)
    {
        QList<int> pages;
        for (const EmulatorProcess::Frame& f : sign.frames(Direction::ToSign))
            if (f.code == code)
                pages.append(static_cast<uint8_t>(f.bytes[2]) | (static_cast<uint8_t>(f.bytes[3]) << 8));
        return pages;
    }

    QStringList boxes()
    {
        // Waits until every queued prompt has been shown and closed, so the texts are complete.
        EXPECT_TRUE(QTest::qWaitFor(
            [] { return MainForm->Prompts().pendingCount() == 0 && !MainForm->Prompts().isShowing(); }, 2000));
        return prompter.texts();
    }
};

TEST_F(RadarEndToEnd, TheConnectionEndsWithTheRadarInformation)
{
    const struct
    {
        const char* scenario;
        int multiPage;
        int perRequest;
        const char* status;
    } cases[] = {
        {"ident.radar-type = 2\nradar.info = \"RZV 1.10\\x0ACAP=0\"\n", 0, 1, "OK (Razovud Single Page)"},
        {"ident.radar-type = 3\nradar.info = \"RZV 2.05\\x0ACAP=3\"\n", 1, 3, "OK (Razovud Multipage)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        EmulatorProcess sign(QString::fromLatin1(c.scenario));
        ASSERT_TRUE(sign.isReady());
        connect(sign, "RazovudPages=3\n");
        // The connection sends these codes in this order, the radar information request last.
        EXPECT_EQ(received(sign), (QStringList{"Y", "N", "A", "T", "<0E>"}));
        EXPECT_EQ(MainForm->Statistics().State().RadarMultiPage, c.multiPage);
        EXPECT_EQ(MainForm->Statistics().State().RadarPagesPerRequest, c.perRequest);
        EXPECT_EQ(MainForm->StatusText(), QString::fromLatin1(c.status));
        EXPECT_FALSE(ProgressForm->isVisible());
        EXPECT_TRUE(MessageForm->isVisible());
        EXPECT_EQ(MessageForm->LabelMessage->text(), MainForm->Texts().PopupFinish);
        EXPECT_TRUE(log().contains(QStringLiteral("CAP=")));
        EXPECT_TRUE(boxes().isEmpty());
        // Frees the windows so the next case connects to its own emulator from a fresh start.
        FreeAllForms();
    }
}

TEST_F(RadarEndToEnd, ASinglePageDownloadHoldsTheRecordsOfTheStore)
{
    const RecordStore store = makeRecords(25);
    EmulatorProcess sign(QStringLiteral("ident.radar-type = 3\nradar.info = \"RZV\\x0ACAP=0\"\n") + store.scenario);
    ASSERT_TRUE(sign.isReady());
    connect(sign);
    ASSERT_EQ(MainForm->Statistics().State().RadarMultiPage, 0);
    ASSERT_TRUE(download());
    // A single-page download with only km/h records keeps every record, in order.
    EXPECT_EQ(rawRecords(), store.records);
    EXPECT_TRUE(MainForm->Statistics().State().DataRecords.empty());
    // One row per record plus two more.
    EXPECT_EQ(MainForm->Grid()->RowCount(), 2 + 25);
    // The records are all in km/h (unit 3), so the unit label shows kmh.
    EXPECT_EQ(MainForm->LabelUnit1->text(), QStringLiteral("kmh"));
    // One page per request: pages 0 to 3 in turn, the last ending the download.
    EXPECT_EQ(requestedPages(sign, QStringLiteral("<11>")), (QList<int>{0, 1, 2, 3}));
    EXPECT_TRUE(MainForm->Statistics().State().UnsavedData);
    EXPECT_FALSE(ProgressForm->isVisible());
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(RadarEndToEnd, AMultiPageDownloadHoldsTheRecordsOfTheStore)
{
    const RecordStore store = makeRecords(57, 4);
    EmulatorProcess sign(QStringLiteral("ident.radar-type = 3\n") + store.scenario);
    ASSERT_TRUE(sign.isReady());
    connect(sign, "RazovudPages=2\n");
    ASSERT_EQ(MainForm->Statistics().State().RadarMultiPage, 1);
    ASSERT_TRUE(download());
    // The sign counts in km/h: its mph records make no rows, and each gap they
    // leave is marked as a restart.
    EXPECT_EQ(rawRecords(), ofUnit(store.records, '\x03'));
    // 43 km/h rows and 14 restart rows, one for each mph record left out.
    EXPECT_EQ(MainForm->Grid()->RowCount(), 2 + 43 + 14);
    // 57 records fill 6 pages: two a request, then page 6 is an end page.
    EXPECT_EQ(requestedPages(sign, QStringLiteral("#")), (QList<int>{0, 2, 4, 6}));
    EXPECT_TRUE(log().contains(QStringLiteral("Download completed, processing data.\r\n")));
    // Each mph record is logged once as a unit error.
    EXPECT_EQ(log().count(QStringLiteral("Data record unit error: ")), 14);
    // The mixed units are reported in a single box, not once per record.
    EXPECT_EQ(boxes(), QStringList{MainForm->Texts().MixedRecordUnits + QLatin1Char('\n')});
}

TEST_F(RadarEndToEnd, TheLargestMultiPageReplyComesThroughWhateverItsEscapes)
{
    // 252 vehicles in every class: each count is escaped on the line, so the
    // reply to 30 pages is far longer than its 7,920 bytes of pages.
    const RecordStore store = makeRecords(RadarMaxPagesPerRequest * 10, 0, 0xFC);
    EmulatorProcess sign(QStringLiteral("ident.radar-type = 3\n") + store.scenario);
    ASSERT_TRUE(sign.isReady());
    connect(sign, "RazovudPages=30\n");
    ASSERT_EQ(MainForm->Statistics().State().RadarMultiPage, 1);
    // Asking for 30 pages in the status gets RadarMaxPagesPerRequest pages a request.
    ASSERT_EQ(MainForm->Statistics().State().RadarPagesPerRequest, RadarMaxPagesPerRequest);
    ASSERT_TRUE(download());
    qsizetype longest = 0;
    for (const EmulatorProcess::Frame& f : sign.frames(Direction::FromSign))
        longest = std::max(longest, f.bytes.size());
    // At least one reply frame is longer than 8192 bytes, so the receive side must take frames
    // past that size.
    EXPECT_GT(longest, 8192);
    // Only two requests: page 0, then the next batch from page RadarMaxPagesPerRequest.
    EXPECT_EQ(requestedPages(sign, QStringLiteral("#")), (QList<int>{0, RadarMaxPagesPerRequest}));
    EXPECT_EQ(rawRecords(), store.records);
    EXPECT_FALSE(log().contains(QStringLiteral("Radar frame dropped")));
    // No frame was dropped and no page was asked for again.
    EXPECT_FALSE(log().contains(QStringLiteral("Download++"))) << qPrintable(log());
}

TEST_F(RadarEndToEnd, APageReplyThatPausesInsideItsFrameIsWaitedFor)
{
    const RecordStore store = makeRecords(30);
    // The emulator pauses for 300 ms inside one reply to command 0x11, once.
    EmulatorProcess sign(QStringLiteral("ident.radar-type = 3\nradar.info = \"CAP=0\"\n") + store.scenario,
                         {QStringLiteral("--fault"), QStringLiteral("split 300 cmd=0x11 once")});
    ASSERT_TRUE(sign.isReady());
    connect(sign);
    ASSERT_TRUE(download());
    int splits = 0;
    // Counts the emulator's FAULT log lines of an applied split, to prove the pause really
    // happened.
    for (const EmulatorProcess::LogLine& line : sign.logLines(QStringLiteral("FAULT")))
        splits += line.rest.startsWith(QStringLiteral("applied split")) ? 1 : 0;
    EXPECT_EQ(splits, 1);
    // The paused reply is waited for, not asked for again: each page is requested once.
    EXPECT_EQ(requestedPages(sign, QStringLiteral("<11>")), (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(rawRecords(), store.records);
    EXPECT_FALSE(log().contains(QStringLiteral("Incomplete frame dropped")));
    EXPECT_FALSE(log().contains(QStringLiteral("Download++")));
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(RadarEndToEnd, ACorruptedPageIsAskedForAgain)
{
    const RecordStore store = makeRecords(30);
    // The emulator sends one reply to command 0x11 with a bad checksum.
    EmulatorProcess sign(QStringLiteral("ident.radar-type = 3\nradar.info = \"CAP=0\"\n") + store.scenario,
                         {QStringLiteral("--fault"), QStringLiteral("bad-crc cmd=0x11 once")});
    ASSERT_TRUE(sign.isReady());
    connect(sign);
    ASSERT_TRUE(download(1));
    // Starting at page 1, the corrupted reply makes the program ask for page 1 a second time
    // before it goes on.
    EXPECT_EQ(requestedPages(sign, QStringLiteral("<11>")), (QList<int>{1, 1, 2, 3}));
    EXPECT_EQ(log().count(QStringLiteral("Download++ [2]\r\n")), 1);
    // A download from page 1 holds only the records from index 11 on.
    EXPECT_EQ(rawRecords(), std::vector<QByteArray>(store.records.begin() + 11, store.records.end()));
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(RadarEndToEnd, AHostileLengthByteCostsOnlyTheRestOfItsPage)
{
    const RecordStore store = makeRecords(30);
    // Record 3 of the store is sent with a length byte of 255.
    EmulatorProcess sign(QStringLiteral("ident.radar-type = 3\nradar.hostile-length = 3 255\n") + store.scenario);
    ASSERT_TRUE(sign.isReady());
    connect(sign);
    ASSERT_TRUE(download());
    std::vector<QByteArray> expected(store.records.begin(), store.records.begin() + 3);
    // The bad length costs records 3 to 9; the records from 10 on, on the next pages, all arrive.
    expected.insert(expected.end(), store.records.begin() + 10, store.records.end());
    EXPECT_EQ(rawRecords(), expected);
    // One box reports the invalid record.
    EXPECT_EQ(boxes(), QStringList{MainForm->Texts().InvalidDataRecord + QLatin1Char('\n')});
}

TEST_F(RadarEndToEnd, ADownloadFromTheWindowEndsInRowsOfTheStoringPeriod)
{
    const RecordStore store = makeRecords(25);
    // Storing every 30 minutes: the quarter hours are merged in pairs.
    EmulatorProcess sign(QStringLiteral("ident.radar-type = 3\nradar.info = \"RZV\\x0ACAP=0\"\n"
                                        "storing.block = 64 01 0A 0A 64 00 64 00 96 00\n") +
                         store.scenario);
    ASSERT_TRUE(sign.isReady());
    connect(sign);
    // Chooses recalculation method 0 before the download.
    MainForm->Statistics().SetRecalculationMethod(0);
    // Goes through the window's button, so the whole download, merge included, runs as it does for
    // a user.
    MainForm->ButtonDownloadClick();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Waits for the page requests to start, then for no awaited reply, no running timer
            // and the data processing to finish.
            return received(sign).contains(QStringLiteral("<11>")) && MainForm->RadarUnit().State().AwaitedRadarReply == 0 &&
                   !ReplyTimerRunning() && !MainForm->Statistics().State().ProcessingData;
        },
        30000));
    // The storing block sets a 30-minute storing period.
    EXPECT_EQ(MainForm->Statistics().State().StoringPeriod, 1);
    const DataTable& table = MainForm->Grid()->Table();
    // 12 pairs and the last quarter, which starts a half hour of its own.
    ASSERT_EQ(table.DataRowCount(), 13);
    for (int r = 1; r <= 12; ++r) {
        SCOPED_TRACE(r);
        int total = 0;
        // Row r sums every class count (bytes 5 on) of records 2(r - 1) and 2r - 1: row 1 is
        // records 0 and 1, row 12 records 22 and 23.
        for (const QByteArray& record : {store.records[2 * (r - 1)], store.records[2 * r - 1]})
            for (int k = 5; k < record.size(); ++k)
                total += static_cast<uint8_t>(record[k]);
        // Column 21 holds the row's total.
        EXPECT_EQ(table.Cell(21, r), QString::number(total));
        // The stamps start at a full hour, so odd rows end in ":00" and even rows in ":30".
        EXPECT_TRUE(table.Cell(0, r).endsWith(r % 2 == 1 ? QStringLiteral(":00") : QStringLiteral(":30")));
    }
    // The half-hour merge is logged.
    EXPECT_TRUE(log().contains(QStringLiteral("Félórás összevonás következik.\r\n")));
    EXPECT_TRUE(MainForm->Statistics().State().UnsavedData);
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(RadarEndToEnd, TheEraseReportsTheRadarsStatus)
{
    const struct
    {
        const char* status;
        QString MainFormTexts::*text;
        bool erased;
    } cases[] = {{"0", &MainFormTexts::FullEraseOk, true}, {"0xFF", &MainFormTexts::RadarEraseFailed, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        prompter.shown.clear();
        EmulatorProcess sign(QStringLiteral("ident.radar-type = 3\nradar.erase-status = %1\n").arg(c.status) +
                             makeRecords(5).scenario);
        ASSERT_TRUE(sign.isReady());
        connect(sign);
        // The erase through this menu needs a sign with data collector code "H".
        ASSERT_EQ(MainForm->Sign().DataCollectorCode, QStringLiteral("H"));
        // Answers yes to the erase confirmation.
        prompter.answers = {true};
        MainForm->MenuEraseClick();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return received(sign).contains(QStringLiteral("<12>")) && !ReplyTimerRunning(); }, 10000));
        // After the five connection frames, the erase sends "U" and then "<12>".
        EXPECT_EQ(received(sign).mid(5), (QStringList{"U", "<12>"}));
        EXPECT_EQ(boxes(), (QStringList{MainForm->Texts().FullEraseConfirm, MainForm->Texts().*c.text}));
        EXPECT_FALSE(ProgressForm->isVisible());
        // The emulator's saved state keeps its records only when the erase failed.
        EXPECT_EQ(sign.saveState().contains(QStringLiteral("radar.record.")), !c.erased);
        FreeAllForms();
    }
}

} // namespace
