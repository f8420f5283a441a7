// The one door of requests: while a long operation holds the line, every request
// of anyone else (a short exchange, a timer's, a dialog's, another operation's) is
// refused and logged, nothing of it is written, and the holder's exchange stays as it was.
#include "app/MainFormTexts.h"
#include "data/StatisticsDownload.h"
#include "link/CommandCodes.h"
#include "link/ConnectionState.h"
#include "link/ControllerLink.h"
#include "link/LineOperation.h"
#include "link/MaintenanceCommands.h"
#include "link/SignConnector.h"
#include "link/SignState.h"
#include "service/ControllerFirmwareUpdate.h"
#include "service/FirmwareUploadState.h"
#include "service/RadarCodes.h"
#include "service/RadarFirmwareUpload.h"
#include "service/RadarFrame.h"
#include "service/RadarUnitLink.h"
#include "service/RadarVariableWalk.h"
#include "app/DeferredPrompts.h"
#include "app/OperationProgress.h"
#include "app/Services.h"
#include "config/BlueForm.h"
#include "config/CommonForm.h"
#include "config/GyariForm.h"
#include "config/HolidayForm.h"
#include "config/ModemForm.h"
#include "config/StoreForm.h"
#include "config/TimeForm.h"
#include "config/TimeOffsetForm.h"
#include "data/StatisticsDownload.h"
#include "service/FlashForm.h"
#include "service/FwServiceForm.h"
#include "service/MemoryReadForm.h"
#include "service/RazovudSetVarForm.h"
#include "shell/ProgressForm.h"
#include "support/ArmReply.h"
#include "support/ControllerBytes.h"
#include "support/DialogButtons.h"
#include "support/MainWindowFixture.h"

#include <QDialog>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>

