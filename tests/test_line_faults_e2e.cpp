// Long operations against the emulator, each with another action started while it
// runs, as a technician tried them: the operation runs on to its end.
#include "app/VclTimer.h"
#include "config/CommonForm.h"
#include "link/ConnectionState.h"
#include "link/ControllerLink.h"
#include "link/LineOperation.h"
#include "link/MaintenanceCommands.h"
#include "link/SignState.h"
#include "service/RadarCodes.h"
#include "service/ControllerFirmwareUpdate.h"
#include "config/CommonForm.h"
#include "shell/SerialForm.h"
#include "support/ArmReply.h"
#include "support/ControllerBytes.h"
#include "support/DialogButtons.h"
#include "support/LongOperations.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

#include <functional>

namespace {

using Faults = LongOperations;

TEST_F(Faults, AMenuItemDuringACollectorDownloadLeavesItWhole)
{
    EmulatorProcess sign(collectorScenario());
    ASSERT_TRUE(sign.isReady());
    connect(sign);
    const qsizetype before = received(sign).size();
    MainForm->ButtonDownloadClick();
    ASSERT_TRUE(waitForCode(sign, QStringLiteral("O"), 2));
    MainForm->MenuIdentRead->trigger();
    ASSERT_TRUE(idle());
    EXPECT_EQ(rows(), CollectorRecords);
    for (const QString& code : received(sign).mid(before))
        EXPECT_TRUE(code == QStringLiteral("L") || code == QStringLiteral("O")) << code.toStdString();
    EXPECT_FALSE(ProgressForm->isVisible());
    EXPECT_TRUE(MainForm->Statistics().State().UnsavedData);
    // Closing now asks about the rows, with No the default.
    EXPECT_FALSE(MainForm->FormCloseQuery());
    EXPECT_EQ(prompter.defaultOf(MainForm->Texts().NoSave), Prompter::Default::No);
}

TEST_F(Faults, AMenuItemDuringARadarDownloadLeavesItWhole)
{
    EmulatorProcess sign(radarScenario());
    ASSERT_TRUE(sign.isReady());
    connect(sign);
    const qsizetype before = received(sign).size();
    MainForm->ButtonDownloadClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return received(sign).size() >= before + 3; }, 20000));
    MainForm->MenuRazovudRead->trigger();
    ASSERT_TRUE(idle());
    EXPECT_EQ(rows(), RadarRecords);
    EXPECT_EQ(received(sign).mid(before).count(QStringLiteral("<0E>")), 0);
    EXPECT_TRUE(MainForm->Statistics().State().UnsavedData);
}

