// Sign memory reads and writes: the requests, the address check and the
// routing of the replies, against the emulator's memory.
#include "app/MainFormTexts.h"
#include "link/ConnectionState.h"
#include "link/ControllerFrame.h"
#include "link/ControllerLink.h"
#include "link/SignMemory.h"
#include "service/MemoryReadForm.h"
#include "support/ArmReply.h"
#include "support/ControllerBytes.h"
#include "support/EmulatorWindows.h"
#include "support/MainWindowFixture.h"

#include <QLineEdit>
#include <QTemporaryDir>

#include <functional>

namespace {

using Direction = EmulatorProcess::Direction;

class MemoryRequestTest : public MainWindowFixture
{
protected:
    // The sign answers with the block at `address`, and the tick takes it.
    void reply(uint32_t address)
    {
        port.queueRead(frameOf(memoryBlockOf(address, QByteArray(16, '\x5A'))));
        MainForm->RxTimerTimer();
    }
};

TEST_F(MemoryRequestTest, AddressesPastTheMemoryAreRefusedWithTheWindowsText)
{
    EXPECT_TRUE(MemoryReadForm->InvalidAddressText.endsWith(QStringLiteral(" 0x0 - 0x3ff")));
    const uint8_t data[8] = {};
    SetReplyInterval(1234);
    // Reached from reply handlers too, so the box comes after the caller returned.
    MemoryReadForm->ReadMemory(0x400);
    showPrompts();
    MemoryReadForm->WriteMemory(0x400, data, 8);
    showPrompts();
    MemoryReadForm->ReadMemory(0xFFFFFFFF);
    EXPECT_EQ(prompter.shown.size(), 2u);
    showPrompts();
    EXPECT_TRUE(port.writes().isEmpty());
    EXPECT_EQ(prompter.texts(), QStringList(3, MemoryReadForm->InvalidAddressText));
    EXPECT_FALSE(ReplyTimerRunning());

    MemoryReadForm->ReadMemory(0x3FF);
    EXPECT_EQ(port.written(), *buildControllerFrame(bytesOf({'[', 0xFF, 0x03})));
    EXPECT_EQ(AwaitedReply(), ']');
    EXPECT_TRUE(ReplyTimerRunning());
    EXPECT_EQ(ReplyInterval(), 1234);  // the interval in force stays
    EXPECT_EQ(MainForm->StatusText(), MainForm->Texts().StatusProgress);

    MemoryReadForm->WriteMemory(0x3FF, data, 1);
    EXPECT_EQ(AwaitedReply(), ')');
}

TEST_F(MemoryRequestTest, OnlyTheBlockOfTheReadInHandReachesItsClosure)
{
    QList<uint32_t> got;
    ASSERT_TRUE(MainForm->Link().readMemory(0x200, [&](const uint8_t* block, int length) {
        EXPECT_EQ(length, 18);
        got.append(MemoryBlockAddress(block));
    }));

    reply(0x100);  // late: a read before this one asked for it
    EXPECT_TRUE(got.isEmpty());
    EXPECT_TRUE(MainForm->Link().Exchange().OnBlock);
    EXPECT_TRUE(ReplyTimerRunning());  // the read in hand still waits
    EXPECT_EQ(AwaitedReply(), ']');
    EXPECT_TRUE(log().contains(QStringLiteral("Late memory block 0x100 dropped (awaited: 0x200)\r\n")));

    reply(0x200);
    EXPECT_EQ(got, QList<uint32_t>{0x200});
    EXPECT_FALSE(ReplyTimerRunning());

    reply(0x200);  // the same block once more: nothing awaits it now
    EXPECT_EQ(got, QList<uint32_t>{0x200});
    EXPECT_TRUE(log().contains(QStringLiteral("Unawaited replies dropped: 1 (last ']')\r\n")));
}

TEST_F(MemoryRequestTest, ABlockOfAnotherAddressIsTheMemoryMapsErrorWordedForItsReadOrItsDump)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_FALSE(MemoryReadForm->MemoryReadOtherAddress.isEmpty());
    ASSERT_NE(MemoryReadForm->MemoryReadOtherAddress, MemoryReadForm->MemoryReadReadBackError);
    const struct
    {
        const char* name;
        std::function<void()> start;
        QString shown;
    } cases[] = {
        {"read",
         [] {
             MemoryReadForm->EditKezdoCim->setText(QStringLiteral("3F0"));
             MemoryReadForm->ButtonReadClick();
         },
         MemoryReadForm->MemoryReadOtherAddress},
        {"dump",
         [&] {
             prompter.fileNames = {dir.filePath(QStringLiteral("sign.dmp"))};
             MemoryReadForm->ButtonMDumpClick();
         },
         // Stopped at its first block: it made no file.
         MemoryReadForm->MemoryReadReadBackError + QLatin1Char(' ') + MemoryReadForm->MemoryDumpNoFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.shown.clear();
        c.start();
        ASSERT_TRUE(ReplyTimerRunning());
        reply(0x100);
        EXPECT_FALSE(ReplyTimerRunning());  // no "Time out" later
        showPrompts();
        EXPECT_EQ(prompter.texts(), QStringList{c.shown});
        EXPECT_EQ(MainForm->Link().Exchange().MemoryReadAddress, -1);
        EXPECT_FALSE(MemoryReadForm->DumpActive);
    }
    // The English wording of a Read says nothing of a dump.
    EXPECT_FALSE(MemoryReadForm->MemoryReadOtherAddress.contains(QStringLiteral("dump"), Qt::CaseInsensitive));
}

class MemoryEndToEnd : public EmulatorWindows
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sign.isReady()) << sign.errorString().toStdString();
        startProgram({sign.linkPath()}, "[Serial]\nAutoSearchTimeout=60000\n");
        DisarmReply();
        // The connection that creation started ends here, as its timeout would end it.
        MainForm->Link().EndExchange();
        MainForm->Connection().PortSearchActive = false;
        MainForm->Connection().PortHandle = OpenSerialPort(sign.linkPath() + QStringLiteral(":115200,8,N,1"));
        ASSERT_TRUE(MainForm->Connection().PortHandle);
        SetReplyInterval(3000);
    }

    // Reads through the read slot, as the program's windows do; the block or nothing.
    QByteArray read(uint32_t address)
    {
        QByteArray block;
        MainForm->Link().readMemory(address, [&](const uint8_t* b, int length) {
            block = QByteArray(reinterpret_cast<const char*>(b), length);
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return !block.isEmpty() || !ReplyTimerRunning(); }, 10000));
        return block;
    }

    bool write(uint32_t address, const QByteArray& data, uint32_t length)
    {
        int acks = 0;
        MainForm->Link().writeMemory(address, QByteArrayView(data).first(std::min<qsizetype>(length, data.size())),
                              [&] { ++acks; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return acks > 0 || !ReplyTimerRunning(); }, 10000));
        return acks == 1;
    }

    EmulatorProcess sign{QStringLiteral("memory.0x3F0 = 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\n")};
};