namespace {

using Door = MainWindowFixture;

constexpr LineOperation LongOperations[] = {
    LineOperation::Connection,         LineOperation::CollectorDownload, LineOperation::RadarDownload,
    LineOperation::ControllerFirmware, LineOperation::RadarFirmware,     LineOperation::RadarVariables,
    LineOperation::MemoryDump,
};

struct Request
{
    const char* what;
    LineOperation from; // None: a short exchange
    std::function<void()> send;
};

std::vector<Request> everyKindOfRequest()
{
    ControllerLink& link = MainForm->Link();
    return {
        {"a short exchange", LineOperation::None, [&link] { (void)link.SendRequest(QByteArray("A"), 'a'); }},
        {"the identification of the menu", LineOperation::None, [] { MainForm->Connector().RequestIdentification(); }},
        {"a memory read", LineOperation::None, [&link] { link.readMemory(0x200); }},
        {"a memory write", LineOperation::None, [&link] { link.writeMemory(0x200, QByteArray(8, '\0')); }},
        {"the radar information", LineOperation::None, [] { MainForm->RadarUnit().RequestRadarInfo(); }},
        {"the radar erase", LineOperation::None, [] { MainForm->RadarUnit().RadarErase(); }},
        {"a radar variable of the dialog", LineOperation::None,
         [] { (void)MainForm->RadarVariables().SendRadarVarGet(QStringLiteral("MO")); }},
        {"raw bytes of a short exchange", LineOperation::None,
         [&link] { (void)LinkTestAccess::WriteRaw(link, LineOperation::None, QByteArray("\xAA\x05Z\x00\x0D", 5)); }},
        {"the probe", LineOperation::Connection, [] { MainForm->Connector().SendProbe(200); }},
        {"a collector block", LineOperation::CollectorDownload,
         [&link] { (void)link.SendRequest(LineOperation::CollectorDownload, QByteArray("O"), Reply::DataBlock); }},
        {"a radar page", LineOperation::RadarDownload, [] { MainForm->RadarUnit().SendRadarPageRequest(); }},
        {"a radar page asked again", LineOperation::RadarDownload, [] { MainForm->RadarUnit().ResendRadarPageRequest(); }},
        {"a controller bootloader page", LineOperation::ControllerFirmware,
         [&link] { (void)LinkTestAccess::WriteRaw(link, LineOperation::ControllerFirmware, QByteArray(70, '\x11')); }},
        {"a radar bootloader poll", LineOperation::RadarFirmware,
         [&link] { (void)LinkTestAccess::WriteRaw(link, LineOperation::RadarFirmware, QByteArray("\xF3\x80\x00\x00\xFC", 5)); }},
        {"a radar variable of a walk", LineOperation::RadarVariables,
         [] { (void)MainForm->RadarVariables().SendRadarVarGet(QStringLiteral("MO"), LineOperation::RadarVariables); }},
        {"a dump's block", LineOperation::MemoryDump,
         [&link] { link.readMemory(0x10, {}, LineOperation::MemoryDump); }},
    };
}

TEST_F(Door, EveryRequestButTheHoldersIsRefusedLoggedAndNotWritten)
{
    for (const LineOperation holder : LongOperations) {
        SCOPED_TRACE(LineOwner::logName(holder));
        for (const Request& request : everyKindOfRequest()) {
            if (request.from == holder)
                continue;
            SCOPED_TRACE(request.what);
            MainForm->Link().EndExchange();
            HoldLine(holder);
            // The holder's own exchange in hand.
            ArmReply('x', 1234);
            MainForm->Statistics().State().CollectorPhase = DownloadState::CollectorDownloadPhase::Blocks;
            MainForm->Link().Exchange().Operation = holder;
            const qsizetype logBefore = log().size();
            const int purges = port.purgeCount();

            EXPECT_TRUE(sent(request.send).isEmpty());
            EXPECT_EQ(MainForm->Link().LineHolder(), holder);
            EXPECT_TRUE(ReplyTimerRunning());
            EXPECT_EQ(AwaitedReply(), 'x');
            EXPECT_EQ(ReplyInterval(), 1234);
            EXPECT_EQ(MainForm->Statistics().State().CollectorPhase, DownloadState::CollectorDownloadPhase::Blocks);
            EXPECT_EQ(MainForm->RadarUnit().State().AwaitedRadarReply, 0);
            EXPECT_EQ(port.purgeCount(), purges);
            const QString logged = log().mid(logBefore);
            EXPECT_TRUE(logged.contains(QStringLiteral("Request of %1 not sent, the line is held by %2")
                                            .arg(QLatin1String(LineOwner::logName(request.from)),
                                                 QLatin1String(LineOwner::logName(holder)))))
                << logged.toStdString();
        }
    }
}

TEST_F(Door, TheHoldersOwnRequestsAndShortExchangesOnAFreeLineGoOut)
{
    for (const Request& request : everyKindOfRequest()) {
        SCOPED_TRACE(request.what);
        MainForm->Link().EndExchange();
        DisarmReply();
        HoldLine(request.from);
        MainForm->Firmware().AwaitRestart = false;
        const qsizetype logBefore = log().size();
        EXPECT_FALSE(sent(request.send).isEmpty());
        EXPECT_FALSE(log().mid(logBefore).contains(QStringLiteral("not sent")));
    }
    // An operation's request once its line is gone is refused too: it ended.
    MainForm->Link().EndExchange();
    EXPECT_TRUE(sent([] { MainForm->RadarUnit().SendRadarPageRequest(); }).isEmpty());
    EXPECT_TRUE(log().contains(QStringLiteral("Request of the radar download not sent, the line is free: ")));
    EXPECT_FALSE(log().contains(QStringLiteral("held by a short exchange")));
}

// Every exchange a user starts: the dialogs' buttons, and the main window's own handlers
// as their guard lets them through.
std::vector<DialogButton> everyUserExchange()
{
    std::vector<DialogButton> all = DialogButtonsThatTalkToTheSign();
    const DialogButton own[] = {
        {"identification", [] { MainForm->MenuIdentReadClick(); }},
        {"download", [] { MainForm->ButtonDownloadClick(); }},
        {"radar information", [] { MainForm->MenuRazovudReadClick(); }},
        {"radar test download", [] { MainForm->RadarTesztBtnClick(); }},
        {"factory defaults", [] { MainForm->Maintenance().WriteFactoryDefaults(); }},
        {"controller firmware update", [] { MainForm->ControllerUpdate().StartFirmwareUpdate(); }},
        {"radar firmware upload",
         [] {
             const auto image = std::make_unique<RadarImage>();
             MainForm->RadarUpload().StartUpload(*image);
         }},
        {"radar variables read", [] { MainForm->RadarVariables().StartRadarVarWalk(false); }},
        {"radar variables reset", [] { MainForm->RadarVariables().StartRadarVarWalk(true); }},
    };
    all.insert(all.end(), std::begin(own), std::end(own));
    return all;
}

TEST_F(Door, AUserExchangeIsRefusedAndNeverFreesALongOperationsLine)
{
    using Phase = DownloadState::CollectorDownloadPhase;
    for (const LineOperation holder : LongOperations) {
        SCOPED_TRACE(LineOwner::logName(holder));
        for (const DialogButton& button : everyUserExchange()) {
            if (button.memoryMap && holder == LineOperation::MemoryDump)
                continue;
            SCOPED_TRACE(button.name);
            MainForm->Link().EndExchange();
            HoldLine(holder);
            // The holder's own exchange in hand.
            ArmReply('x', 1234);
            MainForm->Statistics().State().CollectorPhase = Phase::Blocks;
            MainForm->Link().Exchange().Operation = holder;
            MainForm->RadarUnit().State().RadarVarState = RadarVarReadAll;
            MainForm->RadarUnit().State().RadarVarIndex = 3;
            prompter.shown.clear();

            EXPECT_TRUE(sent(button.press).isEmpty());
            // Told what runs, as the menu items tell it, and nothing asked or shown besides.
            EXPECT_EQ(prompter.texts(), QStringList{MainForm->Link().LineBusyText()});
            EXPECT_TRUE(prompter.fileDialogs.isEmpty());
            prompter.fileDialogs.clear();
            // The holder's exchange as it was, and nothing of the user's armed.
            EXPECT_EQ(MainForm->Link().LineHolder(), holder);
            EXPECT_TRUE(ReplyTimerRunning());
            EXPECT_EQ(AwaitedReply(), 'x');
            EXPECT_EQ(ReplyInterval(), 1234);
            const PendingExchange& exchange = MainForm->Link().Exchange();
            EXPECT_EQ(exchange.Operation, holder);
            EXPECT_EQ(MainForm->Statistics().State().CollectorPhase, Phase::Blocks);
            EXPECT_FALSE(exchange.OnBlock || exchange.OnAck || exchange.OnFail || exchange.OnChainEnd);
            EXPECT_FALSE(exchange.ParamFormRead || exchange.FwServiceRead || exchange.StoreReadByUser ||
                         exchange.IdentReadByUser || exchange.FactoryResetPending || exchange.RadarInfoRequested);
            EXPECT_EQ(exchange.AwaitedChainReply, 0);
            EXPECT_EQ(MainForm->RadarUnit().State().RadarVarState, RadarVarReadAll);
            EXPECT_EQ(MainForm->RadarUnit().State().RadarVarIndex, 3);
            EXPECT_FALSE(MainForm->Firmware().FirmwareUpdateRequested);
            EXPECT_FALSE(MainForm->Firmware().RadarFirmwareMode);
        }
    }
}

// The exchange before ended without clearing its wait (its timer stopped, its tag and
// interval left): the user's exchange starts with nothing of it armed.
TEST_F(Door, AUserExchangeLeavesNothingOfTheEndedExchangeArmed)
{
    ArmReply('a', 1234);
    StopReplyTimer();
    ASSERT_TRUE(MainForm->Link().BeginUserExchange());
    EXPECT_EQ(AwaitedReply(), 0);
    EXPECT_EQ(ReplyInterval(), DefaultTimeoutMs);
    EXPECT_FALSE(ReplyTimerRunning());
}

TEST_F(Door, TheDeferredRadarCommandWaitsWhileTheLineIsHeld)
{
    MainForm->RadarUnit().ScheduleRadarInfo();
    HoldLine(LineOperation::RadarFirmware);
    DisarmReply();
    EXPECT_TRUE(sent([] { MainForm->RadarUnit().SendDeferredCommand(); }).isEmpty());
    EXPECT_TRUE(MainForm->ParancsTimer.Enabled());
    EXPECT_EQ(MainForm->RadarUnit().State().PendingRadarCommand, RadarDeferredInfo);
    MainForm->Link().GiveBackLine(LineOperation::RadarFirmware);
    EXPECT_FALSE(sent([] { MainForm->RadarUnit().SendDeferredCommand(); }).isEmpty());
    EXPECT_EQ(AwaitedReply(), RadarReplyTag);
}

// The radar's upload once its line is gone (another exchange awaits its reply): a poll or a
// write the door refuses arms nothing, leaves the exchange in hand as it is, and the upload
// ends saying so.
TEST_F(Door, ARadarUploadRequestTheLineRefusesArmsNothingAndEndsTheUpload)
{
    const struct
    {
        const char* what;
        bool bootloaderAnswered; // the next beat writes instead of polling
    } cases[] = {{"a poll", false}, {"the first write", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MainForm->Link().EndExchange();
        DisarmReply();
        const auto image = std::make_unique<RadarImage>();
        MainForm->RadarUpload().StartUpload(*image);
        ASSERT_TRUE(MainForm->Firmware().RadarFirmwareMode);
        MainForm->Firmware().RadarBootAnswered = c.bootloaderAnswered;
        MainForm->Link().GiveBackLine(LineOperation::RadarFirmware);
        ArmReply('a', 1234);
        prompter.shown.clear();

        EXPECT_TRUE(sent([] { MainForm->RadarUpload().PollBootloader(); }).isEmpty());
        showPrompts();
        EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().RadarUploadRefused});
        EXPECT_EQ(AwaitedReply(), 'a');
        EXPECT_EQ(ReplyInterval(), 1234);
        EXPECT_FALSE(MainForm->Firmware().RadarFirmwareMode);
        EXPECT_FALSE(MainForm->RadarTimer.Enabled());
        EXPECT_FALSE(ProgressForm->isVisible());
        EXPECT_EQ(MainForm->StatusText(), MainForm->Texts().StatusError);
        EXPECT_EQ(MainForm->Link().LineHolder(), LineOperation::None);
    }
}