TEST_F(Faults, OtherActionsDuringARadarUploadLeaveItWhole)
{
    const struct
    {
        const char* name;
        bool controllerFile;
        std::function<void()> act;
    } cases[] = {
        {"read radar variables", false, [] { MainForm->MenuRazovudRadarSettingsRead->trigger(); }},
        {"download", false, [] { MainForm->ButtonDownload->click(); }},
        {"firmware update", true, [] { MainForm->MenuFirmUpdate->trigger(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmulatorProcess sign;
        ASSERT_TRUE(sign.isReady());
        connect(sign);
        prompter.fileNames = {radarFirmware("s1.frm")};
        if (c.controllerFile)
            offerControllerFirmware();
        MainForm->MenuRazovudFirmwareClick();
        ASSERT_TRUE(waitForCode(sign, QStringLiteral("<84>"), 2));
        const qsizetype before = received(sign).size();
        c.act();
        ASSERT_TRUE(idle(60000));
        for (const QString& code : received(sign).mid(before))
            EXPECT_TRUE(code == QStringLiteral("<84>") || code == QStringLiteral("<81>")) << code.toStdString();
        EXPECT_EQ(received(sign).last(), QStringLiteral("<81>"));
        ASSERT_FALSE(prompter.shown.empty());
        EXPECT_EQ(prompter.texts().last(), MainForm->Texts().FirmFinish);
        EXPECT_FALSE(MainForm->Firmware().RadarFirmwareMode);
        FreeAllForms();
        prompter.shown.clear();
        prompter.fileNames.clear();
    }
}

TEST_F(Faults, ClosingDuringARadarUploadAsksFirst)
{
    EmulatorProcess sign;
    ASSERT_TRUE(sign.isReady());
    connect(sign);
    prompter.fileNames = {radarFirmware("s1.frm")};
    MainForm->MenuRazovudFirmwareClick();
    ASSERT_TRUE(waitForCode(sign, QStringLiteral("<84>"), 1));
    EXPECT_FALSE(MainForm->FormCloseQuery());
    ASSERT_FALSE(prompter.shown.empty());
    EXPECT_TRUE(prompter.shown.back().question);
    EXPECT_EQ(prompter.shown.back().defaultButton, Prompter::Default::No);
    ASSERT_TRUE(idle(60000));
    EXPECT_EQ(prompter.texts().last(), MainForm->Texts().FirmFinish);
}

TEST_F(Faults, MenuItemsDuringAControllerUploadSendNothingIntoTheBootloader)
{
    EmulatorProcess sign;
    ASSERT_TRUE(sign.isReady());
    connect(sign);
    offerControllerFirmware();
    MainForm->MenuFirmUpdateClick();
    ASSERT_TRUE(waitForBootPages(sign, 4));
    const qsizetype before = received(sign).size();
    MainForm->MenuIdentRead->trigger();
    MainForm->MenuRazovudRead->trigger();
    prompter.fileNames = {radarFirmware("s1.frm")};
    MainForm->MenuRazovudFirmware->trigger();
    ASSERT_TRUE(idle(60000));
    EXPECT_EQ(received(sign).size(), before);
    EXPECT_EQ(bootPages(sign), FirmwarePages);
    EXPECT_EQ(prompter.texts().last(), MainForm->Texts().FirmFinish);
    // The radar's file was never asked for.
    EXPECT_EQ(prompter.fileNames.size(), 1u);
}

TEST_F(Faults, AValidControllerFrameDuringARadarPageWaitChangesNothing)
{
    // A controller 'x' (a data block of no records) in front of the first page reply.
    EmulatorProcess sign(radarScenario(), {"--fault", "stray 7800 cmd=0x23 once"});
    ASSERT_TRUE(sign.isReady());
    connect(sign);
    MainForm->Activate(MainForm->ButtonDownload);
    ASSERT_TRUE(idle());
    EXPECT_TRUE(sign.waitForLog(QRegularExpression(QStringLiteral("^FAULT applied stray")), 1000));
    EXPECT_EQ(rows(), RadarRecords);
    EXPECT_EQ(MainForm->Link().LineHolder(), LineOperation::None);
    EXPECT_FALSE(ProgressForm->isVisible());
    EXPECT_TRUE(MainForm->Statistics().State().UnsavedData);
    EXPECT_TRUE(prompter.shown.empty()) << prompter.texts().join('|').toStdString();
    EXPECT_TRUE(log().contains(QStringLiteral("(last 'x')")));
}

TEST_F(Faults, AControllerEraseAcknowledgeDuringTheRadarsEraseIsNoErase)
{
    // The radar refuses its erase; a controller 'u' comes in front of the refusal.
    EmulatorProcess sign(QStringLiteral("ident.radar-type = 3\nradar.erase-status = 0xFF\nradar.generate = 5\n"),
                         {"--fault", "stray 75 cmd=0x12"});
    ASSERT_TRUE(sign.isReady());
    connect(sign);
    ASSERT_EQ(MainForm->Sign().DataCollectorCode, QStringLiteral("H"));
    prompter.answers = {true};
    MainForm->Activate(MainForm->MenuErase);
    ASSERT_TRUE(QTest::qWaitFor([&] { return received(sign).contains(QStringLiteral("<12>")); }, 10000));
    ASSERT_TRUE(idle());
    EXPECT_EQ(prompter.texts(), (QStringList{MainForm->Texts().FullEraseConfirm, MainForm->Texts().RadarEraseFailed}));
    // Only the controller's own erase, answered to its 'U'.
    EXPECT_EQ(log().count(QStringLiteral("Data erased.")), 1);
    EXPECT_TRUE(log().contains(QStringLiteral("Radar erase refused (status 0xff)")));
    EXPECT_EQ(MainForm->StatusText(), MainForm->Texts().StatusError);
    EXPECT_FALSE(ProgressForm->isVisible());
}

TEST_F(Faults, TheRestartIdentificationWaitsForADownloadAndTakesTheRestartedSign)
{
    constexpr int RadarRecordsAfterRestart = 40;
    EmulatorProcess sign(collectorScenario() + QStringLiteral("radar.generate = %1\n").arg(RadarRecordsAfterRestart),
                         {"--restart-ms", "50"});
    ASSERT_TRUE(sign.isReady());
    connect(sign);
    ASSERT_EQ(MainForm->Sign().DataCollectorCode, QStringLiteral("S"));
    // The reset moves the statistics to the radar: after its restart the sign says so.
    ASSERT_TRUE(sign.sendControl(QStringLiteral("set ident.radar-type = 3")));
    // The wait's thirty steps end while the download runs.
    MainForm->Firmware().RestartTickMs = 20;
    MainForm->ControllerUpdate().SoftwareReset();
    ASSERT_TRUE(QTest::qWaitFor([] { return MainForm->FwUpdateTimer.Enabled(); }, 5000));
    QTest::qWait(150);
    const qsizetype before = received(sign).size();
    MainForm->Activate(MainForm->ButtonDownload);
    ASSERT_EQ(MainForm->Link().LineHolder(), LineOperation::CollectorDownload);
    ASSERT_TRUE(QTest::qWaitFor([] { return MainForm->Firmware().RestartCountdown == 0; }, 5000));
    ASSERT_EQ(MainForm->Link().LineHolder(), LineOperation::CollectorDownload) << "the download outlasts the wait";
    // The download keeps its progress window.
    EXPECT_TRUE(ProgressForm->isVisible());

    // Once the download is over, the identification goes out and its chain follows, to
    // the radar information of a radar that keeps the statistics.
    ASSERT_TRUE(waitForCode(sign, QStringLiteral("N"), 2));
    ASSERT_TRUE(waitForCode(sign, QStringLiteral("<0E>"), 2));
    ASSERT_TRUE(idle());
    EXPECT_EQ(rows(), CollectorRecords);
    const QStringList after = received(sign).mid(before);
    const qsizetype identification = after.indexOf(QStringLiteral("N"));
    for (const QString& code : after.first(identification))
        EXPECT_TRUE(code == QStringLiteral("L") || code == QStringLiteral("O")) << code.toStdString();
    EXPECT_EQ(after.value(identification + 1), QStringLiteral("A"));
    EXPECT_EQ(after.count(QStringLiteral("N")), 1);
    EXPECT_FALSE(log().contains(QStringLiteral("not sent")));
    EXPECT_EQ(MainForm->Sign().DataCollectorCode, QStringLiteral("H"));
    EXPECT_EQ(MainForm->LabelAdatgyujt->text(), MainForm->Texts().AgyDivoRedu);
    EXPECT_FALSE(MainForm->FwUpdateTimer.Enabled());
    EXPECT_FALSE(ProgressForm->isVisible());
    EXPECT_EQ(MainForm->Link().LineHolder(), LineOperation::None);
    EXPECT_TRUE(prompter.shown.empty()) << prompter.texts().join('|').toStdString();

    // The next download reads the radar, where the statistics are now.
    MainForm->Statistics().State().UnsavedData = false;
    const qsizetype second = received(sign).size();
    MainForm->Activate(MainForm->ButtonDownload);
    ASSERT_TRUE(QTest::qWaitFor([] { return MainForm->Link().LineHolder() == LineOperation::None; }, 20000));
    ASSERT_TRUE(idle());
    EXPECT_FALSE(received(sign).mid(second).contains(QStringLiteral("O")));
    EXPECT_EQ(rows(), RadarRecordsAfterRestart);
}

TEST_F(Faults, TheRestartIdentificationWaitsUntilGeneralParametersCloses)
{
    EmulatorProcess sign(collectorScenario(), {"--restart-ms", "50"});
    ASSERT_TRUE(sign.isReady());
    connectAndRestart(sign);
    // The sign is back from its bootloader; the user opens the dialog during the wait
    // (not modal here, so the test goes on; the show reads the sign).
    QTest::qWait(150);
    const qsizetype before = received(sign).size();
    CommonForm->show();
    ASSERT_TRUE(waitForCode(sign, QStringLiteral("A"), 2));
    ASSERT_TRUE(idle());
    const struct
    {
        QLineEdit* edit;
        const char* text;
        int byte; // in the block the write sends
    } typed[] = {
        {CommonForm->EditSpeedMin, "20", 34},   {CommonForm->EditSpeedMax, "95", 35},
        {CommonForm->EditSpeedLimit, "40", 36}, {CommonForm->EditSpeedFlash, "60", 37},
        {CommonForm->EditSlowDown, "5", 39},    {CommonForm->EditDotFlash, "45", 41},
    };
    CommonForm->EditIdentify->setText(QStringLiteral("Typed during the wait"));
    for (const auto& t : typed)
        t.edit->setText(QLatin1String(t.text));

    // The count ends and its beats go on: nothing goes out, nothing typed is overwritten.
    ASSERT_TRUE(QTest::qWaitFor([] { return MainForm->Firmware().RestartCountdown == 0; }, 10000));
    QTest::qWait(300);
    EXPECT_FALSE(received(sign).mid(before).contains(QStringLiteral("N")));
    EXPECT_EQ(CommonForm->EditIdentify->text(), QStringLiteral("Typed during the wait"));
    for (const auto& t : typed)
        EXPECT_EQ(t.edit->text(), QLatin1String(t.text)) << t.byte;

    // Write sends what was typed.
    CommonForm->ButtonWriteClick();
    ASSERT_TRUE(waitForCode(sign, QStringLiteral("P"), 1));
    ASSERT_TRUE(idle());
    EXPECT_FALSE(received(sign).mid(before).contains(QStringLiteral("N")));
    QByteArray block;
    for (const EmulatorProcess::Frame& frame : sign.frames(EmulatorProcess::Direction::ToSign))
        if (frame.code == QStringLiteral("R"))
            block = payloadOf(frame.bytes);
    ASSERT_EQ(block.size(), 42);
    EXPECT_EQ(block.mid(1, 22), QByteArray("Typed during the wait\0", 22));
    for (const auto& t : typed)
        EXPECT_EQ(static_cast<uint8_t>(block[t.byte]), QByteArray(t.text).toInt()) << t.byte;

    // Closed, the identification goes out and its chain reads what the sign now holds.
    CommonForm->ButtonCloseClick();
    ASSERT_TRUE(waitForCode(sign, QStringLiteral("N"), 2));
    ASSERT_TRUE(idle());
    const QStringList after = received(sign).mid(before);
    EXPECT_EQ(after.value(after.indexOf(QStringLiteral("N")) + 1), QStringLiteral("A"));
    EXPECT_EQ(CommonForm->EditIdentify->text(), QStringLiteral("Typed during the wait"));
    EXPECT_EQ(MainForm->LabelIdent->text(), QStringLiteral("Typed during the wait"));
    EXPECT_FALSE(MainForm->FwUpdateTimer.Enabled());
    EXPECT_EQ(MainForm->Link().LineHolder(), LineOperation::None);
}

// A software reset's 'b' comes late: every dialog's request made meanwhile is refused and
// ends nothing, and the 'b' then starts the wait and the identification as in a clean run.
TEST_F(Faults, ADialogsRequestWhileTheResetsAcknowledgeIsAwaitedIsRefused)
{
    EmulatorProcess sign(collectorScenario(), {"--restart-ms", "2500", "--fault", "delay 1500 cmd=B once"});
    ASSERT_TRUE(sign.isReady());
    connect(sign);
    MainForm->Firmware().RestartTickMs = 50;
    const qsizetype before = received(sign).size();
    MainForm->ControllerUpdate().SoftwareReset();
    ASSERT_TRUE(waitForCode(sign, QStringLiteral("B"), 1));
    const std::vector<DialogButton> buttons = DialogButtonsThatTalkToTheSign();
    for (const DialogButton& button : buttons) {
        SCOPED_TRACE(button.name);
        prompter.shown.clear();
        // Yes to a question, and a file, that the button asks for before it talks to the sign.
        prompter.answers = {true};
        prompter.fileNames = {files.filePath(QStringLiteral("refused.dmp"))};
        button.press();
        EXPECT_EQ(prompter.texts().count(MainForm->Texts().LineBusyExchange), 1) << prompter.texts().join('|').toStdString();
        ASSERT_EQ(MainForm->Link().AwaitedReply(), 'b');
    }
    prompter.shown.clear();
    prompter.answers.clear();
    prompter.fileNames.clear();
    ASSERT_FALSE(MainForm->FwUpdateTimer.Enabled()) << "the 'b' came before every button was pressed";

    ASSERT_TRUE(QTest::qWaitFor([] { return MainForm->FwUpdateTimer.Enabled(); }, 5000));
    ASSERT_TRUE(waitForCode(sign, QStringLiteral("N"), 2));
    ASSERT_TRUE(QTest::qWaitFor([] { return !MainForm->FwUpdateTimer.Enabled(); }, 10000));
    ASSERT_TRUE(idle());
    const QStringList after = received(sign).mid(before);
    ASSERT_GE(after.size(), 3);
    EXPECT_EQ(after.first(3), (QStringList{"B", "N", "A"}));
    EXPECT_FALSE(MainForm->Firmware().AwaitRestart);
    EXPECT_FALSE(MainForm->Firmware().RestartIdentificationDue);
    EXPECT_FALSE(log().contains(QStringLiteral("Communication timeout")));
    EXPECT_TRUE(prompter.shown.empty()) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(MainForm->Link().LineHolder(), LineOperation::None);
}

TEST_F(Faults, AConnectionFromThePortDialogHoldsTheLine)
{
    // Connected to a sign whose controller collects; then the port dialog picks a radar-collector sign.
    EmulatorProcess first(collectorScenario());
    EmulatorProcess second(radarScenario(), {"--fault", "delay 800 cmd=N once"});
    ASSERT_TRUE(first.isReady());
    ASSERT_TRUE(second.isReady());
    startProgram({first.linkPath(), second.linkPath()}, "[Serial]\nAutoSearchTimeout=1000\n");
    ASSERT_TRUE(waitForConnection(first));
    ASSERT_TRUE(idle());
    prompter.shown.clear();
    ASSERT_NE(MainForm->Sign().DataCollectorCode, QStringLiteral("H"));
    SerialForm->SerialComboBox->setCurrentIndex(SerialForm->SerialComboBox->findText(second.linkPath()));
    SerialForm->SerialOKClick();
    ASSERT_EQ(MainForm->Link().LineHolder(), LineOperation::Connection);
    // General parameters while the new sign's identification is due: refused, the connection goes on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return received(second).contains(QStringLiteral("N")); }, 5000));
    EXPECT_FALSE(MainForm->MenuCommon->isEnabled());
    MainForm->Activate(MainForm->MenuCommon);
    EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().LineBusyConnection});
    prompter.shown.clear();
    ASSERT_TRUE(waitForConnection(second));
    ASSERT_TRUE(idle());
    EXPECT_EQ(MainForm->Sign().DataCollectorCode, QStringLiteral("H"));
    EXPECT_EQ(received(second), (QStringList{"Y", "N", "A", "T", "<0E>"}));
    // Its download reads the radar.
    MainForm->DatePicker->setDate(QDate(2026, 1, 1));
    const qsizetype before = received(second).size();
    MainForm->Activate(MainForm->ButtonDownload);
    ASSERT_TRUE(idle());
    EXPECT_EQ(rows(), RadarRecords);
    EXPECT_FALSE(received(second).mid(before).contains(QStringLiteral("O")));
}

TEST_F(Faults, ThePortDialogJoinsThePortSearch)
{
    const struct
    {
        const char* name;
        bool autoScan;
    } cases[] = {{"automatic search: it goes on past the silent choice", true},
                 {"a manual choice stops at its timeout", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmulatorProcess silentA(QString(), {QStringLiteral("--silent")});
        EmulatorProcess silentB(QString(), {QStringLiteral("--silent")});
        EmulatorProcess sign;
        ASSERT_TRUE(silentA.isReady());
        ASSERT_TRUE(silentB.isReady());
        ASSERT_TRUE(sign.isReady());
        // The search probes the silent ports first; the sign comes last. Automatic: the search
        // of the start; manual: the search menu item after the stored port (the sign) answered.
        const QString portText = sign.linkPath() + QStringLiteral(":115200,8,N,1");
        startProgram({silentA.linkPath(), silentB.linkPath(), sign.linkPath()},
                     c.autoScan ? QByteArray("[Serial]\nAutoSearchTimeout=300\n")
                                : "[Serial]\nAutoScan=0\nAutoSearchTimeout=300\nPort=" + portText.toUtf8() + "\n",
                     1500);
        qsizetype signBefore = 0;
        if (!c.autoScan) {
            ASSERT_TRUE(waitForConnection(sign));
            ASSERT_TRUE(idle());
            signBefore = received(sign).size();
            MainForm->Activate(MainForm->MenuSerialSearch);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !received(silentA).isEmpty(); }, 10000));
        ASSERT_EQ(MainForm->Link().LineHolder(), LineOperation::Connection);
        ASSERT_TRUE(MainForm->Connection().PortSearchActive);
        EXPECT_TRUE(MainForm->MenuSerialMan->isEnabled());
        // The dialog, modal, picks the second silent port.
        bool shown = false;
        QTimer::singleShot(50, SerialForm, [&] {
            if (!SerialForm->isVisible())
                return;
            shown = true;
            SerialForm->SerialComboBox->setCurrentIndex(SerialForm->SerialComboBox->findText(silentB.linkPath()));
            SerialForm->SerialTimeoutEdit->setText(QStringLiteral("300"));
            SerialForm->SerialOKClick();
        });
        MainForm->Activate(MainForm->MenuSerialMan);
        EXPECT_TRUE(shown);
        EXPECT_FALSE(prompter.texts().contains(MainForm->Texts().LineBusyConnection));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !received(silentB).isEmpty(); }, 5000));
        if (c.autoScan) {
            ASSERT_TRUE(waitForConnection(sign));
            ASSERT_TRUE(idle());
            EXPECT_EQ(received(sign), (QStringList{"Y", "N", "A", "T", "<0E>"}));
        } else {
            ASSERT_TRUE(QTest::qWaitFor([] { return !MainForm->Connection().PortSearchActive && !ReplyTimerRunning(); },
                                        10000));
            EXPECT_TRUE(log().contains(QStringLiteral("Manual port selection timeout ('y')")));
            EXPECT_EQ(received(sign).size(), signBefore);
        }
        EXPECT_EQ(MainForm->Link().LineHolder(), LineOperation::None);
        FreeAllForms();
        prompter.shown.clear();
    }
}

