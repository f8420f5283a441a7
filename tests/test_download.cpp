// The controller-collector download: decoding, the window's handling of the
// replies, and end to end against the sign emulator.
#include "app/MainFormTexts.h"
#include "config/CommonForm.h"
#include "config/ParameterExchanges.h"
#include "data/CollectorDownload.h"
#include "data/DataFileActions.h"
#include "data/DataFiles.h"
#include "data/DataTableModel.h"
#include "data/DateTimeValue.h"
#include "data/StatisticsDownload.h"
#include "data/StatisticsGrid.h"
#include "link/ConnectionState.h"
#include "link/ControllerFrame.h"
#include "link/ControllerLink.h"
#include "link/ReplyPayload.h"
#include "link/SignState.h"
#include "service/RadarCodes.h"
#include "service/RadarUnitLink.h"
#include "shell/ProgressForm.h"
#include "support/ArmReply.h"
#include "support/ControllerBytes.h"
#include "support/EmulatorLink.h"
#include "support/MainWindowFixture.h"
#include "support/PinnedTimeZone.h"
#include "support/Snapshot.h"

#include <QFile>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>
#include <string_view>

using namespace CollectorDownload;

namespace {

// A 50-byte record: date in BCD, the given class counts, statistics 45..48.
RecordBytes recordBytes(std::initializer_list<int> date, std::initializer_list<std::pair<int, int>> counts = {},
                        std::array<uint8_t, 5> stats = {0, 0, 0, 0, 0})
{
    // Zero-filled first, so every class, statistic and date byte the caller leaves out reads as 0;
    // the date list fills bytes from 0 on, in the order given.
    RecordBytes r{};
    int i = 0;
    for (const int d : date)
        r[static_cast<size_t>(i++)] = static_cast<uint8_t>(d);
    // Class k, counted from 1, takes two bytes, low first, at 5 + 2(k - 1). Class 2 set to 3 puts
    // 3 in byte 7 and 0 in byte 8. Class 1 set to 60000 (0xEA60) puts 0x60 in byte 5 and 0xEA in
    // byte 6, the pair the emulator scenario below writes for its restart record.
    for (const auto& [k, c] : counts) {
        r[static_cast<size_t>(5 + 2 * (k - 1))] = static_cast<uint8_t>(c & 0xFF);
        r[static_cast<size_t>(6 + 2 * (k - 1))] = static_cast<uint8_t>(c >> 8);
    }
    // The statistics fill the five bytes from 45 on, one per element. In the calls below only the
    // first four appear in a row: the 77 of the "valid" case shows nowhere.
    for (size_t s = 0; s < stats.size(); ++s)
        r[45 + s] = stats[s];
    return r;
}

QByteArray asBytes(const RecordBytes& r)
{
    // Copies exactly RecordSize bytes, so the result is one whole record as it sits in a block
    // payload.
    return QByteArray(reinterpret_cast<const char*>(r.data()), RecordSize);
}

// A radar record (mph unit 2, km/h unit 3) whose row is at `wall` (a zone with
// daylight saving reads the stamp as UTC).
QByteArray radarRecord(const QDateTime& wall, int vehicles, int unit = 2)
{
    // The stamp is the wall date and time taken as UTC, plus 15 minutes, cut to 32 bits; a wall of
    // 1:45 gives the stamp of 2:00 UTC that day.
    const auto stamp = static_cast<uint32_t>(QDateTime(wall.date(), wall.time(), Qt::UTC).addSecs(15 * 60).toSecsSinceEpoch());
    // Seven head bytes: 0xAA, 27 (the seven plus the 20 that follow), the stamp with its low byte
    // first, then the unit.
    QByteArray r = bytesOf({0xAA, 27, static_cast<int>(stamp & 0xFF), static_cast<int>((stamp >> 8) & 0xFF),
                            static_cast<int>((stamp >> 16) & 0xFF), static_cast<int>(stamp >> 24), unit});
    r += QByteArray(20, '\0');
    // The vehicle count goes in byte 11, the fifth byte after the head; callers hand
    // AddRadarRecord all but the last two bytes.
    r[7 + 4] = static_cast<char>(vehicles);
    return r;
}

// A header reply: 'l', the four setting bytes, the identifier cut or zero-padded to IdentSize,
// then the record count low byte first, so 0x1234 ends the header with 0x34, 0x12.
QByteArray header(uint8_t period, uint8_t bound, uint8_t step, uint8_t unit, const QByteArray& ident, uint16_t count)
{
    QByteArray h = bytesOf({'l', period, bound, step, unit});
    h += ident.leftJustified(IdentSize, '\0', true);
    h += bytesOf({count & 0xFF, count >> 8});
    return h;
}

// A block reply: 'x', one count byte, then the records back to back. A non-negative declared value
// replaces the real count, so a block can claim more or fewer records than it carries.
QByteArray block(const QList<RecordBytes>& records, int declared = -1)
{
    QByteArray b = bytesOf({'x', declared < 0 ? static_cast<int>(records.size()) : declared});
    for (const RecordBytes& r : records)
        b += asBytes(r);
    return b;
}

} // namespace

TEST(CollectorDownload, RequestCarriesTheStartInBcd)
{
    // Each field is its last two decimal digits as a BCD pair: 2026 goes out as 0x26, 9:45 as 0x09
    // 0x45, and the year 2000 as 0x00.
    EXPECT_EQ(DownloadRequest(2026, 3, 14, 9, 45), bytesOf({'L', 0x26, 0x03, 0x14, 0x09, 0x45}));
    EXPECT_EQ(DownloadRequest(2008, 1, 1, 0, 0), bytesOf({'L', 0x08, 0x01, 0x01, 0x00, 0x00}));
    EXPECT_EQ(DownloadRequest(2000, 12, 31, 23, 59), bytesOf({'L', 0x00, 0x12, 0x31, 0x23, 0x59}));
    // A year the sign cannot hold never goes out as another year: 1980 would
    // read as 2076, 2176 as 2016.
    EXPECT_EQ(DownloadRequest(1980, 1, 1, 0, 0), bytesOf({'L', 0xFF, 0x01, 0x01, 0x00, 0x00}));
    // Both years get 0xFF, which is no pair of decimal digits, rather than a year wrapped into the
    // century.
    EXPECT_EQ(DownloadRequest(2176, 1, 1, 0, 0), bytesOf({'L', 0xFF, 0x01, 0x01, 0x00, 0x00}));
}

TEST(CollectorDownload, HeaderFieldsAndShortHeaders)
{
    // The identifier ends at its first zero byte, so the bytes after it are dropped; unit 1 reads
    // as mph.
    const auto h = DecodeHeader(header(2, 10, 10, 1, QByteArray("SIGN 7\0junk", 11), 0x1234));
    ASSERT_TRUE(h);
    EXPECT_EQ(h->PeriodCode, 2);
    EXPECT_EQ(h->ClassBound, 10);
    EXPECT_EQ(h->ClassStep, 10);
    EXPECT_TRUE(h->Mph);
    EXPECT_EQ(h->Ident, QByteArray("SIGN 7"));
    EXPECT_EQ(h->RecordCount, 0x1234);
    // A header one byte short of HeaderSize, or the code byte alone, decodes to nothing.
    EXPECT_FALSE(DecodeHeader(header(0, 10, 10, 0, "X", 1).left(HeaderSize - 1)));
    EXPECT_FALSE(DecodeHeader(QByteArray("l")));
    // A 30-byte identifier with no zero byte in it is kept whole.
    const auto full = DecodeHeader(header(0, 5, 5, 0, QByteArray(30, 'A'), 7));
    ASSERT_TRUE(full);
    EXPECT_FALSE(full->Mph);
    EXPECT_EQ(full->Ident, QByteArray(30, 'A'));
}

