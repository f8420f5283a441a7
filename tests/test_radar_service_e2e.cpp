// The radar's variables and its firmware upload end to end against the
// emulator: the walks with refusals, the dialog's requests, and an upload that
// leaves the emulator holding exactly the image srec_cat made.
#include "app/MainFormTexts.h"
#include "link/ControllerLink.h"
#include "link/ConnectionState.h"
#include "service/FirmwareUploadState.h"
#include "service/RadarCodes.h"
#include "service/RadarUnitLink.h"
#include "service/RadarVariableWalk.h"
#include "service/RazovudSetVarForm.h"
#include "shell/ProgressForm.h"
#include "support/ArmReply.h"
#include "support/EmulatorWindows.h"

#include <QFile>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QRegularExpression>

namespace {

using Direction = EmulatorProcess::Direction;

// Fixture files live under the source tree's tests/data/radarfw directory.
QString fixture(const char* name)
{
    return QStringLiteral(SIGNDESK_SOURCE_DIR "/tests/data/radarfw/") + QLatin1String(name);
}

class RadarServiceEndToEnd : public EmulatorWindows
{
protected:
    // The serial setting shortens the auto search to 200. Boxes shown while connecting are
    // cleared, so later counts start at zero.
    void connect(const EmulatorProcess& sign)
    {
        startProgram({sign.linkPath()}, "[Serial]\nAutoSearchTimeout=200\n");
        ASSERT_TRUE(waitForConnection(sign));
        prompter.shown.clear();
    }

    // Waits until the queued boxes are shown; what every box said since connecting.
    QStringList boxes(int atLeast)
    {
        // Waits up to 20 s for enough texts with no box pending or on screen. Because this is an
        // EXPECT, a timed-out wait still returns whatever was shown.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return prompter.texts().size() >= atLeast && MainForm->Prompts().pendingCount() == 0 &&
                       !MainForm->Prompts().isShowing();
            },
            20000));
        return prompter.texts();
    }

    // The variable names of the radar frames with the code, in order.
    static QStringList variableNames(const EmulatorProcess& sign, const QString& code)
    {
        QStringList names;
        // The two bytes at offset 3 of each matching frame sent to the sign give the variable name
        // as Latin-1.
        for (const EmulatorProcess::Frame& f : sign.frames(Direction::ToSign))
            if (f.code == code)
                names.append(QString::fromLatin1(f.bytes.mid(3, 2)));
        return names;
    }

    static QList<int> pageWrites(const EmulatorProcess& sign)
    {
        QList<int> pages;
        for (const EmulatorProcess::Frame& f : sign.frames(Direction::ToSign))
            if (f.code == QStringLiteral("<84>"))
                pages.append(static_cast<uint8_t>(f.bytes[2]));
        return pages;
    }
};

// The order in which the walks below expect the ten variables to go out.
const QStringList AllNames = {"HI", "LO", "SP", "SF", "ST", "UN", "BN", "RS", "RA", "MO"};

TEST_F(RadarServiceEndToEnd, ReadAllShowsEveryValueAndNamesTheRefusedOne)
{
    // SP is set to 120 and RS refuses every read, so RS goes out six times: the five inserted at
    // index 7 plus its own. The walk then carries on with RA and MO.
    EmulatorProcess sign("radar.var.SP = 120\nradar.var-refuse.RS = 99\n");
    ASSERT_TRUE(sign.isReady());
    connect(sign);
    // Leftover reply text from before the read must not reach the box, and must be empty
    // afterwards.
    MainForm->RadarUnit().State().RadarReplyText = QStringLiteral("left over from before\n");
    MainForm->MenuRazovudRadarSettingsReadClick();
    const QStringList shown = boxes(1);
    QStringList expectedNames = AllNames;
    for (int i = 0; i < 5; ++i)
        expectedNames.insert(7, QStringLiteral("RS"));
    EXPECT_EQ(variableNames(sign, QStringLiteral("<18>")), expectedNames);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], QStringLiteral("HI: 199\nLO: 5\nSP: 120\nSF: 1\nST: 99\nUN: 1\nBN: 15\nRA: 33\nMO: 6\n") +
                            MainForm->Texts().RazovudVarRefused + QStringLiteral(" RS"));
    EXPECT_TRUE(MainForm->RadarUnit().State().RadarReplyText.isEmpty());
    EXPECT_FALSE(ProgressForm->isVisible());
}

