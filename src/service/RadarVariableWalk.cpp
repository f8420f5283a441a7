// The radar's variables: the read-all and reset walks over ten of them, one
// request per reply, and the single requests of TRazovudSetVarForm. Replies
// come from the radar reply processor inside the receive tick.
#include "service/RadarVariableWalk.h"

#include "app/DeferredPrompts.h"
#include "app/MainFormTexts.h"
#include "app/OperationProgress.h"
#include "app/ReportSink.h"
#include "app/VclTimer.h"
#include "link/CommandCodes.h"
#include "link/ConnectionState.h"
#include "link/ControllerLink.h"
#include "link/Exchange.h"
#include "service/RadarCodes.h"
#include "service/RadarUnitLink.h"
#include "service/RadarVariables.h"

#include <algorithm>
#include <utility>

namespace {

// Refusals of one item after which the walk skips it.
constexpr int MaxVarRefusals = 5;
// Each variable request waits this long, whatever the exchange before it left in force
// (5 s after a multi-page download).
constexpr int VariableTimeoutMs = DefaultTimeoutMs;

} // namespace

RadarVariableWalk::RadarVariableWalk(ReportSink& report, ControllerLink& link, RadarUnitLink& radarUnit,
                                     ConnectionState& connection)
    : report_(report),
      link_(link),
      radarUnit_(radarUnit),
      connection_(connection)
{
}

RadarState& RadarVariableWalk::radar()
{
    return radarUnit_.State();
}

const RadarState& RadarVariableWalk::radar() const
{
    return radarUnit_.State();
}

// What came before the first request (a late reply of an earlier exchange) must not be taken
// for its answer. Behind the first write of a reset walk since the line was last quiet, what
// has come is counted as it is taken, never dropped unseen: a copy taken for a write shows
// only as one answer too many.
bool RadarVariableWalk::sendCommand(LineOperation operation, QByteArrayView payload, uint8_t awaitedReply, bool discard)
{
    Exchange request = RadarUnitLink::RadarRequest(operation, payload, awaitedReply, RadarReplyTag, VariableTimeoutMs);
    if (operation == LineOperation::RadarVariables && walkStarting_)
        request.TakingLine();
    // Refused, it leaves what the holder receives alone. A walk starts on a free line.
    if (!request.TakesLine && !link_.MayRequest(operation, payload))
        return false;
    if (discard)
        link_.DiscardReceived();
    return radarUnit_.SendRadarCommand(request);
}

bool RadarVariableWalk::ResetWalkRunning() const
{
    // The read-all walk marks its state; the reset walk leaves it idle (a dialog's request holds no line).
    return link_.LineHolder() == LineOperation::RadarVariables && radar().RadarVarState == RadarVarIdle;
}

bool RadarVariableWalk::SendRadarVarSet(const QString& name, const QString& value, LineOperation operation)
{
    const auto payload = radarVariableSetPayload(name, value);
    const bool counted = operation == LineOperation::RadarVariables && radar().RadarVarAnswers.Requests() > 0;
    if (!payload || !sendCommand(operation, *payload, RadarReply::Acknowledge, !counted))
        return false;
    radar().RadarVarSetSent = 1;
    return true;
}

bool RadarVariableWalk::SendRadarVarGet(const QString& name, LineOperation operation)
{
    const auto payload = radarVariableGetPayload(name);
    if (!payload || !sendCommand(operation, *payload, RadarReply::Variable))
        return false;
    radar().RadarVarAsked = QString::fromLatin1(payload->sliced(2, 2));
    return true;
}

bool RadarVariableWalk::SendNextRadarVarSet(bool error)
{
    return SendNextRadarVarStep(error, true);
}

bool RadarVariableWalk::SendNextRadarVarGet(bool error)
{
    return SendNextRadarVarStep(error, false);
}

bool RadarVariableWalk::SendNextRadarVarStep(bool error, bool set)
{
    StepRadarVarWalk(error);
    if (SendRadarVarItems(set))
        return true;
    radar().RadarVarRetries = 0;
    return false;
}

