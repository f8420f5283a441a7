// The radar's variables: the read-all and reset walks over ten of them, one
// request per reply, and the single requests of TRazovudSetVarForm. Replies
// come from the radar reply processor inside the receive tick.
#include "app/MainForm.h"

#include "app/MainFormTexts.h"
#include "app/Services.h"
#include "service/RadarCodes.h"
#include "service/RadarCommand.h"
#include "service/RadarState.h"
#include "service/RadarVariables.h"
#include "shell/ProgressForm.h"

namespace {

// Refusals of one item after which the walk skips it.
constexpr int MaxVarRefusals = 5;

} // namespace

// The walk's items and the dialog both go through here. The payload is sent awaiting the
// acknowledge under RadarReplyTag, and RadarVarSetSent marks a write outstanding until the reply
// handler clears it.
bool TMainForm::SendRadarVarSet(const QString& name, const QString& value)
{
    const auto payload = radarVariableSetPayload(name, value);
    if (!payload)
        return false;
    sendRadarCommand(*this, *payload, RadarReply::Acknowledge, RadarReplyTag, 0);
    Radar().RadarVarSetSent = 1;
    return true;
}

// This returns false only when the name cannot be encoded; the result of sendRadarCommand is not
// checked.
bool TMainForm::SendRadarVarGet(const QString& name)
{
    const auto payload = radarVariableGetPayload(name);
    if (!payload)
        return false;
    sendRadarCommand(*this, *payload, RadarReply::Variable, RadarReplyTag, 0);
    return true;
}

bool TMainForm::SendNextRadarVarSet(bool error)
{
    return SendNextRadarVarStep(error, true);
}

bool TMainForm::SendNextRadarVarGet(bool error)
{
    return SendNextRadarVarStep(error, false);
}

// The item in flight sits just below RadarVarIndex, so a refusal steps back one to send it again.
// For example, item 3 is sent and the index becomes 4; a refusal sets it back to 3 with 1 retry.
// The sixth refusal (retries 6 > 5) adds item 3 to the skipped list and moves on to 4.
bool TMainForm::SendNextRadarVarStep(bool error, bool set)
{
    const auto size = static_cast<int32_t>(Radar().RadarVarQueue.size());
    if (error) {
        // The floor keeps the index at zero when an error comes before any item was sent.
        Radar().RadarVarIndex = std::max(0, Radar().RadarVarIndex - 1);
        if (++Radar().RadarVarRetries > MaxVarRefusals) {
            Radar().RadarVarRetries = 0;
            // An index already at the end has no item to name, so only the index moves on.
            if (Radar().RadarVarIndex < size)
                Radar().RadarVarSkipped << Radar().RadarVarQueue[static_cast<size_t>(Radar().RadarVarIndex)].Name;
            ++Radar().RadarVarIndex;
        }
    } else {
        // Refusals count per item: a later item starts afresh.
        Radar().RadarVarRetries = 0;
    }
    while (Radar().RadarVarIndex < size) {
        const RadarVarItem& item = Radar().RadarVarQueue[static_cast<size_t>(Radar().RadarVarIndex)];
        // The index moves past the item before the send, which is what the error branch above
        // relies on.
        ++Radar().RadarVarIndex;
        if (set ? SendRadarVarSet(item.Name, item.Value) : SendRadarVarGet(item.Name))
            return true;
        // A default from the language file that is no number: nothing to send.
        WriteLog(QStringLiteral("Radar variable %1: value \"%2\" cannot be sent\r\n").arg(item.Name, item.Value));
        Radar().RadarVarSkipped << item.Name;
    }
    // The queue is exhausted and the caller finishes the walk. Retries are zeroed so that no count
    // is carried to later use.
    Radar().RadarVarRetries = 0;
    return false;
}

void TMainForm::StartRadarVarWalk(bool set)
{
    BeginUserExchange();
    Radar().RadarVarQueue.clear();
    // A read walk needs only the names, so its values are filled with "---". A set walk takes the
    // defaults from the language texts at the same index.
    for (size_t i = 0; i < RadarVariableNames.size(); ++i)
        Radar().RadarVarQueue.push_back(
            {QString::fromLatin1(RadarVariableNames[i]), set ? Texts().RadarVarDefaults[i] : QStringLiteral("---")});
    Radar().RadarVarIndex = 0;
    Radar().RadarVarRetries = 0;
    Radar().RadarVarSkipped.clear();
    Radar().RadarVarSetSent = 0;
    // A walk owns the replies: a dialog request that timed out left its state behind.
    Radar().RadarVarState = set ? RadarVarIdle : RadarVarReadAll;
    Radar().RadarReplyText.clear();
    ProgressForm->ShowTemporaryCaption(set ? Texts().CaptionRazovudVarSet : Texts().CaptionRazovudVarGet);
    ProgressForm->show();
    // When no item can be encoded, the walk ends at once and reports every name as skipped.
    if (!SendNextRadarVarStep(false, set))
        FinishRadarVarWalk(set);
}

