// The one door of requests: while a long operation holds the line, every request
// of anyone else (a short exchange, a timer's, a dialog's, another operation's) is
// refused and logged, nothing of it is written, and the holder's exchange stays as it was.
#include "link/CommandCodes.h"
#include "link/ConnectionState.h"
#include "link/ControllerLink.h"
#include "link/LineOperation.h"
#include "link/SignConnector.h"
#include "service/ControllerFirmwareUpdate.h"
#include "service/FirmwareUploadState.h"
#include "service/RadarCodes.h"
#include "service/RadarUnitLink.h"
#include "service/RadarVariableWalk.h"
#include "support/ArmReply.h"
#include "support/MainWindowFixture.h"

#include <functional>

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
        {"the restart wait's identification", LineOperation::None,
         [] {
             MainForm->Firmware().RestartCountdown = 1;
             MainForm->ControllerUpdate().RestartWaitTick();
         }},
        {"a memory read", LineOperation::None, [&link] { link.readMemory(0x200); }},
        {"a memory write", LineOperation::None, [&link] { link.writeMemory(0x200, QByteArray(8, '\0')); }},
        {"the radar information", LineOperation::None, [] { MainForm->RadarUnit().RequestRadarInfo(); }},
        {"the radar erase", LineOperation::None, [] { MainForm->RadarUnit().RadarErase(); }},
        {"a radar variable of the dialog", LineOperation::None,
         [] { (void)MainForm->RadarVariables().SendRadarVarGet(QStringLiteral("MO")); }},
        {"raw bytes of a short exchange", LineOperation::None,
         [&link] { (void)link.WriteRequest(LineOperation::None, QByteArray("\xAA\x05Z\x00\x0D", 5)); }},
        {"the probe", LineOperation::Connection, [] { MainForm->Connector().SendProbe(200); }},
        {"a collector block", LineOperation::CollectorDownload,
         [&link] { (void)link.SendRequest(LineOperation::CollectorDownload, QByteArray("O"), Reply::DataBlock); }},
        {"a radar page", LineOperation::RadarDownload, [] { MainForm->RadarUnit().SendRadarPageRequest(); }},
        {"a radar page asked again", LineOperation::RadarDownload, [] { MainForm->RadarUnit().ResendRadarPageRequest(); }},
        {"a controller bootloader page", LineOperation::ControllerFirmware,
         [&link] { (void)link.WriteRequest(LineOperation::ControllerFirmware, QByteArray(70, '\x11')); }},
        {"a radar bootloader poll", LineOperation::RadarFirmware,
         [&link] { (void)link.WriteRequest(LineOperation::RadarFirmware, QByteArray("\xF3\x80\x00\x00\xFC", 5)); }},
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
            MainForm->Link().TakeLine(holder);
            // The holder's own exchange in hand.
            ArmReply('x', 1234);
            MainForm->Link().Exchange().CollectorPhase = PendingExchange::CollectorDownloadPhase::Blocks;
            MainForm->Link().Exchange().Operation = holder;
            const qsizetype logBefore = log().size();
            const int purges = port.purgeCount();

            EXPECT_TRUE(sent(request.send).isEmpty());
            EXPECT_EQ(MainForm->Link().LineHolder(), holder);
            EXPECT_TRUE(ReplyTimerRunning());
            EXPECT_EQ(AwaitedReply(), 'x');
            EXPECT_EQ(ReplyInterval(), 1234);
            EXPECT_EQ(MainForm->Link().Exchange().CollectorPhase, PendingExchange::CollectorDownloadPhase::Blocks);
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
        MainForm->Link().TakeLine(request.from);
        MainForm->Firmware().AwaitRestart = false;
        const qsizetype logBefore = log().size();
        EXPECT_FALSE(sent(request.send).isEmpty());
        EXPECT_FALSE(log().mid(logBefore).contains(QStringLiteral("not sent")));
    }
    // An operation's request once its line is gone is refused too: it ended.
    MainForm->Link().EndExchange();
    EXPECT_TRUE(sent([] { MainForm->RadarUnit().SendRadarPageRequest(); }).isEmpty());
    EXPECT_TRUE(log().contains(QStringLiteral("Request of the radar download not sent, the line is held by a short exchange")));
}

TEST_F(Door, TheDeferredRadarCommandWaitsWhileTheLineIsHeld)
{
    MainForm->RadarUnit().ScheduleRadarInfo();
    MainForm->Link().TakeLine(LineOperation::RadarFirmware);
    DisarmReply();
    EXPECT_TRUE(sent([] { MainForm->RadarUnit().SendDeferredCommand(); }).isEmpty());
    EXPECT_TRUE(MainForm->ParancsTimer.Enabled());
    EXPECT_EQ(MainForm->Link().Exchange().PendingRadarCommand, RadarDeferredInfo);
    MainForm->Link().GiveBackLine(LineOperation::RadarFirmware);
    EXPECT_FALSE(sent([] { MainForm->RadarUnit().SendDeferredCommand(); }).isEmpty());
    EXPECT_EQ(AwaitedReply(), RadarReplyTag);
}

} // namespace