TEST(CollectorDownload, ClassHeaderTextsWrapAtEightBits)
{
    struct Case
    {
        uint8_t bound, step;
        std::vector<std::pair<int, const char*>> cells; // index 0 is cell 1
    };
    // Cell 0 ends at bound - 1. Cell i from 1 to 18 runs from bound + (i - 1)·step to step - 1
    // above that. Cell 19 is ">" followed by bound + 18·step. So bound 0 gives " 0--1". For 20/20,
    // cell 12 starts at 240, and its end of 260 - 1 is shown as 4 - 1 = 3.
    const Case cases[] = {
        {10, 10, {{0, " 0-9"}, {1, " 10-19"}, {18, " 180-189"}, {19, " >190"}}},
        {5, 5, {{0, " 0-4"}, {1, " 5-9"}, {18, " 90-94"}, {19, " >95"}}},
        {0, 10, {{0, " 0--1"}, {1, " 0-9"}}},
        // 20 + 18 x 20 = 380 wraps to 124; hi 260 wraps to 4
        {20, 20, {{19, " >124"}, {12, " 240-3"}, {11, " 220-239"}}},
    };
    for (const Case& c : cases) {
        const QStringList texts = ClassHeaderTexts(c.bound, c.step);
        ASSERT_EQ(texts.size(), 20);
        for (const auto& [index, text] : c.cells)
            EXPECT_EQ(texts[index], QString::fromLatin1(text)) << int(c.bound) << "/" << int(c.step) << " cell " << index + 1;
    }
    // The four texts land in fixed cells: the first at index 2, the second at 5, the third at 7
    // and the last at both 18 and 19. Every other cell is "-".
    const QStringList detector = DetectorHeaderTexts("15", "D", "A", "E");
    EXPECT_EQ(detector.join(','), QStringLiteral("-,-,15,-,-,D,-,A,-,-,-,-,-,-,-,-,-,-,E,E"));
}

TEST(CollectorDownload, BlocksNeverReadRecordsTheFrameDoesNotHold)
{
    // One record serves every case; only the count byte and how many bytes follow it differ.
    const RecordBytes r = recordBytes({0x26, 1, 1, 0, 0});
    struct Case
    {
        QByteArray payload;
        int declared;
        size_t held;
    };
    // held is what DecodeBlock keeps: no more than the declared count, and no more whole records
    // than the payload carries. DeclaredCount reports the count byte as sent, even when it is more
    // than arrived.
    const Case cases[] = {
        {block({r, r}), 2, 2},
        {block({r}, 4), 4, 1},
        {block({r, r}).left(2 + RecordSize + 49), 2, 1}, // a partial second record
        {block({}, 0), 0, 0},
        {block({r, r, r}, 1), 1, 1},                       // more bytes than declared: only the declared
        {QByteArray("x"), 0, 0},
    };
    for (const Case& c : cases) {
        const auto decoded = DecodeBlock(c.payload);
        // A payload too short to hold both the code byte and the count byte decodes to nothing.
        if (c.payload.size() < 2) {
            EXPECT_FALSE(decoded);
            continue;
        }
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->DeclaredCount, c.declared);
        EXPECT_EQ(decoded->Records.size(), c.held);
    }
}

TEST(CollectorDownload, RecordsDecodeByKind)
{
    const QString date = QStringLiteral("D");
    const QString invalid = QStringLiteral("Data record error");
    struct Case
    {
        const char* what;
        RecordBytes bytes;
        RecordKind kind;
        QStringList cells; // the row from cell 0; empty: not compared
    };
    // A restart row is the date, "Restart", then blanks up to 26 cells.
    QStringList restart{date, QStringLiteral("Restart")};
    while (restart.size() < 26)
        restart.append(QStringLiteral(" "));
    // A counts row: the date, the 20 classes (class 2 = 3, class 3 = 1), their total 4, then
    // statistics bytes 45 to 48.
    QStringList counts{date, "0", "3", "1"};
    for (int k = 4; k <= 20; ++k)
        counts.append("0");
    counts << "4" << "9" << "12" << "13" << "6";
    // Class 1 at 60000 is expected to decode as a restart. Class 1 at 0xFFFF is an empty record,
    // whose row is its date alone. A month, a nibble, a day or an hour out of range gives a row of
    // just the error text.
    const Case cases[] = {
        {"valid", recordBytes({0x26, 0x03, 0x14, 0x09, 0x45}, {{2, 3}, {3, 1}}, {9, 12, 13, 6, 77}), RecordKind::Counts, counts},
        {"restart", recordBytes({0x26, 0x03, 0x14, 0x09, 0x45}, {{1, 60000}}), RecordKind::Restart, restart},
        {"empty", recordBytes({0x26, 0x03, 0x14, 0x09, 0x45}, {{1, 0xFFFF}}), RecordKind::Empty, {date}},
        {"month 13", recordBytes({0x26, 0x13, 0x14, 0x09, 0x45}), RecordKind::InvalidDate, {invalid}},
        {"nibble above 9", recordBytes({0x2A, 0x03, 0x14, 0x09, 0x45}), RecordKind::InvalidDate, {invalid}},
        {"30 February", recordBytes({0x26, 0x02, 0x30, 0x00, 0x00}), RecordKind::InvalidDate, {invalid}},
        {"hour 24", recordBytes({0x26, 0x02, 0x03, 0x24, 0x00}), RecordKind::InvalidDate, {invalid}},
        {"large counts", recordBytes({0x26, 0x03, 0x14, 0x09, 0x45}, {{1, 59999}, {20, 65535}}), RecordKind::Counts, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Record record = DecodeRecord(c.bytes);
        EXPECT_EQ(record.Kind, c.kind);
        if (!c.cells.isEmpty()) {
            EXPECT_EQ(RowCells(record, false, date, invalid), c.cells);
        }
    }
    // The BCD year 0x26 becomes 2026 in the record's encoded time.
    const Record valid = DecodeRecord(cases[0].bytes);
    EXPECT_EQ(valid.Time, *DateTimeValue::Encode(2026, 3, 14, 9, 45));
    const QStringList large = RowCells(DecodeRecord(cases[7].bytes), false, date, invalid);
    EXPECT_EQ(large[1], QStringLiteral("59999"));
    EXPECT_EQ(large[20], QStringLiteral("65535"));
    // 59999 counts as an ordinary value, not a restart. The total of 59999 and 65535 is 125534,
    // more than one 16-bit count can hold, so the sum is not cut to 16 bits.
    EXPECT_EQ(large[21], QStringLiteral("125534"));
}

TEST(CollectorDownload, DetectorLayoutShowsTotalsAndErrorCounters)
{
    // Class 3 = 0x0102 shows as 258 in cell 3.
    RecordBytes r = recordBytes({0x26, 0x03, 0x14, 0x09, 0x45}, {{3, 0x0102}});
    for (const auto& [index, value] : std::vector<std::pair<int, int>>{{15, 1}, {16, 2}, {17, 3}, {18, 4}, {19, 9}, {20, 8},
                                                                       {21, 7}, {22, 6}, {23, 5}, {24, 4}, {43, 11}, {44, 12}})
        r[static_cast<size_t>(index)] = static_cast<uint8_t>(value);
    // In the detector layout, bytes 15 to 18 (1, 2, 3, 4) show as the one cell "1234" at index 6.
    // Bytes 19 to 24 show as "987654" at index 8. Bytes 43 and 44 each get a cell of their own, 19
    // and 20.
    const QStringList cells = RowCells(DecodeRecord(r), true, "D", "E");
    const QStringList expected = QStringLiteral("D,0,0,258,0,0,1234,0,987654,0,0,0,0,0,0,0,0,0,0,11,12,0,0,0,0,0").split(',');
    EXPECT_EQ(cells, expected);
}

// ---- the window, replies handed in directly

class DownloadWindowTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Collector "S" together with the pickers' 2026-03-01 06:30 gives the request L 26 03 01
        // 06 30 that the tests below expect.
        MainForm->Sign().DataCollectorCode = QStringLiteral("S");
        MainForm->Sign().RadarTypeText = MainForm->Texts().Radar1;
        MainForm->DatePicker->setDate(QDate(2026, 3, 1));
        MainForm->TimePicker->setTime(QTime(6, 30));
    }

    // What the program sent, as payloads.
    QList<QByteArray> sent() const
    {
        QList<QByteArray> payloads;
        for (const QByteArray& frame : port.writes()) {
            QByteArray payload;
            // Each written frame is tried with a trailing newline, then bare, so it counts either
            // way; writes that parse as neither are left out.
            if (parseControllerFrame(frame + "\n", payload) || parseControllerFrame(frame, payload))
                payloads.append(payload);
        }
        return payloads;
    }

    // Lets the event loop run for 20 ms, so prompts that are shown through it appear before the
    // prompter is read.
    void shownPrompts() { QTest::qWait(20); }

    DataTable& table() { return MainForm->Grid()->Table(); }
};

