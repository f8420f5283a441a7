// The receive tick: reads the port, collects one controller frame, checks it
// and hands it to the handler of its reply code. Radar frames go to RxTimer2.
#include "app/MainForm.h"

#include "app/Services.h"
#include "link/CommandCodes.h"
#include "link/ControllerFrame.h"
#include "link/ReplyPayload.h"
#include "link/SerialPort.h"
#include "link/SignMemory.h"
#include "service/MemoryReadForm.h"

#include <QElapsedTimer>

#include <array>

namespace {

constexpr uint8_t RadarFrameStart = 0xF3;
constexpr uint8_t RadarFrameEnd = 0xFC;
constexpr int ReadChunk = 4096;
constexpr int ReadWaitMs = 50;
constexpr int EmptyReadsPerTick = 4;
constexpr int LineFeedWindow = 21;

bool isFrameStart(char byte)
{
    const auto b = static_cast<uint8_t>(byte);
    return b == FrameStart || b == RadarFrameStart;
}

// Where the frame of these bytes would begin once the tick resynchronises;
// -1 when there is none.
qsizetype frameBegin(const QByteArray& buffered, const QByteArray& tickBytes)
{
    if (!buffered.isEmpty())
        return 0;
    for (qsizetype i = 0; i < tickBytes.size(); ++i) {
        if (isFrameStart(tickBytes[i]))
            return i;
    }
    return -1;
}

// True once the bytes hold what the tick is waiting for: a controller frame
// followed by its line feed, or a radar frame up to its end byte. Reading on
// would only delay the reply.
bool holdsCompleteFrame(const QByteArray& buffered, const QByteArray& tickBytes)
{
    const qsizetype begin = frameBegin(buffered, tickBytes);
    if (begin < 0)
        return false;
    const QByteArray bytes = buffered.isEmpty() ? tickBytes.mid(begin) : buffered + tickBytes;
    const auto first = static_cast<uint8_t>(bytes[0]);
    if (first == RadarFrameStart)
        return bytes.indexOf(static_cast<char>(RadarFrameEnd), 1) > 0;
    if (bytes.size() < 2)
        return false;
    const int len = static_cast<uint8_t>(bytes[1]);
    return bytes.size() > len && static_cast<uint8_t>(bytes[len]) == FrameLineFeed;
}

using ReplyHandler = void (TMainForm::*)(const ReplyPayload&);

// The dispatch table: one handler per reply code.
const std::array<ReplyHandler, 256>& replyHandlers()
{
    static const std::array<ReplyHandler, 256> table = [] {
        std::array<ReplyHandler, 256> t{};
        t['#'] = &TMainForm::ReplyModemSettingsWritten;
        t[')'] = &TMainForm::ReplyMemoryWritten;
        t[']'] = &TMainForm::ReplyMemoryBlock;
        t['a'] = &TMainForm::ReplyGeneralParams;
        t['b'] = &TMainForm::ReplyBootloaderRestart;
        t['c'] = &TMainForm::ReplyBluetoothWritten;
        t['d'] = &TMainForm::ReplySaturdayScheduleWritten;
        t['e'] = &TMainForm::ReplySundayScheduleWritten;
        t['f'] = &TMainForm::ReplyWeekdaySchedule;
        t['h'] = &TMainForm::ReplyWeekdayScheduleWritten;
        t['i'] = &TMainForm::ReplyClock;
        t['j'] = &TMainForm::ReplyClockSet;
        t['k'] = &TMainForm::ReplySaturdaySchedule;
        t['l'] = &TMainForm::ReplyDownloadHeader;
        t['m'] = &TMainForm::ReplySundaySchedule;
        t['n'] = &TMainForm::ReplySystemInfo;
        t['p'] = &TMainForm::ReplySpecialDaysWritten;
        t['q'] = &TMainForm::ReplySpecialDays;
        t['r'] = &TMainForm::ReplyGeneralParamsWritten;
        t['s'] = &TMainForm::ReplyStoringParamsWritten;
        t['t'] = &TMainForm::ReplyStoringParams;
        t['u'] = &TMainForm::ReplyStatisticsErased;
        t['v'] = &TMainForm::ReplyDownloadEnd;
        t['w'] = &TMainForm::ReplyModemSettings;
        t['x'] = &TMainForm::ReplyDataBlock;
        t['y'] = &TMainForm::ReplyProbeAnswer;
        t['}'] = &TMainForm::ReplyClockWithSecondsSet;
        return t;
    }();
    return table;
}

} // namespace

