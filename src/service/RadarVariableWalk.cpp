// The radar's variables: the read-all and reset walks over ten of them, one
// request per reply, and the single requests of TRazovudSetVarForm. Replies
// come from the radar reply processor inside the receive tick.
#include "app/MainForm.h"

#include "app/MainFormTexts.h"
#include "app/OperationProgress.h"
#include "app/Services.h"
#include "link/ControllerLink.h"
#include "service/RadarCodes.h"
#include "service/RadarUnitLink.h"
#include "service/RadarVariableWalk.h"
#include "service/RadarVariables.h"

namespace {

// Refusals of one item after which the walk skips it.
constexpr int MaxVarRefusals = 5;

// An acknowledge names nothing: what came before the request (a doubled reply, the
// answer behind a refusal) must not be taken for its answer.
void sendVariableCommand(TMainForm& form, QByteArrayView payload, uint8_t awaitedReply)
{
    form.Link().DiscardReceived();
    form.RadarUnit().SendRadarCommand(payload, awaitedReply, RadarReplyTag, 0);
}

} // namespace

bool RadarVariableWalk::SendRadarVarSet(const QString& name, const QString& value)
{
    const auto payload = radarVariableSetPayload(name, value);
    if (!payload)
        return false;
    sendVariableCommand(form_, *payload, RadarReply::Acknowledge);
    form_.RadarUnit().State().RadarVarSetSent = 1;
    return true;
}

bool RadarVariableWalk::SendRadarVarGet(const QString& name)
{
    const auto payload = radarVariableGetPayload(name);
    if (!payload)
        return false;
    sendVariableCommand(form_, *payload, RadarReply::Variable);
    form_.RadarUnit().State().RadarVarAsked = QString::fromLatin1(payload->sliced(2, 2));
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
    const auto size = static_cast<int32_t>(form_.RadarUnit().State().RadarVarQueue.size());
    if (error) {
        form_.RadarUnit().State().RadarVarIndex = std::max(0, form_.RadarUnit().State().RadarVarIndex - 1);
        if (++form_.RadarUnit().State().RadarVarRetries > MaxVarRefusals) {
            form_.RadarUnit().State().RadarVarRetries = 0;
            if (form_.RadarUnit().State().RadarVarIndex < size)
                form_.RadarUnit().State().RadarVarSkipped
                    << form_.RadarUnit().State().RadarVarQueue[static_cast<size_t>(form_.RadarUnit().State().RadarVarIndex)].Name;
            ++form_.RadarUnit().State().RadarVarIndex;
        }
    } else {
        // Refusals count per item: a later item starts afresh.
        form_.RadarUnit().State().RadarVarRetries = 0;
    }
    while (form_.RadarUnit().State().RadarVarIndex < size) {
        const RadarVarItem& item = form_.RadarUnit().State().RadarVarQueue[static_cast<size_t>(form_.RadarUnit().State().RadarVarIndex)];
        ++form_.RadarUnit().State().RadarVarIndex;
        if (set ? SendRadarVarSet(item.Name, item.Value) : SendRadarVarGet(item.Name))
            return true;
        // A default from the language file that is no number: nothing to send.
        form_.WriteLog(QStringLiteral("Radar variable %1: value \"%2\" cannot be sent\r\n").arg(item.Name, item.Value));
        form_.RadarUnit().State().RadarVarSkipped << item.Name;
    }
    form_.RadarUnit().State().RadarVarRetries = 0;
    return false;
}

void RadarVariableWalk::StartRadarVarWalk(bool set)
{
    form_.Link().BeginUserExchange();
    form_.Link().TakeLine(LineOperation::RadarVariables);
    form_.RadarUnit().State().RadarVarQueue.clear();
    for (size_t i = 0; i < RadarVariableNames.size(); ++i)
        form_.RadarUnit().State().RadarVarQueue.push_back(
            {QString::fromLatin1(RadarVariableNames[i]),
             set ? form_.Texts().RadarVarDefaults[i] : QStringLiteral("---")});
    form_.RadarUnit().State().RadarVarIndex = 0;
    form_.RadarUnit().State().RadarVarRetries = 0;
    form_.RadarUnit().State().RadarVarSkipped.clear();
    form_.RadarUnit().State().RadarVarSetSent = 0;
    // A walk owns the replies: a dialog request that timed out left its state behind.
    form_.RadarUnit().State().RadarVarState = set ? RadarVarIdle : RadarVarReadAll;
    form_.RadarUnit().State().RadarReplyText.clear();
    form_.Progress().ShowTemporaryCaption(set ? form_.Texts().CaptionRazovudVarSet : form_.Texts().CaptionRazovudVarGet);
    form_.Progress().Show();
    if (!SendNextRadarVarStep(false, set))
        FinishRadarVarWalk(set);
}