TEST_F(DownloadWindowTest, ADownloadFillsRowsAsReceived)
{
    MainForm->ButtonDownloadClick();
    ASSERT_EQ(sent().size(), 1);
    // The start comes from the pickers set in SetUp.
    EXPECT_EQ(sent()[0], bytesOf({'L', 0x26, 0x03, 0x01, 0x06, 0x30}));
    EXPECT_EQ(AwaitedReply(), 'l');
    // The header gets a 20 s wait; each block after it gets 2 s.
    EXPECT_EQ(ReplyInterval(), 20000);
    EXPECT_TRUE(ProgressForm->isVisible());

    // Period 1, bound 10, step 10, unit 0 (km/h) and a count of 3 records; the count becomes the
    // progress bar's maximum.
    MainForm->Statistics().ReplyDownloadHeader(ReplyPayload(header(1, 10, 10, 0, QByteArray("F\xF5 utca"), 3)));
    // The first block is asked for as soon as the header is in.
    EXPECT_EQ(sent().last(), QByteArray("O"));
    EXPECT_EQ(AwaitedReply(), 'x');
    EXPECT_EQ(ReplyInterval(), 2000);
    EXPECT_EQ(MainForm->LabelUnit1->text(), QStringLiteral("kmh"));
    // Grid columns 1 to 20 take the class texts for bound 10 and step 10.
    EXPECT_EQ(MainForm->Grid()->Cell(1, 0), QStringLiteral(" 0-9"));
    EXPECT_EQ(MainForm->Grid()->Cell(20, 0), QStringLiteral(" >190"));
    EXPECT_EQ(MainForm->StoreAlsoH->text(), QStringLiteral("10"));
    EXPECT_EQ(MainForm->StoreLepcso->text(), QStringLiteral("10"));
    EXPECT_EQ(MainForm->StorePeriod->text(), MainForm->Parameters().StoringPeriodItemText(1));
    EXPECT_EQ(MainForm->LabelIdent->text(), QStringLiteral("Fő utca"));
    EXPECT_EQ(ProgressForm->ProgressBar->maximum(), 3);

    const RecordBytes valid = recordBytes({0x26, 0x03, 0x01, 0x06, 0x45}, {{2, 3}, {3, 1}}, {9, 12, 13, 6, 0});
    // One valid record and one empty record; then an empty block, then a block holding a record
    // with month 0x13.
    MainForm->Statistics().ReplyDataBlock(
        ReplyPayload(block({valid, recordBytes({0x26, 0x03, 0x01, 0x07, 0x00}, {{1, 0xFFFF}})})));
    MainForm->Statistics().ReplyDataBlock(ReplyPayload(block({})));
    MainForm->Statistics().ReplyDataBlock(ReplyPayload(block({recordBytes({0x26, 0x13, 0x01, 0, 0})})));
    EXPECT_EQ(sent().count(QByteArray("O")), 4); // after the header and after every block, also an empty one
    EXPECT_EQ(ProgressForm->ProgressBar->value(), 3);
    // The empty block adds no row, which leaves three data rows: valid, empty and invalid.
    ASSERT_EQ(table().DataRowCount(), 3);
    EXPECT_EQ(table().Cell(0, 1), QStringLiteral("2026.03.01 06:45"));
    // Cell takes the column first. Column 21 holds the total 3 + 1; column 23 holds the second
    // statistics byte.
    EXPECT_EQ(table().Cell(21, 1), QStringLiteral("4"));
    EXPECT_EQ(table().Cell(23, 1), QStringLiteral("12"));
    // The empty record's row holds its date and 25 empty cells.
    EXPECT_EQ(table().Row(2), QStringList{QStringLiteral("2026.03.01 07:00")} + QStringList(25, QString()));
    EXPECT_EQ(table().Cell(0, 3), MainForm->Texts().DataRecordError);
    // Every dated row carries its time and the record's bytes; the marker row has no record.
    for (const auto& [row, bytes] : {std::pair{1, valid}, {2, recordBytes({0x26, 0x03, 0x01, 0x07, 0x00}, {{1, 0xFFFF}})}}) {
        ASSERT_NE(table().Record(row), nullptr) << row;
        EXPECT_EQ(table().Record(row)->Raw, asBytes(bytes));
    }
    EXPECT_EQ(table().Record(1)->Time, *DateTimeValue::Encode(2026, 3, 1, 6, 45));
    EXPECT_EQ(table().Record(2)->Time, *DateTimeValue::Encode(2026, 3, 1, 7, 0));
    // Row 3 is the invalid date, which has no time to carry.
    EXPECT_EQ(table().Record(3), nullptr);
    EXPECT_TRUE(log().contains(QStringLiteral("Empty data record found:  (check data pointer)\r\n")));

    MainForm->Statistics().ReplyDownloadEnd(ReplyPayload(QByteArray("v")));
    EXPECT_FALSE(ProgressForm->isVisible());
    EXPECT_TRUE(MainForm->Statistics().State().UnsavedData);
    EXPECT_EQ(MainForm->StatusText(), MainForm->Texts().StatusFinish);
    shownPrompts();
    EXPECT_TRUE(prompter.shown.empty()); // no erase asked without CheckBoxDelete

    // Late replies of the finished download change nothing.
    const int writes = static_cast<int>(port.writes().size());
    MainForm->Statistics().ReplyDataBlock(ReplyPayload(block({valid})));
    MainForm->Statistics().ReplyDownloadHeader(ReplyPayload(header(1, 10, 10, 0, "X", 3)));
    MainForm->Statistics().ReplyDownloadEnd(ReplyPayload(QByteArray("v")));
    EXPECT_EQ(table().DataRowCount(), 3);
    // No request goes out for the late replies either.
    EXPECT_EQ(port.writes().size(), writes);
}