TEST_F(RadarServiceEndToEnd, ResetReportsDoneOnlyWhenEveryVariableWasSet)
{
    // RS refused three times is written four times and the reset succeeds. Refused 99 times, it
    // stops after six sends and the box names RS. In both cases the walk still reaches MO, which
    // the names total of 9 + rsSends checks.
    const struct
    {
        const char* scenario;
        int rsSends;
        bool done;
    } cases[] = {
        {"radar.var-refuse.RS = 3\n", 4, true},
        {"radar.var-refuse.RS = 99\n", 6, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        EmulatorProcess sign(QString::fromLatin1(c.scenario));
        ASSERT_TRUE(sign.isReady());
        connect(sign);
        prompter.answers = {true};
        MainForm->MenuRazovudRadarSettingsClick();
        const QStringList shown = boxes(2); // the question and the result
        const QStringList names = variableNames(sign, QStringLiteral("<17>"));
        EXPECT_EQ(names.count(QStringLiteral("RS")), c.rsSends);
        EXPECT_EQ(names.size(), 9 + c.rsSends);
        EXPECT_EQ(names.last(), QStringLiteral("MO"));
        ASSERT_EQ(shown.size(), 2);
        EXPECT_EQ(shown[1], c.done ? MainForm->Texts().RazovudVarSetOk : MainForm->Texts().RazovudVarRefused + QStringLiteral(" RS"));
        const QString state = sign.saveState();
        EXPECT_TRUE(state.contains(QStringLiteral("radar.var.MO = 6")));
        EXPECT_EQ(state.contains(QStringLiteral("radar.var.RS = 44")), c.done);
        // Forms and shown boxes are reset so the next case starts from a fresh connection.
        FreeAllForms();
        prompter.shown.clear();
    }
}

TEST_F(RadarServiceEndToEnd, ResetIsDoneOnlyWhenACopiedAcknowledgeAnsweredNoWrite)
{
    // HI's acknowledge comes twice, the copy after LO went out; LO's own answer refuses it.
    EmulatorProcess sign(QStringLiteral("radar.var.LO = 77\nradar.var-refuse.LO = 1\n"),
                         {"--fault", "double cmd=0x17 count=1", "--fault", "split 300 cmd=0x17 count=1"});
    ASSERT_TRUE(sign.isReady());
    connect(sign);
    prompter.answers = {true};
    MainForm->MenuRazovudRadarSettingsClick();
    const QStringList shown = boxes(2); // the question and the result
    ASSERT_TRUE(sign.waitForLog(QRegularExpression(QStringLiteral("^FAULT applied split")), 1000));
    ASSERT_EQ(shown.size(), 2);
    // LO refused once and written again: the walk ends with every variable at its default.
    EXPECT_GE(variableNames(sign, QStringLiteral("<17>")).count(QStringLiteral("LO")), 2);
    const QString state = sign.saveState();
    // LO began at 77, so reading 5 here proves the refused LO was written again rather than
    // skipped.
    EXPECT_TRUE(state.contains(QStringLiteral("radar.var.LO = 5"))) << state.toStdString();
    EXPECT_TRUE(state.contains(QStringLiteral("radar.var.MO = 6")));
    EXPECT_EQ(shown[1], MainForm->Texts().RazovudVarSetOk);
    EXPECT_FALSE(ProgressForm->isVisible());
    EXPECT_FALSE(MainForm->RadarVariables().ResetWalkRunning());
}

TEST_F(RadarServiceEndToEnd, TimeoutEndsTheWalkAndALateDialogReplyResumesNothing)
{
    // The first 0x18 gets no answer. The short reply interval makes the timeout quick, and the
    // wait ends once the timer has stopped and nothing is buffered.
    EmulatorProcess sign({}, {"--fault", "silent cmd=0x18 once"});
    ASSERT_TRUE(sign.isReady());
    connect(sign);
    SetReplyInterval(300);
    MainForm->MenuRazovudRadarSettingsReadClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ReplyTimerRunning() && MainForm->Connection().RxLength == 0; }, 5000));
    QTest::qWait(300);
    // The walk stops after HI; nothing resumes it later.
    EXPECT_EQ(variableNames(sign, QStringLiteral("<18>")), QStringList{"HI"});
    EXPECT_TRUE(log().contains(QStringLiteral("Communication timeout.")));

    // The dialog writes one variable: its acknowledge goes to the dialog, not to the walk left behind.
    RazovudSetVarForm->RazovudSetVarEdit1->setText(QStringLiteral("SP"));
    RazovudSetVarForm->RazovudSetVarEdit2->setText(QStringLiteral("70000"));
    RazovudSetVarForm->ButtonHVSetClick();
    ASSERT_TRUE(waitForQuiet(sign, 3));
    QTest::qWait(300);
    // After the timed-out read, only the dialog's own write goes out.
    EXPECT_EQ(received(sign).mid(received(sign).indexOf(QStringLiteral("<18>"))),
              (QStringList{"<18>", "<17>"}));
    const QList<EmulatorProcess::Frame> frames = sign.frames(Direction::ToSign);
    // 70000 is 0x11170. Only the low 16 bits, 0x1170, are sent little-endian as 70 11, which is
    // why the read below returns 4464 (70000 - 65536).
    EXPECT_EQ(frames.last().bytes.mid(1, 6), QByteArray::fromHex("17005350" "7011"));
    EXPECT_EQ(MainForm->RadarUnit().State().RadarVarState, RadarVarIdle);

    // And it reads it back into its value edit.
    RazovudSetVarForm->RazovudSetVarEdit2->clear();
    RazovudSetVarForm->ButtonHVReadClick();
    ASSERT_TRUE(QTest::qWaitFor([] { return !RazovudSetVarForm->RazovudSetVarEdit2->text().isEmpty(); }, 5000));
    EXPECT_EQ(RazovudSetVarForm->RazovudSetVarEdit2->text(), QStringLiteral("4464"));
}