TEST_F(MemoryEndToEnd, ReadsAndWritesReachTheSignsMemory)
{
    EXPECT_EQ(read(0x200), bytesOf({0x00, 0x02}) + QByteArray("ShKE5R").leftJustified(16, '\0'));
    // From 0x3F8 on the block runs past the memory: the sign fills it with FF.
    EXPECT_EQ(read(0x3F8), bytesOf({0xF8, 0x03, 8, 9, 10, 11, 12, 13, 14, 15}) + QByteArray(8, '\xFF'));

    ASSERT_TRUE(write(0x300, "ABCDEFGHIJKL", 12));
    EXPECT_EQ(sign.frames(Direction::ToSign).last().bytes.mid(2, 12), bytesOf({'(', 0x00, 0x03, 8}) + "ABCDEFGH");
    EXPECT_EQ(read(0x300), bytesOf({0x00, 0x03}) + QByteArray("ABCDEFGH").leftJustified(16, '\0'));

    ASSERT_TRUE(write(0x3FE, "xyz", 3));  // the byte past 0x3FF is dropped by the sign
    EXPECT_EQ(read(0x3F8).mid(8), QByteArray("xy") + QByteArray(8, '\xFF'));
    ASSERT_TRUE(write(0x204, {}, 0));
    EXPECT_EQ(sign.frames(Direction::ToSign).last().bytes.mid(2, 4), bytesOf({'(', 0x04, 0x02, 0}));

    const int sent = static_cast<int>(sign.frames(Direction::ToSign).size());
    MemoryReadForm->ReadMemory(0x400);
    EXPECT_FALSE(ReplyTimerRunning());
    QTest::qWait(200);
    EXPECT_EQ(sign.frames(Direction::ToSign).size(), sent);
    EXPECT_EQ(prompter.texts(), QStringList{MemoryReadForm->InvalidAddressText});
}

TEST_F(MemoryEndToEnd, ALateBlockOfAnEarlierReadNeverReachesTheNextReadsClosure)
{
    ASSERT_TRUE(sign.sendControl(QStringLiteral("fault delay 1500 cmd=[ once")));
    SetReplyInterval(300);
    QList<QByteArray> first;
    MainForm->Link().readMemory(0x3F0, [&](const uint8_t* b, int length) {
        first.append(QByteArray(reinterpret_cast<const char*>(b), length));
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ReplyTimerRunning(); }, 5000));
    QTest::qWait(50);
    EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().PopupTimeout});

    // The next read's own block comes well after the late one (two frames in one
    // receive tick would lose the second), and the read waits for it.
    ASSERT_TRUE(sign.sendControl(QStringLiteral("fault delay 2500 cmd=[ once")));
    SetReplyInterval(6000);
    EXPECT_EQ(read(0x200).left(2), bytesOf({0x00, 0x02}));
    EXPECT_TRUE(first.isEmpty());
    EXPECT_TRUE(log().contains(QStringLiteral("Late memory block 0x3f0 dropped (awaited: 0x200)\r\n")));
    // The emulator logs a reply after writing it: wait for the log to catch up.
    EXPECT_TRUE(sign.waitForFrames(Direction::FromSign, 2));
    EXPECT_EQ(sign.frames(Direction::FromSign).size(), 2);
}

} // namespace
