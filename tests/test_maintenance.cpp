// The maintenance commands: erase, factory defaults and Bluetooth reset, in the
// window against a scripted port and end to end against the sign emulator.
#include "app/MainFormTexts.h"
#include "link/ControllerLink.h"
#include "data/StatisticsDownload.h"
#include "link/ConnectionState.h"
#include "link/ControllerFrame.h"
#include "link/FactoryDefaults.h"
#include "link/MaintenanceCommands.h"
#include "link/SignState.h"
#include "shell/MessageForm.h"
#include "support/ArmReply.h"
#include "support/ControllerBytes.h"
#include "support/EmulatorLink.h"
#include "support/MainWindowFixture.h"

#include <QTest>

namespace {

// Builds the framed bytes the sign would send back for a payload, for feeding through tick().
QByteArray reply(const char* payload)
{
    return frameOf(QByteArray(payload));
}

// The general block's bytes 31 to 41 for the built-in values, with 0 at byte 31. The next eight
// bytes follow MinInt, MaxInt, MinSp, MaxSp, Limit, Flash, Mode and Tolerance.
const QByteArray builtInGeneralTail = bytesOf({0, 10, 100, 10, 90, 50, 70, 12, 2, 0, 0});
// The storing block: 'S', then CosDelta and a 0 byte, then AlsoHatar and Step. After those come
// Mag, Uttol and Tav, each as a 16-bit value with the low byte first (100 gives 64 00).
const QByteArray builtInStoring = bytesOf({'S', 100, 0, 10, 10, 100, 0, 100, 0, 150, 0});

FactoryDefaults builtInDefaults()
{
    FactoryDefaults d;
    d.LocId = QStringLiteral("Location");
    d.MinInt = 10;
    d.MaxInt = 100;
    d.MinSp = 10;
    d.MaxSp = 90;
    d.Limit = 50;
    d.Flash = 70;
    d.Mode = 12;
    d.Tolerance = 2;
    d.CosDelta = 100;
    d.AlsoHatar = 10;
    d.Step = 10;
    d.Mag = 100;
    d.Uttol = 100;
    d.Tav = 150;
    return d;
}

// The third case traces the truncation. Unit 257 gives 1, and AuxFlash -1 gives FF at byte 41.
// CosDelta 0x1FE gives FE 00, and Mag 0x1234 gives 34 12. Uttol 70000 is 0x11170, so it gives 70
// 11, and Tav -2 gives FE FF.
TEST(FactoryDefaultPayloads, FieldsAtTheirPlaces)
{
    struct Case
    {
        const char* what;
        std::function<void(FactoryDefaults&)> change;
        QByteArray text;        // bytes 1 to 30
        QByteArray generalTail; // bytes 31 to 41
        QByteArray storing;
    };
    const QString forty = QStringLiteral("Fő utca 12, Győr, a vasútállomás előtt!!");
    ASSERT_EQ(forty.size(), 40);
    const Case cases[] = {
        {"built-in defaults", [](FactoryDefaults&) {}, QByteArray("Location") + QByteArray(22, '\0'),
         builtInGeneralTail, builtInStoring},
        {"a 40-character text: its first 30 in the code page", [&](FactoryDefaults& d) {
             // A 40-character text is cut to its first 30 characters, each stored as one code page
             // byte, so the tail still starts at byte 31.
             d.LocId = forty;
             d.Unit = 1;
         },
         QByteArray("F\xF5 utca 12, Gy\xF5r, a vas\xFAt\xE1llom"), bytesOf({1, 10, 100, 10, 90, 50, 70, 12, 2, 0, 0}),
         builtInStoring},
        {"low 8 and low 16 bits, low byte first", [](FactoryDefaults& d) {
             d.Unit = 257;
             d.AuxFlash = -1;
             d.CosDelta = 0x1FE;
             d.Mag = 0x1234;
             d.Uttol = 70000;
             d.Tav = -2;
         },
         QByteArray("Location") + QByteArray(22, '\0'), bytesOf({1, 10, 100, 10, 90, 50, 70, 12, 2, 0, 0xFF}),
         bytesOf({'S', 0xFE, 0, 10, 10, 0x34, 0x12, 0x70, 0x11, 0xFE, 0xFF})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FactoryDefaults d = builtInDefaults();
        c.change(d);
        const QByteArray general = FactoryGeneralParamsPayload(d);
        ASSERT_EQ(general.size(), 42);
        EXPECT_EQ(general[0], 'R');
        EXPECT_EQ(general.mid(1, 30), c.text);
        EXPECT_EQ(general.mid(31), c.generalTail);
        EXPECT_EQ(FactoryStoringParamsPayload(d), c.storing);
    }
}

class MaintenanceTest : public MainWindowFixture
{
};

TEST_F(MaintenanceTest, TheMenuEraseAlwaysAsks)
{
    struct Case
    {
        const char* collector;
        bool yes;
    };
    // The question comes whichever collector code the sign reports. The "no" case must leave both
    // the port and the reply timer untouched.
    for (const Case& c : {Case{"S", false}, Case{"S", true}, Case{"H", true}}) {
        SCOPED_TRACE(std::string(c.collector) + (c.yes ? " yes" : " no"));
        MainForm->Sign().DataCollectorCode = QString::fromLatin1(c.collector);
        prompter.shown.clear();
        prompter.answers = {c.yes};
        // sent() returns the bytes the handler wrote to the scripted port. It is empty when
        // nothing went out.
        const QByteArray frame = sent([] { MainForm->MenuEraseClick(); });
        ASSERT_EQ(prompter.shown.size(), 1u);
        EXPECT_EQ(prompter.shown[0].text, MainForm->Texts().FullEraseConfirm);
        EXPECT_TRUE(prompter.shown[0].question);
        EXPECT_EQ(prompter.shown[0].icon, Prompter::Icon::Warning);
        EXPECT_EQ(prompter.shown[0].defaultButton, Prompter::Default::No);
        if (!c.yes) {
            EXPECT_TRUE(frame.isEmpty());
            EXPECT_FALSE(ReplyTimerRunning());
            continue;
        }
        EXPECT_EQ(payloadOf(frame), QByteArray("U"));
        EXPECT_EQ(AwaitedReply(), 'u');
        EXPECT_TRUE(ReplyTimerRunning());
        EXPECT_EQ(MainForm->StatusText(), MainForm->Texts().StatusProgress);
        // The message window is hidden first, so that seeing it visible afterwards proves the 'u'
        // reply opened it.
        MessageForm->hide();
        tick(reply("u"));
        EXPECT_FALSE(ReplyTimerRunning());
        EXPECT_TRUE(MessageForm->isVisible());
        EXPECT_EQ(MessageForm->LabelMessage->text(), MainForm->Texts().PopupFinish);
        EXPECT_TRUE(log().endsWith(QStringLiteral("Data erased.\r\n")));
    }
}

TEST_F(MaintenanceTest, AQuestionWhoseYesDestroysSomethingDefaultsToNo)
{
    struct Case
    {
        const char* what;
        void (*ask)();
        QString MainFormTexts::*text;
    };
    const Case cases[] = {
        {"factory defaults", [] { MainForm->MenuAlapClick(); }, &MainFormTexts::ResetFactoryConfirm},
        {"radar settings reset", [] { MainForm->MenuRazovudRadarSettingsClick(); }, &MainFormTexts::RadarSettingsConfirm},
        {"a download over unsaved rows", [] { MainForm->ButtonDownloadClick(); },
         &MainFormTexts::DownloadReplacesUnsaved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Unsaved rows are set so that the download question is asked too. All three questions are
        // answered no, so nothing may be sent.
        MainForm->Statistics().State().UnsavedData = true;
        prompter.shown.clear();
        prompter.answers = {false};
        EXPECT_TRUE(sent(c.ask).isEmpty());
        EXPECT_EQ(prompter.defaultOf(MainForm->Texts().*c.text), Prompter::Default::No);
    }
}

TEST_F(MaintenanceTest, TheEraseAfterAConfirmedUnitChangeDoesNotAskAgain)
{
    // This path is used after the user has already confirmed a unit change, so it sends 'U' at
    // once without asking.
    EXPECT_EQ(payloadOf(sent([] { MainForm->Maintenance().EraseStatisticsConfirmed(); })), QByteArray("U"));
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(AwaitedReply(), 'u');
}

TEST_F(MaintenanceTest, FactoryDefaultsSendRThenS)
{
    // Declined: nothing goes out, and a later 'r' of a dialog write is not taken for the factory path.
    prompter.answers = {false};
    EXPECT_TRUE(sent([] { MainForm->MenuAlapClick(); }).isEmpty());
    EXPECT_EQ(prompter.shown.at(0).text, MainForm->Texts().ResetFactoryConfirm);
    EXPECT_FALSE(MainForm->Link().Exchange().FactoryResetPending);
    // With nothing pending, a stray 'r' gets no reply from the program. This is the reply a dialog
    // write would also get.
    EXPECT_TRUE(tick(reply("r")).isEmpty());

    prompter.answers = {true};
    const QByteArray general = payloadOf(sent([] { MainForm->MenuAlapClick(); }));
    EXPECT_EQ(general.left(9), QByteArray("RLocation"));
    EXPECT_EQ(general.mid(31), builtInGeneralTail);
    // The pending flag is what lets the coming 'r' be taken as the first step of the factory path.
    EXPECT_TRUE(MainForm->Link().Exchange().FactoryResetPending);
    EXPECT_EQ(AwaitedReply(), 'r');

    // The 'r' answer sends the storing block right away and clears the flag, so a second 'r' would
    // not send it again.
    EXPECT_EQ(payloadOf(tick(reply("r"))), builtInStoring);
    EXPECT_FALSE(MainForm->Link().Exchange().FactoryResetPending);
    EXPECT_EQ(AwaitedReply(), 's');
    EXPECT_TRUE(ReplyTimerRunning());

    MessageForm->hide();
    tick(reply("s"));
    EXPECT_FALSE(ReplyTimerRunning());
    EXPECT_TRUE(MessageForm->isVisible());
    EXPECT_EQ(MessageForm->LabelMessage->text(), MainForm->Texts().PopupFinish);
}

TEST_F(MaintenanceTest, BluetoothResetReportsOkOnlyWhenWritten)
{
    // A reply is already awaited before the reset. The reset must leave that wait and its timer as
    // they are.
    ArmReply('a');
    EXPECT_EQ(sent([] { MainForm->MenuBlueResetClick(); }), bytesOf({0xAA, 0x05, 'Z', 0xD2, 0x0D}));
    EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().BlueReset});
    // Nothing is awaited: the timeout stays as it was.
    EXPECT_EQ(AwaitedReply(), 'a');
    EXPECT_TRUE(ReplyTimerRunning());

    prompter.shown.clear();
    // Without an open port the frame cannot be written, so the user sees the failure text instead
    // of the success text.
    MainForm->Connection().PortHandle.reset();
    MainForm->MenuBlueResetClick();
    EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().BlueResetFailed});
    EXPECT_NE(MainForm->Texts().BlueResetFailed, MainForm->Texts().BlueReset);
}

