// The controller link: framing, the one write path and the request sequence every
// sender follows; the sign's memory; the exchange in hand and the line's owner; the
// reply timeout and its router; and the receive tick's work: it takes what the port
// already holds, hands it to the frame scanner and dispatches every complete frame it
// gives, by reply code. A radar frame goes to RxTimer2. The tick never waits on the port.
#include "link/ControllerLink.h"

#include "app/DeferredPrompts.h"
#include "app/HandlerGuard.h"
#include "app/MainFormTexts.h"
#include "app/OperationProgress.h"
#include "app/ReportSink.h"
#include "app/Services.h"
#include "app/VclTimer.h"
#include "config/ClockExchanges.h"
#include "config/ParameterExchanges.h"
#include "config/TimeForm.h"
#include "data/StatisticsDownload.h"
#include "link/CommandCodes.h"
#include "link/ConnectionState.h"
#include "link/ControllerFrame.h"
#include "link/MaintenanceCommands.h"
#include "link/ReplyPayload.h"
#include "link/SerialPort.h"
#include "link/SignConnector.h"
#include "link/SignMemory.h"
#include "link/TimeoutRoute.h"
#include "service/ControllerFirmwareUpdate.h"
#include "service/FirmwareUploadState.h"
#include "service/MemoryReadForm.h"
#include "service/RadarFirmwareUpload.h"
#include "service/RadarUnitLink.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>

#include <utility>

namespace {

// Bytes one tick takes at most, so that a flood cannot hold the window.
constexpr int TickReadLimit = 64 * 1024;
constexpr qint64 UnawaitedLogIntervalMs = 1000;

// Unsigned: nothing lies below MemoryAddressMin (0).
bool validAddress(uint32_t address)
{
    return address <= MemoryAddressMax;
}

} // namespace

qint64 MonotonicMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

ControllerLink::ControllerLink(ReportSink& report, ConnectionState& connection, FirmwareUploadState& firmware,
                               VclTimer& replyTimer, VclTimer& rxTimer, VclTimer& parancsTimer, VclTimer& radarTimer,
                               WindowHooks window)
    : report_(report),
      connection_(connection),
      firmware_(firmware),
      replyTimer_(replyTimer),
      rxTimer_(rxTimer),
      parancsTimer_(parancsTimer),
      radarTimer_(radarTimer),
      window_(std::move(window))
{
    heldLineTimer_.setOnTimer([this] { WatchHeldLine(); });
    quietTimer_.setOnTimer([this] { QuietAfterAcknowledge(); });
}

void ControllerLink::ConnectParts(SignConnector& connector, MaintenanceCommands& maintenance,
                                  ControllerFirmwareUpdate& controllerUpdate, RadarUnitLink& radarUnit,
                                  RadarFirmwareUpload& radarUpload, StatisticsDownload& statistics,
                                  ParameterExchanges& parameters, ClockExchanges& clock)
{
    parts_ = {&connector, &maintenance, &controllerUpdate, &radarUnit, &radarUpload, &statistics, &parameters, &clock};
}

// ---- frames and requests

bool ControllerLink::BuildCommandFrame(QByteArrayView payload, QByteArray& frame)
{
    const std::optional<QByteArray> built = buildControllerFrame(payload);
    if (!built) {
        report_.WriteLog(QStringLiteral("Command too long for a frame: %1 bytes\r\n").arg(payload.size()));
        return false;
    }
    frame = *built;
    return true;
}

bool ControllerLink::ParseReplyFrame(QByteArrayView frame, QByteArray& payload)
{
    return parseControllerFrame(frame, payload);
}

int ControllerLink::WritePort(QByteArrayView bytes)
{
    return SerialWrite(connection_.PortHandle.get(), reinterpret_cast<const uint8_t*>(bytes.data()),
                       static_cast<int>(bytes.size()));
}

int ControllerLink::AwaitedReply() const
{
    return replyTimer_.Tag;
}

void ControllerLink::SetAwaitedReply(int code)
{
    replyTimer_.Tag = code;
}

bool ControllerLink::MayRequest(LineOperation operation, QByteArrayView request)
{
    if (line_.admits(operation)) {
        // The holder's own request: its operation is at work.
        heldLineWatch_.activity();
        return true;
    }
    // Its code alone (a radar frame's after its start byte): a payload may hold a secret.
    const qsizetype codeBytes = !request.isEmpty() && static_cast<uint8_t>(request[0]) == 0xF3 ? 2 : 1;
    const QByteArray head = request.first(std::min(request.size(), codeBytes)).toByteArray();
    const QString line = line_.held()
                             ? QStringLiteral("held by %1").arg(QLatin1String(LineOwner::logName(line_.holder())))
                             : QStringLiteral("free");
    report_.WriteLog(QStringLiteral("Request of %1 not sent, the line is %2: %3\r\n")
                         .arg(QLatin1String(LineOwner::logName(operation)), line,
                              QString::fromLatin1(head.toHex(' ').toUpper())));
    return false;
}