TEST_F(DownloadWindowTest, UnsavedDataAndNoLeavesEverything)
{
    // Three rows with an edited cell, and unsaved data; the answer No must leave both as they are.
    table().SetRowCount(3);
    table().SetCell(1, 1, QStringLiteral("7"));
    MainForm->Statistics().State().UnsavedData = true;
    prompter.answers = {false};
    MainForm->ButtonDownloadClick();
    // The download's own question: its Yes replaces the rows, it does not exit.
    EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().DownloadReplacesUnsaved});
    EXPECT_NE(MainForm->Texts().DownloadReplacesUnsaved, MainForm->Texts().NoSave);
    EXPECT_EQ(prompter.defaultOf(MainForm->Texts().DownloadReplacesUnsaved), Prompter::Default::No);
    EXPECT_TRUE(port.writes().isEmpty());
    EXPECT_EQ(table().Cell(1, 1), QStringLiteral("7"));
    // Closing keeps its own question.
    prompter.shown.clear();
    prompter.answers = {false};
    // No to the closing question keeps the window open.
    EXPECT_FALSE(MainForm->FormCloseQuery());
    EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().NoSave});
    prompter.shown.clear();

    // Yes lets the download go on: the request goes out and the old rows are cleared, 3 rows down
    // to 2.
    prompter.answers = {true};
    MainForm->ButtonDownloadClick();
    EXPECT_EQ(sent().size(), 1);
    EXPECT_EQ(table().RowCount(), 2);
}

TEST_F(DownloadWindowTest, AShortHeaderIsRefusedWithAMessage)
{
    MainForm->ButtonDownloadClick();
    // 20 bytes are fewer than a header holds, so the decoding refuses it.
    MainForm->Statistics().ReplyDownloadHeader(ReplyPayload(header(0, 10, 10, 0, "X", 5).left(20)));
    shownPrompts();
    EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().DownloadHeaderError});
    EXPECT_FALSE(ProgressForm->isVisible());
    EXPECT_FALSE(ReplyTimerRunning());
    EXPECT_EQ(sent().size(), 1); // no block asked for
    // A block that comes after the refused header is not taken in: the download has ended.
    MainForm->Statistics().ReplyDataBlock(ReplyPayload(block({recordBytes({0x26, 1, 1, 0, 0})})));
    EXPECT_EQ(table().DataRowCount(), 0);
}

TEST_F(DownloadWindowTest, AbortEndsThisDownloadButNotTheNext)
{
    MainForm->ButtonDownloadClick();
    MainForm->Statistics().ReplyDownloadHeader(ReplyPayload(header(0, 10, 10, 0, "X", 8)));
    MainForm->Statistics().ReplyDataBlock(ReplyPayload(block({recordBytes({0x26, 1, 1, 0, 0})})));
    ProgressForm->ButtonAbortClick();
    // The reply in flight ends the download; its timeout would, if none came.
    EXPECT_TRUE(ReplyTimerRunning());
    const int writes = static_cast<int>(port.writes().size());
    // The block asked for before the Abort still arrives, and it ends the download instead of
    // leading to another request.
    MainForm->Statistics().ReplyDataBlock(ReplyPayload(block({recordBytes({0x26, 1, 1, 0, 15})})));
    EXPECT_EQ(port.writes().size(), writes); // no further block asked for
    EXPECT_FALSE(ProgressForm->isVisible());
    EXPECT_FALSE(ReplyTimerRunning());
    // That reply's row is kept with the rest.
    EXPECT_EQ(table().DataRowCount(), 2);

    // Yes answers the question about the unsaved row the aborted download left.
    prompter.answers = {true};
    MainForm->ButtonDownloadClick();
    MainForm->Statistics().ReplyDownloadHeader(ReplyPayload(header(0, 10, 10, 0, "X", 8)));
    MainForm->Statistics().ReplyDataBlock(ReplyPayload(block({recordBytes({0x26, 1, 1, 0, 0})})));
    EXPECT_EQ(sent().last(), QByteArray("O"));
    // The new download replaced the old rows.
    EXPECT_EQ(table().DataRowCount(), 1);
}

TEST_F(DownloadWindowTest, AbortBeforeTheHeaderEndsTheDownloadAtTheHeader)
{
    // Closing the window by hand, or Abort for the radar's collector: the header ends it.
    for (const char* collector : {"S", "H"}) {
        SCOPED_TRACE(collector);
        // Cleared each round, so the second download asks nothing about the first one's rows.
        MainForm->Statistics().State().UnsavedData = false;
        MainForm->Sign().DataCollectorCode = QString::fromLatin1(collector);
        MainForm->ButtonDownloadClick();
        // The collector for which IsDivoReduCollector() holds is stopped with Abort; the other is
        // stopped by closing the progress window.
        if (MainForm->Statistics().IsDivoReduCollector())
            ProgressForm->ButtonAbortClick();
        else
            ProgressForm->close();
        EXPECT_TRUE(MainForm->Statistics().State().AbortDownload);
        const qsizetype writes = port.writes().size();
        // The header that arrives after the Abort asks for nothing more and clears the abort flag.
        MainForm->Statistics().ReplyDownloadHeader(ReplyPayload(header(0, 10, 10, 0, "X", 8)));
        EXPECT_EQ(port.writes().size(), writes); // nothing more asked for
        EXPECT_EQ(MainForm->Statistics().State().CollectorPhase, DownloadState::CollectorDownloadPhase::Idle);
        EXPECT_FALSE(MainForm->Statistics().State().AbortDownload);
        EXPECT_FALSE(ReplyTimerRunning());
        EXPECT_FALSE(ProgressForm->isVisible());
        EXPECT_TRUE(log().endsWith(QStringLiteral("Download aborted before its header.\r\n")));
    }
}

