// The receive tick: takes what the port already holds, hands it to the frame
// scanner and dispatches every complete frame it gives, by reply code. A radar
// frame goes to RxTimer2. The tick never waits on the port.
#include "link/ControllerLink.h"

#include "app/MainForm.h"

#include "app/HandlerGuard.h"
#include "app/MainFormTexts.h"
#include "config/ClockExchanges.h"
#include "config/ParameterExchanges.h"
#include "data/StatisticsDownload.h"
#include "link/CommandCodes.h"
#include "link/ConnectionState.h"
#include "link/ControllerFrame.h"
#include "link/MaintenanceCommands.h"
#include "link/ReplyPayload.h"
#include "link/SerialPort.h"
#include "link/SignConnector.h"
#include "link/SignMemory.h"
#include "service/ControllerFirmwareUpdate.h"
#include "service/FirmwareUploadState.h"
#include "service/MemoryReadForm.h"
#include "service/RadarUnitLink.h"

#include <QElapsedTimer>

#include <array>

namespace {

// Bytes one tick takes at most, so that a flood cannot hold the window.
constexpr int TickReadLimit = 64 * 1024;
constexpr qint64 UnawaitedLogIntervalMs = 1000;

using ReplyHandler = void (*)(TMainForm&, const ReplyPayload&);

// The dispatch table: one handler per reply code.
const std::array<ReplyHandler, 256>& replyHandlers()
{
    static const std::array<ReplyHandler, 256> table = [] {
        std::array<ReplyHandler, 256> t{};
        t['#'] = [](TMainForm& f, const ReplyPayload& r) { f.Parameters().ReplyModemSettingsWritten(r); };
        t[')'] = [](TMainForm& f, const ReplyPayload& r) { f.Link().ReplyMemoryWritten(r); };
        t[']'] = [](TMainForm& f, const ReplyPayload& r) { f.Link().ReplyMemoryBlock(r); };
        t['a'] = [](TMainForm& f, const ReplyPayload& r) { f.Connector().ReplyGeneralParams(r); };
        t['b'] = [](TMainForm& f, const ReplyPayload& r) { f.ControllerUpdate().ReplyBootloaderRestart(r); };
        t['c'] = [](TMainForm& f, const ReplyPayload& r) { f.Parameters().ReplyBluetoothWritten(r); };
        t['d'] = [](TMainForm& f, const ReplyPayload& r) { f.Parameters().ReplySaturdayScheduleWritten(r); };
        t['e'] = [](TMainForm& f, const ReplyPayload& r) { f.Parameters().ReplySundayScheduleWritten(r); };
        t['f'] = [](TMainForm& f, const ReplyPayload& r) { f.Connector().ReplyWeekdaySchedule(r); };
        t['h'] = [](TMainForm& f, const ReplyPayload& r) { f.Parameters().ReplyWeekdayScheduleWritten(r); };
        t['i'] = [](TMainForm& f, const ReplyPayload& r) { f.Clock().ReplyClock(r); };
        t['j'] = [](TMainForm& f, const ReplyPayload& r) { f.Clock().ReplyClockSet(r); };
        t['k'] = [](TMainForm& f, const ReplyPayload& r) { f.Parameters().ReplySaturdaySchedule(r); };
        t['l'] = [](TMainForm& f, const ReplyPayload& r) { f.Statistics().ReplyDownloadHeader(r); };
        t['m'] = [](TMainForm& f, const ReplyPayload& r) { f.Parameters().ReplySundaySchedule(r); };
        t['n'] = [](TMainForm& f, const ReplyPayload& r) { f.Connector().ReplySystemInfo(r); };
        t['p'] = [](TMainForm& f, const ReplyPayload& r) { f.Parameters().ReplySpecialDaysWritten(r); };
        t['q'] = [](TMainForm& f, const ReplyPayload& r) { f.Parameters().ReplySpecialDays(r); };
        t['r'] = [](TMainForm& f, const ReplyPayload& r) { f.Maintenance().ReplyGeneralParamsWritten(r); };
        t['s'] = [](TMainForm& f, const ReplyPayload& r) { f.Maintenance().ReplyStoringParamsWritten(r); };
        t['t'] = [](TMainForm& f, const ReplyPayload& r) { f.Connector().ReplyStoringParams(r); };
        t['u'] = [](TMainForm& f, const ReplyPayload& r) { f.Maintenance().ReplyStatisticsErased(r); };
        t['v'] = [](TMainForm& f, const ReplyPayload& r) { f.Statistics().ReplyDownloadEnd(r); };
        t['w'] = [](TMainForm& f, const ReplyPayload& r) { f.Parameters().ReplyModemSettings(r); };
        t['x'] = [](TMainForm& f, const ReplyPayload& r) { f.Statistics().ReplyDataBlock(r); };
        t['y'] = [](TMainForm& f, const ReplyPayload& r) { f.Connector().ReplyProbeAnswer(r); };
        t['}'] = [](TMainForm& f, const ReplyPayload& r) { f.Clock().ReplyClockWithSecondsSet(r); };
        return t;
    }();
    return table;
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

bool ControllerLink::ReplyAwaited() const
{
    return form_.TimeOut.Enabled() || form_.Firmware().FirmwareUploadActive || form_.Connection().BootloaderWaiting ||
           form_.Firmware().RadarFirmwareMode;
}

bool ControllerLink::ReplyIsAwaited(uint8_t code) const
{
    if (!form_.TimeOut.Enabled() || code == 0)
        return false;
    // The probe of the stored port and of the port dialog leave the tag as it was.
    if (code == Reply::ProbeAnswer && form_.Connection().PortSearchActive)
        return true;
    return code == AwaitedReply() || (code == Reply::DownloadEnd && AwaitedReply() == Reply::DataBlock);
}

bool ControllerLink::RadarReplyAwaited() const
{
    // Only while a radar request awaits its reply: a controller exchange takes no radar frame.
    return (form_.TimeOut.Enabled() && form_.RadarUnit().State().AwaitedRadarReply != 0) || form_.Firmware().RadarFirmwareMode ||
           form_.RadarTimer.Enabled();
}

void ControllerLink::NoteUnawaitedReply(uint8_t code, qint64 nowMs)
{
    ++form_.Connection().UnawaitedReplies;
    form_.Connection().UnawaitedLastCode = code;
    if (form_.Connection().UnawaitedLoggedMs < 0 ||
        nowMs - form_.Connection().UnawaitedLoggedMs >= UnawaitedLogIntervalMs)
        LogUnawaitedReplies(nowMs);
}

void ControllerLink::LogUnawaitedReplies(qint64 nowMs)
{
    const QString code =
        form_.Connection().UnawaitedLastCode > 0x20 && form_.Connection().UnawaitedLastCode < 0x7F
            ? QStringLiteral("'%1'").arg(QLatin1Char(static_cast<char>(form_.Connection().UnawaitedLastCode)))
            : QStringLiteral("0x%1").arg(form_.Connection().UnawaitedLastCode, 2, 16, QLatin1Char('0'));
    form_.WriteLog(QStringLiteral("Unawaited replies dropped: %1 (last %2)\r\n")
                       .arg(form_.Connection().UnawaitedReplies)
                       .arg(code));
    form_.Connection().UnawaitedReplies = 0;
    form_.Connection().UnawaitedLoggedMs = nowMs;
}

void ControllerLink::DiscardReceived()
{
    std::array<uint8_t, ReadChunk> chunk{};
    for (int total = 0; total < TickReadLimit;) {
        const int n = SerialRead(form_.Connection().PortHandle.get(), chunk.data(), ReadChunk);
        if (n <= 0)
            break;
        total += n;
    }
    form_.Connection().RxScanner.clear();
}

void TMainForm::RxTimerTimer()
{
    // The handlers reach every window; the tick comes again.
    if (!WindowsCreated())
        return;
    RxTimer.setEnabled(false);
    RxTimer.setInterval(Connection().RxIntervalNormal);
    Connection().TickRxCount = 0;

    bool handOff = false;
    if (Firmware().FirmwareUploadActive)
        ControllerUpdate().ReadBootloaderPrompt();
    else
        handOff = Link().ReceiveFrames();

    if (handOff) {
        RxTimer.setEnabled(false);
        RxTimer2.setInterval(Connection().RxIntervalNormal);
        RxTimer2.setEnabled(true);
        // Handled at the next turn of the events, not at the timer's beat; the timer
        // stays as the fallback and RxTimer2Timer stops it.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (WindowsCreated() && RxTimer2.Enabled() && !Connection().RxBuffer.isEmpty())
                    runGuarded([this] { RxTimer2Timer(); });
            },
            Qt::QueuedConnection);
        return;
    }
    RxTimer2.setEnabled(false);
    RxTimer.setInterval(Firmware().RadarFirmwareMode ? Connection().RxIntervalSlow : Connection().RxIntervalNormal);
    RxTimer.setEnabled(true);
    if (!Link().ReceiveBeatNeeded())
        RxTimer.pause();
}

