// Answers the line delivers twice, the copy coming after the next request went out: a copy
// never counts as the next request's answer. Against the emulator, a collector block is
// stored once and every 'O' gets its own block; a radar page write is confirmed only by its
// own acknowledge, so a refusal behind a copy is seen and the page written again.
#include "data/CollectorDownload.h"
#include "data/DataTableModel.h"
#include "support/LongOperations.h"
#include "support/RadarRecords.h"

#include <QFile>
#include <QTemporaryDir>

#include <set>

namespace {

// ---- the collector's blocks

// A clean end of a collector download whatever the line did: every record once, in the
// sign's order; one 'O' per block and the one 'v' answers, so no answer was one step
// behind; "Finish" and no box.
class CollectorDownloadCopies : public LongOperations
{
protected:
    void expectEachRecordOnceAndEachBlockAskedOnce(const EmulatorProcess& sign, int records)
    {
        EXPECT_EQ(rows(), records);
        const DataTable& table = MainForm->Grid()->Table();
        std::set<double> times;
        int outOfOrder = 0;
        double last = -1;
        for (int row = 1; row <= table.DataRowCount(); ++row) {
            const MeasurementRecord* record = table.Record(row);
            ASSERT_NE(record, nullptr) << "row " << row;
            outOfOrder += record->Time > last ? 0 : 1;
            last = record->Time;
            times.insert(record->Time);
        }
        EXPECT_EQ(outOfOrder, 0);
        EXPECT_EQ(static_cast<int>(times.size()), records);
        EXPECT_EQ(received(sign).count(QStringLiteral("O")), records / 4 + 1);
        EXPECT_EQ(MainForm->StatusText(), MainForm->Texts().StatusFinish);
        EXPECT_TRUE(prompter.shown.empty()) << prompter.texts().join('|').toStdString();
    }
};

struct BlockCopy
{
    const char* name;
    QStringList faults;
};

void PrintTo(const BlockCopy& c, std::ostream* os)
{
    *os << c.name << ": " << c.faults.join(QStringLiteral(", ")).toStdString();
}

class DownloadBlockCopies : public CollectorDownloadCopies, public ::testing::WithParamInterface<BlockCopy>
{
protected:
    static constexpr int Records = 1200;
};

TEST_P(DownloadBlockCopies, EachBlockIsStoredOnceAndEachRequestGetsItsOwn)
{
    QStringList args;
    for (const QString& fault : GetParam().faults)
        args << QStringLiteral("--fault") << fault;
    EmulatorProcess sign(
        QStringLiteral("record.count = %1\nrecord.seed = 11\nrecord.start = 2026-03-01 00:00\n").arg(Records), args);
    ASSERT_TRUE(sign.isReady());
    connect(sign);
    MainForm->Activate(MainForm->ButtonDownload);
    ASSERT_TRUE(idle(60000));
    ASSERT_TRUE(sign.waitForLog(QRegularExpression(QStringLiteral("^FAULT applied double")), 1000));

    expectEachRecordOnceAndEachBlockAskedOnce(sign, Records);
}

INSTANTIATE_TEST_SUITE_P(
    Gaps, DownloadBlockCopies,
    ::testing::Values(BlockCopy{"FirstCopyRightBehind", {"double cmd=O once", "split 0 cmd=O once"}},
                      BlockCopy{"FirstCopy50msBehind", {"double cmd=O once", "split 50 cmd=O once"}},
                      BlockCopy{"EveryCopyRightBehind", {"double cmd=O", "split 0 cmd=O"}},
                      BlockCopy{"EveryCopy50msBehind", {"double cmd=O", "split 50 cmd=O"}}),
    [](const ::testing::TestParamInfo<BlockCopy>& info) { return std::string(info.param.name); });

// ---- copies that come after later answers

struct LateCopy
{
    const char* name;
    QStringList faults;                      // armed at the start
    QList<std::pair<int, QString>> later;    // armed once the sign has had that many 'O'
};

void PrintTo(const LateCopy& c, std::ostream* os)
{
    *os << c.name;
}

class DownloadLateBlockCopies : public CollectorDownloadCopies, public ::testing::WithParamInterface<LateCopy>
{
protected:
    static constexpr int Records = 800;
};

TEST_P(DownloadLateBlockCopies, ACopyBehindTheNextBlockIsNeverStored)
{
    QStringList args;
    for (const QString& fault : GetParam().faults)
        args << QStringLiteral("--fault") << fault;
    EmulatorProcess sign(
        QStringLiteral("record.count = %1\nrecord.seed = 5\nrecord.start = 2026-03-01 00:00\n").arg(Records), args);
    ASSERT_TRUE(sign.isReady());
    connect(sign);
    MainForm->Activate(MainForm->ButtonDownload);
    for (const auto& [blocks, fault] : GetParam().later) {
        ASSERT_TRUE(waitForCode(sign, QStringLiteral("O"), blocks));
        ASSERT_TRUE(sign.sendControl(QStringLiteral("fault ") + fault));
    }
    ASSERT_TRUE(idle(60000));
    ASSERT_TRUE(sign.waitForLog(QRegularExpression(QStringLiteral("^FAULT applied copy")), 1000));

    expectEachRecordOnceAndEachBlockAskedOnce(sign, Records);
}

INSTANTIATE_TEST_SUITE_P(
    Gaps, DownloadLateBlockCopies,
    ::testing::Values(LateCopy{"FiveCopies40msLate", {"copy 40 cmd=O count=5"}, {}},
                      LateCopy{"FiveCopies120msLate", {"copy 120 cmd=O count=5"}, {}},
                      LateCopy{"CopiesAtSeveralPoints",
                               {"copy 50 cmd=O once"},
                               {{40, "copy 30 cmd=O count=2"}, {120, "copy 90 cmd=O once"}, {180, "copy 60 cmd=O once"}}}),
    [](const ::testing::TestParamInfo<LateCopy>& info) { return std::string(info.param.name); });

class RadarDownloadLatePageCopies : public LongOperations, public ::testing::WithParamInterface<int>
{
protected:
    // The rows of the table as text.
    static QStringList tableRows()
    {
        const DataTable& table = MainForm->Grid()->Table();
        QStringList texts;
        for (int r = 1; r <= table.DataRowCount(); ++r)
            texts.append(table.Row(r).join(QLatin1Char('|')));
        return texts;
    }
};

TEST_P(RadarDownloadLatePageCopies, RowsAndRequestsAsInACleanDownload)
{
    EmulatorProcess sign(QStringLiteral("ident.radar-type = 3\nradar.generate = 2000\n"));
    ASSERT_TRUE(sign.isReady());
    connect(sign);
    MainForm->Activate(MainForm->ButtonDownload);
    ASSERT_TRUE(idle(60000));
    const QStringList clean = tableRows();
    const int cleanRequests = received(sign).count(QStringLiteral("<23>"));
    ASSERT_GT(clean.size(), 1000);
    ASSERT_TRUE(prompter.shown.empty()) << prompter.texts().join('|').toStdString();

    // Four page replies sent again this long after the original, behind later replies.
    ASSERT_TRUE(sign.sendControl(QStringLiteral("fault copy %1 cmd=0x23 count=4").arg(GetParam())));
    MainForm->Statistics().State().UnsavedData = false;
    MainForm->Activate(MainForm->ButtonDownload);
    ASSERT_TRUE(idle(60000));
    ASSERT_TRUE(sign.waitForLog(QRegularExpression(QStringLiteral("^FAULT applied copy")), 1000));

    EXPECT_EQ(received(sign).count(QStringLiteral("<23>")), 2 * cleanRequests);
    const QStringList rows = tableRows();
    EXPECT_EQ(rows.size(), clean.size());
    qsizetype differ = 0;
    while (differ < std::min(rows.size(), clean.size()) && rows[differ] == clean[differ])
        ++differ;
    EXPECT_EQ(differ, std::min(rows.size(), clean.size()))
        << "first differing row " << differ << ": " << rows.value(differ).toStdString() << " instead of "
        << clean.value(differ).toStdString();
    EXPECT_EQ(MainForm->StatusText(), MainForm->Texts().StatusFinish);
    EXPECT_TRUE(prompter.shown.empty()) << prompter.texts().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Gaps, RadarDownloadLatePageCopies, ::testing::Values(150, 400),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Copies" + std::to_string(info.param) + "msLate";
                         });