TEST_F(DownloadWindowTest, AnAbortWhoseReplyNeverComesEndsAtItsShortWait)
{
    MainForm->Statistics().State().UnsavedData = false;
    // Erase is ticked, yet an aborted download must only report the abort, with no erase question.
    MainForm->CheckBoxDelete->setChecked(true);
    MainForm->ButtonDownloadClick();
    MainForm->Statistics().ReplyDownloadHeader(ReplyPayload(header(0, 10, 10, 0, "X", 8)));
    MainForm->Statistics().ReplyDataBlock(ReplyPayload(block({recordBytes({0x26, 1, 1, 0, 0})})));
    ProgressForm->ButtonAbortClick();
    // Not the block's 2 s: about a second, for the reply on its way.
    EXPECT_TRUE(ReplyWait().isCounting());
    // The wait is cut to about a second.
    EXPECT_LE(ReplyWait().remainingTime(), 1000);
    // Calls the timeout handler directly, as if that shortened wait had run out.
    MainForm->TimeOutTimer();
    EXPECT_EQ(MainForm->Statistics().State().CollectorPhase, DownloadState::CollectorDownloadPhase::Idle);
    EXPECT_FALSE(MainForm->Statistics().State().AbortDownload);
    EXPECT_EQ(MainForm->Link().LineHolder(), LineOperation::None);
    EXPECT_EQ(ReplyInterval(), DefaultTimeoutMs);
    // The row kept is unsaved: leaving or a new download asks first.
    EXPECT_EQ(table().DataRowCount(), 1);
    EXPECT_TRUE(MainForm->Statistics().State().UnsavedData);
    showPrompts();
    EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().DownloadAborted});

    // A 'v' that comes later, while a memory read waits, is no answer to anything.
    prompter.shown.clear();
    MainForm->Statistics().State().UnsavedData = false;
    // From here a memory read holds the wait, with ']' awaited.
    ASSERT_TRUE(MainForm->Link().readMemory(0x10));
    // tick hands the bytes in as if received and returns what the program wrote in answer.
    const QByteArray wrote = tick(*buildControllerFrame(QByteArray("v")) + '\n');
    EXPECT_TRUE(wrote.isEmpty());
    EXPECT_TRUE(ReplyTimerRunning());
    EXPECT_EQ(AwaitedReply(), ']');
    EXPECT_FALSE(MainForm->Statistics().State().UnsavedData);
    showPrompts();
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(DownloadWindowTest, ABlockHeldBackIsKeptWhicheverWayTheDownloadEnds)
{
    // The second block equals the first (a clock that stood still): it is held, no block is
    // asked for meanwhile, and a download that ends before the line shows what it was keeps it.
    const struct
    {
        const char* name;
        std::function<void()> end;
        bool aborted;
    } ends[] = {
        {"Abort", [] { ProgressForm->ButtonAbortClick(); }, true},
        {"timeout", [] { MainForm->TimeOutTimer(); }, false},
        {"takeover", [] { MainForm->Link().InterruptLineOperation(QStringLiteral("bootloader met")); }, false},
    };
    // Two records with the same date make the second block equal to the first.
    const QByteArray equal = block({recordBytes({0x26, 3, 1, 2, 0}), recordBytes({0x26, 3, 1, 2, 0})});
    for (const auto& e : ends) {
        SCOPED_TRACE(e.name);
        MainForm->Statistics().State().UnsavedData = false;
        MainForm->ButtonDownloadClick();
        MainForm->Statistics().ReplyDownloadHeader(ReplyPayload(header(0, 10, 10, 0, "X", 8)));
        MainForm->Statistics().ReplyDataBlock(ReplyPayload(equal));
        const qsizetype asked = sent().count(QByteArray("O"));
        // The equal block is held back: no 'O' for it, and its rows are not added yet.
        MainForm->Statistics().ReplyDataBlock(ReplyPayload(equal));
        EXPECT_EQ(sent().count(QByteArray("O")), asked);
        EXPECT_EQ(table().DataRowCount(), 2);
        EXPECT_TRUE(ReplyTimerRunning());

        e.end();
        // Each way of ending adds the held block's two rows, four rows in all.
        ASSERT_TRUE(QTest::qWaitFor([this] { return table().DataRowCount() == 4; }, 2000));
        ASSERT_TRUE(QTest::qWaitFor([] { return !ReplyTimerRunning(); }, 2000));
        EXPECT_EQ(MainForm->Link().LineHolder(), LineOperation::None);
        EXPECT_EQ(MainForm->Statistics().State().CollectorPhase, DownloadState::CollectorDownloadPhase::Idle);
        // Nothing of it left armed: no block asked for, no row added later.
        const qsizetype writes = port.writes().size();
        // Waits past the hold's quiet time for a block of this size, to show that nothing of it is
        // still armed.
        QTest::qWait(HeldAnswer::QuietMs(equal.size()) + 100);
        EXPECT_EQ(port.writes().size(), writes);
        EXPECT_EQ(table().DataRowCount(), 4);
        EXPECT_TRUE(MainForm->Statistics().State().UnsavedData);
        showPrompts();
        if (e.aborted) {
            EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().DownloadAborted});
        }
        prompter.shown.clear();
    }
}

TEST_F(DownloadWindowTest, EraseIsAskedAfterTheEndOnlyWhenNothingIsMissing)
{
    MainForm->CheckBoxDelete->setChecked(true);
    // Both runs have erase ticked; the second declares two records in its block but carries one.
    for (const bool shortBlock : {false, true}) {
        // The erase the first run sent is over.
        DisarmReply();
        prompter.shown.clear();
        prompter.answers = {true, true};
        MainForm->Statistics().State().UnsavedData = false;
        MainForm->ButtonDownloadClick();
        MainForm->Statistics().ReplyDownloadHeader(ReplyPayload(header(0, 10, 10, 0, "X", 2)));
        const RecordBytes r = recordBytes({0x26, 1, 1, 0, 0});
        // With the header's count also 2, the short run gets one record where two were due.
        MainForm->Statistics().ReplyDataBlock(ReplyPayload(block({r}, shortBlock ? 2 : 1)));
        MainForm->Statistics().ReplyDownloadEnd(ReplyPayload(QByteArray("v")));
        shownPrompts();
        if (shortBlock) {
            EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().DownloadRecordsMissing});
            // With records missing, no erase 'U' goes out; only the warning is shown.
            EXPECT_NE(sent().last(), QByteArray("U"));
            EXPECT_TRUE(log().contains(QStringLiteral("holds 1 of 2 records")));
        } else {
            EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().FullEraseConfirm});
            EXPECT_EQ(prompter.defaultOf(MainForm->Texts().FullEraseConfirm), Prompter::Default::No);
            // After the confirmation, the erase 'U' is the last thing sent.
            EXPECT_EQ(sent().last(), QByteArray("U"));
        }
    }
}

TEST_F(DownloadWindowTest, DetectorSignsGetTheDetectorHeader)
{
    // Radar4 selects the detector header instead of the class texts.
    MainForm->Sign().RadarTypeText = MainForm->Texts().Radar4;
    MainForm->ButtonDownloadClick();
    MainForm->Statistics().ReplyDownloadHeader(ReplyPayload(header(0, 10, 10, 1, "X", 2)));
    EXPECT_EQ(MainForm->Grid()->Cell(3, 0), MainForm->Texts().StrDetector15Min);
    EXPECT_EQ(MainForm->Grid()->Cell(1, 0), QStringLiteral("-"));
    // Unit 1 in the header makes the label read mph.
    EXPECT_EQ(MainForm->LabelUnit2->text(), QStringLiteral("mph"));
}

TEST_F(DownloadWindowTest, TheIdentificationOfTheHeaderStaysOneLine)
{
    MainForm->ButtonDownloadClick();
    MainForm->Statistics().ReplyDownloadHeader(ReplyPayload(header(0, 10, 10, 0, "Main\rSt\n3", 0)));
    // CR and LF show as bracketed hex, so the label stays on one line.
    EXPECT_EQ(MainForm->LabelIdent->text(), QStringLiteral("Main[0x0D]St[0x0A]3"));
}

TEST_F(DownloadWindowTest, TheDetectorHeaderOfTheSignLeavesRowsAlreadyThereAsTheyCame)
{
    MainForm->Sign().RadarTypeText = MainForm->Texts().Radar4;
    const QStringList classes = CollectorDownload::ClassHeaderTexts(10, 10);
    // Class headers are already set and one data row is present.
    MainForm->Statistics().SetClassHeaders(classes);
    const int row = table().AppendDataRow();
    table().SetCell(0, row, QStringLiteral("1 Dec 2026 00:00"));
    // While a row is present, the header row keeps the class texts the rows came with.
    MainForm->Statistics().ShowHeaderOfSign();
    EXPECT_EQ(table().Row(0).mid(1, 20), classes);

    table().DeleteDataRow(row);
    // With no data row left, the detector header is put in.
    MainForm->Statistics().ShowHeaderOfSign();
    EXPECT_EQ(MainForm->Grid()->Cell(3, 0), MainForm->Texts().StrDetector15Min);
}