int ControllerLink::WriteRequest(LineOperation operation, QByteArrayView bytes)
{
    if (!MayRequest(operation, bytes))
        return -1;
    exchange_.Operation = operation;
    return WritePort(bytes);
}

bool ControllerLink::SendRequest(LineOperation operation, QByteArrayView payload, int awaitedReply, int intervalMs)
{
    return Begin(Exchange::Controller(operation, payload.toByteArray(), awaitedReply, intervalMs));
}

bool ControllerLink::Begin(const ::Exchange& exchange)
{
    // The first request of an operation makes the line its own, never another's.
    if (exchange.MayTakeLineFrom(line_.holder()))
        SetLineHolder(exchange.Operation);
    // Refused, it leaves the holder's exchange as it is.
    if (!MayRequest(exchange.Operation, exchange.Request))
        return false;
    QByteArray bytes = exchange.Request;
    if (exchange.Frame == Exchange::Framing::Controller) {
        if (!BuildCommandFrame(exchange.Request, bytes)) {
            // Nothing went out, so nothing may wait for a reply.
            EndExchange();
            report_.Prompts().message(report_.Texts().InternalErrorMsg);
            return false;
        }
        // Whatever came before the request (a late reply to one that timed out) is not its answer.
        DiscardReceived();
    }
    // A controller request awaits no radar reply.
    parts_.radarUnit->State().AwaitedRadarReply = exchange.RadarReply;
    exchange_.Operation = exchange.Operation;
    WritePort(bytes);
    SetAwaitedReply(exchange.Awaited);
    // Its own wait from now: enabled again, a timer still running keeps its old deadline.
    replyTimer_.setEnabled(false);
    if (exchange.WaitMs > 0)
        replyTimer_.setInterval(exchange.WaitMs);
    replyTimer_.setEnabled(true);
    report_.SetStatusText(report_.Texts().StatusProgress);
    return true;
}

void ControllerLink::Answered()
{
    replyTimer_.setEnabled(false);
    SetAwaitedReply(AwaitTag::Nothing);
}

void ControllerLink::Interrupted()
{
    ResetTimeout();
}

bool ControllerLink::SendUnanswered(QByteArrayView payload)
{
    QByteArray frame;
    return BuildCommandFrame(payload, frame) && MayRequest(LineOperation::None, payload) &&
           WritePort(frame) == frame.size();
}

void ControllerLink::RestartWait()
{
    if (!replyTimer_.Enabled())
        return;
    replyTimer_.setEnabled(false);
    replyTimer_.setEnabled(true);
}

bool ControllerLink::Poll(LineOperation operation, QByteArrayView bytes)
{
    return WriteRequest(operation, bytes) >= 0;
}

void ControllerLink::AwaitAgain(int awaited)
{
    SetAwaitedReply(awaited);
    replyTimer_.setEnabled(true);
}

// ---- the sign's memory, read and written through here by every window

bool ControllerLink::readMemory(uint32_t address, MemoryReadCallback onBlock, LineOperation operation,
                                bool takesLine)
{
    if (!validAddress(address)) {
        report_.Prompts().message(MemoryReadForm->InvalidAddressText);
        return false;
    }
    ::Exchange read = ::Exchange::Controller(operation, MemoryReadRequest(address), Reply::MemoryBlock);
    if (takesLine)
        read.TakingLine();
    if (!Begin(read))
        return false;
    connection_.PreviousMemoryReadAddress = connection_.LastMemoryReadAddress;
    connection_.LastMemoryReadAddress = static_cast<int32_t>(address);
    // The block that answers it must carry this address.
    exchange_.MemoryReadAddress = static_cast<int32_t>(address);
    exchange_.OnBlock = std::move(onBlock);
    return true;
}

bool ControllerLink::writeMemory(uint32_t address, QByteArrayView bytes, ReplyCallback onAck)
{
    if (!validAddress(address)) {
        report_.Prompts().message(MemoryReadForm->InvalidAddressText);
        return false;
    }
    const QByteArray request = MemoryWriteRequest(address, reinterpret_cast<const uint8_t*>(bytes.data()),
                                                  static_cast<uint32_t>(bytes.size()));
    if (!SendRequest(request, Reply::MemoryWritten))
        return false;
    exchange_.OnAck = std::move(onAck);
    memoryWriteAnswers_.Sent(address);
    return true;
}

void ControllerLink::AwaitQuiet(ReplyCallback onQuiet)
{
    onQuiet_ = std::move(onQuiet);
    quietTimer_.setEnabled(false);
    quietTimer_.setEnabled(true);
}

