// Answers the line delivers twice, the copy coming after the next request went out: a copy
// never counts as the next request's answer. Against the emulator, a collector block is
// stored once and every 'O' gets its own block; a radar page write is confirmed only by its
// own acknowledge, so a refusal behind a copy is seen and the page written again.
#include "data/CollectorDownload.h"
#include "data/DataTableModel.h"
#include "support/LongOperations.h"

#include <QFile>
#include <QTemporaryDir>

#include <set>

namespace {

// ---- the plain rules

CollectorDownload::RecordBytes datedRecord(uint8_t minute)
{
    CollectorDownload::RecordBytes bytes{};
    const uint8_t date[] = {0x26, 0x03, 0x01, 0x10, minute};
    std::copy(std::begin(date), std::end(date), bytes.begin());
    return bytes;
}

TEST(BlockCopyRule, OnlyARepeatOfTheLastStoredDatedRecordsIsACopy)
{
    using CollectorDownload::Block;
    using CollectorDownload::RecordBytes;
    const std::vector<RecordBytes> last = {datedRecord(0x00), datedRecord(0x15)};
    CollectorDownload::RecordBytes undated{};
    undated.fill(0xFF);
    const struct
    {
        const char* name;
        std::vector<RecordBytes> block;
        std::vector<RecordBytes> lastStored;
        bool copy;
    } cases[] = {
        {"the same records", last, last, true},
        {"the next records", {datedRecord(0x30), datedRecord(0x45)}, last, false},
        {"one record of them", {datedRecord(0x00)}, last, false},
        {"the first block", last, {}, false},
        {"an empty block after an empty one", {}, {}, false},
        {"records without a date", {undated, undated}, {undated, undated}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Block block;
        block.DeclaredCount = static_cast<int>(c.block.size());
        block.Records = c.block;
        EXPECT_EQ(CollectorDownload::IsCopyOfBlock(block, c.lastStored), c.copy);
    }
}

// ---- the collector's blocks

struct BlockCopy
{
    const char* name;
    QStringList faults;
};

void PrintTo(const BlockCopy& c, std::ostream* os)
{
    *os << c.name << ": " << c.faults.join(QStringLiteral(", ")).toStdString();
}

class DownloadBlockCopies : public LongOperations, public ::testing::WithParamInterface<BlockCopy>
{
protected:
    static constexpr int Records = 1200;
    static constexpr int Blocks = Records / 4;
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

    // Every record once, in the sign's order.
    EXPECT_EQ(rows(), Records);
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
    EXPECT_EQ(static_cast<int>(times.size()), Records);
    // One 'O' per block and the one that 'v' answers: no answer was one step behind.
    EXPECT_EQ(received(sign).count(QStringLiteral("O")), Blocks + 1);
    EXPECT_EQ(MainForm->StatusText(), MainForm->Texts().StatusFinish);
    EXPECT_TRUE(prompter.shown.empty()) << prompter.texts().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Gaps, DownloadBlockCopies,
    ::testing::Values(BlockCopy{"FirstCopyRightBehind", {"double cmd=O once", "split 0 cmd=O once"}},
                      BlockCopy{"FirstCopy50msBehind", {"double cmd=O once", "split 50 cmd=O once"}},
                      BlockCopy{"EveryCopyRightBehind", {"double cmd=O", "split 0 cmd=O"}},
                      BlockCopy{"EveryCopy50msBehind", {"double cmd=O", "split 50 cmd=O"}}),
    [](const ::testing::TestParamInfo<BlockCopy>& info) { return std::string(info.param.name); });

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