TEST_F(RadarServiceEndToEnd, DialogChecksItsInputBeforeArmingTheSlots)
{
    EmulatorProcess sign;
    ASSERT_TRUE(sign.isReady());
    connect(sign);
    const int sent = static_cast<int>(sign.frames(Direction::ToSign).size());
    const struct
    {
        const char* name;
        const char* value;
        bool read;
    } cases[] = {{"S", "", true}, {"", "", true}, {"SP", "", false}, {"SP", "12x", false}, {"S", "5", false}};
    for (const auto& c : cases) {
        RazovudSetVarForm->RazovudSetVarEdit1->setText(QString::fromLatin1(c.name));
        RazovudSetVarForm->RazovudSetVarEdit2->setText(QString::fromLatin1(c.value));
        if (c.read)
            RazovudSetVarForm->ButtonHVReadClick();
        else
            RazovudSetVarForm->ButtonHVSetClick();
        EXPECT_FALSE(MainForm->Link().Exchange().OnAck || MainForm->Link().Exchange().OnFail) << c.name << "/" << c.value;
        EXPECT_EQ(MainForm->RadarUnit().State().RadarVarState, RadarVarIdle);
    }
    QTest::qWait(200);
    EXPECT_EQ(static_cast<int>(sign.frames(Direction::ToSign).size()), sent);
    EXPECT_EQ(prompter.texts().size(), 5);
}

class RadarUploadEndToEnd : public RadarServiceEndToEnd
{
protected:
    void upload(const EmulatorProcess& sign, const char* file)
    {
        connect(sign);
        uploadFile(file);
    }

    // Uploads over the link made; returns once the upload has ended.
    void uploadFile(const char* file)
    {
        // The prompter answers the file dialog with the fixture. The wait, up to 60 s, ends when
        // both timers have stopped and nothing is buffered.
        prompter.fileNames = {fixture(file)};
        MainForm->MenuRazovudFirmwareClick();
        ASSERT_TRUE(QTest::qWaitFor(
            [] { return !ReplyTimerRunning() && !MainForm->RadarTimer.Enabled() && MainForm->Connection().RxLength == 0; },
            60000));
    }
};