void ControllerLink::QuietAfterAcknowledge()
{
    quietTimer_.setEnabled(false);
    // Nothing when its exchange ended meanwhile.
    const ReplyCallback onQuiet = std::exchange(onQuiet_, nullptr);
    if (!onQuiet)
        return;
    replyTimer_.setEnabled(false);
    SetAwaitedReply(0);
    onQuiet();
}

// ---- the exchange in hand

bool ControllerLink::BeginUserExchange()
{
    // A long operation's line is its own: only it gives it back (or its timeout, or a
    // disconnect), so the user's exchange leaves everything of it as it is.
    if (RefuseWhileLineHeld())
        return false;
    // Another request never ends the exchange in hand: only its answer, its timeout, its
    // Abort or a disconnect do, so its result still reaches the user.
    if (ReplyAwaited()) {
        report_.WriteLog(QStringLiteral("A request of the user waits for the answer in hand: refused.\r\n"));
        Services::prompter().message(report_.Texts().LineBusyExchange, {}, Prompter::Icon::Warning);
        return false;
    }
    // Nothing of the exchange before stays armed: no tag, no interval of its own. The
    // deferred commands are no part of it: they wait their turn.
    ResetTimeout();
    EndExchange();
    return true;
}

void ControllerLink::EndHandedOverChain(bool ready)
{
    const ReplyCallback callback = std::exchange(exchange_.OnChainEnd, nullptr);
    if (!callback)
        return;
    callback();
    if (ready)
        report_.ShowInfoPopup(report_.Texts().PopupFinish);
}

void ControllerLink::EndExchange()
{
    exchange_.clear();
    onQuiet_ = nullptr;
    memoryWriteAnswers_ = {};
    quietTimer_.setEnabled(false);
    parts_.statistics->State().EndFlow();
    parts_.radarUnit->State().AwaitedRadarReply = 0;
    parts_.radarUnit->State().RadarVarSetSent = 0;
    parts_.statistics->StopQuietWait();
    if (TimeForm)
        TimeForm->ForgetPendingRequests();
    // No operation outlives the exchange that ended it.
    SetLineHolder(LineOperation::None);
}

// ---- the line's owner

void ControllerLink::TakeLine(LineOperation operation)
{
    SetLineHolder(operation);
}

void ControllerLink::KeepLine(LineOperation operation)
{
    if (replyTimer_.Enabled() && (line_.holder() == LineOperation::None || line_.holder() == operation))
        SetLineHolder(operation);
}

void ControllerLink::GiveBackLine(LineOperation operation)
{
    if (line_.holder() == operation)
        SetLineHolder(LineOperation::None);
}

void ControllerLink::SetLineHolder(LineOperation operation)
{
    if (line_.holder() == operation)
        return;
    line_.take(operation);
    // The chain of an operation that ended goes on, if at all, as short exchanges.
    exchange_.Operation = LineOperation::None;
    heldLineWatch_.activity();
    // The net looks only while the line is held: an idle program is not woken.
    if (line_.held()) {
        heldLineTimer_.setInterval(std::clamp(connection_.HeldLineGraceMs / 6, 20, 500));
        heldLineTimer_.setEnabled(true);
    } else {
        heldLineTimer_.setEnabled(false);
    }
    window_.lineHolderChanged();
}

bool ControllerLink::LineFree() const
{
    return !line_.held() && !ReplyAwaited() && connection_.RxLength == 0;
}

bool ControllerLink::HolderAtWork() const
{
    // A question of the operation (the bootloader's "Waiting for firmware", its file
    // dialog) carries it on once answered. A deferred command waits for the line: it is
    // no work of its holder, or the two would wait for each other.
    return ReplyAwaited() || radarTimer_.Enabled() ||
           (window_.operationWorks && window_.operationWorks()) || report_.Prompts().pendingCount() > 0 ||
           report_.Prompts().isShowing() || Services::dialogOpen();
}

bool ControllerLink::RefuseWhileLineHeld()
{
    if (!line_.held())
        return false;
    // Every long operation awaits a reply, a prompt or a timer of its own while it runs;
    // a line held with none of them is left over from an end that did not give it back.
    if (!HolderAtWork()) {
        report_.WriteLog(QStringLiteral("The line was held by %1 with nothing awaited; given back.\r\n")
                             .arg(QLatin1String(LineOwner::logName(line_.holder()))));
        SetLineHolder(LineOperation::None);
        return false;
    }
    Services::prompter().message(LineBusyText(), {}, Prompter::Icon::Warning);
    return true;
}

