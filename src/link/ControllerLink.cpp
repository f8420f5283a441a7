// Framing, writing and the request sequence every sender follows.
#include "link/ControllerLink.h"

#include "app/MainForm.h"

#include "app/MainFormTexts.h"
#include "app/OperationProgress.h"
#include "app/Services.h"
#include "data/StatisticsDownload.h"
#include "link/CommandCodes.h"
#include "link/ConnectionState.h"
#include "link/ControllerFrame.h"
#include "link/SerialPort.h"
#include "config/TimeForm.h"
#include "service/ControllerFirmwareUpdate.h"
#include "service/FirmwareUploadState.h"
#include "service/MemoryReadForm.h"
#include "service/RadarUnitLink.h"

#include <utility>

bool ControllerLink::BuildCommandFrame(QByteArrayView payload, QByteArray& frame)
{
    const std::optional<QByteArray> built = buildControllerFrame(payload);
    if (!built) {
        form_.WriteLog(QStringLiteral("Command too long for a frame: %1 bytes\r\n").arg(payload.size()));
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
    return SerialWrite(form_.Connection().PortHandle.get(), reinterpret_cast<const uint8_t*>(bytes.data()),
                       static_cast<int>(bytes.size()));
}

int ControllerLink::AwaitedReply() const
{
    return form_.TimeOut.Tag;
}

void ControllerLink::SetAwaitedReply(int code)
{
    form_.TimeOut.Tag = code;
}

bool ControllerLink::SendRequest(QByteArrayView payload, int awaitedReply, int intervalMs)
{
    QByteArray frame;
    if (!BuildCommandFrame(payload, frame)) {
        // Nothing went out, so nothing may wait for a reply.
        EndExchange();
        form_.Prompts().message(form_.Texts().InternalErrorMsg);
        return false;
    }
    // Whatever came before the request (a late reply to one that timed out) is not its answer.
    DiscardReceived();
    // A controller request: no radar reply is awaited any more.
    form_.RadarUnit().State().AwaitedRadarReply = 0;
    WritePort(frame);
    SetAwaitedReply(awaitedReply);
    if (intervalMs > 0)
        form_.TimeOut.setInterval(intervalMs);
    form_.TimeOut.setEnabled(true);
    form_.SetStatusText(form_.Texts().StatusProgress);
    return true;
}

void ControllerLink::NoAnswer()
{
    ResetTimeout();
    form_.SetStatusText(form_.Texts().StatusTimeout);
    // A probe of the stored port or of the port dialog went unanswered: the
    // search is over, and a later 'y' answers nothing.
    form_.Connection().PortSearchActive = false;
    form_.RadarUnit().State().RadarPageRetries = 0;
    form_.Connection().BootloaderWaiting = false;
    form_.Firmware().RadarFirmwareMode = false;
    form_.RxTimer.setInterval(form_.Connection().RxIntervalNormal);
    form_.Progress().Close();
    // An upload that the search found ends with the window it showed in.
    form_.ControllerUpdate().EndControllerUpload();
    if (MemoryReadForm->DumpActive)
        MemoryReadForm->EndDump();
    EndChainAfterTimeout();
    form_.Connection().ClockFormOpen = false;
    form_.Prompts().message(form_.Texts().PopupTimeout);
    form_.Progress().SetLabel(form_.Statistics().State().SavedProgressLabel);
    form_.WriteLog(QStringLiteral("Communication timeout.\r\n"));
}

void ControllerLink::BeginUserExchange()
{
    // The deferred command is no part of the exchange before: it waits its turn.
    const int32_t deferred = exchange_.PendingRadarCommand;
    const bool waiting = form_.ParancsTimer.Enabled();
    EndExchange();
    exchange_.PendingRadarCommand = deferred;
    form_.ParancsTimer.setEnabled(waiting);
}

void ControllerLink::EndHandedOverChain(bool ready)
{
    const ReplyCallback callback = std::exchange(exchange_.OnChainEnd, nullptr);
    if (!callback)
        return;
    callback();
    if (ready)
        form_.ShowInfoPopup(form_.Texts().PopupFinish);
}

void ControllerLink::EndExchange()
{
    exchange_.clear();
    form_.ParancsTimer.setEnabled(false);
    form_.RadarUnit().State().AwaitedRadarReply = 0;
    form_.RadarUnit().State().RadarVarSetSent = 0;
    form_.Statistics().State().LastPageReply.clear();
    if (TimeForm)
        TimeForm->ForgetPendingRequests();
    // No operation outlives the exchange that ended it.
    SetLineHolder(LineOperation::None);
}

void ControllerLink::TakeLine(LineOperation operation)
{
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
    form_.LineHolderChanged();
}

bool ControllerLink::RefuseWhileLineHeld()
{
    if (!line_.held())
        return false;
    // Every long operation awaits a reply or a prompt while it runs; a line held with
    // nothing awaited is left over from an end that did not give it back.
    if (!ReplyAwaited()) {
        form_.WriteLog(QStringLiteral("The line was held with nothing awaited; given back.\r\n"));
        SetLineHolder(LineOperation::None);
        return false;
    }
    Services::prompter().message(LineBusyText(), {}, Prompter::Icon::Warning);
    return true;
}

bool ControllerLink::AbortLineOperation()
{
    if (line_.holder() != LineOperation::MemoryDump)
        return false;
    MemoryReadForm->AbortDump();
    return true;
}

QString ControllerLink::LineBusyText() const
{
    const MainFormTexts& texts = form_.Texts();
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
