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

bool TMainForm::SendRequest(QByteArrayView payload, int awaitedReply, int intervalMs)
{
    QByteArray frame;
    if (!BuildCommandFrame(payload, frame)) {
        // Nothing went out, so nothing may wait for a reply.
        Prompts.message(InternalErrorMsg);
        return false;
    }
    // Whatever came before the request (a late reply to one that timed out) is not its answer.
    DiscardReceived();
    // The block that answers a memory read must carry this address.
    if (payload.size() >= 3 && static_cast<uint8_t>(payload[0]) == Cmd::ReadMemory)
        MemoryReadAddress = static_cast<uint8_t>(payload[1]) | (static_cast<uint8_t>(payload[2]) << 8);
    WritePort(frame);
    TimeOut.Tag = awaitedReply;
    if (intervalMs > 0)
        TimeOut.setInterval(intervalMs);
    TimeOut.setEnabled(true);
    SetStatusText(StatusProgress);
    return true;
}