void ControllerLink::WatchHeldLine()
{
    // Any window of the application that is modal may be a question of the operation.
    const bool idle = line_.held() && !HolderAtWork() && !QApplication::activeModalWidget();
    if (!heldLineWatch_.leftOver(idle, MonotonicMs(), connection_.HeldLineGraceMs))
        return;
    report_.WriteLog(QStringLiteral("The line was held by %1 with nothing awaited for %2 ms; given back.\r\n")
                         .arg(QLatin1String(LineOwner::logName(line_.holder())))
                         .arg(connection_.HeldLineGraceMs));
    SetLineHolder(LineOperation::None);
}

bool ControllerLink::AbortLineOperation()
{
    if (line_.holder() != LineOperation::MemoryDump)
        return false;
    MemoryReadForm->AbortDump();
    return true;
}

bool ControllerLink::InterruptLineOperation(const QString& reason)
{
    const LineOperation holder = line_.holder();
    if (holder == LineOperation::None)
        return false;
    const QString logLine =
        QStringLiteral("%1 ended: %2\r\n").arg(QLatin1String(LineOwner::logName(holder)), reason);
    switch (holder) {
    case LineOperation::CollectorDownload:
    case LineOperation::RadarDownload:
        // The rows so far are kept, unsaved; no page is asked again.
        parts_.statistics->EndInterruptedDownload(logLine);
        break;
    case LineOperation::RadarFirmware:
        parts_.radarUpload->EndUnanswered(AwaitedReply(), logLine);
        break;
    default:
        // The walks and the dump end as at their timeout (the dump says what its file holds).
        NoAnswer(logLine);
        break;
    }
    // However its path ended, the line is free for what follows.
    GiveBackLine(holder);
    return true;
}

QString ControllerLink::LineBusyText() const
{
    const MainFormTexts& texts = report_.Texts();
    switch (line_.holder()) {
    case LineOperation::Connection:
        return texts.LineBusyConnection;
    case LineOperation::CollectorDownload:
    case LineOperation::RadarDownload:
        return texts.LineBusyDownload;
    case LineOperation::ControllerFirmware:
        return texts.LineBusyControllerFirmware;
    case LineOperation::RadarFirmware:
        return texts.LineBusyRadarFirmware;
    case LineOperation::RadarVariables:
        return texts.LineBusyRadarVariables;
    case LineOperation::MemoryDump:
        return texts.LineBusyMemoryDump;
    case LineOperation::None:
        break;
    }
    return {};
}

// ---- reply timeouts

bool ControllerLink::AbortedReplyLanding()
{
    DownloadState& download = parts_.statistics->State();
    if (!download.AbortDownload || !LineOwner::fillsTable(line_.holder()) ||
        std::exchange(download.AbortWaitRanOut, true))
        return false;
    // A loaded machine may run this before the tick that reads a reply already come: the
    // tick runs now (not from inside one, nor while a radar frame waits for RxTimer2).
    if (window_.windowsCreated() && rxTimer_.Enabled() && rxTimer_.Interval() > 0)
        window_.receiveTick();
    // Its reply ended the download, or is still being read or handled: the timer runs on once more.
    return !replyTimer_.Enabled() || !connection_.RxScanner.isEmpty() || !connection_.RxBuffer.isEmpty();
}

void ControllerLink::ReplyTimedOut()
{
    // An answer came: the wait for a quiet line ends it, whatever the reply's own wait.
    if (QuietAwaited())
        return;
    if (AbortedReplyLanding())
        return;
    PurgeSerialPort(connection_.PortHandle.get());
    connection_.RxScanner.clear();

    // A download the user aborted ends when its last wait runs out, whatever it awaited.
    if (parts_.statistics->EndAbortedDownload())
        return;
    // The part that asked hears that no answer came.
    const int tag = AwaitedReply();
    switch (TimeoutRouteFor(tag)) {
    case TimeoutRoute::ControllerFirmware:
        parts_.controllerUpdate->BootloaderNoAnswer();
        return;
    case TimeoutRoute::DataPages:
        parts_.statistics->DataBlockNoAnswer();
        return;
    case TimeoutRoute::Probe:
        parts_.connector->ProbeNoAnswer();
        return;
    case TimeoutRoute::Clock:
        parts_.clock->ClockSetNoAnswer();
        return;
    case TimeoutRoute::RadarBootloader:
        parts_.radarUpload->BootloaderNoAnswer(tag);
        return;
    case TimeoutRoute::General:
        NoAnswer();
        return;
    }
}

