// The receive tick: takes what the port already holds, hands it to the frame
// scanner and dispatches every complete frame it gives, by reply code. A radar
// frame goes to RxTimer2. The tick never waits on the port.
#include "app/MainForm.h"

#include "app/HandlerGuard.h"
#include "app/MainFormTexts.h"
#include "data/StatisticsDownload.h"
#include "link/CommandCodes.h"
#include "link/ConnectionState.h"
#include "link/ControllerFrame.h"
#include "link/ReplyPayload.h"
#include "link/SerialPort.h"
#include "link/SignMemory.h"
#include "service/FirmwareUploadState.h"
#include "service/MemoryReadForm.h"
#include "service/RadarState.h"

#include <QElapsedTimer>

#include <array>

namespace {

constexpr int ReadChunk = 4096;
// Bytes one tick takes at most, so that a flood cannot hold the window.
constexpr int TickReadLimit = 64 * 1024;
constexpr qint64 UnawaitedLogIntervalMs = 1000;

using ReplyHandler = void (*)(TMainForm&, const ReplyPayload&);

// The dispatch table: one handler per reply code.
const std::array<ReplyHandler, 256>& replyHandlers()
{
    static const std::array<ReplyHandler, 256> table = [] {
        std::array<ReplyHandler, 256> t{};
        t['#'] = [](TMainForm& f, const ReplyPayload& r) { f.ReplyModemSettingsWritten(r); };
        t[')'] = [](TMainForm& f, const ReplyPayload& r) { f.ReplyMemoryWritten(r); };
        t[']'] = [](TMainForm& f, const ReplyPayload& r) { f.ReplyMemoryBlock(r); };
        t['a'] = [](TMainForm& f, const ReplyPayload& r) { f.ReplyGeneralParams(r); };
        t['b'] = [](TMainForm& f, const ReplyPayload& r) { f.ReplyBootloaderRestart(r); };
        t['c'] = [](TMainForm& f, const ReplyPayload& r) { f.ReplyBluetoothWritten(r); };
        t['d'] = [](TMainForm& f, const ReplyPayload& r) { f.ReplySaturdayScheduleWritten(r); };
        t['e'] = [](TMainForm& f, const ReplyPayload& r) { f.ReplySundayScheduleWritten(r); };
        t['f'] = [](TMainForm& f, const ReplyPayload& r) { f.ReplyWeekdaySchedule(r); };
        t['h'] = [](TMainForm& f, const ReplyPayload& r) { f.ReplyWeekdayScheduleWritten(r); };
        t['i'] = [](TMainForm& f, const ReplyPayload& r) { f.ReplyClock(r); };
        t['j'] = [](TMainForm& f, const ReplyPayload& r) { f.ReplyClockSet(r); };
        t['k'] = [](TMainForm& f, const ReplyPayload& r) { f.ReplySaturdaySchedule(r); };
        t['l'] = [](TMainForm& f, const ReplyPayload& r) { f.Statistics().ReplyDownloadHeader(r); };
        t['m'] = [](TMainForm& f, const ReplyPayload& r) { f.ReplySundaySchedule(r); };
        t['n'] = [](TMainForm& f, const ReplyPayload& r) { f.ReplySystemInfo(r); };
        t['p'] = [](TMainForm& f, const ReplyPayload& r) { f.ReplySpecialDaysWritten(r); };
        t['q'] = [](TMainForm& f, const ReplyPayload& r) { f.ReplySpecialDays(r); };
        t['r'] = [](TMainForm& f, const ReplyPayload& r) { f.ReplyGeneralParamsWritten(r); };
        t['s'] = [](TMainForm& f, const ReplyPayload& r) { f.ReplyStoringParamsWritten(r); };
        t['t'] = [](TMainForm& f, const ReplyPayload& r) { f.ReplyStoringParams(r); };
        t['u'] = [](TMainForm& f, const ReplyPayload& r) { f.ReplyStatisticsErased(r); };
        t['v'] = [](TMainForm& f, const ReplyPayload& r) { f.Statistics().ReplyDownloadEnd(r); };
        t['w'] = [](TMainForm& f, const ReplyPayload& r) { f.ReplyModemSettings(r); };
        t['x'] = [](TMainForm& f, const ReplyPayload& r) { f.Statistics().ReplyDataBlock(r); };
        t['y'] = [](TMainForm& f, const ReplyPayload& r) { f.ReplyProbeAnswer(r); };
        t['}'] = [](TMainForm& f, const ReplyPayload& r) { f.ReplyClockWithSecondsSet(r); };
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

bool TMainForm::ReplyAwaited() const
{
    return TimeOut.Enabled() || Firmware().FirmwareUploadActive || Connection().BootloaderWaiting ||
           Firmware().RadarFirmwareMode;
}

bool TMainForm::ReplyIsAwaited(uint8_t code) const
{
    if (!TimeOut.Enabled() || code == 0)
        return false;
    // The probe of the stored port and of the port dialog leave the tag as it was.
    if (code == Reply::ProbeAnswer && Connection().PortSearchActive)
        return true;
    return code == TimeOut.Tag || (code == Reply::DownloadEnd && TimeOut.Tag == Reply::DataBlock);
}

bool TMainForm::RadarReplyAwaited() const
{
    // Only while a radar request awaits its reply: a controller exchange takes no radar frame.
    return (TimeOut.Enabled() && Radar().AwaitedRadarReply != 0) || Firmware().RadarFirmwareMode ||
           RadarTimer.Enabled();
}

void TMainForm::NoteUnawaitedReply(uint8_t code, qint64 nowMs)
{
    ++Connection().UnawaitedReplies;
    Connection().UnawaitedLastCode = code;
    if (Connection().UnawaitedLoggedMs < 0 || nowMs - Connection().UnawaitedLoggedMs >= UnawaitedLogIntervalMs)
        LogUnawaitedReplies(nowMs);
}

void TMainForm::LogUnawaitedReplies(qint64 nowMs)
{
    const QString code =
        Connection().UnawaitedLastCode > 0x20 && Connection().UnawaitedLastCode < 0x7F
            ? QStringLiteral("'%1'").arg(QLatin1Char(static_cast<char>(Connection().UnawaitedLastCode)))
            : QStringLiteral("0x%1").arg(Connection().UnawaitedLastCode, 2, 16, QLatin1Char('0'));
    WriteLog(
        QStringLiteral("Unawaited replies dropped: %1 (last %2)\r\n").arg(Connection().UnawaitedReplies).arg(code));
    Connection().UnawaitedReplies = 0;
    Connection().UnawaitedLoggedMs = nowMs;
}

void TMainForm::DiscardReceived()
{
    std::array<uint8_t, ReadChunk> chunk{};
    for (int total = 0; total < TickReadLimit;) {
        const int n = SerialRead(Connection().PortHandle.get(), chunk.data(), ReadChunk);
        if (n <= 0)
            break;
        total += n;
    }
    Connection().RxScanner.clear();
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
        ReadBootloaderPrompt();
    else
        handOff = ReceiveFrames();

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
}

void TMainForm::WakeReceiveTick()
{
    if (Connection().RxWakePosted)
        return;
    Connection().RxWakePosted = true;
    // Posted: never inside the port's own signal. It runs only where the tick
    // would run anyway (RxTimer counting, so not inside a tick nor during a
    // radar hand-off); the uploads keep their own pace.
    QMetaObject::invokeMethod(
        this,
        [this] {
            Connection().RxWakePosted = false;
            if (WindowsCreated() && RxTimer.Enabled() && RxTimer.isCounting() && !Firmware().FirmwareUploadActive &&
                !Firmware().RadarFirmwareMode)
                runGuarded([this] { RxTimerTimer(); });
        },
        Qt::QueuedConnection);
}

void TMainForm::ReadBootloaderPrompt()
{
    // One prompt a tick; the bootloader says one thing and waits for the answer.
    std::array<uint8_t, ReadChunk> chunk{};
    const int n = SerialRead(Connection().PortHandle.get(), chunk.data(), ReadChunk);
    if (n <= 0)
        return;
    Connection().TickRxCount = static_cast<uint32_t>(n);
    HandleBootloaderPrompt(chunk[0]);
}

bool TMainForm::ReceiveFrames()
{
    const qint64 now = Connection().RxClockMs();
    std::array<uint8_t, ReadChunk> chunk{};
    bool handOff = false;
    bool more = true;
    while (more && !handOff && !Firmware().FirmwareUploadActive) {
        const int n = Connection().TickRxCount < TickReadLimit
                          ? SerialRead(Connection().PortHandle.get(), chunk.data(), ReadChunk)
                          : 0;
        more = n > 0;
        if (n > 0) {
            const bool first = Connection().TickRxCount == 0;
            Connection().TickRxCount += static_cast<uint32_t>(n);
            QByteArrayView got(reinterpret_cast<const char*>(chunk.data()), n);
            std::array<uint8_t, ReadChunk> after{};
            // A controller without firmware answers the probe from its bootloader
            // with a '?' alone; a '?' among other bytes is noise.
            if (first && n == 1 && chunk[0] == Reply::BootloaderWaiting && Connection().PortSearchActive &&
                TimeOut.Enabled() && Connection().RxScanner.isEmpty()) {
                const int late = SerialRead(Connection().PortHandle.get(), after.data(), ReadChunk);
                if (late <= 0) {
                    HandleMissingFirmware();
                    break;
                }
                Connection().TickRxCount += static_cast<uint32_t>(late);
                Connection().RxScanner.feed(got, now);
                got = QByteArrayView(reinterpret_cast<const char*>(after.data()), late);
            }
            const qsizetype lost = Connection().RxScanner.feed(got, now);
            if (lost > 0 && !Connection().RxOverflowLogged) {
                Connection().RxOverflowLogged = true;
                WriteLog(QStringLiteral("Receive buffer full: %1 bytes dropped\r\n").arg(lost));
            }
        }
        handOff = DispatchFrames(now);
    }
    if (const qsizetype stale = Connection().RxScanner.takeStaleBytes(); stale > 0)
        WriteLog(QStringLiteral("Incomplete frame dropped after %1 ms of silence: %2 bytes\r\n")
                     .arg(FrameScanner::StaleMs)
                     .arg(stale));
    // A partial frame that nothing awaits is noise; it must not keep the tick busy.
    if (!handOff && !ReplyAwaited() && !RadarReplyAwaited())
        Connection().RxScanner.clear();
    if (Connection().UnawaitedReplies > 0 && now - Connection().UnawaitedLoggedMs >= UnawaitedLogIntervalMs)
        LogUnawaitedReplies(now);
    return handOff;
}

bool TMainForm::DispatchFrames(qint64 nowMs)
{
    // One frame at a time: a handler may send the next request, which changes
    // what the frames after it are awaited as.
    // A radar frame gone bad on the line still goes to RxTimer2 while a radar
    // reply is awaited: it retries the page or counts the refused write.
    for (;;) {
        // A reply due may pause inside its frame (serial adapters do): the
        // scanner then waits for the rest instead of giving it up.
        Connection().RxScanner.setReplyAwaited(ReplyAwaited() || RadarReplyAwaited());
        const std::optional<FrameScanner::Frame> frame = Connection().RxScanner.next(nowMs, RadarReplyAwaited());
        if (!frame)
            return false;
        if (frame->kind == FrameScanner::Kind::Radar) {
            if (!RadarReplyAwaited()) {
                NoteUnawaitedReply(static_cast<uint8_t>(frame->bytes[0]), nowMs);
                continue;
            }
            // RxTimer2Timer takes it from here, and enables RxTimer again.
            Connection().RxBuffer = frame->bytes;
            Connection().RxLength = static_cast<uint32_t>(Connection().RxBuffer.size());
            Connection().RadarFrameLength = Connection().RxLength;
            return true;
        }
        DispatchReply(frame->bytes, nowMs);
        if (Firmware().FirmwareUploadActive) {
            // From here on the line carries bootloader prompts, not frames.
            Connection().RxScanner.clear();
            return false;
        }
    }
}

void TMainForm::DispatchReply(const QByteArray& frame, qint64 nowMs)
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
    Connection().RxBuffer = frame;
    Connection().RxLength = static_cast<uint32_t>(frame.size());
    // The stored port's probe leaves the tag as it was, but its answer ends its wait all
    // the same: a running timer is not restarted, so the next request would get only
    // what the probe left of it.
    if (code == TimeOut.Tag || (code == Reply::ProbeAnswer && Connection().PortSearchActive)) {
        TimeOut.setEnabled(false);
        TimeOut.Tag = 0;
        SetStatusText(Texts().StatusFinish);
    } else if (code == Reply::DownloadEnd) {
        TimeOut.setEnabled(false);
        TimeOut.Tag = 0;
    }
    if (const ReplyHandler handler = replyHandlers()[code])
        handler(*this, reply);
    Connection().RxBuffer.clear();
    Connection().RxLength = 0;
}

// ---- reply routing

void TMainForm::ReplyMemoryBlock(const ReplyPayload& reply)
{
    std::array<uint8_t, 32> block{};
    for (int i = 0; i < 18; ++i)
        block[static_cast<size_t>(i)] = reply[1 + i];
    // Only the block of the read in hand goes on: a late reply to an earlier read
    // must not reach the closure or the window of the next one.
    const uint32_t address = MemoryBlockAddress(block.data());
    const int32_t awaitedAddress = Exchange.MemoryReadAddress;
    if (awaitedAddress < 0 || address != static_cast<uint32_t>(awaitedAddress)) {
        const QString awaited = awaitedAddress < 0 ? QStringLiteral("none")
                                                   : QStringLiteral("0x%1").arg(awaitedAddress, 3, 16, QLatin1Char('0'));
        WriteLog(QStringLiteral("Late memory block 0x%1 dropped (awaited: %2)\r\n")
                     .arg(address, 3, 16, QLatin1Char('0'))
                     .arg(awaited));
        const bool late = static_cast<int32_t>(address) == Connection().PreviousMemoryReadAddress;
        if (awaitedAddress >= 0 && (Exchange.OnBlock || late)) {
            // The generic handling took it for the awaited reply; the read in hand still waits.
            TimeOut.Tag = Reply::MemoryBlock;
            TimeOut.setEnabled(true);
            SetStatusText(Texts().StatusProgress);
            return;
        }
        // The memory map's own read or dump: the sign answered another address than asked.
        Exchange.MemoryReadAddress = -1;
        if (MemoryReadForm->DumpActive)
            MemoryReadForm->DumpStep(block.data(), 18);
        else if (awaitedAddress >= 0)
            Prompts.message(MemoryReadForm->MemoryReadReadBackError);
        return;
    }
    Exchange.MemoryReadAddress = -1;
    // Taken out first: the closure may read again.
    if (const MemoryReadCallback onBlock = std::exchange(Exchange.OnBlock, nullptr))
        onBlock(block.data(), 18);
    else if (MemoryReadForm->DumpActive)
        MemoryReadForm->DumpStep(block.data(), 18);
    else
        MemoryReadForm->ShowReadData(block.data(), 18);
    ShowInfoPopup(Texts().PopupFinish);
}

void TMainForm::ReplyMemoryWritten(const ReplyPayload&)
{
    Exchange.OnFail = nullptr;
    if (const ReplyCallback onAck = std::exchange(Exchange.OnAck, nullptr)) {
        onAck();
        ShowInfoPopup(Texts().PopupFinish);
        return;
    }
    ShowInfoPopup(Texts().PopupFinish);
    MemoryReadForm->WriteSecondHalf();
}

namespace {

// The end of a chain that a dialog took over: its closure runs once.
void routeChainEnd(TMainForm* form)
{
    const ReplyCallback end = std::exchange(form->Exchange.OnChainEnd, nullptr);
    end();
    form->ShowInfoPopup(form->Texts().PopupFinish);
}

} // namespace

void TMainForm::ReplySystemInfo(const ReplyPayload& reply)
{
    DecodeSystemInfo(reply);
    if (Exchange.OnChainEnd)
        routeChainEnd(this);
    else
        ContinueAfterSystemInfo();
}

void TMainForm::ReplySpecialDaysWritten(const ReplyPayload&)
{
    if (Exchange.OnChainEnd)
        routeChainEnd(this);
    else
        FinishParameterWrite();
}