TEST_F(Faults, APortChoiceThatDoesNotOpenLeavesTheSearchItsLine)
{
    EmulatorProcess silent(QString(), {QStringLiteral("--silent")});
    EmulatorProcess sign;
    ASSERT_TRUE(silent.isReady());
    ASSERT_TRUE(sign.isReady());
    startProgram({silent.linkPath(), sign.linkPath()}, "[Serial]\nAutoSearchTimeout=300\n", 1500);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !received(silent).isEmpty(); }, 10000));
    ASSERT_EQ(MainForm->Link().LineHolder(), LineOperation::Connection);

    // The port dialog, during the search, picks a port that does not open.
    const QString chosen = QStringLiteral("/dev/signdesk-no-such-port");
    SerialForm->SerialComboBox->addItem(chosen);
    SerialForm->SerialComboBox->setCurrentIndex(SerialForm->SerialComboBox->count() - 1);
    SerialForm->SerialTimeoutEdit->setText(QStringLiteral("300"));
    SerialForm->SerialOKClick();
    // The message names the port that was chosen.
    EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().CantOpenPort + chosen});
    EXPECT_EQ(MainForm->Link().LineHolder(), LineOperation::Connection);
    EXPECT_FALSE(MainForm->MenuCommon->isEnabled());

    // General parameters opened in that gap: refused, and the search goes on to the sign.
    prompter.shown.clear();
    EXPECT_TRUE(ReplyWait().Enabled());
    CommonForm->FormShow();
    EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().LineBusyConnection});
    prompter.shown.clear();
    ASSERT_TRUE(waitForConnection(sign));
    ASSERT_TRUE(idle());
    EXPECT_EQ(received(sign), (QStringList{"Y", "N", "A", "T", "<0E>"}));
    EXPECT_TRUE(prompter.shown.empty()) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(MainForm->Link().LineHolder(), LineOperation::None);
}