void ControllerLink::NoAnswer(const QString& logLine)
{
    ResetTimeout();
    report_.SetStatusText(report_.Texts().StatusTimeout);
    // A probe of the stored port or of the port dialog went unanswered: the
    // search is over, and a later 'y' answers nothing.
    connection_.PortSearchActive = false;
    parts_.radarUnit->State().RadarPageRetries = 0;
    connection_.BootloaderWaiting = false;
    firmware_.RadarFirmwareMode = false;
    rxTimer_.setInterval(connection_.RxIntervalNormal);
    report_.Progress().Close();
    // An upload that the search found ends with the window it showed in.
    parts_.controllerUpdate->EndControllerUpload();
    // A dump says in its own words what its file holds.
    const bool dump = MemoryReadForm->DumpActive;
    if (dump)
        MemoryReadForm->DumpNoAnswer();
    EndChainAfterTimeout();
    connection_.ClockFormOpen = false;
    if (!dump)
        report_.Prompts().message(report_.Texts().PopupTimeout);
    report_.Progress().SetLabel(parts_.statistics->State().SavedProgressLabel);
    report_.WriteLog(logLine);
}

void ControllerLink::ResetTimeout()
{
    replyTimer_.setEnabled(false);
    SetAwaitedReply(0);
    replyTimer_.setInterval(DefaultTimeoutMs);
}

void ControllerLink::EndChainAfterTimeout()
{
    firmware_.AwaitRestart = false;
    // A sign that did not answer the identification after its restart is not asked again.
    if (exchange_.RestartIdentification)
        firmware_.RestartIdentificationDue = false;
    firmware_.FirmwareUpdateRequested = 0;
    EndExchange();
}

VclTimer& ControllerLink::ReplyTimer()
{
    return replyTimer_;
}

void ControllerLink::ShortenReplyWait(int ms)
{
    if (!replyTimer_.Enabled())
        return;
    // Not counting (an interval of 0) is no wait to keep.
    const int left = replyTimer_.remainingTime();
    if (left >= 0 && left <= ms)
        return;
    // Restarted from now: a new interval restarts a running timer, the same one does not.
    if (replyTimer_.Interval() == ms)
        replyTimer_.setEnabled(false);
    replyTimer_.setInterval(ms);
    replyTimer_.setEnabled(true);
}

// ---- receive dispatcher

bool ControllerLink::ReplyAwaited() const
{
    return replyTimer_.Enabled() || firmware_.FirmwareUploadActive || connection_.BootloaderWaiting ||
           firmware_.RadarFirmwareMode;
}

bool ControllerLink::ReplyIsAwaited(uint8_t code) const
{
    if (!replyTimer_.Enabled() || code == 0)
        return false;
    // The probe of the stored port and of the port dialog leave the tag as it was.
    if (code == Reply::ProbeAnswer && connection_.PortSearchActive)
        return true;
    // Only a controller request awaits a controller frame.
    return AwaitTag::awaitsControllerReply(AwaitedReply(), code) ||
           (code == Reply::DownloadEnd && AwaitedReply() == Reply::DataBlock);
}

bool ControllerLink::RadarReplyAwaited() const
{
    // Only while a radar request awaits its reply: a controller exchange takes no radar frame.
    return (replyTimer_.Enabled() && AwaitTag::kindOf(AwaitedReply()) == AwaitKind::RadarFrame &&
            parts_.radarUnit->State().AwaitedRadarReply != 0) ||
           firmware_.RadarFirmwareMode || radarTimer_.Enabled();
}

bool ControllerLink::LineQuiet()
{
    // Not from inside a tick, nor while a radar frame waits for RxTimer2.
    if (!window_.windowsCreated() || !rxTimer_.Enabled() || rxTimer_.Interval() <= 0)
        return false;
    window_.receiveTick();
    return connection_.RxScanner.isEmpty() && connection_.RxLength == 0 && rxTimer_.Enabled();
}

void ControllerLink::NoteUnawaitedReply(uint8_t code, qint64 nowMs)
{
    ++connection_.UnawaitedReplies;
    connection_.UnawaitedLastCode = code;
    if (connection_.UnawaitedLoggedMs < 0 || nowMs - connection_.UnawaitedLoggedMs >= UnawaitedLogIntervalMs)
        LogUnawaitedReplies(nowMs);
}

void ControllerLink::LogUnawaitedReplies(qint64 nowMs)
{
    const QString code = connection_.UnawaitedLastCode > 0x20 && connection_.UnawaitedLastCode < 0x7F
                             ? QStringLiteral("'%1'").arg(QLatin1Char(static_cast<char>(connection_.UnawaitedLastCode)))
                             : QStringLiteral("0x%1").arg(connection_.UnawaitedLastCode, 2, 16, QLatin1Char('0'));
    report_.WriteLog(
        QStringLiteral("Unawaited replies dropped: %1 (last %2)\r\n").arg(connection_.UnawaitedReplies).arg(code));
    connection_.UnawaitedReplies = 0;
    connection_.UnawaitedLoggedMs = nowMs;
}