// ---- equal answers that are real

// A collector record: its time (packed BCD), the first class count, the rest zero.
QString collectorRecord(int hour, int minute, int firstCount)
{
    QByteArray bytes(CollectorDownload::RecordSize, '\0');
    const int date[] = {26, 3, 1, hour, minute};
    for (int i = 0; i < 5; ++i)
        bytes[i] = static_cast<char>((date[i] / 10) << 4 | date[i] % 10);
    bytes[5] = static_cast<char>(firstCount & 0xFF);
    bytes[6] = static_cast<char>(firstCount >> 8);
    return QString::fromLatin1(bytes.toHex(' '));
}

struct EqualRecords
{
    const char* name;
    int firstCount; // of the equal records
};

void PrintTo(const EqualRecords& c, std::ostream* os)
{
    *os << c.name;
}

class DownloadEqualBlocks : public LongOperations, public ::testing::WithParamInterface<EqualRecords>
{
};

TEST_P(DownloadEqualBlocks, EqualRealBlocksAreAllStored)
{
    // Records 1 to 8 the same (two equal blocks of four), then twelve of their own.
    QString scenario;
    QStringList listed;
    for (int n = 1; n <= 8; ++n)
        listed << collectorRecord(2, 0, GetParam().firstCount);
    for (int n = 9; n <= 20; ++n)
        listed << collectorRecord(3 + (n - 9) / 4, (n - 9) % 4 * 15, n);
    for (int n = 0; n < listed.size(); ++n)
        scenario += QStringLiteral("record.%1 = %2\n").arg(n + 1).arg(listed[n]);
    EmulatorProcess sign(scenario);
    ASSERT_TRUE(sign.isReady());
    connect(sign);
    MainForm->Activate(MainForm->ButtonDownload);
    ASSERT_TRUE(idle(30000));

    // Every record once, in the sign's order; no box, no word of a sign gone silent.
    const DataTable& table = MainForm->Grid()->Table();
    ASSERT_EQ(rows(), listed.size());
    for (int row = 1; row <= table.DataRowCount(); ++row) {
        const MeasurementRecord* record = table.Record(row);
        ASSERT_NE(record, nullptr) << "row " << row;
        EXPECT_EQ(QString::fromLatin1(record->Raw.toHex(' ')), listed[row - 1]) << "row " << row;
    }
    EXPECT_EQ(received(sign).count(QStringLiteral("O")), listed.size() / 4 + 1);
    EXPECT_EQ(MainForm->StatusText(), MainForm->Texts().StatusFinish);
    EXPECT_TRUE(prompter.shown.empty()) << prompter.texts().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Records, DownloadEqualBlocks,
                         ::testing::Values(EqualRecords{"ClockStoodStill", 0},
                                           EqualRecords{"RestartsInOneMinute", 60000}),
                         [](const ::testing::TestParamInfo<EqualRecords>& info) {
                             return std::string(info.param.name);
                         });