bool ControllerLink::ReceiveBeatNeeded() const
{
    // Idle, the tick sleeps: bytes coming wake it (WakeReceiveTick), and a new
    // port's first bytes too. It beats while a reply is due, while the scanner
    // holds a partial frame, while the port holds more than one tick takes, and
    // for the uploads, which read at their own pace.
    const ConnectionState& link = form_.Connection();
    if (!link.PortHandle || !link.PortHandle->isOpen())
        return false;
    return ReplyAwaited() || RadarReplyAwaited() || !link.RxScanner.isEmpty() || link.TickRxCount >= TickReadLimit;
}

void ControllerLink::WakeReceiveTick()
{
    if (form_.Connection().RxWakePosted)
        return;
    form_.Connection().RxWakePosted = true;
    // Posted: never inside the port's own signal. It runs only where the tick
    // would run anyway (RxTimer enabled, beating or asleep, so not inside a tick
    // nor during a radar hand-off); the uploads keep their own pace, the wake
    // only starts their beat again.
    QMetaObject::invokeMethod(
        &form_,
        [this] {
            form_.Connection().RxWakePosted = false;
            if (!form_.WindowsCreated() || !form_.RxTimer.Enabled() || form_.RxTimer.Interval() <= 0)
                return;
            if (form_.Firmware().FirmwareUploadActive || form_.Firmware().RadarFirmwareMode)
                form_.RxTimer.resume();
            else
                runGuarded([this] { form_.RxTimerTimer(); });
        },
        Qt::QueuedConnection);
}