void ControllerLink::DiscardReceived()
{
    std::array<uint8_t, ReadChunk> chunk{};
    for (int total = 0; total < TickReadLimit;) {
        const int n = SerialRead(connection_.PortHandle.get(), chunk.data(), ReadChunk);
        if (n <= 0)
            break;
        total += n;
    }
    connection_.RxScanner.clear();
}

bool ControllerLink::ReceiveBeatNeeded() const
{
    // Idle, the tick sleeps: bytes coming wake it (WakeReceiveTick), and a new
    // port's first bytes too. It beats while a reply is due, while the scanner
    // holds a partial frame, while the port holds more than one tick takes, and
    // for the uploads, which read at their own pace.
    if (!connection_.PortHandle || !connection_.PortHandle->isOpen())
        return false;
    return ReplyAwaited() || RadarReplyAwaited() || !connection_.RxScanner.isEmpty() ||
           connection_.TickRxCount >= TickReadLimit;
}

void ControllerLink::WakeReceiveTick()
{
    if (connection_.RxWakePosted)
        return;
    connection_.RxWakePosted = true;
    // Posted: never inside the port's own signal. It runs only where the tick
    // would run anyway (RxTimer enabled, beating or asleep, so not inside a tick
    // nor during a radar hand-off); the uploads keep their own pace, the wake
    // only starts their beat again. Posted to the receive timer: it goes with it.
    QMetaObject::invokeMethod(
        &rxTimer_,
        [this] {
            connection_.RxWakePosted = false;
            if (!window_.windowsCreated() || !rxTimer_.Enabled() || rxTimer_.Interval() <= 0)
                return;
            if (firmware_.FirmwareUploadActive || firmware_.RadarFirmwareMode)
                rxTimer_.resume();
            else
                runGuarded(window_.receiveTick);
        },
        Qt::QueuedConnection);
}

bool ControllerLink::ReceiveFrames()
{
    const qint64 now = connection_.RxClockMs();
    std::array<uint8_t, ReadChunk> chunk{};
    bool handOff = false;
    bool more = true;
    while (more && !handOff && !firmware_.FirmwareUploadActive) {
        const int n = connection_.TickRxCount < TickReadLimit
                          ? SerialRead(connection_.PortHandle.get(), chunk.data(), ReadChunk)
                          : 0;
        more = n > 0;
        if (n > 0) {
            const bool first = connection_.TickRxCount == 0;
            connection_.TickRxCount += static_cast<uint32_t>(n);
            QByteArrayView got(reinterpret_cast<const char*>(chunk.data()), n);
            std::array<uint8_t, ReadChunk> after{};
            // A controller without firmware answers the probe from its bootloader
            // with a '?' alone, and one left there by an unfinished upload answers
            // any request so; a '?' among other bytes is noise.
            if (first && n == 1 && chunk[0] == Reply::BootloaderWaiting &&
                (connection_.PortSearchActive || firmware_.ControllerInBootloader.on(connection_.PortName)) &&
                replyTimer_.Enabled() && connection_.RxScanner.isEmpty()) {
                const int late = SerialRead(connection_.PortHandle.get(), after.data(), ReadChunk);
                if (late <= 0) {
                    parts_.controllerUpdate->HandleMissingFirmware();
                    break;
                }
                connection_.TickRxCount += static_cast<uint32_t>(late);
                connection_.RxScanner.feed(got, now);
                got = QByteArrayView(reinterpret_cast<const char*>(after.data()), late);
            }
            const qsizetype lost = connection_.RxScanner.feed(got, now);
            if (lost > 0 && !connection_.RxOverflowLogged) {
                connection_.RxOverflowLogged = true;
                report_.WriteLog(QStringLiteral("Receive buffer full: %1 bytes dropped\r\n").arg(lost));
            }
        }
        handOff = DispatchFrames(now);
    }
    if (const qsizetype stale = connection_.RxScanner.takeStaleBytes(); stale > 0)
        report_.WriteLog(QStringLiteral("Incomplete frame dropped after %1 ms of silence: %2 bytes\r\n")
                             .arg(FrameScanner::StaleMs)
                             .arg(stale));
    // A partial frame that nothing awaits is noise; it must not keep the tick busy.
    if (!handOff && !ReplyAwaited() && !RadarReplyAwaited())
        connection_.RxScanner.clear();
    if (connection_.UnawaitedReplies > 0 && now - connection_.UnawaitedLoggedMs >= UnawaitedLogIntervalMs)
        LogUnawaitedReplies(now);
    return handOff;
}