TEST_F(DownloadWindowTest, ARadarCollectorAsksForItsFirstPageAfterTheHeader)
{
    MainForm->Sign().DataCollectorCode = QStringLiteral("H");
    MainForm->ButtonDownloadClick();
    // The radar collector's request starts at 2008-01-01 00:00 whatever the pickers say, and it
    // waits 2 s.
    EXPECT_EQ(sent()[0], bytesOf({'L', 0x08, 0x01, 0x01, 0x00, 0x00}));
    EXPECT_EQ(ReplyInterval(), 2000);
    MainForm->Statistics().ReplyDownloadHeader(ReplyPayload(header(2, 10, 10, 0, "X", 0)));
    // The header's period code is stored, and a radar page is awaited next.
    EXPECT_EQ(MainForm->Statistics().State().StoringPeriod, 2);
    EXPECT_EQ(AwaitedReply(), RadarPageTag);
    EXPECT_TRUE(log().contains(QStringLiteral("Download command sent...\r\n")));
}

// ---- end to end against the sign emulator

class DownloadEndToEnd : public EmulatorLinked<DownloadWindowTest>
{
protected:
    // The records of every 'x' the emulator sent, in order.
    QList<RecordBytes> recordsSent() const
    {
        QList<RecordBytes> records;
        // Only frames the emulator sent with code "x" hold records.
        for (const auto& f : emulator->frames(EmulatorProcess::Direction::FromSign)) {
            if (f.code != QLatin1String("x"))
                continue;
            // Drops two leading and three trailing frame bytes, leaving 'x', the count byte and
            // the records.
            const QByteArray payload = f.bytes.mid(2, f.bytes.size() - 5);
            // The count byte is read unsigned, so a count above 127 does not turn negative and
            // skip the loop.
            for (int i = 0; i < static_cast<uint8_t>(payload[1]); ++i) {
                RecordBytes r{};
                const QByteArray bytes = payload.mid(2 + i * RecordSize, RecordSize);
                std::copy(bytes.begin(), bytes.end(), reinterpret_cast<char*>(r.data()));
                records.append(r);
            }
        }
        return records;
    }

    bool downloadEnded(int timeoutMs = 30000)
    {
        // The progress window hides when the download ends, whichever way it ends.
        return QTest::qWaitFor([] { return !ProgressForm->isVisible(); }, timeoutMs);
    }
};

TEST_F(DownloadEndToEnd, TheTableEqualsTheSignsRecords)
{
    // record.1 holds 60 EA in class 1, which is 60000 low byte first, a restart. record.2 has
    // month 0x13. record.0 is dated 2025-12-31 23:45, before the start.
    const QString scenario = QStringLiteral(
        "record.count = 300\nrecord.seed = 17\nrecord.start = 2026-03-01 06:00\n"
        "record.1 = 26 03 05 10 00 60 EA 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
        "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n"
        "record.2 = 26 13 05 10 15 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
        "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n"
        "record.0 = 25 12 31 23 45 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
        "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n");
    start(scenario);
    // The request starts at 2026-03-01 06:00, the scenario's start.
    MainForm->TimePicker->setTime(QTime(6, 0));
    MainForm->ButtonDownloadClick();
    ASSERT_TRUE(downloadEnded());
    const QList<RecordBytes> records = recordsSent();
    // The record before the period start stays on the sign; the invalid date goes out.
    ASSERT_EQ(records.size(), 302);
    ASSERT_EQ(table().DataRowCount(), 302);
    // Each received record must give the row RowCells makes of it, padded to 26 cells; row 0 is
    // the header, so record i is row i + 1.
    for (int i = 0; i < records.size(); ++i) {
        const Record record = DecodeRecord(records[i]);
        const QString date =
            record.Kind == RecordKind::InvalidDate ? QString() : MainForm->GridView().GridDateTimeText(record.Time);
        QStringList expected = RowCells(record, false, date, MainForm->Texts().DataRecordError);
        while (expected.size() < 26)
            expected.append(QString());
        ASSERT_EQ(table().Row(i + 1), expected) << "row " << i + 1;
    }
    EXPECT_EQ(table().Cell(0, 1), QStringLiteral("2026.03.01 06:00"));
    // The two extra scenario records come last: the restart at row 301, the invalid date at row
    // 302.
    EXPECT_EQ(table().Cell(1, 301), QStringLiteral("Restart"));
    EXPECT_EQ(table().Cell(0, 302), MainForm->Texts().DataRecordError);

    // The ".dfs": every dated row in the machine-readable form, only the marker row as shown.
    QStringList dateErrors;
    // dateErrors collects the rows written as shown rather than as machine dates; only the invalid
    // date's row is expected there.
    const QByteArray file = DataFiles::TableBytes(table(), MainForm->Files().DataFileHeader(), DataFiles::Format::Dfs,
                                                  true, {}, &dateErrors);
    EXPECT_EQ(dateErrors.join(u'|').toStdString(), MainForm->Texts().DataRecordError.toStdString());
    const QList<QByteArray> lines = file.split('\n');
    ASSERT_EQ(lines.size(), 4 + 1 + 302 + 1);
    for (int i = 0; i < records.size(); ++i) {
        const Record record = DecodeRecord(records[i]);
        if (record.Kind == RecordKind::InvalidDate)
            continue;
        // Five lines come before the rows, so record i is lines[5 + i], and it must start with its
        // time in DfsTimeText form and a comma.
        ASSERT_TRUE(lines[5 + i].startsWith(DataFiles::DfsTimeText(record.Time).toLatin1() + ',')) << "row " << i + 1;
    }
    EXPECT_TRUE(MainForm->Statistics().State().UnsavedData);
    EXPECT_EQ(MainForm->StatusText(), MainForm->Texts().StatusFinish);
    EXPECT_EQ(emulator->frames(EmulatorProcess::Direction::ToSign).size(), 1 + 76 + 1); // 'L', 76 blocks, the 'O' for 'v'
}

TEST_F(DownloadEndToEnd, AStartBeforeTheSignsYearsIsNoStartInItsLastCentury)
{
    start(QStringLiteral("record.count = 5\nrecord.seed = 3\nrecord.start = 2026-03-01 06:00\n"));
    // 1980 once went out as 0x76, a start in 2076 that no record reaches.
    MainForm->DatePicker->setDate(QDate(1980, 1, 1));
    MainForm->TimePicker->setTime(QTime(0, 0));
    MainForm->ButtonDownloadClick();
    ASSERT_TRUE(downloadEnded());
    const auto sent = emulator->frames(EmulatorProcess::Direction::ToSign);
    ASSERT_FALSE(sent.isEmpty());
    // Skips two framing bytes; the year byte must be 0xFF.
    EXPECT_EQ(sent.first().bytes.mid(2, 6), bytesOf({'L', 0xFF, 0x01, 0x01, 0x00, 0x00}));
    // The emulator sends every record for a start it cannot read.
    EXPECT_EQ(recordsSent().size(), 5);
    EXPECT_EQ(table().DataRowCount(), 5);
}

TEST_F(DownloadEndToEnd, ANoisyLineLosesNoRowAndKeepsThePortOpen)
{
    // Noise before and behind every reply: the next request goes out while
    // noise is still coming in.
    start(QStringLiteral("record.count = 200\nrecord.per-block = 2\nrecord.start = 2026-03-01 07:00\n"),
          {QStringLiteral("--fault"), QStringLiteral("noise 400")});
    MainForm->ButtonDownloadClick();
    ASSERT_TRUE(downloadEnded());
    // All 200 rows arrive despite the noise.
    EXPECT_EQ(table().DataRowCount(), 200);
    ASSERT_TRUE(MainForm->Connection().PortHandle);
    EXPECT_TRUE(MainForm->Connection().PortHandle->isOpen());
    EXPECT_FALSE(log().contains(QStringLiteral("Serial ")));
    EXPECT_FALSE(log().contains(QStringLiteral("timeout")));
    // 200 records at two per block make 100 blocks, so at least 100 FAULT lines mean about every
    // reply had noise around it.
    EXPECT_GE(emulator->logLines(QStringLiteral("FAULT")).size(), 100);
}

