#pragma once

#include "app/VclTimer.h"
#include "link/AcknowledgeCount.h"
#include "link/Exchange.h"
#include "link/HeldLineWatch.h"
#include "link/LineOperation.h"
#include "link/PendingExchange.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

class ClockExchanges;
class ControllerFirmwareUpdate;
class MaintenanceCommands;
class ParameterExchanges;
class RadarFirmwareUpload;
class RadarUnitLink;
class ReplyPayload;
class ReportSink;
class SignConnector;
class StatisticsDownload;
struct ConnectionState;
struct FirmwareUploadState;

// The controller link: frames, the one write path, requests and the exchange in hand,
// the sign's memory, the receive dispatcher, the reply table and the timeout router;
// owned by the main window, reached through TMainForm::Link(). It owns the exchange in
// hand; the timers stay the window's.
class ControllerLink
{
public:
    // What the link asks of the window: whether every window exists (the receive tick waits
    // until then), the receive tick itself, the news that the line's holder changed, and
    // whether work of an operation runs on the window's side (a timer of its own, the row work).
    struct WindowHooks
    {
        std::function<bool()> windowsCreated;
        std::function<void()> receiveTick;
        std::function<void()> lineHolderChanged;
        std::function<bool()> operationWorks;
    };

    // replyTimer: the reply timeout, whose Tag is the awaited reply; rxTimer: the receive
    // tick; parancsTimer: the deferred radar command's; radarTimer: the poll of the radar's bootloader.
    ControllerLink(ReportSink& report, ConnectionState& connection, FirmwareUploadState& firmware,
                   VclTimer& replyTimer, VclTimer& rxTimer, VclTimer& parancsTimer, VclTimer& radarTimer,
                   WindowHooks window);
    ControllerLink(const ControllerLink&) = delete;
    ControllerLink& operator=(const ControllerLink&) = delete;

    // The parts the reply table and the timeout router hand to, and whose state an ended
    // exchange clears; they are made after the link.
    void ConnectParts(SignConnector& connector, MaintenanceCommands& maintenance,
                      ControllerFirmwareUpdate& controllerUpdate, RadarUnitLink& radarUnit,
                      RadarFirmwareUpload& radarUpload, StatisticsDownload& statistics,
                      ParameterExchanges& parameters, ClockExchanges& clock);

    // Bytes one read of the port takes at most.
    static constexpr int ReadChunk = 4096;

    // ---- the exchange in hand: what it armed, cleared whole when it ends
    PendingExchange& Exchange() { return exchange_; }
    const PendingExchange& Exchange() const { return exchange_; }
    // The reply code (or other awaited tag) the reply timeout runs for; 0 nothing.
    int AwaitedReply() const;