bool TMainForm::ReplyAwaited() const
{
    return TimeOut.Enabled() || FirmwareUploadActive || BootloaderWaiting || RadarFirmwareMode || PortSearchActive ||
           RxLength > 0;
}

void TMainForm::RxTimerTimer()
{
    // The handlers reach every window; the tick comes again.
    if (!WindowsCreated)
        return;
    // 1.
    RxTimer.setEnabled(false);
    RxTimer.setInterval(RxIntervalNormal);
    TickRxCount = 0;
    QByteArray tickBytes;
    bool handOff = false;

    // 2. Read until the port has been quiet; stop early once a whole frame is in.
    // A tick with nothing due only takes what is already there.
    const bool oneRead = BootloaderWaiting || RadarFirmwareMode;
    const int waitMs = ReplyAwaited() ? ReadWaitMs : 0;
    QElapsedTimer elapsed;
    elapsed.start();
    std::array<uint8_t, ReadChunk> chunk{};
    int emptyReads = 0;
    for (bool first = true;; first = false) {
        const int room = RxBufferCap - static_cast<int>(RxLength) - static_cast<int>(tickBytes.size());
        const int n = room > 0 ? SerialRead(PortHandle.get(), chunk.data(), std::min(ReadChunk, room), waitMs) : 0;
        if (n > 0)
            tickBytes.append(reinterpret_cast<const char*>(chunk.data()), n);
        else
            ++emptyReads;
        if (oneRead || (first && n <= 0) || emptyReads >= EmptyReadsPerTick || room <= 0 ||
            elapsed.elapsed() >= TickReadLimitMs)
            break;
        if (n > 0 && holdsCompleteFrame(RxBuffer, tickBytes)) {
            // Whatever came with it is taken too, as a slower read would have.
            const int more = SerialRead(PortHandle.get(), chunk.data(), std::min(ReadChunk, room - n), 0);
            if (more > 0)
                tickBytes.append(reinterpret_cast<const char*>(chunk.data()), more);
            break;
        }
    }
    TickRxCount = static_cast<uint32_t>(tickBytes.size());

    if (TickRxCount > 0) {
        bool dispatch = true;
        // 4. Bootloader prompts are single bytes, not frames.
        if (FirmwareUploadActive) {
            HandleBootloaderPrompt(static_cast<uint8_t>(tickBytes[0]));
            dispatch = false;
        } else if (PortSearchActive && static_cast<uint8_t>(tickBytes[0]) == '?') {
            // 5. A controller without firmware answers the probe from its bootloader.
            switch (HandleMissingFirmware()) {
            case MissingFirmwareOutcome::ProgramEnds:
                return;
            case MissingFirmwareOutcome::SkipFrame:
                dispatch = false;
                break;
            case MissingFirmwareOutcome::Continue:
                break;
            }
        }
        if (dispatch) {
            // 6.-7. Append, then resynchronise on the first frame start of this tick.
            RxBuffer.append(tickBytes);
            RxLength = static_cast<uint32_t>(RxBuffer.size());
            uint32_t tickCount = TickRxCount;
            if (!isFrameStart(RxBuffer[0])) {
                qsizetype found = -1;
                for (qsizetype i = 0; i < static_cast<qsizetype>(tickCount); ++i) {
                    if (isFrameStart(RxBuffer[i])) {
                        found = i;
                        break;
                    }
                }
                if (found >= 0) {
                    RxBuffer.remove(0, found);
                    tickCount -= static_cast<uint32_t>(found);
                } else {
                    RxBuffer.clear();
                }
                RxLength = static_cast<uint32_t>(RxBuffer.size());
            }
            if (RxLength > 0 && static_cast<uint8_t>(RxBuffer[0]) == RadarFrameStart) {
                // 8. The radar frame is RxTimer2's.
                RadarFrameLength = tickCount;
                handOff = true;
            } else if (RxLength > 2 && static_cast<uint8_t>(RxBuffer[0]) == FrameStart &&
                       RxLength >= static_cast<uint8_t>(RxBuffer[1])) {
                // 10. One complete frame: check it, handle it, and empty the buffer.
                bool lineFeed = false;
                const qsizetype lowest = RxLength > LineFeedWindow ? RxLength - LineFeedWindow : 0;
                for (qsizetype p = RxLength - 1; p >= lowest; --p) {
                    if (static_cast<uint8_t>(RxBuffer[p]) == FrameLineFeed) {
                        RxLength = static_cast<uint32_t>(p + 1);
                        lineFeed = true;
                        break;
                    }
                }
                QByteArray payload;
                if (lineFeed && ParseReplyFrame(RxBuffer, payload)) {
                    const ReplyPayload reply(payload);
                    if (reply.code() == TimeOut.Tag) {
                        TimeOut.setEnabled(false);
                        TimeOut.Tag = 0;
                        SetStatusText(StatusFinish);
                    } else if (reply.code() == Reply::DownloadEnd) {
                        TimeOut.setEnabled(false);
                        TimeOut.Tag = 0;
                    }
                    if (const ReplyHandler handler = replyHandlers()[reply.code()])
                        (this->*handler)(reply);
                }
                RxBuffer.clear();
                RxLength = 0;
            }
        }
    }

    // 12.
    if (handOff) {
        RxTimer.setEnabled(false);
        RxTimer2.setInterval(RxIntervalNormal);
        RxTimer2.setEnabled(true);
        return;
    }
    RxTimer2.setEnabled(false);
    if (RadarFirmwareMode)
        RxTimer.setInterval(RxIntervalSlow);
    else if (ReplyAwaited())
        RxTimer.setInterval(RxIntervalAwaiting);
    else
        RxTimer.setInterval(RxIntervalNormal);
    RxTimer.setEnabled(true);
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
    if (MemoryReadAddress < 0 || address != static_cast<uint32_t>(MemoryReadAddress)) {
        const QString awaited = MemoryReadAddress < 0
                                    ? QStringLiteral("none")
                                    : QStringLiteral("0x%1").arg(MemoryReadAddress, 3, 16, QLatin1Char('0'));
        WriteLog(QStringLiteral("Late memory block 0x%1 dropped (awaited: %2)\r\n")
                     .arg(address, 3, 16, QLatin1Char('0'))
                     .arg(awaited));
        // The generic handling took it for the awaited reply; the read in hand still waits.
        if (MemoryReadAddress >= 0 && !TimeOut.Enabled()) {
            TimeOut.Tag = Reply::MemoryBlock;
            TimeOut.setEnabled(true);
            SetStatusText(StatusProgress);
        }
        return;
    }
    MemoryReadAddress = -1;
    if (CallbackPending) {
        CallbackPending = 0;
        if (ReadCallback) {
            // A copy: the closure may arm the slot again while it runs.
            const MemoryReadCallback callback = ReadCallback;
            callback(block.data(), 18);
            ReadCallback = nullptr;
            ShowInfoPopup(PopupFinish);
        } else {
            WriteLog(QStringLiteral("Internal error: no callback function set ('[')'\r\n"));
            Services::prompter().message(InternalErrorMsg);
        }
    } else if (MemoryReadForm->DumpActive) {
        MemoryReadForm->DumpStep(block.data(), 18);
    } else {
        MemoryReadForm->ShowReadData(block.data(), 18);
        ShowInfoPopup(PopupFinish);
    }
    ShowInfoPopup(PopupFinish);
}