TEST_F(RadarUploadEndToEnd, TheEmulatorHoldsExactlyTheImage)
{
    // The probe emulator is used only for its directory, where the sign writes the image it
    // received.
    EmulatorProcess probe;
    const QString out = probe.dirPath() + QStringLiteral("/received.bin");
    // The blanking write is refused twice and goes out again as itself.
    EmulatorProcess sign(QStringLiteral("radar.firmware-out = %1\nradar.boot-refuse = 2\n").arg(out));
    ASSERT_TRUE(sign.isReady());
    upload(sign, "s1.frm");
    EXPECT_EQ(boxes(1), QStringList{MainForm->Texts().FirmFinish});
    // Two refusals make three writes of page 41. Pages 0 to 5 follow, then 41 again and 127; the
    // release <81> comes last.
    EXPECT_EQ(pageWrites(sign), (QList<int>{41, 41, 41, 0, 1, 2, 3, 4, 5, 41, 127}));
    const QStringList codes = received(sign);
    EXPECT_EQ(codes.last(), QStringLiteral("<81>"));
    EXPECT_EQ(MainForm->StatusText(), MainForm->Texts().StatusFinish);
    EXPECT_EQ(MainForm->Firmware().RadarBootState, 0);
    EXPECT_FALSE(MainForm->Firmware().RadarFirmwareMode);
    // The entry string came raw before the first poll.
    const QList<EmulatorProcess::LogLine> junk = sign.logLines(QStringLiteral("JUNK"));
    ASSERT_FALSE(junk.isEmpty());
    // Checks the raw entry bytes the log shows before the first poll.
    EXPECT_TRUE(junk.first().rest.contains(QStringLiteral("21 21 21 52 46 57"), Qt::CaseInsensitive));
    QFile received(out), expected(fixture("s1.bin"));
    ASSERT_TRUE(received.open(QIODevice::ReadOnly));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    // The received image must equal the srec_cat output byte for byte.
    EXPECT_TRUE(received.readAll() == expected.readAll());
}

TEST_F(RadarUploadEndToEnd, EachWriteTakesOnlyItsOwnAnswer)
{
    // The blanking write (41), the used pages, the release.
    const QList<int> clean = {41, 0, 1, 2, 3, 4, 5, 41, 127};
    const struct
    {
        const char* name;
        const char* scenario;
        QStringList args;
        QList<int> writes;
    } cases[] = {
        // Polled every 500 ms, the radar answers the first poll together with the second.
        {"the first poll answered late", "", {"--fault", "delay 700 cmd=0x80 once"}, clean},
        {"a doubled answer", "", {"--fault", "double cmd=0x84 once"}, clean},
        // A spoiled 82 00: the write goes out again, and the good answer behind it is not the new write's.
        {"a broken frame ahead of an acknowledge", "", {"--fault", "garbage F38200FFFFFC cmd=0x84 once"},
         {41, 41, 0, 1, 2, 3, 4, 5, 41, 127}},
        // One answer behind, the refusal would answer the release: "Finish" without the page.
        {"a page refused near the end after a late poll answer", "radar.boot-refuse.127 = 1\n",
         {"--fault", "delay 700 cmd=0x80 once"}, {41, 0, 1, 2, 3, 4, 5, 41, 127, 127}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("received.bin"));
        EmulatorProcess sign(QString::fromLatin1(c.scenario) + QStringLiteral("radar.firmware-out = %1\n").arg(out),
                             c.args);
        ASSERT_TRUE(sign.isReady());
        upload(sign, "s1.frm");
        EXPECT_EQ(boxes(1), QStringList{MainForm->Texts().FirmFinish});
        EXPECT_EQ(pageWrites(sign), c.writes);
        EXPECT_EQ(received(sign).last(), QStringLiteral("<81>"));
        EXPECT_EQ(MainForm->StatusText(), MainForm->Texts().StatusFinish);
        QFile received(out), expected(fixture("s1.bin"));
        ASSERT_TRUE(received.open(QIODevice::ReadOnly));
        ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
        EXPECT_TRUE(received.readAll() == expected.readAll());
        FreeAllForms();
        prompter.shown.clear();
    }
}

TEST_F(RadarUploadEndToEnd, PageOnlyInTheLastPage)
{
    EmulatorProcess sign;
    ASSERT_TRUE(sign.isReady());
    upload(sign, "page127.frm");
    // A file with data only in page 127 writes 0xFF first, then that page.
    EXPECT_EQ(pageWrites(sign), (QList<int>{0xFF, 127}));
    EXPECT_EQ(boxes(1), QStringList{MainForm->Texts().FirmFinish});
}