class DownloadEqualPages : public LongOperations
{
};

TEST_F(DownloadEqualPages, EqualRealRadarPagesAreAllStored)
{
    // Single pages of eleven records: page 1 the same as page 0, page 2 of its own.
    constexpr int PerPage = 11;
    QString scenario = QStringLiteral("ident.radar-type = 3\nradar.info = \"RZV 1.10\\x0ACAP=0\"\n");
    QStringList stored;
    for (int n = 0; n < 3 * PerPage; ++n) {
        stored << radarRecordHex(n < 2 * PerPage ? n % PerPage : n);
        scenario += QStringLiteral("radar.record.%1 = %2\n").arg(n).arg(stored.last());
    }
    EmulatorProcess sign(scenario);
    ASSERT_TRUE(sign.isReady());
    connect(sign);
    MainForm->Activate(MainForm->ButtonDownload);
    ASSERT_TRUE(idle(30000));

    // Every page asked for once (the end page too), all its records downloaded.
    EXPECT_EQ(received(sign).count(QStringLiteral("<11>")), 4);
    // Every stored record is a row's (restart rows aside), the equal ones twice.
    QStringList downloaded;
    for (const MeasurementRecord& record : MainForm->Grid()->Table().Records())
        if (record.Raw != "Restart")
            downloaded << QString::fromLatin1(record.Raw.toHex(' '));
    downloaded.sort();
    stored.sort();
    EXPECT_EQ(downloaded, stored);
    EXPECT_EQ(MainForm->StatusText(), MainForm->Texts().StatusFinish);
    EXPECT_TRUE(prompter.shown.empty()) << prompter.texts().join('|').toStdString();
}

