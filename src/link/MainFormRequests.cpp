// Framing, writing and the request sequence every sender follows.
#include "app/MainForm.h"

#include "link/CommandCodes.h"
#include "link/ControllerFrame.h"
#include "link/SerialPort.h"

bool TMainForm::BuildCommandFrame(QByteArrayView payload, QByteArray& frame)
{
    const std::optional<QByteArray> built = buildControllerFrame(payload);
    if (!built) {
        WriteLog(QStringLiteral("Command too long for a frame: %1 bytes\r\n").arg(payload.size()));
        return false;
    }
    frame = *built;
    return true;
}

bool TMainForm::ParseReplyFrame(QByteArrayView frame, QByteArray& payload)
{
    return parseControllerFrame(frame, payload);
}

int TMainForm::WritePort(QByteArrayView bytes)
{
    return SerialWrite(PortHandle.get(), reinterpret_cast<const uint8_t*>(bytes.data()),
                       static_cast<int>(bytes.size()));
}

void TMainForm::SendRequest(QByteArrayView payload, int awaitedReply, int intervalMs)
{
    // The block that answers a memory read must carry this address.
    if (payload.size() >= 3 && static_cast<uint8_t>(payload[0]) == Cmd::ReadMemory)
        MemoryReadAddress = static_cast<uint8_t>(payload[1]) | (static_cast<uint8_t>(payload[2]) << 8);
    QByteArray frame;
    if (BuildCommandFrame(payload, frame))
        WritePort(frame);
    TimeOut.Tag = awaitedReply;
    if (intervalMs > 0)
        TimeOut.setInterval(intervalMs);
    TimeOut.setEnabled(true);
    SetStatusText(StatusProgress);
    // The reply is due now: the next tick need not wait out the idle interval.
    if (RxTimer.Enabled() && RxTimer.Interval() > RxIntervalAwaiting)
        RxTimer.setInterval(RxIntervalAwaiting);
}