void RadarVariableWalk::FinishRadarVarWalk(bool set)
{
    form_.Link().GiveBackLine(LineOperation::RadarVariables);
    form_.SetStatusText(form_.Texts().StatusFinish);
    form_.Progress().Close();
    const QString skipped = form_.RadarUnit().State().RadarVarSkipped.isEmpty()
                                ? QString()
                                : form_.Texts().RazovudVarRefused + QLatin1Char(' ') +
                                      form_.RadarUnit().State().RadarVarSkipped.join(QStringLiteral(", "));
    form_.RadarUnit().State().RadarVarSkipped.clear();
    if (set) {
        form_.Prompts().message(skipped.isEmpty() ? form_.Texts().RazovudVarSetOk : skipped);
        return;
    }
    QString text = form_.RadarUnit().State().RadarReplyText + skipped;
    form_.RadarUnit().State().RadarReplyText.clear();
    form_.Prompts().message(text.isEmpty() ? form_.Texts().RazovudVarGetError : text);
}

void TMainForm::MenuRazovudRadarSettingsClick()
{
    if (!Services::prompter().askYesNo(Texts().RadarSettingsConfirm, {}, Prompter::Icon::Warning,
                                       Prompter::Default::No))
        return;
    RadarVariables().StartRadarVarWalk(true);
}

void TMainForm::MenuRazovudRadarSettingsReadClick()
{
    RadarVariables().StartRadarVarWalk(false);
}

void RadarVariableWalk::RadarVarDialogDone(bool ok)
{
    form_.SetStatusText(form_.Texts().StatusFinish);
    form_.Progress().Close();
    const ReplyCallback onAck = std::exchange(form_.Link().Exchange().OnAck, nullptr);
    const ReplyCallback onFail = std::exchange(form_.Link().Exchange().OnFail, nullptr);
    const ReplyCallback call = ok ? onAck : onFail;
    if (!call)
        return;
    call();
    form_.ShowInfoPopup(form_.Texts().PopupFinish);
}

void RadarVariableWalk::RadarVariableReply(QByteArrayView payload)
{
    const auto code = static_cast<uint8_t>(payload[0]);
    // A reply whose request timed out, or that nothing asked for, changes nothing.
    // An acknowledge in place of a variable is the radar refusing the read.
    const bool readRefused = code == RadarReply::Acknowledge && form_.RadarUnit().State().AwaitedRadarReply == RadarReply::Variable;
    const RadarVariableValue value = parseRadarVariableReply(payload);
    // A value answers only the read of its name: a doubled or late one of the item
    // before must not move the walk on.
    const bool otherName = code == RadarReply::Variable && value.name != form_.RadarUnit().State().RadarVarAsked;
    if (!form_.TimeOut.Enabled() || form_.Link().AwaitedReply() != RadarReplyTag ||
        (form_.RadarUnit().State().AwaitedRadarReply != code && !readRefused) || otherName) {
        form_.WriteLog(QStringLiteral("Radar variable reply 0x%1%2 not awaited, dropped\r\n")
                           .arg(code, 2, 16, QLatin1Char('0'))
                           .arg(value.name.isEmpty() ? QString() : QLatin1Char(' ') + value.name));
        return;
    }
    form_.TimeOut.setEnabled(false);
    form_.RadarUnit().State().AwaitedRadarReply = 0;
    form_.RadarUnit().State().RadarVarAsked.clear();
    const bool dialog = form_.RadarUnit().State().RadarVarState == RadarVarGet || form_.RadarUnit().State().RadarVarState == RadarVarSet;

    if (readRefused) {
        form_.WriteLog(QStringLiteral("Radar variable read refused\r\n"));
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
            form_.RadarUnit().State().RadarReplyText += QStringLiteral("%1: %2\n").arg(value.name).arg(value.value);
        if (dialog) {
            RadarVarDialogDone(value.ok);
            return;
        }
        if (!SendNextRadarVarGet(!value.ok))
            FinishRadarVarWalk(false);
        return;
    }

    const bool refused = payload.size() < 2 || static_cast<uint8_t>(payload[1]) == RadarReply::StatusError;
    form_.RadarUnit().State().RadarVarSetSent = 0;
    if (dialog) {
        RadarVarDialogDone(!refused);
        return;
    }
    if (!SendNextRadarVarSet(refused))
        FinishRadarVarWalk(true);
}