// An erase the user confirmed while an operation holds the line is not refused at the door:
// it waits its turn, outlives the end of that exchange and goes out after it. A new connection
// that comes first drops it, and says so on screen.
TEST_F(Door, AConfirmedEraseWaitsItsTurnAndIsNeverDroppedUnsaid)
{
    const QByteArray erase = *buildControllerFrame(QByteArray("U"));
    MainForm->Sign().DataCollectorCode = QStringLiteral("S");
    HoldLine(LineOperation::Connection);
    ArmReply(RadarReplyTag);
    EXPECT_TRUE(sent([] { MainForm->Maintenance().EraseStatisticsConfirmed(); }).isEmpty());
    EXPECT_TRUE(sent([] { MainForm->RadarUnit().SendDeferredCommand(); }).isEmpty());
    EXPECT_TRUE(MainForm->ParancsTimer.Enabled());
    // The radar information timed out: its end frees the line, the erase goes in its turn.
    MainForm->Link().EndExchange();
    DisarmReply();
    EXPECT_EQ(sent([] { MainForm->RadarUnit().SendDeferredCommand(); }), erase);
    EXPECT_EQ(AwaitedReply(), 'u');
    EXPECT_FALSE(MainForm->ParancsTimer.Enabled());
    EXPECT_FALSE(log().contains(QStringLiteral("not sent")));
    EXPECT_TRUE(prompter.shown.empty());

    MainForm->Link().EndExchange();
    DisarmReply();
    HoldLine(LineOperation::Connection);
    MainForm->Maintenance().EraseStatisticsConfirmed();
    MainForm->Connector().ResetLinkState();
    EXPECT_EQ(MainForm->RadarUnit().State().PendingRadarCommand, 0);
    EXPECT_FALSE(MainForm->ParancsTimer.Enabled());
    showPrompts();
    EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().EraseNotSent});
}