    // ---- controller frames and requests
    // Wraps a payload (first byte the command code) into a controller frame;
    // false, and nothing built, when the payload is too long for the LEN byte.
    bool BuildCommandFrame(QByteArrayView payload, QByteArray& frame);
    // Checks a frame from the sign and hands out its payload.
    bool ParseReplyFrame(QByteArrayView frame, QByteArray& payload);
    // ---- the door: every request passes here, named by its operation
    // A request of `operation` (None: a short exchange) may go out: the holder's own, or a
    // short exchange while the line is free. Any other is logged and never sent; nothing
    // of the exchange in hand changes.
    bool MayRequest(LineOperation operation, QByteArrayView request);
    // What every sender does: frame and write the command, arm TimeOut afresh for the
    // awaited reply (0: nothing particular), set its interval unless 0 (kept),
    // show the progress text. Arm a reply-routing slot before calling. False, and
    // nothing armed, when the payload does not fit a frame or the door refuses it.
    // When the payload does not fit, the exchange it would have begun is ended (nothing stays armed).
    // Without an operation it is a short exchange.
    [[nodiscard]] bool SendRequest(QByteArrayView payload, int awaitedReply, int intervalMs = 0)
    {
        return SendRequest(LineOperation::None, payload, awaitedReply, intervalMs);
    }
    [[nodiscard]] bool SendRequest(LineOperation operation, QByteArrayView payload, int awaitedReply,
                                   int intervalMs = 0);
    // ---- the one way to begin an exchange: the door, the frame (a controller payload is
    // framed and what came before it dropped), the write, the awaited kind and the wait
    // armed afresh, the progress text. An exchange that takes the line makes it its
    // operation's first (see Exchange::MayTakeLineFrom). False, nothing armed, when the door
    // refuses it or a payload does not fit a frame (then the chain in hand ends too).
    [[nodiscard]] bool Begin(const ::Exchange& exchange);
    // Its ends besides the answers the dispatcher takes and the wait running out: the part
    // that reads what the link hands over whole (a radar frame, a bootloader prompt) found
    // the answer; the owner ended it its own interrupted way; the peer showed life, so its
    // wait starts again.
    void Answered();
    void Interrupted();
    void RestartWait();
    // A request that awaits no answer (the Bluetooth module's reset), framed, through the door
    // as a short exchange; the exchange in hand stays as it is. True when written whole.
    bool SendUnanswered(QByteArrayView payload);
    // More bytes of the exchange in hand (a bootloader's poll): through the door, written as
    // they are; what it awaits and its running wait stay. False when the door refuses them.
    [[nodiscard]] bool Poll(LineOperation operation, QByteArrayView bytes);
    // The answer just taken settles nothing yet (held back, or a nameless acknowledge): the
    // exchange in hand awaits `awaited` again, its wait running.
    void AwaitAgain(int awaited);
    // What the parts may know of the wait in hand: whether it runs, and its interval.
    bool WaitRunning() const { return replyTimer_.Enabled(); }
    int WaitInterval() const { return replyTimer_.Interval(); }
    // The operation the request in hand went out for: its reply's next step goes out as it.
    LineOperation ExchangeOperation() const { return exchange_.Operation; }
    // The sign's memory for every window: the block, or the write's acknowledge, goes to the
    // closure (none: to the memory-map window). False, nothing armed, when the address is
    // out of the memory (the memory-map window's message) or the request cannot go out.
    // takesLine: the first read of its operation (the dump's).
    bool readMemory(uint32_t address, MemoryReadCallback onBlock = {},
                    LineOperation operation = LineOperation::None, bool takesLine = false);
    bool writeMemory(uint32_t address, QByteArrayView bytes, ReplyCallback onAck = {});
    // The user starts an exchange: what an earlier one left armed ends here; a deferred
    // command not yet sent waits its turn. While a long operation holds the line, or a
    // reply is awaited, it is refused (the user told what runs), nothing changes, and its
    // caller sends nothing: the exchange in hand ends only by its answer, timeout, Abort
    // or a disconnect.
    [[nodiscard]] bool BeginUserExchange();
    // Clears what the exchange in hand armed (Exchange, the awaited radar reply; the
    // deferred commands wait on); its timeout, a new exchange of the user and a disconnect call it.
    void EndExchange();
    // Drops what the port and the scanner hold: nothing received before a request answers it.
    void DiscardReceived();
    // An acknowledge that names nothing was taken: `onQuiet` runs QuietLineMs later, by when a
    // late copy of it has come. The answer stays awaited meanwhile (a copy reaches its handler,
    // which counts it) and the reply timeout waits for it. Cleared with the exchange.
    void AwaitQuiet(ReplyCallback onQuiet);
    bool QuietAwaited() const { return static_cast<bool>(onQuiet_); }
    // A chain that a dialog took over ends: its closure (`Link().Exchange().OnChainEnd`) runs once,
    // then "Ready"; `ready` false when its last write was not sent.
    void EndHandedOverChain(bool ready = true);

    // ---- reply timeouts
    // The reply timer expired: the port is purged, and the part that asked for the awaited
    // tag hears that no answer came, as the reply table routes a reply by its code.
    void ReplyTimedOut();
    // The wait of an aborted download ran out the first time: true when a reply came or is
    // coming in (it is read now, or handled at the next turn), so the download ends by it.
    bool AbortedReplyLanding();
    // No answer to anything that has no timeout of its own: "Communication timeout",
    // and the link's flow state back at rest; the log says `logLine`.
    void NoAnswer(const QString& logLine = QStringLiteral("Communication timeout.\r\n"));
    // The reply in hand gets at most `ms` more (a running wait is never lengthened): the
    // user gave up what awaits it, and a reply already on its way is still taken.
    void ShortenReplyWait(int ms);
    // The exchange ends with the chain flags that only its reply would have cleared.
    void EndChainAfterTimeout();
    // ---- the line's owner: the long operation that holds the line, if any
    // Its first request takes the line; its end gives it back, however it ends.
    // EndExchange (a timeout, a disconnect, a new connection) frees it whoever held it;
    // a user's exchange never does.
    void GiveBackLine(LineOperation operation);
    LineOperation LineHolder() const { return line_.holder(); }
    // A step of `operation` that sends nothing while its wait runs (the port dialog's port that
    // did not open during the search) keeps the line its own after the link's reset freed it.
    void KeepLine(LineOperation operation);
    // Free for a request that waits its turn: no operation holds the line, no reply or
    // bootloader prompt is due and no radar frame waits to be handled.
    bool LineFree() const;
    // The guard of every action that talks to the sign: true, and the user told
    // what runs and how to stop it, while a long operation holds the line. A line held
    // while its operation does nothing is a leftover: given back, and the action goes on.
    bool RefuseWhileLineHeld();
    // The holder has something going on: a reply, prompt or wait of it due, a timer of it
    // running, or a question of it waiting or shown.
    bool HolderAtWork() const;
    // The safety net: a line held with nothing going on and no question or file dialog
    // open is given back once that has lasted ConnectionState::HeldLineGraceMs.
    void WatchHeldLine();
    // The progress window's Abort, for an operation that ends at once (the dump);
    // false when the operation in hand ends its own way (a download at its next reply).
    bool AbortLineOperation();
    // A takeover (the controller's bootloader met): the operation that holds the line ends
    // through its interrupted path, keeping what it got, as at its timeout but asking nothing
    // again; its log line names `reason`. False when no operation held the line.
    bool InterruptLineOperation(const QString& reason);
    // The message of the refusal: what runs, and how to stop it.
    QString LineBusyText() const;