TEST_F(DownloadEndToEnd, ASilentSignEndsInATimeout)
{
    // The emulator never answers 'L'.
    start(QStringLiteral("record.count = 10\n"), {QStringLiteral("--fault"), QStringLiteral("silent cmd=L")});
    MainForm->ButtonDownloadClick();
    // Set after the click, so it shortens the wait the request has just armed, and the timeout
    // falls well within 5 s.
    SetReplyInterval(300);
    ASSERT_TRUE(downloadEnded(5000));
    shownPrompts();
    EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().PopupTimeout});
    EXPECT_EQ(table().DataRowCount(), 0);
    EXPECT_FALSE(ReplyTimerRunning());
}

TEST_F(DownloadEndToEnd, AHangUpMidDownloadKeepsTheRowsSoFar)
{
    start(QStringLiteral("record.count = 400\nrecord.per-block = 1\n"));
    MainForm->ButtonDownloadClick();
    // Twenty rows in, the emulator hangs up on the next 'O'.
    ASSERT_TRUE(QTest::qWaitFor([this] { return table().DataRowCount() >= 20; }, 10000));
    ASSERT_TRUE(emulator->sendControl(QStringLiteral("fault hangup cmd=O")));
    ASSERT_TRUE(downloadEnded(10000));
    shownPrompts();
    const int rows = table().DataRowCount();
    EXPECT_GE(rows, 20);
    EXPECT_LT(rows, 400);
    // Every record the emulator sent became a row, and no more.
    EXPECT_EQ(rows, recordsSent().size());
    EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().DownloadInterrupted});
    EXPECT_TRUE(log().contains(QStringLiteral("Data download timeout ('x')")));
    EXPECT_EQ(MainForm->StatusText(), MainForm->Texts().StatusTimeout);
}

TEST_F(DownloadEndToEnd, AbortStopsAskingForBlocks)
{
    start(QStringLiteral("record.count = 2000\nrecord.per-block = 1\n"));
    MainForm->ButtonDownloadClick();
    ASSERT_TRUE(QTest::qWaitFor([this] { return table().DataRowCount() >= 10; }, 10000));
    ProgressForm->ButtonAbortClick();
    ASSERT_TRUE(downloadEnded(5000));
    // A block still on its way would arrive within these 300 ms.
    QTest::qWait(300);
    const int rows = table().DataRowCount();
    EXPECT_LT(rows, 2000);
    // The block on its way at the Abort is the last, and its row is kept too.
    EXPECT_EQ(rows, recordsSent().size());
    EXPECT_FALSE(ReplyTimerRunning());
    EXPECT_EQ(emulator->frames(EmulatorProcess::Direction::ToSign).size(), rows + 1); // 'L' and one 'O' per row
    shownPrompts();
    EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().DownloadAborted});
}

// ---- every ".dfs" the program writes reads back to the same rows, under each locale

class DfsRoundTrip : public DownloadWindowTest, public ::testing::WithParamInterface<const char*>
{
protected:
    void SetUp() override
    {
        DownloadWindowTest::SetUp();
        // The program's own formats of this locale (Qt's locale data; no C runtime locale is involved).
        const QLocale named(QString::fromLatin1(GetParam()));
        // A locale Qt lacks comes back under another name; the test is skipped rather than run
        // with the wrong formats.
        if (named.name() != QLatin1String(GetParam()))
            GTEST_SKIP() << "Qt has no locale " << GetParam();
        formats_.emplace(named);
        // The program formats through formats_ until TearDown puts back the fixture's locale.
        Services::setLocale(&*formats_);
        ASSERT_TRUE(dir_.isValid());
    }
    void TearDown() override
    {
        Services::setLocale(&locale);
        DownloadWindowTest::TearDown();
    }

    // Saves the table into a new ".dfs" and reads it back: the same rows, each with its time.
    void expectTheSameRowsBack(const QString& name)
    {
        const DataTable& shown = table();
        const int count = shown.DataRowCount();
        QList<QStringList> rows;
        std::vector<double> times;
        // Row 0 is the header row and has no record. Every data row must have one, so its time can
        // be compared after the reload.
        for (int r = 0; r <= count; ++r) {
            rows.append(shown.Row(r));
            if (r > 0) {
                ASSERT_NE(shown.Record(r), nullptr) << "row " << r << " has no time";
                times.push_back(shown.Record(r)->Time);
            }
        }
        const QString path = dir_.filePath(name);
        // The prompter hands this path to the save dialog.
        prompter.fileNames.push_back(path);
        MainForm->MenuSavedataClick();
        EXPECT_FALSE(log().contains(QStringLiteral("Date conversion error"))) << log().toStdString();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        // Each row line, from index 5 up to the last piece of the split, must start with a
        // "yyyy-MM-dd hh:mm," time whatever the locale.
        for (int i = 5; i < lines.size() - 1; ++i)
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d,"))
                            .match(QString::fromLatin1(lines[i]))
                            .hasMatch())
                << lines[i].toStdString();

        // Cleared before reopening, so only rows read back from the file are compared.
        MainForm->Grid()->Table().ClearData();
        prompter.fileNames.push_back(path);
        MainForm->MenuOpenDataClick();
        // Reading back must raise no message.
        EXPECT_TRUE(prompter.shown.empty()) << prompter.texts().join(u'|').toStdString();
        ASSERT_EQ(shown.DataRowCount(), count);
        for (int r = 0; r <= count; ++r) {
            EXPECT_EQ(shown.Row(r).join(u'|').toStdString(), rows[r].join(u'|').toStdString()) << "row " << r;
            if (r > 0) {
                ASSERT_NE(shown.Record(r), nullptr);
                // The times must match as values, not only as shown text; this matters for the
                // rows in the spring gap and the autumn fold.
                EXPECT_EQ(shown.Record(r)->Time, times[static_cast<size_t>(r - 1)]) << "row " << r;
            }
        }
    }

    // Central Europe, where the spring gap and the autumn fold lie among the rows.
    const PinnedTimeZone zone_{"Europe/Budapest"};
    std::optional<QtLocaleFormats> formats_;
    QTemporaryDir dir_;
};

TEST_P(DfsRoundTrip, ControllerRows)
{
    MainForm->ButtonDownloadClick();
    // Declares 6 records but sends five, over two blocks.
    MainForm->Statistics().ReplyDownloadHeader(ReplyPayload(header(0, 10, 10, 0, "Road 7", 6)));
    MainForm->Statistics().ReplyDataBlock(ReplyPayload(block({
        recordBytes({0x26, 0x03, 0x29, 0x02, 0x30}, {{2, 3}, {3, 1}}, {9, 12, 13, 6, 0}), // in the spring gap
        recordBytes({0x26, 0x10, 0x25, 0x02, 0x30}, {{20, 700}}, {99, 99, 100, 95, 0}),   // in the autumn fold
        recordBytes({0x26, 0x12, 0x01, 0x00, 0x00}, {{1, 1}}),
        recordBytes({0x26, 0x12, 0x01, 0x13, 0x45}, {{1, 0xFFFF}}),                        // empty: the date alone
    })));
    MainForm->Statistics().ReplyDataBlock(
        ReplyPayload(block({recordBytes({0x27, 0x01, 0x01, 0x00, 0x15}, {{1, 60000}})}))); // restart
    MainForm->Statistics().ReplyDownloadEnd(ReplyPayload(QByteArray("v")));
    // Five rows, one per record, the empty one included.
    ASSERT_EQ(table().DataRowCount(), 5);
    expectTheSameRowsBack(QStringLiteral("controller.dfs"));
}