bool ControllerLink::DispatchFrames(qint64 nowMs)
{
    // One frame at a time: a handler may send the next request, which changes
    // what the frames after it are awaited as.
    // A radar frame gone bad on the line still goes to RxTimer2 while a radar
    // reply is awaited: it retries the page or counts the refused write.
    for (;;) {
        // A reply due may pause inside its frame (serial adapters do): the
        // scanner then waits for the rest instead of giving it up.
        connection_.RxScanner.setReplyAwaited(ReplyAwaited() || RadarReplyAwaited());
        const std::optional<FrameScanner::Frame> frame = connection_.RxScanner.next(nowMs, RadarReplyAwaited());
        if (!frame)
            return false;
        if (frame->kind == FrameScanner::Kind::Radar) {
            if (!RadarReplyAwaited()) {
                NoteUnawaitedReply(static_cast<uint8_t>(frame->bytes[0]), nowMs);
                continue;
            }
            // RxTimer2Timer takes it from here, and enables RxTimer again.
            connection_.RxBuffer = frame->bytes;
            connection_.RxLength = static_cast<uint32_t>(connection_.RxBuffer.size());
            connection_.RadarFrameLength = connection_.RxLength;
            return true;
        }
        DispatchReply(frame->bytes, nowMs);
        if (firmware_.FirmwareUploadActive) {
            // From here on the line carries bootloader prompts, not frames.
            connection_.RxScanner.clear();
            return false;
        }
    }
}

void ControllerLink::DispatchReply(const QByteArray& frame, qint64 nowMs)
{
    QByteArray payload;
    if (!ParseReplyFrame(frame, payload))
        return;
    const ReplyPayload reply(payload);
    const uint8_t code = reply.code();
    if (!ReplyIsAwaited(code)) {
        NoteUnawaitedReply(code, nowMs);
        return;
    }
    // The handlers see the frame and its line feed, as received.
    connection_.RxBuffer = frame;
    connection_.RxLength = static_cast<uint32_t>(frame.size());
    // The stored port's probe leaves the tag as it was, but its answer ends its wait all
    // the same: a running timer is not restarted, so the next request would get only
    // what the probe left of it.
    if (AwaitTag::awaitsControllerReply(AwaitedReply(), code) ||
        (code == Reply::ProbeAnswer && connection_.PortSearchActive)) {
        replyTimer_.setEnabled(false);
        SetAwaitedReply(0);
        report_.SetStatusText(report_.Texts().StatusFinish);
    } else if (code == Reply::DownloadEnd) {
        replyTimer_.setEnabled(false);
        SetAwaitedReply(0);
    }
    if (const ReplyHandler handler = replyHandlers()[code])
        handler(*this, reply);
    connection_.RxBuffer.clear();
    connection_.RxLength = 0;
}

// ---- reply routing

const std::array<ControllerLink::ReplyHandler, 256>& ControllerLink::replyHandlers()
{
    static const std::array<ReplyHandler, 256> table = [] {
        using L = ControllerLink;
        using R = ReplyPayload;
        std::array<ReplyHandler, 256> t{};
        t['#'] = [](L& l, const R& r) { l.parts_.parameters->ReplyModemSettingsWritten(r); };
        t[')'] = [](L& l, const R& r) { l.ReplyMemoryWritten(r); };
        t[']'] = [](L& l, const R& r) { l.ReplyMemoryBlock(r); };
        t['a'] = [](L& l, const R& r) { l.parts_.connector->ReplyGeneralParams(r); };
        t['b'] = [](L& l, const R& r) { l.parts_.controllerUpdate->ReplyBootloaderRestart(r); };
        t['c'] = [](L& l, const R& r) { l.parts_.parameters->ReplyBluetoothWritten(r); };
        t['d'] = [](L& l, const R& r) { l.parts_.parameters->ReplySaturdayScheduleWritten(r); };
        t['e'] = [](L& l, const R& r) { l.parts_.parameters->ReplySundayScheduleWritten(r); };
        t['f'] = [](L& l, const R& r) { l.parts_.connector->ReplyWeekdaySchedule(r); };
        t['h'] = [](L& l, const R& r) { l.parts_.parameters->ReplyWeekdayScheduleWritten(r); };
        t['i'] = [](L& l, const R& r) { l.parts_.clock->ReplyClock(r); };
        t['j'] = [](L& l, const R& r) { l.parts_.clock->ReplyClockSet(r); };
        t['k'] = [](L& l, const R& r) { l.parts_.parameters->ReplySaturdaySchedule(r); };
        t['l'] = [](L& l, const R& r) { l.parts_.statistics->ReplyDownloadHeader(r); };
        t['m'] = [](L& l, const R& r) { l.parts_.parameters->ReplySundaySchedule(r); };
        t['n'] = [](L& l, const R& r) { l.parts_.connector->ReplySystemInfo(r); };
        t['p'] = [](L& l, const R& r) { l.parts_.parameters->ReplySpecialDaysWritten(r); };
        t['q'] = [](L& l, const R& r) { l.parts_.parameters->ReplySpecialDays(r); };
        t['r'] = [](L& l, const R& r) { l.parts_.maintenance->ReplyGeneralParamsWritten(r); };
        t['s'] = [](L& l, const R& r) { l.parts_.maintenance->ReplyStoringParamsWritten(r); };
        t['t'] = [](L& l, const R& r) { l.parts_.connector->ReplyStoringParams(r); };
        t['u'] = [](L& l, const R& r) { l.parts_.maintenance->ReplyStatisticsErased(r); };
        t['v'] = [](L& l, const R& r) { l.parts_.statistics->ReplyDownloadEnd(r); };
        t['w'] = [](L& l, const R& r) { l.parts_.parameters->ReplyModemSettings(r); };
        t['x'] = [](L& l, const R& r) { l.parts_.statistics->ReplyDataBlock(r); };
        t['y'] = [](L& l, const R& r) { l.parts_.connector->ReplyProbeAnswer(r); };
        t['}'] = [](L& l, const R& r) { l.parts_.clock->ReplyClockWithSecondsSet(r); };
        return t;
    }();
    return table;
}