TEST_F(Faults, AWindowOpenedWhileTheConnectionsRadarInformationIsAwaitedLeavesItsReplyTaken)
{
    EmulatorProcess sign(QStringLiteral("ident.radar-type = 3\nradar.info = \"RZV 2.05\\x0ACAP=1\"\n"),
                         {QStringLiteral("--fault"), QStringLiteral("delay 3000 cmd=0x0E once")});
    ASSERT_TRUE(sign.isReady());
    startProgram({sign.linkPath()}, "[Serial]\nAutoSearchTimeout=200\n");
    ASSERT_TRUE(waitForCode(sign, QStringLiteral("<0E>"), 1));
    QTest::qWait(1700);
    ASSERT_TRUE(MainForm->RadarUnit().State().RadarCapabilityPending);
    // The radar's answer is the connection's last step: the line is the connection's until it comes.
    ASSERT_EQ(MainForm->Link().LineHolder(), LineOperation::Connection);
    prompter.shown.clear();
    // General parameters, as the menu opens it and as an open window reads.
    MainForm->Activate(MainForm->MenuCommon);
    CommonForm->FormShow();
    EXPECT_EQ(prompter.texts(), (QStringList{MainForm->Texts().LineBusyConnection, MainForm->Texts().LineBusyConnection}));
    prompter.shown.clear();

    ASSERT_TRUE(waitForConnection(sign));
    ASSERT_TRUE(idle());
    EXPECT_FALSE(MainForm->RadarUnit().State().RadarCapabilityPending);
    EXPECT_EQ(MainForm->Statistics().State().RadarMultiPage, 1);
    EXPECT_FALSE(ProgressForm->isVisible());
    EXPECT_EQ(MainForm->Link().LineHolder(), LineOperation::None);
    EXPECT_TRUE(MainForm->MenuCommon->isEnabled());
    EXPECT_EQ(received(sign), (QStringList{"Y", "N", "A", "T", "<0E>"}));
    EXPECT_TRUE(prompter.shown.empty()) << prompter.texts().join('|').toStdString();
    EXPECT_FALSE(log().contains(QStringLiteral("not sent")));
}