// ---- the identification after a restart: it waits its turn, it is never dropped

// The answer of a sign to 'N': 16 bytes of its identifier, version 5.137, radar type 3.
QByteArray identificationReply()
{
    return frameOf(QByteArray("n") + QByteArray("AB-17").leftJustified(16, '\0') +
                   bytesOf({5, 137, 3, 1, 1, '5', 'R'}));
}

// The restart wait driven beat by beat.
class RestartDoor : public MainWindowFixture
{
protected:
    // What one beat of the wait wrote.
    QByteArray beat()
    {
        return sent([] { MainForm->ControllerUpdate().RestartWaitTick(); });
    }
    // The last beat of the count.
    QByteArray endOfTheCount()
    {
        MainForm->Firmware().RestartCountdown = 1;
        MainForm->FwUpdateTimer.setEnabled(true);
        return beat();
    }
    const QByteArray identification = *buildControllerFrame(QByteArray("N"));
};

struct Turn
{
    std::string what;
    std::function<void()> hold;
    std::function<void()> release;
};

// What every deferred request (the identification after a restart, the radar information)
// waits for.
std::vector<Turn> everythingADeferredRequestWaitsFor()
{
    std::vector<Turn> turns;
    for (const LineOperation holder : LongOperations)
        turns.push_back({std::string("the line held by ") + LineOwner::logName(holder),
                         [holder] { HoldLine(holder); },
                         [holder] { MainForm->Link().GiveBackLine(holder); }});
    turns.push_back({"another exchange awaiting its reply", [] { ArmReply('a'); }, [] { DisarmReply(); }});
    turns.push_back({"rows being built", [] { MainForm->Statistics().State().ProcessingData = true; },
                     [] { MainForm->Statistics().State().ProcessingData = false; }});
    // A question whose answer talks to the sign: queued, or open on the desktop.
    turns.push_back({"a question queued",
                     [] {
                         MainForm->Prompts().hold();
                         MainForm->Prompts().askYesNo(QStringLiteral("question"), [](bool) {});
                     },
                     [] {
                         MainForm->Prompts().clear();
                         MainForm->Prompts().release();
                     }});
    auto desktopBox = std::make_shared<std::unique_ptr<Services::OpenDialog>>();
    turns.push_back({"a box of the desktop open", [desktopBox] { *desktopBox = std::make_unique<Services::OpenDialog>(); },
                     [desktopBox] { desktopBox->reset(); }});
    // Each window reads the sign when it opens; its read is over before the count ends.
    const std::pair<const char*, QWidget*> windows[] = {
        {"general parameters", CommonForm},
        {"special days", SpecDaysForm},
        {"storing", StoreForm},
        {"clock", TimeForm},
        {"modem", ModemForm},
        {"Bluetooth", BlueForm},
        {"factory identifier", GyariForm},
        {"time offset", TimeOffsetForm},
        {"firmware parameters", FwServiceForm},
        {"flash timing", FlashForm},
        {"memory map", MemoryReadForm},
        {"radar variable", RazovudSetVarForm},
    };
    for (const auto& [name, window] : windows)
        turns.push_back({std::string(name) + " open",
                         [window] {
                             window->show();
                             MainForm->Link().EndExchange();
                             DisarmReply();
                         },
                         [window] { window->hide(); }});
    return turns;
}