TEST_F(RadarUploadEndToEnd, FifteenRefusalsEndTheUpload)
{
    EmulatorProcess sign("radar.boot-refuse = 99\n");
    ASSERT_TRUE(sign.isReady());
    upload(sign, "s1.frm");
    // Fifteen refused writes of page 41 end the upload before any release is sent.
    EXPECT_EQ(pageWrites(sign), QList<int>(15, 41));
    EXPECT_FALSE(received(sign).contains(QStringLiteral("<81>")));
    EXPECT_EQ(boxes(1), QStringList{MainForm->Texts().FirmwarePageDownloadError});
    EXPECT_FALSE(MainForm->Firmware().RadarFirmwareMode);
    EXPECT_FALSE(ProgressForm->isVisible());
    EXPECT_EQ(MainForm->StatusText(), MainForm->Texts().StatusError);
}

TEST_F(RadarUploadEndToEnd, ABootloaderThatStaysIsReported)
{
    // A release status of 0 leaves boot state 3 and reports an error instead of finishing.
    EmulatorProcess sign("radar.release-status = 0\n");
    ASSERT_TRUE(sign.isReady());
    upload(sign, "page127.frm");
    EXPECT_EQ(boxes(1), QStringList{QStringLiteral("Radar bootloader failed to release.")});
    EXPECT_EQ(MainForm->Firmware().RadarBootState, 3);
    EXPECT_TRUE(log().contains(QStringLiteral("Radar bootloader állapotban maradt.")));
    EXPECT_EQ(MainForm->StatusText(), MainForm->Texts().StatusError);
}

TEST_F(RadarUploadEndToEnd, AnUnansweredReleaseTimesOut)
{
    EmulatorProcess sign({}, {"--fault", "silent cmd=0x81 once"});
    ASSERT_TRUE(sign.isReady());
    connect(sign);
    // Long enough for the first poll (500 ms) to be answered; the release then waits this long.
    MainForm->Firmware().RadarBootTimeoutMs = 2000;
    uploadFile("page127.frm");
    EXPECT_EQ(received(sign).last(), QStringLiteral("<81>"));
    EXPECT_EQ(boxes(1), QStringList{MainForm->Texts().PopupTimeout});
    EXPECT_TRUE(log().contains(QStringLiteral("('0x02')")));
    EXPECT_FALSE(MainForm->Firmware().RadarFirmwareMode);
    EXPECT_FALSE(ProgressForm->isVisible());
    EXPECT_EQ(MainForm->StatusText(), MainForm->Texts().StatusTimeout);
}

TEST_F(RadarUploadEndToEnd, AnInvalidAnswerCountsAsARefusal)
{
    EmulatorProcess sign({}, {"--fault", "bad-crc cmd=0x84 once"});
    ASSERT_TRUE(sign.isReady());
    upload(sign, "page127.frm");
    // A reply with a bad CRC is handled like a refusal: 0xFF is written again and the upload still
    // finishes.
    EXPECT_EQ(pageWrites(sign), (QList<int>{0xFF, 0xFF, 127}));
    EXPECT_EQ(boxes(1), QStringList{MainForm->Texts().FirmFinish});
}

TEST_F(RadarUploadEndToEnd, ARefusedFileSendsNothing)
{
    EmulatorProcess sign;
    ASSERT_TRUE(sign.isReady());
    connect(sign);
    const int sent = static_cast<int>(sign.frames(Direction::ToSign).size());
    // Each of the three bad files shows one box, leaves firmware mode off and sends no frame. The
    // checksum failure also logs its path.
    for (const char* file : {"no-data.frm", "bad-checksum.frm", "beyond-64k.frm"}) {
        prompter.fileNames = {fixture(file)};
        MainForm->MenuRazovudFirmwareClick();
        EXPECT_FALSE(MainForm->Firmware().RadarFirmwareMode);
    }
    QTest::qWait(300);
    EXPECT_EQ(static_cast<int>(sign.frames(Direction::ToSign).size()), sent);
    EXPECT_EQ(prompter.texts().size(), 3);
    EXPECT_TRUE(log().contains(QStringLiteral("Failed to read hex file: ") + fixture("bad-checksum.frm")));
}

} // namespace