// ---- the deferred commands wait their turn behind the user's questions

// A sign of radar type 2 whose controller keeps a few records.
QString smallCollectorScenario()
{
    return QStringLiteral("record.count = 40\nrecord.seed = 7\nrecord.start = 2026-03-01 00:00\n");
}

// The emulator erased the controller's records ('U' answered).
bool recordsErased(const EmulatorProcess& sign, int timeoutMs = 10000)
{
    return sign.waitForLog(QRegularExpression(QStringLiteral("^NOTE records erased")), timeoutMs);
}

// The connection's radar information answers slowly or not at all; the user, right after the
// connection, asks for an erase (after a download, or from the menu). The erase question stands
// while the information's turn comes: the information waits for the answer, the Yes erases the
// sign, and the information goes out after it.
TEST_F(Faults, AnEraseConfirmedRightAfterTheConnectionErasesTheSignBeforeTheRadarInformation)
{
    const struct
    {
        const char* name;
        const char* radar;
        bool download; // the question at the download's end, else the menu's
    } cases[] = {
        {"download, slow radar", "delay 4000 cmd=0x0E", true},
        {"download, silent radar", "silent cmd=0x0E", true},
        {"erase memory, slow radar", "delay 4000 cmd=0x0E", false},
        {"erase memory, silent radar", "silent cmd=0x0E", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmulatorProcess sign(smallCollectorScenario(), {QStringLiteral("--fault"), QLatin1String(c.radar)});
        ASSERT_TRUE(sign.isReady());
        startProgram({sign.linkPath()}, "[Serial]\nAutoSearchTimeout=200\n");
        // The connection's end: its radar information is due in 2 s.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return received(sign).contains(QStringLiteral("T")) && !ReplyTimerRunning() &&
                       MainForm->Link().LineHolder() == LineOperation::None &&
                       MainForm->RadarUnit().State().PendingRadarCommand == RadarDeferredInfo;
            },
            15000));
        ASSERT_FALSE(received(sign).contains(QStringLiteral("<0E>")));
        prompter.shown.clear();
        MainForm->DatePicker->setDate(QDate(2026, 1, 1));
        MainForm->CheckBoxDelete->setChecked(true);
        // The user reads the question for longer than a beat of the deferred command (or until
        // the information went out under it), then says Yes.
        bool asked = false;
        prompter.onQuestion = [&](const QString& text) {
            if (text != MainForm->Texts().FullEraseConfirm)
                return;
            asked = true;
            (void)QTest::qWaitFor([&] { return received(sign).contains(QStringLiteral("<0E>")); },
                                  MainForm->ParancsTimer.Interval() + 1000);
        };
        prompter.answers = {true};
        MainForm->Activate(c.download ? static_cast<QObject*>(MainForm->ButtonDownload)
                                      : static_cast<QObject*>(MainForm->MenuErase));
        ASSERT_TRUE(QTest::qWaitFor([&] { return asked; }, 20000));
        EXPECT_TRUE(recordsErased(sign));
        // Never dropped: the information follows the erase.
        ASSERT_TRUE(waitForCode(sign, QStringLiteral("<0E>"), 1));
        ASSERT_TRUE(idle());
        const QStringList codes = received(sign);
        EXPECT_LT(codes.indexOf(QStringLiteral("U")), codes.indexOf(QStringLiteral("<0E>")));
        EXPECT_FALSE(log().contains(QStringLiteral("not sent")));
        EXPECT_EQ(MainForm->Link().LineHolder(), LineOperation::None);
        EXPECT_FALSE(ProgressForm->isVisible());
        prompter.onQuestion = nullptr;
        FreeAllForms();
        prompter.shown.clear();
        prompter.answers.clear();
    }
}