void RadarVariableWalk::StepRadarVarWalk(bool error)
{
    const auto size = static_cast<int32_t>(radar().RadarVarQueue.size());
    if (error) {
        radar().RadarVarIndex = std::max(0, radar().RadarVarIndex - 1);
        if (++radar().RadarVarRetries > MaxVarRefusals) {
            radar().RadarVarRetries = 0;
            if (radar().RadarVarIndex < size)
                radar().RadarVarSkipped << radar().RadarVarQueue[static_cast<size_t>(radar().RadarVarIndex)].Name;
            ++radar().RadarVarIndex;
        }
    } else {
        // Refusals count per item: a later item starts afresh.
        radar().RadarVarRetries = 0;
    }
}

bool RadarVariableWalk::SendRadarVarItems(bool set)
{
    const auto size = static_cast<int32_t>(radar().RadarVarQueue.size());
    while (radar().RadarVarIndex < size) {
        const RadarVarItem& item = radar().RadarVarQueue[static_cast<size_t>(radar().RadarVarIndex)];
        const RadarVarStep step{radar().RadarVarIndex, radar().RadarVarRetries, radar().RadarVarSkipped.size()};
        ++radar().RadarVarIndex;
        if (set ? SendRadarVarSet(item.Name, item.Value, LineOperation::RadarVariables)
                : SendRadarVarGet(item.Name, LineOperation::RadarVariables)) {
            if (set)
                radar().RadarVarAnswers.Sent(step);
            return true;
        }
        // A default from the language file that is no number: nothing to send.
        report_.WriteLog(
            QStringLiteral("Radar variable %1: value \"%2\" cannot be sent\r\n").arg(item.Name, item.Value));
        radar().RadarVarSkipped << item.Name;
    }
    return false;
}

void RadarVariableWalk::StartRadarVarWalk(bool set)
{
    if (!link_.BeginUserExchange())
        return;
    radar().RadarVarQueue.clear();
    for (size_t i = 0; i < RadarVariableNames.size(); ++i)
        radar().RadarVarQueue.push_back(
            {QString::fromLatin1(RadarVariableNames[i]),
             set ? report_.Texts().RadarVarDefaults[i] : QStringLiteral("---")});
    radar().RadarVarIndex = 0;
    radar().RadarVarRetries = 0;
    radar().RadarVarSkipped.clear();
    radar().RadarVarSetSent = 0;
    radar().RadarVarAnswers = {};
    // A walk owns the replies: a dialog request that timed out left its state behind.
    radar().RadarVarState = set ? RadarVarIdle : RadarVarReadAll;
    radar().RadarReplyText.clear();
    report_.Progress().ShowTemporaryCaption(set ? report_.Texts().CaptionRazovudVarSet
                                                : report_.Texts().CaptionRazovudVarGet);
    report_.Progress().Show();
    // Its first request takes the line.
    walkStarting_ = true;
    const bool sent = SendNextRadarVarStep(false, set);
    walkStarting_ = false;
    if (!sent)
        FinishRadarVarWalk(set);
}

void RadarVariableWalk::FinishRadarVarWalk(bool set)
{
    link_.GiveBackLine(LineOperation::RadarVariables);
    report_.SetStatusText(report_.Texts().StatusFinish);
    report_.Progress().Close();
    const QString skipped = radar().RadarVarSkipped.isEmpty()
                                ? QString()
                                : report_.Texts().RazovudVarRefused + QLatin1Char(' ') +
                                      radar().RadarVarSkipped.join(QStringLiteral(", "));
    radar().RadarVarSkipped.clear();
    if (set) {
        report_.Prompts().message(skipped.isEmpty() ? report_.Texts().RazovudVarSetOk : skipped);
        return;
    }
    QString text = radar().RadarReplyText + skipped;
    radar().RadarReplyText.clear();
    report_.Prompts().message(text.isEmpty() ? report_.Texts().RazovudVarGetError : text);
}

void RadarVariableWalk::RadarVarDialogDone(bool ok)
{
    report_.SetStatusText(report_.Texts().StatusFinish);
    report_.Progress().Close();
    const ReplyCallback onAck = std::exchange(link_.Exchange().OnAck, nullptr);
    const ReplyCallback onFail = std::exchange(link_.Exchange().OnFail, nullptr);
    const ReplyCallback call = ok ? onAck : onFail;
    if (!call)
        return;
    call();
    report_.ShowInfoPopup(report_.Texts().PopupFinish);
}