void TMainForm::ReplyMemoryWritten(const ReplyPayload&)
{
    if (CallbackPending) {
        CallbackPending = 0;
        if (AckCallback) {
            const ReplyCallback callback = AckCallback;
            callback();
            ShowInfoPopup(PopupFinish);
        } else {
            WriteLog(QStringLiteral("Internal error: no callback function set (')')\r\n"));
            Services::prompter().message(InternalErrorMsg);
        }
        return;
    }
    ShowInfoPopup(PopupFinish);
    MemoryReadForm->WriteSecondHalf();
}

namespace {

// The end of a chain that a dialog took over: its AckCallback runs once.
void routeChainEnd(TMainForm* form, char code)
{
    form->ChainCallbackPending = 0;
    if (form->AckCallback) {
        const ReplyCallback callback = form->AckCallback;
        callback();
        form->AckCallback = nullptr;
        form->ShowInfoPopup(form->PopupFinish);
    } else {
        form->WriteLog(QStringLiteral("Internal error: no callback function set ('%1')\r\n").arg(QLatin1Char(code)));
        Services::prompter().message(form->InternalErrorMsg);
    }
}

} // namespace

void TMainForm::ReplySystemInfo(const ReplyPayload& reply)
{
    DecodeSystemInfo(reply);
    if (ChainCallbackPending)
        routeChainEnd(this, 'n');
    else
        ContinueAfterSystemInfo();
}

void TMainForm::ReplySpecialDaysWritten(const ReplyPayload&)
{
    if (ChainCallbackPending)
        routeChainEnd(this, 'p');
    else
        FinishParameterWrite();
}