// ---- against the emulator

class MaintenanceEndToEnd : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ASSERT_TRUE(emulator.isReady()) << emulator.errorString().toStdString();
        // Points the main window's port at the emulator, so frames go out for real and the
        // emulator answers them.
        LinkMainWindowTo(emulator);
    }

    // The payloads of the frames the emulator received with this code.
    QList<QByteArray> received(const char* code) const
    {
        QList<QByteArray> payloads;
        // Keeps the bytes between a frame's first two and last two bytes. The five-byte Bluetooth
        // frame gives the payload "Z".
        for (const auto& f : emulator.frames(EmulatorProcess::Direction::ToSign)) {
            if (f.code == QLatin1String(code))
                payloads.append(f.bytes.mid(2, f.bytes.size() - 4));
        }
        return payloads;
    }

    bool waitIdle() const
    {
        // Idle means the reply timer has stopped, either because the last awaited answer came or
        // because the wait timed out.
        return QTest::qWaitFor([] { return !ReplyTimerRunning(); }, 5000);
    }

    // The two seeded records give the erase something to remove, and the emulator reports the
    // count as 2.
    EmulatorProcess emulator{QStringLiteral("record.0 = 01 02\nrecord.1 = 03 04\n")};
};

TEST_F(MaintenanceEndToEnd, EraseFactoryDefaultsAndBluetoothReset)
{
    prompter.answers = {true};
    MainForm->MenuEraseClick();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(received("U"), QList<QByteArray>{"U"});
    EXPECT_TRUE(emulator.waitForLog(QRegularExpression(QStringLiteral("^NOTE records erased: 2$"))));
    EXPECT_TRUE(log().contains(QStringLiteral("Data erased.\r\n")));

    // The factory values come from the window's texts. Only the first 30 characters of this longer
    // location go out, and DefMag changes the storing block's Mag bytes.
    MainForm->Texts().DefLocID = QStringLiteral("Bejárat a 7-es út mellett, Siófok felől jövet");
    MainForm->Texts().DefMag = 0x1234;
    prompter.answers = {true};
    MainForm->MenuAlapClick();
    // Three frames so far: the earlier 'U', then 'R', then 'S', which is sent only after the
    // emulator's 'r'.
    ASSERT_TRUE(emulator.waitForFrames(EmulatorProcess::Direction::ToSign, 3));
    ASSERT_TRUE(waitIdle());
    const QList<QByteArray> general = received("R");
    ASSERT_EQ(general.size(), 1);
    EXPECT_EQ(general[0].mid(1, 30), QByteArray("Bej\xE1rat a 7-es \xFAt mellett, Si\xF3"));
    EXPECT_EQ(general[0].mid(31), builtInGeneralTail);
    // Only bytes 5 and 6, the Mag field, differ from the built-in storing block.
    EXPECT_EQ(received("S"), QList<QByteArray>{QByteArray(builtInStoring).replace(5, 2, "\x34\x12")});
    EXPECT_EQ(MainForm->StatusText(), MainForm->Texts().StatusFinish);

    prompter.shown.clear();
    MainForm->MenuBlueResetClick();
    EXPECT_TRUE(emulator.waitForLog(QRegularExpression(QStringLiteral("^NOTE bluetooth module reset$"))));
    EXPECT_EQ(received("Z"), QList<QByteArray>{"Z"});
    EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().BlueReset});

    // The sign keeps what it was sent.
    const QString state = emulator.saveState();
    EXPECT_FALSE(state.contains(QStringLiteral("record.")));
    // The emulator stores the storing payload without its leading 'S', in hex, with the new Mag
    // bytes 34 12 in it.
    EXPECT_TRUE(state.contains(QStringLiteral("storing.block = 64 00 0A 0A 34 12 64 00 96 00")));
    // The general block is stored without its leading 'R', beginning with the sent location text.
    EXPECT_TRUE(state.contains(QStringLiteral("param.general = 42 65 6A E1")));
}

} // namespace