bool ControllerLink::ReceiveFrames()
{
    const qint64 now = form_.Connection().RxClockMs();
    std::array<uint8_t, ReadChunk> chunk{};
    bool handOff = false;
    bool more = true;
    while (more && !handOff && !form_.Firmware().FirmwareUploadActive) {
        const int n = form_.Connection().TickRxCount < TickReadLimit
                          ? SerialRead(form_.Connection().PortHandle.get(), chunk.data(), ReadChunk)
                          : 0;
        more = n > 0;
        if (n > 0) {
            const bool first = form_.Connection().TickRxCount == 0;
            form_.Connection().TickRxCount += static_cast<uint32_t>(n);
            QByteArrayView got(reinterpret_cast<const char*>(chunk.data()), n);
            std::array<uint8_t, ReadChunk> after{};
            // A controller without firmware answers the probe from its bootloader
            // with a '?' alone; a '?' among other bytes is noise.
            if (first && n == 1 && chunk[0] == Reply::BootloaderWaiting && form_.Connection().PortSearchActive &&
                form_.TimeOut.Enabled() && form_.Connection().RxScanner.isEmpty()) {
                const int late = SerialRead(form_.Connection().PortHandle.get(), after.data(), ReadChunk);
                if (late <= 0) {
                    form_.ControllerUpdate().HandleMissingFirmware();
                    break;
                }
                form_.Connection().TickRxCount += static_cast<uint32_t>(late);
                form_.Connection().RxScanner.feed(got, now);
                got = QByteArrayView(reinterpret_cast<const char*>(after.data()), late);
            }
            const qsizetype lost = form_.Connection().RxScanner.feed(got, now);
            if (lost > 0 && !form_.Connection().RxOverflowLogged) {
                form_.Connection().RxOverflowLogged = true;
                form_.WriteLog(QStringLiteral("Receive buffer full: %1 bytes dropped\r\n").arg(lost));
            }
        }
        handOff = DispatchFrames(now);
    }
    if (const qsizetype stale = form_.Connection().RxScanner.takeStaleBytes(); stale > 0)
        form_.WriteLog(QStringLiteral("Incomplete frame dropped after %1 ms of silence: %2 bytes\r\n")
                     .arg(FrameScanner::StaleMs)
                     .arg(stale));
    // A partial frame that nothing awaits is noise; it must not keep the tick busy.
    if (!handOff && !ReplyAwaited() && !RadarReplyAwaited())
        form_.Connection().RxScanner.clear();
    if (form_.Connection().UnawaitedReplies > 0 && now - form_.Connection().UnawaitedLoggedMs >= UnawaitedLogIntervalMs)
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
        form_.Connection().RxScanner.setReplyAwaited(ReplyAwaited() || RadarReplyAwaited());
        const std::optional<FrameScanner::Frame> frame = form_.Connection().RxScanner.next(nowMs, RadarReplyAwaited());
        if (!frame)
            return false;
        if (frame->kind == FrameScanner::Kind::Radar) {
            if (!RadarReplyAwaited()) {
                NoteUnawaitedReply(static_cast<uint8_t>(frame->bytes[0]), nowMs);
                continue;
            }
            // RxTimer2Timer takes it from here, and enables RxTimer again.
            form_.Connection().RxBuffer = frame->bytes;
            form_.Connection().RxLength = static_cast<uint32_t>(form_.Connection().RxBuffer.size());
            form_.Connection().RadarFrameLength = form_.Connection().RxLength;
            return true;
        }
        DispatchReply(frame->bytes, nowMs);
        if (form_.Firmware().FirmwareUploadActive) {
            // From here on the line carries bootloader prompts, not frames.
            form_.Connection().RxScanner.clear();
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
    form_.Connection().RxBuffer = frame;
    form_.Connection().RxLength = static_cast<uint32_t>(frame.size());
    // The stored port's probe leaves the tag as it was, but its answer ends its wait all
    // the same: a running timer is not restarted, so the next request would get only
    // what the probe left of it.
    if (code == AwaitedReply() || (code == Reply::ProbeAnswer && form_.Connection().PortSearchActive)) {
        form_.TimeOut.setEnabled(false);
        SetAwaitedReply(0);
        form_.SetStatusText(form_.Texts().StatusFinish);
    } else if (code == Reply::DownloadEnd) {
        form_.TimeOut.setEnabled(false);
        SetAwaitedReply(0);
    }
    if (const ReplyHandler handler = replyHandlers()[code])
        handler(form_, reply);
    form_.Connection().RxBuffer.clear();
    form_.Connection().RxLength = 0;
}

// ---- reply routing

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
        form_.WriteLog(QStringLiteral("Late memory block 0x%1 dropped (awaited: %2)\r\n")
                     .arg(address, 3, 16, QLatin1Char('0'))
                     .arg(awaited));
        const bool late = static_cast<int32_t>(address) == form_.Connection().PreviousMemoryReadAddress;
        if (awaitedAddress >= 0 && (exchange_.OnBlock || late)) {
            // The generic handling took it for the awaited reply; the read in hand still waits.
            SetAwaitedReply(Reply::MemoryBlock);
            form_.TimeOut.setEnabled(true);
            form_.SetStatusText(form_.Texts().StatusProgress);
            return;
        }
        // The memory map's own read or dump: the sign answered another address than asked.
        exchange_.MemoryReadAddress = -1;
        if (MemoryReadForm->DumpActive)
            MemoryReadForm->DumpStep(block.data(), 18);
        else if (awaitedAddress >= 0)
            form_.Prompts().message(MemoryReadForm->MemoryReadOtherAddress);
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
    form_.ShowInfoPopup(form_.Texts().PopupFinish);
}

void ControllerLink::ReplyMemoryWritten(const ReplyPayload&)
{
    exchange_.OnFail = nullptr;
    if (const ReplyCallback onAck = std::exchange(exchange_.OnAck, nullptr)) {
        onAck();
        form_.ShowInfoPopup(form_.Texts().PopupFinish);
        return;
    }
    form_.ShowInfoPopup(form_.Texts().PopupFinish);
    MemoryReadForm->WriteSecondHalf();
}