// ---- the radar bootloader's acknowledges

class RadarUploadAnswerCopies : public LongOperations, public ::testing::WithParamInterface<int>
{
protected:
    static QList<int> pageWrites(const EmulatorProcess& sign)
    {
        QList<int> pages;
        for (const EmulatorProcess::Frame& f : sign.frames(EmulatorProcess::Direction::ToSign))
            if (f.code == QStringLiteral("<84>"))
                pages.append(static_cast<uint8_t>(f.bytes[2]));
        return pages;
    }
};

TEST_P(RadarUploadAnswerCopies, FinishOnlyWithEveryPagesOwnAcknowledge)
{
    // Every acknowledge of a page write comes twice, the copy this long after it; page 0's
    // first write is refused.
    const QString gap = QString::number(GetParam());
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("received.bin"));
    EmulatorProcess sign(QStringLiteral("radar.boot-refuse.0 = 1\nradar.firmware-out = %1\n").arg(out),
                         {QStringLiteral("--fault"), QStringLiteral("double cmd=0x84"), QStringLiteral("--fault"),
                          QStringLiteral("split %1 cmd=0x84").arg(gap)});
    ASSERT_TRUE(sign.isReady());
    connect(sign);
    prompter.fileNames = {radarFirmware("s1.frm")};
    MainForm->Activate(MainForm->MenuRazovudFirmware);
    ASSERT_TRUE(waitForCode(sign, QStringLiteral("<84>"), 1));
    ASSERT_TRUE(idle(100000));

    // The refusal was seen: page 0 went out again.
    const QList<int> writes = pageWrites(sign);
    QStringList order;
    for (int page : writes)
        order << QString::number(page);
    EXPECT_GE(writes.count(0), 2) << order.join(u' ').toStdString();
    // "Finish" with the radar holding the whole image, nothing less.
    ASSERT_FALSE(prompter.shown.empty());
    EXPECT_EQ(prompter.texts().last(), MainForm->Texts().FirmFinish);
    EXPECT_EQ(MainForm->StatusText(), MainForm->Texts().StatusFinish);
    EXPECT_EQ(received(sign).last(), QStringLiteral("<81>"));
    QFile received(out), expected(radarFirmware("s1.bin"));
    ASSERT_TRUE(received.open(QIODevice::ReadOnly));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    EXPECT_TRUE(received.readAll() == expected.readAll());
}

INSTANTIATE_TEST_SUITE_P(Gaps, RadarUploadAnswerCopies, ::testing::Values(300, 20, 60),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "CopyAfter" + std::to_string(info.param) + "ms";
                         });

} // namespace