void ControllerLink::ReplyMemoryBlock(const ReplyPayload& reply)
{
    std::array<uint8_t, 32> block{};
    for (int i = 0; i < 18; ++i)
        block[static_cast<size_t>(i)] = reply[1 + i];
    // Only the block of the read in hand goes on: a late reply to an earlier read
    // must not reach the closure or the window of the next one.
    const uint32_t address = MemoryBlockAddress(block.data());
    const int32_t awaitedAddress = exchange_.MemoryReadAddress;
    if (awaitedAddress < 0 || address != static_cast<uint32_t>(awaitedAddress)) {
        const QString awaited = awaitedAddress < 0 ? QStringLiteral("none")
                                                   : QStringLiteral("0x%1").arg(awaitedAddress, 3, 16, QLatin1Char('0'));
        report_.WriteLog(QStringLiteral("Late memory block 0x%1 dropped (awaited: %2)\r\n")
                             .arg(address, 3, 16, QLatin1Char('0'))
                             .arg(awaited));
        const bool late = static_cast<int32_t>(address) == connection_.PreviousMemoryReadAddress;
        if (awaitedAddress >= 0 && (exchange_.OnBlock || late)) {
            // The generic handling took it for the awaited reply; the read in hand still waits.
            AwaitAgain(Reply::MemoryBlock);
            report_.SetStatusText(report_.Texts().StatusProgress);
            return;
        }
        // The memory map's own read or dump: the sign answered another address than asked.
        exchange_.MemoryReadAddress = -1;
        if (MemoryReadForm->DumpActive)
            MemoryReadForm->DumpStep(block.data(), 18);
        else if (awaitedAddress >= 0)
            report_.Prompts().message(MemoryReadForm->MemoryReadOtherAddress);
        return;
    }
    exchange_.MemoryReadAddress = -1;
    // Taken out first: the closure may read again.
    if (const MemoryReadCallback onBlock = std::exchange(exchange_.OnBlock, nullptr))
        onBlock(block.data(), 18);
    else if (MemoryReadForm->DumpActive)
        MemoryReadForm->DumpStep(block.data(), 18);
    else
        MemoryReadForm->ShowReadData(block.data(), 18);
    report_.ShowInfoPopup(report_.Texts().PopupFinish);
}

void ControllerLink::ReplyMemoryWritten(const ReplyPayload&)
{
    // The acknowledge names no write: it counts only once the line is quiet, so that a late
    // copy of it never answers the next write; answers beyond the write are copies.
    memoryWriteAnswers_.Answered();
    AwaitAgain(Reply::MemoryWritten);
    if (!QuietAwaited())
        AwaitQuiet([this] { MemoryWriteConfirmed(); });
}

void ControllerLink::MemoryWriteConfirmed()
{
    const int writes = memoryWriteAnswers_.Requests();
    const int answers = memoryWriteAnswers_.Answers();
    memoryWriteAnswers_.Quiet();
    if (answers > writes)
        report_.WriteLog(QStringLiteral("Memory write: %1 answers to %2 writes, the copies dropped\r\n")
                             .arg(answers)
                             .arg(writes));
    exchange_.OnFail = nullptr;
    if (const ReplyCallback onAck = std::exchange(exchange_.OnAck, nullptr)) {
        onAck();
        report_.ShowInfoPopup(report_.Texts().PopupFinish);
        return;
    }
    report_.ShowInfoPopup(report_.Texts().PopupFinish);
    MemoryReadForm->WriteSecondHalf();
}