TEST_F(RestartDoor, TheIdentificationWaitsItsTurnAndThenGoesOut)
{
    for (const Turn& turn : everythingADeferredRequestWaitsFor()) {
        SCOPED_TRACE(turn.what);
        MainForm->Link().EndExchange();
        DisarmReply();
        turn.hold();
        const qsizetype logBefore = log().size();
        EXPECT_TRUE(endOfTheCount().isEmpty());
        // Neither refused at the door nor dropped: the beat goes on.
        EXPECT_FALSE(log().mid(logBefore).contains(QStringLiteral("not sent")));
        EXPECT_TRUE(MainForm->FwUpdateTimer.Enabled());
        EXPECT_TRUE(beat().isEmpty());
        EXPECT_TRUE(MainForm->FwUpdateTimer.Enabled());

        turn.release();
        EXPECT_EQ(beat(), identification);
        EXPECT_EQ(AwaitedReply(), 'n');
        // Nothing more while its answer is due.
        EXPECT_TRUE(beat().isEmpty());
        // The answer ends the wait; its chain goes on as after any identification.
        EXPECT_EQ(payloadOf(tick(identificationReply())), QByteArray("A"));
        EXPECT_EQ(MainForm->Sign().DataCollectorCode, QStringLiteral("H"));
        EXPECT_TRUE(beat().isEmpty());
        EXPECT_FALSE(MainForm->FwUpdateTimer.Enabled());
        MainForm->Sign().DataCollectorCode = QStringLiteral("S");
    }
}