void RadarVariableWalk::RadarVariableReply(QByteArrayView payload)
{
    const auto code = static_cast<uint8_t>(payload[0]);
    // A reply whose request timed out, or that nothing asked for, changes nothing.
    // An acknowledge in place of a variable is the radar refusing the read.
    const bool readRefused = code == RadarReply::Acknowledge && radar().AwaitedRadarReply == RadarReply::Variable;
    const RadarVariableValue value = parseRadarVariableReply(payload);
    // A value answers only the read of its name: a doubled or late one of the item
    // before must not move the walk on.
    const bool otherName = code == RadarReply::Variable && value.name != radar().RadarVarAsked;
    if (!link_.WaitRunning() || link_.AwaitedReply() != RadarReplyTag ||
        (radar().AwaitedRadarReply != code && !readRefused) || otherName) {
        report_.WriteLog(QStringLiteral("Radar variable reply 0x%1%2 not awaited, dropped\r\n")
                             .arg(code, 2, 16, QLatin1Char('0'))
                             .arg(value.name.isEmpty() ? QString() : QLatin1Char(' ') + value.name));
        return;
    }
    // An acknowledge while the writes wait for a quiet line: counted, it answers nothing.
    if (code == RadarReply::Acknowledge && !readRefused && link_.QuietAwaited()) {
        radar().RadarVarAnswers.Answered();
        report_.WriteLog(QStringLiteral("Radar variable acknowledge while the writes wait, counted\r\n"));
        return;
    }
    link_.Answered();
    radar().AwaitedRadarReply = 0;
    radar().RadarVarAsked.clear();
    const bool dialog = radar().RadarVarState == RadarVarGet || radar().RadarVarState == RadarVarSet;

    if (readRefused) {
        report_.WriteLog(QStringLiteral("Radar variable read refused\r\n"));
        if (dialog) {
            RadarVarDialogDone(false);
            return;
        }
        if (!SendNextRadarVarGet(true))
            FinishRadarVarWalk(false);
        return;
    }
    if (code == RadarReply::Variable) {
        if (value.ok)
            radar().RadarReplyText += QStringLiteral("%1: %2\n").arg(value.name).arg(value.value);
        if (dialog) {
            RadarVarDialogDone(value.ok);
            return;
        }
        if (!SendNextRadarVarGet(!value.ok))
            FinishRadarVarWalk(false);
        return;
    }

    const bool refused = payload.size() < 2 || static_cast<uint8_t>(payload[1]) == RadarReply::StatusError;
    radar().RadarVarSetSent = 0;
    if (dialog) {
        if (refused)
            RadarVarDialogDone(false);
        else
            SettleWrites();
        return;
    }
    radar().RadarVarAnswers.Answered();
    StepRadarVarWalk(refused);
    // Bytes already there behind the answer taken may be one answer more than the writes (a
    // doubled answer, the good one behind a refusal): the writes wait until the answers stop.
    if (!connection_.RxScanner.isEmpty() || !SendRadarVarItems(true))
        SettleWrites();
}

void RadarVariableWalk::SettleWrites()
{
    // The acknowledge names no write: the walk goes on, or is done, only once the line is
    // quiet, the answers still taken (counted) meanwhile.
    radar().AwaitedRadarReply = RadarReply::Acknowledge;
    radar().RadarVarSetSent = 1;
    link_.AwaitAgain(RadarReplyTag);
    link_.AwaitQuiet([this] { WritesSettled(); });
}

void RadarVariableWalk::WritesSettled()
{
    radar().AwaitedRadarReply = 0;
    radar().RadarVarSetSent = 0;
    if (radar().RadarVarState == RadarVarSet) {
        RadarVarDialogDone(true);
        return;
    }
    const int writes = radar().RadarVarAnswers.Requests();
    const int answers = radar().RadarVarAnswers.Answers();
    if (const auto resume = radar().RadarVarAnswers.Quiet()) {
        // A copy was taken for a write: none after the first since the line was last quiet
        // is confirmed, and they go out again.
        radar().RadarVarIndex = resume->Index;
        radar().RadarVarRetries = resume->Retries;
        radar().RadarVarSkipped = radar().RadarVarSkipped.mid(0, resume->Skipped);
        report_.WriteLog(QStringLiteral("Radar variables: %1 answers to %2 writes, written again from %3\r\n")
                             .arg(answers)
                             .arg(writes)
                             .arg(radar().RadarVarQueue[static_cast<size_t>(resume->Index)].Name));
    }
    // On from where the walk stands: the item after the last confirmed one, or the end.
    if (SendRadarVarItems(true))
        return;
    radar().RadarVarRetries = 0;
    FinishRadarVarWalk(true);
}