// An erase the user confirmed while the connection's radar information holds the line waits
// its turn and goes out once the information ended.
TEST_F(Faults, AnEraseConfirmedWhileTheRadarInformationIsOnTheLineGoesOutAfterIt)
{
    EmulatorProcess sign(smallCollectorScenario(), {QStringLiteral("--fault"), QStringLiteral("delay 1500 cmd=0x0E")});
    ASSERT_TRUE(sign.isReady());
    startProgram({sign.linkPath()}, "[Serial]\nAutoSearchTimeout=200\n");
    ASSERT_TRUE(waitForCode(sign, QStringLiteral("<0E>"), 1));
    ASSERT_EQ(MainForm->Link().LineHolder(), LineOperation::Connection);
    MainForm->Maintenance().EraseStatisticsConfirmed();
    EXPECT_TRUE(recordsErased(sign));
    ASSERT_TRUE(idle());
    const QStringList codes = received(sign);
    EXPECT_LT(codes.indexOf(QStringLiteral("<0E>")), codes.indexOf(QStringLiteral("U")));
    EXPECT_FALSE(log().contains(QStringLiteral("not sent")));
    EXPECT_FALSE(MainForm->RadarUnit().State().RadarCapabilityPending);
    EXPECT_EQ(MainForm->Link().LineHolder(), LineOperation::None);
}