    // ---- receive dispatcher (every complete frame of what the port holds)
    // A reply or a bootloader prompt is due: the timeout runs, or an upload or bootloader wait.
    bool ReplyAwaited() const;
    // Whether a controller reply of this code answers a request in hand; any
    // other is dropped unhandled.
    bool ReplyIsAwaited(uint8_t code) const;
    bool RadarReplyAwaited() const;
    // What the port holds is read and handled now; true when no frame is then on its way or
    // waiting to be handled.
    bool LineQuiet();
    // Bytes have come: the tick runs as soon as the events allow, not at its next beat.
    void WakeReceiveTick();
    // Whether the receive tick must keep beating; otherwise it sleeps until bytes come.
    bool ReceiveBeatNeeded() const;
    // True when a radar frame was handed to RxTimer2.
    bool ReceiveFrames();
    bool DispatchFrames(qint64 nowMs);
    void DispatchReply(const QByteArray& frame, qint64 nowMs);
    // Unawaited replies are logged with a count, at most once a second.
    void NoteUnawaitedReply(uint8_t code, qint64 nowMs);
    void LogUnawaitedReplies(qint64 nowMs);
    // The sign's memory: the block (']') and the write's acknowledge (')').
    void ReplyMemoryBlock(const ReplyPayload& reply);
    void ReplyMemoryWritten(const ReplyPayload& reply);

private:
    // The tests arm and read the wait and the holder directly (tests/support/ArmReply.h).
    friend struct LinkTestAccess;

    // ---- what only the link sets: the awaited kind, the reply timeout (the window's
    // TimeOut), raw writes through the door and the holder; the parts begin and end
    // exchanges (Begin, Answered, Interrupted, ...) and read the wait (WaitRunning, ...)
    void SetAwaitedReply(int code);
    // Raw bytes through the door: bytes written, 0 when the port is closed, -1 when refused.
    int WriteRequest(LineOperation operation, QByteArrayView bytes);
    // TimeOut off, no tag, the default interval.
    void ResetTimeout();
    VclTimer& ReplyTimer();
    void TakeLine(LineOperation operation);

    using ReplyHandler = void (*)(ControllerLink&, const ReplyPayload&);
    // The reply table: one handler per reply code.
    static const std::array<ReplyHandler, 256>& replyHandlers();

    void SetLineHolder(LineOperation operation);
    // The quiet moment after a nameless acknowledge ran out: the step it confirmed is done.
    void QuietAfterAcknowledge();
    void MemoryWriteConfirmed();
    // The one write path to the port, behind the door; bytes written, 0 when the port is closed.
    int WritePort(QByteArrayView bytes);

    ReportSink& report_;
    ConnectionState& connection_;
    FirmwareUploadState& firmware_;
    VclTimer& replyTimer_;
    VclTimer& rxTimer_;
    VclTimer& parancsTimer_;
    VclTimer& radarTimer_;
    WindowHooks window_;

    // Set by ConnectParts.
    struct Parts
    {
        SignConnector* connector = nullptr;
        MaintenanceCommands* maintenance = nullptr;
        ControllerFirmwareUpdate* controllerUpdate = nullptr;
        RadarUnitLink* radarUnit = nullptr;
        RadarFirmwareUpload* radarUpload = nullptr;
        StatisticsDownload* statistics = nullptr;
        ParameterExchanges* parameters = nullptr;
        ClockExchanges* clock = nullptr;
    } parts_;

    PendingExchange exchange_;
    // The quiet line a nameless acknowledge awaits (AwaitQuiet), and the memory writes'
    // acknowledges counted since the line was last quiet; cleared with the exchange.
    ReplyCallback onQuiet_;
    AcknowledgeCount<uint32_t> memoryWriteAnswers_;
    LineOwner line_;
    // Looks at a held line while it is held; idle otherwise.
    VclTimer heldLineTimer_{500};
    VclTimer quietTimer_{QuietLineMs};
    HeldLineWatch heldLineWatch_;
};