// The connection's radar information waits for the same, through the same test.
TEST_F(Door, TheRadarInformationWaitsWhatTheIdentificationWaitsForAndThenGoesOut)
{
    const QByteArray information = buildRadarFrame(QByteArray(1, '\x0E'));
    for (const Turn& turn : everythingADeferredRequestWaitsFor()) {
        SCOPED_TRACE(turn.what);
        MainForm->Link().EndExchange();
        DisarmReply();
        turn.hold();
        MainForm->RadarUnit().ScheduleRadarInfo();
        EXPECT_TRUE(sent([] { MainForm->RadarUnit().SendDeferredCommand(); }).isEmpty());
        EXPECT_TRUE(MainForm->ParancsTimer.Enabled());
        EXPECT_EQ(MainForm->RadarUnit().State().PendingRadarCommand, RadarDeferredInfo);
        turn.release();
        EXPECT_EQ(sent([] { MainForm->RadarUnit().SendDeferredCommand(); }), information);
        EXPECT_EQ(MainForm->Link().LineHolder(), LineOperation::Connection);
        EXPECT_EQ(MainForm->RadarUnit().State().PendingRadarCommand, 0);
        MainForm->Link().EndExchange();
        DisarmReply();
        MainForm->Progress().Close();
    }
}

TEST_F(RestartDoor, AUserExchangeNeverCutsTheIdentificationShortAndAnUnansweredOneEndsTheWait)
{
    ASSERT_EQ(endOfTheCount(), identification);
    // A user's exchange while its answer is due is refused: the identification stays in hand.
    EXPECT_FALSE(MainForm->Link().BeginUserExchange());
    EXPECT_EQ(AwaitedReply(), 'n');
    EXPECT_TRUE(beat().isEmpty());
    EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().LineBusyExchange});
    // No answer at all: the timeout says so, and the sign is not asked again.
    MainForm->Link().ReplyTimedOut();
    EXPECT_TRUE(beat().isEmpty());
    EXPECT_FALSE(MainForm->FwUpdateTimer.Enabled());
    EXPECT_FALSE(MainForm->Firmware().RestartIdentificationDue);
}

// The identification waiting for a free line is no work of the line's holder: a line left
// held with nothing awaited is still given back, and the identification then goes out.
TEST_F(RestartDoor, ALeftoverLineIsGivenBackWhileTheIdentificationWaitsForIt)
{
    MainForm->Connection().HeldLineGraceMs = 100;
    HoldLine(LineOperation::CollectorDownload);
    EXPECT_TRUE(endOfTheCount().isEmpty());
    // Its own beats are the test's from here.
    MainForm->FwUpdateTimer.setInterval(600000);
    ASSERT_TRUE(MainForm->FwUpdateTimer.Enabled());
    EXPECT_TRUE(QTest::qWaitFor([] { return MainForm->Link().LineHolder() == LineOperation::None; }, 5000));
    EXPECT_EQ(beat(), identification);
}

TEST_F(RestartDoor, TheWaitLeavesAProgressWindowItNoLongerShows)
{
    // The rows of a download are built while the count ends: their window stays.
    MainForm->Progress().SetLayout(ProgressLayout::DataProcessing, 10);
    MainForm->Progress().Show();
    MainForm->Statistics().State().ProcessingData = true;
    const QString label = MainForm->Progress().Label();
    EXPECT_TRUE(endOfTheCount().isEmpty());
    EXPECT_TRUE(ProgressForm->isVisible());
    EXPECT_EQ(MainForm->Progress().Label(), label);
    MainForm->Statistics().State().ProcessingData = false;
    MainForm->Progress().Close();
}

