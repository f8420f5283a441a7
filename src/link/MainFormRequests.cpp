// Framing, writing and the request sequence every sender follows.
#include "app/MainForm.h"

#include "app/MainFormTexts.h"
#include "data/DownloadState.h"
#include "link/CommandCodes.h"
#include "link/ConnectionState.h"
#include "link/ControllerFrame.h"
#include "link/SerialPort.h"
#include "config/TimeForm.h"
#include "service/RadarState.h"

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
    return SerialWrite(Connection().PortHandle.get(), reinterpret_cast<const uint8_t*>(bytes.data()),
                       static_cast<int>(bytes.size()));
}

bool TMainForm::SendRequest(QByteArrayView payload, int awaitedReply, int intervalMs)
{
    QByteArray frame;
    if (!BuildCommandFrame(payload, frame)) {
        // Nothing went out, so nothing may wait for a reply.
        EndExchange();
        Prompts.message(Texts().InternalErrorMsg);
        return false;
    }
    // Whatever came before the request (a late reply to one that timed out) is not its answer.
    DiscardReceived();
    // A controller request: no radar reply is awaited any more.
    Radar().AwaitedRadarReply = 0;
    WritePort(frame);
    TimeOut.Tag = awaitedReply;
    if (intervalMs > 0)
        TimeOut.setInterval(intervalMs);
    TimeOut.setEnabled(true);
    SetStatusText(Texts().StatusProgress);
    return true;
}

void TMainForm::BeginUserExchange()
{
    EndExchange();
}

void TMainForm::EndExchange()
{
    Exchange.clear();
    ParancsTimer.setEnabled(false);
    Radar().AwaitedRadarReply = 0;
    Radar().RadarVarSetSent = 0;
    Download().LastPageReply.clear();
    if (TimeForm)
        TimeForm->ForgetPendingRequests();
}