TEST_P(DfsRoundTrip, RadarRows)
{
    MainForm->Sign().DataCollectorCode = QStringLiteral("H");
    // Unit code 1 and period 0 are set by hand, because no header comes before AddRadarRecord
    // here.
    CommonForm->SetUnitByCode(1);
    MainForm->Statistics().State().StoringPeriod = 0;
    // Four quarter hours around the spring change, one time in the autumn fold, and a day in
    // December.
    const QDateTime walls[] = {QDateTime(QDate(2026, 3, 29), QTime(1, 45)), QDateTime(QDate(2026, 3, 29), QTime(2, 0)),
                               QDateTime(QDate(2026, 3, 29), QTime(2, 15)), QDateTime(QDate(2026, 3, 29), QTime(2, 30)),
                               QDateTime(QDate(2026, 10, 25), QTime(2, 30)), QDateTime(QDate(2026, 12, 1), QTime(0, 0))};
    int vehicles = 0;
    for (const QDateTime& wall : walls) {
        const QByteArray r = radarRecord(wall, ++vehicles);
        // Each record is handed in without its last two bytes.
        MainForm->Statistics().AddRadarRecord(reinterpret_cast<const uint8_t*>(r.constData()),
                                              static_cast<int>(r.size()) - 2);
    }
    MainForm->RadarUnit().EndRadarDownload(false);
    // At least six rows: one per record, and possibly rows the radar download adds between them.
    ASSERT_GE(table().DataRowCount(), 6);
    // Row 2 keeps 02:00 on 29 March, a wall time the zone skips, because the stamp was read as
    // UTC.
    EXPECT_EQ(table().Record(2)->Time, *DateTimeValue::Encode(2026, 3, 29, 2, 0));
    expectTheSameRowsBack(QStringLiteral("radar.dfs"));
}

// Each locale runs both tests; a locale Qt lacks is skipped in SetUp.
INSTANTIATE_TEST_SUITE_P(Locales, DfsRoundTrip, ::testing::Values("C", "en_GB", "en_US", "de_DE", "hu_HU"));

// ---- the table can be read in full

TEST_F(DownloadWindowTest, DatesAndClassHeadersAreShownInFullAfterEitherDownload)
{
    // The C locale's dates are among the wide ones: "28 Sep 2026 22:48".
    QtLocaleFormats formats{QLocale::c()};
    // Installed before the downloads and put back at the end of the test.
    Services::setLocale(&formats);
    struct Case
    {
        const char* what;
        std::function<void()> download;
    };
    const Case cases[] = {
        {"controller",
         [this] {
             MainForm->Sign().DataCollectorCode = QStringLiteral("S");
             MainForm->ButtonDownloadClick();
             MainForm->Statistics().ReplyDownloadHeader(ReplyPayload(header(0, 10, 10, 0, "Road 7", 3)));
             MainForm->Statistics().ReplyDataBlock(
                 ReplyPayload(block({recordBytes({0x26, 0x12, 0x01, 0x00, 0x00}, {{1, 1}}),
                                     recordBytes({0x26, 0x09, 0x28, 0x22, 0x48}, {{1, 1}}),
                                     recordBytes({0x26, 0x05, 0x22, 0x12, 0x48}, {{1, 1}})})));
             MainForm->Statistics().ReplyDownloadEnd(ReplyPayload(QByteArray("v")));
         }},
        // The radar's rows come in one piece, headers and all.
        {"radar",
         [this] {
             MainForm->Sign().DataCollectorCode = QStringLiteral("H");
             CommonForm->SetUnitByCode(0);
             MainForm->Statistics().State().StoringPeriod = 0;
             MainForm->ButtonDownloadClick();
             for (const QDateTime& wall : {QDateTime(QDate(2026, 9, 28), QTime(22, 45)),
                                           QDateTime(QDate(2026, 12, 1), QTime(0, 0))}) {
                 const QByteArray r = radarRecord(wall, 1, 3);
                 MainForm->Statistics().AddRadarRecord(reinterpret_cast<const uint8_t*>(r.constData()),
                                                       static_cast<int>(r.size()) - 2);
             }
             MainForm->RadarUnit().EndRadarDownload(false);
         }},
    };
    // Lang.ini is rewritten for each language from this shipped copy, which must hold the English
    // line to be replaced.
    const QByteArray shipped = folder.read(QStringLiteral("Lang.ini"));
    ASSERT_TRUE(shipped.contains("\r\nLang=En\r\n"));
    for (const char* language : {"En", "Hu"}) {
        SCOPED_TRACE(language);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // Each download in a window of its own: nothing fitted before helps it.
            FreeAllForms();
            QByteArray lang = shipped;
            // replace changes lang in place and returns it, so the written file is the shipped
            // text with the one line swapped.
            folder.write(QStringLiteral("Lang.ini"),
                         lang.replace("\r\nLang=En\r\n", QByteArray("\r\nLang=") + language + "\r\n"));
            SetUp();
            MainForm->show();
            QCoreApplication::processEvents();
            QTableView* view = MainForm->AdatokGrid;
            MainForm->Statistics().State().UnsavedData = false;
            c.download();
            QCoreApplication::processEvents();
            // A look for the developer (not compared); run under Xvfb for the fonts of an X server.
            const QString picture =
                QStringLiteral("table-%1-%2.png").arg(QLatin1String(language), QLatin1String(c.what));
            EXPECT_TRUE(SaveSnapshot(MainForm, folder, picture));
            ASSERT_GE(table().DataRowCount(), 2);
            // Measured with the fonts the view draws with; a text is drawn whole only
            // when its width, rounded up, and the style's margins fit in the column.
            const QStyle* style = view->style();
            const QFontMetricsF headerFont(view->horizontalHeader()->font());
            const int headerMargins =
                2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, view->horizontalHeader());
            const QFontMetricsF cellFont(view->font());
            const int cellMargins = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1) + 1;
            // Every column's header text must fit its width in both languages.
            for (int col = 0; col < table().ColCount(); ++col) {
                const QString title = table().Cell(col, 0);
                EXPECT_LE(std::ceil(headerFont.horizontalAdvance(title)) + headerMargins, view->columnWidth(col))
                    << "column " << col << " '" << title.toStdString() << "'";
            }
            // Both downloads end with the class texts for bound 10 and step 10 in the header row.
            EXPECT_EQ(table().Cell(19, 0), QStringLiteral(" 180-189"));
            for (int r = 1; r <= table().DataRowCount(); ++r) {
                const QString date = table().Cell(0, r);
                EXPECT_LE(std::ceil(cellFont.horizontalAdvance(date)) + cellMargins, view->columnWidth(0))
                    << date.toStdString();
            }
            // The restart row between the radar's two days says so in full.
            const QString restart = QStringLiteral("Restart");
            // Only the radar download has "Restart" in row 2; the controller rows here are all
            // dated counts.
            EXPECT_EQ(c.what == std::string_view("radar"), table().Cell(1, 2) == restart);
            // The width check runs in both cases, so "Restart" fits column 1 whichever download
            // filled the table.
            EXPECT_LE(std::ceil(cellFont.horizontalAdvance(restart)) + cellMargins, view->columnWidth(1));
        }
    }
    // Restores the fixture's locale for the tests that follow.
    Services::setLocale(&locale);
}