// The safety net: a line held while nothing of its operation goes on, and no question
// or file dialog is open, is given back after its grace, with a log line; while anything
// of the operation goes on, it stays held, and an action is refused.
TEST_F(Door, ALineHeldWithNothingGoingOnIsGivenBackAfterItsGrace)
{
    constexpr int Grace = 100;
    MainForm->Connection().HeldLineGraceMs = Grace;
    const auto givenBack = [this](LineOperation holder) {
        return QTest::qWaitFor([] { return MainForm->Link().LineHolder() == LineOperation::None; }, 5000) &&
               log().contains(QStringLiteral("The line was held by %1 with nothing awaited for %2 ms; given back.")
                                  .arg(QLatin1String(LineOwner::logName(holder)))
                                  .arg(Grace));
    };
    for (const LineOperation holder : LongOperations) {
        SCOPED_TRACE(LineOwner::logName(holder));
        MainForm->Link().EndExchange();
        DisarmReply();
        HoldLine(holder);
        EXPECT_TRUE(givenBack(holder));
    }

    QDialog question;
    question.setWindowModality(Qt::ApplicationModal);
    // Timers that run for an operation never fire here.
    const auto run = [](VclTimer& timer, bool on) {
        timer.setInterval(600000);
        timer.setEnabled(on);
    };
    const struct
    {
        const char* what;
        std::function<void(bool on)> set;
        bool guardSeesIt; // a modal window of the user's own is no question of the operation
    } atWork[] = {
        {"a reply awaited", [](bool on) { on ? ArmReply('x', 600000) : DisarmReply(); }, true},
        {"the restart wait", [&](bool on) { run(MainForm->FwUpdateTimer, on); }, true},
        {"the radar bootloader's poll or quiet wait", [&](bool on) { run(MainForm->RadarTimer, on); }, true},
        {"the row work", [](bool on) { MainForm->Statistics().State().ProcessingData = on; }, true},
        {"the radar firmware mode", [](bool on) { MainForm->Firmware().RadarFirmwareMode = on; }, true},
        {"the controller upload", [](bool on) { MainForm->Firmware().FirmwareUploadActive = on; }, true},
        {"the controller bootloader's wait", [](bool on) { MainForm->Connection().BootloaderWaiting = on; }, true},
        {"a question queued",
         [](bool on) {
             if (on) {
                 MainForm->Prompts().hold();
                 MainForm->Prompts().askOkAbort(QStringLiteral("question"), [](bool) {});
             } else {
                 MainForm->Prompts().clear();
                 MainForm->Prompts().release();
             }
         },
         true},
        {"a question or file dialog open", [&question](bool on) { question.setVisible(on); }, false},
    };
    for (const auto& c : atWork) {
        SCOPED_TRACE(c.what);
        MainForm->Link().EndExchange();
        DisarmReply();
        HoldLine(LineOperation::Connection);
        c.set(true);
        QTest::qWait(4 * Grace);
        EXPECT_EQ(MainForm->Link().LineHolder(), LineOperation::Connection);
        if (c.guardSeesIt) {
            prompter.shown.clear();
            EXPECT_TRUE(MainForm->Link().RefuseWhileLineHeld());
            EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().LineBusyConnection});
        }
        c.set(false);
        EXPECT_TRUE(givenBack(LineOperation::Connection));
    }

    // An action meets a leftover before the net does: the guard gives it back and lets the action on.
    MainForm->Connection().HeldLineGraceMs = 600000;
    HoldLine(LineOperation::RadarVariables);
    prompter.shown.clear();
    EXPECT_FALSE(MainForm->Link().RefuseWhileLineHeld());
    EXPECT_EQ(MainForm->Link().LineHolder(), LineOperation::None);
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_TRUE(log().contains(QStringLiteral("The line was held by the radar variable walk with nothing awaited; given back.")));
}

} // namespace