// The safety net: a deferred command waiting for the line is no work of its holder, so a line
// left held with nothing going on is given back, and the command then goes out.
TEST_F(Faults, ALeftoverLineIsGivenBackWhileADeferredCommandWaitsForIt)
{
    EmulatorProcess sign;
    ASSERT_TRUE(sign.isReady());
    connect(sign);
    MainForm->Connection().HeldLineGraceMs = 100;
    const qsizetype before = received(sign).size();
    HoldLine(LineOperation::CollectorDownload);
    MainForm->RadarUnit().ScheduleRadarInfo();
    ASSERT_TRUE(waitForCode(sign, QStringLiteral("<0E>"), 2, 10000));
    ASSERT_TRUE(idle());
    EXPECT_TRUE(log().contains(
        QStringLiteral("The line was held by %1 with nothing awaited for 100 ms; given back.")
            .arg(QLatin1String(LineOwner::logName(LineOperation::CollectorDownload)))));
    EXPECT_EQ(received(sign).mid(before), QStringList{QStringLiteral("<0E>")});
    EXPECT_FALSE(MainForm->RadarUnit().State().RadarCapabilityPending);
    EXPECT_EQ(MainForm->Link().LineHolder(), LineOperation::None);
    EXPECT_FALSE(ProgressForm->isVisible());
}

} // namespace