// A set walk reports success or the skipped names. A read walk shows the collected "name: value"
// lines followed by the skipped names, or the read error when both are empty.
void TMainForm::FinishRadarVarWalk(bool set)
{
    SetStatusText(Texts().StatusFinish);
    ProgressForm->close();
    const QString skipped = Radar().RadarVarSkipped.isEmpty() ? QString()
                                                              : Texts().RazovudVarRefused + QLatin1Char(' ') +
                                                                    Radar().RadarVarSkipped.join(QStringLiteral(", "));
    Radar().RadarVarSkipped.clear();
    if (set) {
        Prompts.message(skipped.isEmpty() ? Texts().RazovudVarSetOk : skipped);
        return;
    }
    QString text = Radar().RadarReplyText + skipped;
    Radar().RadarReplyText.clear();
    Prompts.message(text.isEmpty() ? Texts().RazovudVarGetError : text);
}

void TMainForm::MenuRazovudRadarSettingsClick()
{
    // The confirmation defaults to No before the defaults are written over the radar's settings.
    if (!Services::prompter().askYesNo(Texts().RadarSettingsConfirm, {}, Prompter::Icon::Warning,
                                       Prompter::Default::No))
        return;
    StartRadarVarWalk(true);
}

void TMainForm::MenuRazovudRadarSettingsReadClick()
{
    StartRadarVarWalk(false);
}

void TMainForm::RadarVarDialogDone(bool ok)
{
    SetStatusText(Texts().StatusFinish);
    ProgressForm->close();
    // Both callbacks are taken out before either runs, so a later reply or a call made from inside
    // the callback finds none. The popup shows only when a callback ran.
    const ReplyCallback onAck = std::exchange(Exchange.OnAck, nullptr);
    const ReplyCallback onFail = std::exchange(Exchange.OnFail, nullptr);
    const ReplyCallback call = ok ? onAck : onFail;
    if (!call)
        return;
    call();
    ShowInfoPopup(Texts().PopupFinish);
}

void TMainForm::RadarVariableReply(QByteArrayView payload)
{
    const auto code = static_cast<uint8_t>(payload[0]);
    // A reply whose request timed out, or that nothing asked for, changes nothing.
    // An acknowledge in place of a variable is the radar refusing the read.
    const bool readRefused = code == RadarReply::Acknowledge && Radar().AwaitedRadarReply == RadarReply::Variable;
    // A reply counts only while the wait is running under the radar tag and the code is the one
    // awaited. The one exception is an acknowledge that refuses a read.
    if (!TimeOut.Enabled() || TimeOut.Tag != RadarReplyTag || (Radar().AwaitedRadarReply != code && !readRefused)) {
        WriteLog(QStringLiteral("Radar variable reply 0x%1 not awaited, dropped\r\n").arg(code, 2, 16, QLatin1Char('0')));
        return;
    }
    // Stopping the wait here keeps its timeout from firing for a reply that has already been
    // handled. Zeroing the awaited code makes a doubled copy fail the check above.
    TimeOut.setEnabled(false);
    Radar().AwaitedRadarReply = 0;
    const bool dialog = Radar().RadarVarState == RadarVarGet || Radar().RadarVarState == RadarVarSet;

    if (readRefused) {
        WriteLog(QStringLiteral("Radar variable read refused\r\n"));
        if (dialog) {
            RadarVarDialogDone(false);
            return;
        }
        if (!SendNextRadarVarGet(true))
            FinishRadarVarWalk(false);
        return;
    }
    // A value that does not parse adds nothing and counts as an error, so a walk sends the same
    // item again.
    if (code == RadarReply::Variable) {
        const RadarVariableValue value = parseRadarVariableReply(payload);
        if (value.ok)
            Radar().RadarReplyText += QStringLiteral("%1: %2\n").arg(value.name).arg(value.value);
        if (dialog) {
            RadarVarDialogDone(value.ok);
            return;
        }
        if (!SendNextRadarVarGet(!value.ok))
            FinishRadarVarWalk(false);
        return;
    }

    // An acknowledge without a status byte, or with the error status, is a refused write.
    const bool refused = payload.size() < 2 || static_cast<uint8_t>(payload[1]) == RadarReply::StatusError;
    Radar().RadarVarSetSent = 0;
    if (dialog) {
        RadarVarDialogDone(!refused);
        return;
    }
    // A refused write goes out again through the step-back in SendNextRadarVarStep. An accepted
    // one moves on to the next item.
    if (!SendNextRadarVarSet(refused))
        FinishRadarVarWalk(true);
}
