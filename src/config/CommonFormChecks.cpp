// The general-parameters dialog: the checks of its fields, on leaving an edit
// and before a write.
#include "config/CommonForm.h"

#include "app/HandlerGuard.h"
#include "app/MainForm.h"
#include "app/MainFormTexts.h"
#include "app/Services.h"
#include "config/CommonFormParts.h"
#include "config/GeneralParameterBlock.h"
#include "config/ParameterRules.h"
#include "config/RadioGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <functional>
#include <vector>

using namespace CommonFormParts;

namespace {

// False when the value was refused (after its messages).
bool checkIntensityEdit(QLineEdit* edit, ParameterRules::IntensityEdit left, const QLineEdit* other)
{
    // The rules return the messages to show and the text the edit should hold, which may be a
    // corrected value. Every message is shown before the edit changes. A value corrected without
    // any message still counts as accepted.
    const ParameterRules::IntensityCheck check = ParameterRules::CheckIntensity(left, edit->text(), other->text());
    for (const QString& message : check.Messages)
        Services::prompter().message(message);
    // The text is written back only when the rules changed it, so an unchanged value does not go
    // through a needless setText.
    if (check.Text != edit->text())
        edit->setText(check.Text);
    return check.Messages.isEmpty();
}

} // namespace

// Only a focus-out whose reason is neither a window change nor a popup runs an edit's exit
// handler. The event is always passed on, so the edits still get their own focus-out handling.
bool TCommonForm::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving an edit for another control of the dialog, as the user does; a
    // box or another window taking the focus is not leaving it.
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // Each watched edit has exactly one handler. Since the edits are distinct objects, at
            // most one entry matches.
            const std::pair<QObject*, void (TCommonForm::*)()> exits[] = {
                {EditIdentify, &TCommonForm::EditIdentifyExit},     {EditIntensityMax, &TCommonForm::EditIntensityMaxExit},
                {EditIntensityMin, &TCommonForm::EditIntensityMinExit}, {EditSpeedMin, &TCommonForm::EditSpeedMinExit},
                {EditSpeedLimit, &TCommonForm::EditSpeedLimitExit}, {EditSpeedFlash, &TCommonForm::EditSpeedFlashExit},
                {EditSpeedMax, &TCommonForm::EditSpeedMaxExit},     {EditSlowDown, &TCommonForm::EditSlowDownExit},
                {EditDotFlash, &TCommonForm::EditDotFlashExit}};
            for (const auto& [edit, handler] : exits) {
                // A structured binding cannot be captured directly before C++20, so the
                // init-capture copies the member pointer into the lambda.
                if (watched == edit)
                    runGuarded([this, handler = handler] { (this->*handler)(); });
            }
        }
    }
    return TForm::eventFilter(watched, event);
}

// The checks also run while the dialog is hidden, during a Write from code. Focus is only pulled
// back when the dialog can show it. With OtherFocusReason, the edit losing focus gets a focus-out
// that eventFilter treats as leaving.
void TCommonForm::focusEdit(QLineEdit* edit)
{
    if (isVisible())
        edit->setFocus(Qt::OtherFocusReason);
}

// The order is fixed. First, all six speed edits must parse and fit a byte; these are hard
// refusals. Then one order fault is found. Dmax below Dmin is refused outright. The other faults
// ask Yes/No, and Yes goes on. For a write only, a demo warning and the erase question follow.
bool TCommonForm::CheckParameterOrder(bool forAdd)
{
    Prompter& prompter = Services::prompter();
    QLineEdit* const speedEdits[] = {EditSpeedMin, EditSpeedMax, EditSpeedLimit, EditSlowDown, EditSpeedFlash, EditDotFlash};
    for (QLineEdit* edit : speedEdits) {
        // Returning at the first bad edit means only that edit's error is shown and focused.
        const std::optional<int> value = editInt(edit);
        if (!value) {
            prompter.message(MainForm->Texts().NotAnInteger.arg(edit->text()), {},
                             Prompter::Icon::Error);
            return false;
        }
        // Before any question: a Yes must not send a value its byte cannot hold.
        if (!ParameterRules::FitsByte(*value)) {
            prompter.message(LabelDotFlashError);
            focusEdit(edit);
            return false;
        }
    }
    // Dereferencing is sound here because the loop above proved every one of these six edits
    // parses.
    ParameterRules::Speeds s;
    s.Min = *editInt(EditSpeedMin);
    s.Max = *editInt(EditSpeedMax);
    s.Limit = *editInt(EditSpeedLimit);
    s.SlowDown = *editInt(EditSlowDown);
    s.Flash = *editInt(EditSpeedFlash);
    s.DotFlash = *editInt(EditDotFlash);
    using Fault = ParameterRules::OrderFault;
    const Fault fault = ParameterRules::FindOrderFault(s, SpeedCeiling);
    QLineEdit* focus = nullptr;
    switch (fault) {
    case Fault::MaxBelowMin:
        // The labels' trailing colons are removed, so the message reads like "Display on (Dmin) <
        // Display upper limit (Dmax)". No edit is focused and no question is asked.
        prompter.message(withoutColon(LabelSpeedMin->text()) + QStringLiteral(" < ") + withoutColon(LabelSpeedMax->text()));
        return false;
    // Each of these faults names the edit to return to, then shares the single question below.
    case Fault::LimitBelowMin: focus = EditSpeedMin; break;
    case Fault::LimitAboveFlash: focus = EditSpeedLimit; break;
    case Fault::FlashAboveMax: focus = EditSpeedFlash; break;
    case Fault::ToleranceTooHigh: focus = EditSlowDown; break;
    case Fault::DotFlashOutOfRange:
        // The auxiliary flash gets its own question, with No as the default. Enter therefore
        // refuses, and focus goes back to the flash edit.
        if (!prompter.askYesNo(OrderWarning + QStringLiteral("\r\n\r\n") + LabelDotFlashError + QStringLiteral("."),
                               CommonDataWarning, Prompter::Icon::Warning, Prompter::Default::No)) {
            focusEdit(EditDotFlash);
            return false;
        }
        break;
    case Fault::None: break;
    }
    // The question is asked only for the four faults that set focus. None and an answered
    // DotFlashOutOfRange leave it null.
    if (focus &&
        !prompter.askYesNo(OrderWarning + QStringLiteral("\r\n") + OrderWarning2, {}, Prompter::Icon::Warning,
                           Prompter::Default::No)) {
        focusEdit(focus);
        return false;
    }
    // Adding items stops after the order checks, so it never shows the demo warning or the erase
    // question.
    if (forAdd)
        return true;
    // A leading space only warns; it never refuses the write.
    if (EditIdentify->text().startsWith(QLatin1Char(' ')))
        prompter.message(ModeSelect->currentIndex() == 0 ? DemoMode0 : MainForm->Texts().DemoMode, {},
                         Prompter::Icon::Warning);
    // While the unit group's Tag is non-zero, the write depends on the erase answer. FormCreate
    // clears the Tag.
    if (RadioUnit->Tag != 0)
        return prompter.askYesNo(MainForm->Texts().FullEraseConfirm, {}, Prompter::Icon::Warning,
                                 Prompter::Default::No);
    return true;
}

void TCommonForm::EditIntensityMaxExit()
{
    checkIntensityEdit(EditIntensityMax, ParameterRules::IntensityEdit::Max, EditIntensityMin);
}

void TCommonForm::EditIntensityMinExit()
{
    checkIntensityEdit(EditIntensityMin, ParameterRules::IntensityEdit::Min, EditIntensityMax);
}

// A value that is not an integer, or is negative, becomes "0". One above SpeedCeiling becomes the
// ceiling: with the 199 set in FormCreate, 250 becomes "199". Both cases show the message and
// refocus. The mode table header is refreshed on every path.
bool TCommonForm::checkSpeedEdit(QLineEdit* edit)
{
    const std::optional<int> value = editInt(edit);
    bool accepted = true;
    if (!value || *value < 0) {
        Services::prompter().message(LabelDotFlashError);
        edit->setText(QStringLiteral("0"));
        focusEdit(edit);
        accepted = false;
    } else if (*value > SpeedCeiling) {
        Services::prompter().message(LabelDotFlashError);
        edit->setText(QString::number(SpeedCeiling));
        focusEdit(edit);
        accepted = false;
    }
    UpdateModeTableHeader();
    return accepted;
}

void TCommonForm::EditSpeedMinExit() { checkSpeedEdit(EditSpeedMin); }
void TCommonForm::EditSpeedLimitExit() { checkSpeedEdit(EditSpeedLimit); }
void TCommonForm::EditSpeedFlashExit() { checkSpeedEdit(EditSpeedFlash); }
void TCommonForm::EditSpeedMaxExit() { checkSpeedEdit(EditSpeedMax); }
void TCommonForm::EditSlowDownExit() { checkSpeedEdit(EditSlowDown); }

// Unlike the speeds, a value above the ceiling may be the blinking code. That value switches the
// checkbox on instead of being clamped.
void TCommonForm::EditDotFlashExit()
{
    const std::optional<int> value = editInt(EditDotFlash);
    if (!value || *value < 0) {
        Services::prompter().message(LabelDotFlashError);
        EditDotFlash->setText(QStringLiteral("0"));
        focusEdit(EditDotFlash);
        return;
    }
    // From 0 up to the ceiling, the value is accepted silently and the checkbox is left as it is.
    if (*value <= SpeedCeiling)
        return;
    if (*value == GeneralParameterBlock::DotFlashBlinking) {
        EditDotFlash->setText(QString::number(GeneralParameterBlock::DotFlashBlinking));
        EditDotFlash->setEnabled(false);
        // The toggled signal is not blocked here. If the state changes, CheckDotFlashClick runs
        // and writes the same blinking text, so the result agrees.
        CheckDotFlash->setChecked(true);
        if (isVisible())
            CheckDotFlash->setFocus(Qt::OtherFocusReason);
        return;
    }
    Services::prompter().message(LabelDotFlashError);
    // If the box was checked, unchecking it fires CheckDotFlashClick, which already writes the
    // ceiling. The text is still set below for the case where the box was already unchecked.
    CheckDotFlash->setChecked(false);
    EditDotFlash->setEnabled(true);
    EditDotFlash->setText(QString::number(SpeedCeiling));
    focusEdit(EditDotFlash);
}

// The identification and the auxiliary flash are not checked here. The flash gets its own question
// in CheckParameterOrder, and the identification only warns when its edit is left.
bool TCommonForm::CheckEditsForWrite()
{
    // A write by Enter, a shortcut or a screen reader's action leaves no edit, so
    // no leaving check has run for what was typed last.
    using Check = std::pair<QLineEdit*, std::function<bool()>>;
    std::vector<Check> checks = {
        {EditIntensityMax,
         [this] { return checkIntensityEdit(EditIntensityMax, ParameterRules::IntensityEdit::Max, EditIntensityMin); }},
        {EditIntensityMin,
         [this] { return checkIntensityEdit(EditIntensityMin, ParameterRules::IntensityEdit::Min, EditIntensityMax); }},
        {EditSpeedMin, [this] { return checkSpeedEdit(EditSpeedMin); }},
        {EditSpeedLimit, [this] { return checkSpeedEdit(EditSpeedLimit); }},
        {EditSpeedFlash, [this] { return checkSpeedEdit(EditSpeedFlash); }},
        {EditSpeedMax, [this] { return checkSpeedEdit(EditSpeedMax); }},
        {EditSlowDown, [this] { return checkSpeedEdit(EditSlowDown); }}};
    // The auxiliary flash keeps its own question at Write (CheckParameterOrder): a value
    // above the ceiling may be sent when the user says so.
    // The edit being typed in first: checking the other intensity against it
    // first would rewrite the value the user did not touch.
    const QWidget* focused = focusWidget();
    // stable_partition moves only the focused edit's check to the front and keeps the others in
    // order. With focus in the minimum intensity, Min is checked before Max.
    std::stable_partition(checks.begin(), checks.end(), [focused](const Check& c) { return c.first == focused; });
    // Every check runs, so one press leaves a consistent dialog behind.
    bool accepted = true;
    for (const Check& check : checks)
        accepted = check.second() && accepted;
    return accepted;
}

// Unchecking never restores an earlier value. The edit always gets the ceiling, 199 after
// FormCreate.
void TCommonForm::CheckDotFlashClick()
{
    if (CheckDotFlash->isChecked()) {
        EditDotFlash->setText(QString::number(GeneralParameterBlock::DotFlashBlinking));
        EditDotFlash->setEnabled(false);
    } else {
        EditDotFlash->setText(QString::number(SpeedCeiling));
        EditDotFlash->setEnabled(true);
    }
}

// A value read from the sign is shown as it is. 120 gives an unchecked box, an enabled edit and
// "120"; the blinking code gives a checked box and a disabled edit.
void TCommonForm::SetDotFlash(uint8_t value)
{
    const bool blinking = value == GeneralParameterBlock::DotFlashBlinking;
    {
        // The box changed by code must not put its own text into the edit.
        const QSignalBlocker quiet(CheckDotFlash);
        CheckDotFlash->setChecked(blinking);
    }
    EditDotFlash->setEnabled(!blinking);
    // Set after the box so that nothing clamps it. Without the blocker, CheckDotFlashClick would
    // have replaced it with the ceiling or the blinking code.
    EditDotFlash->setText(QString::number(value));
}

// One message is shown per forbidden character found, so a character that occurs twice is reported
// twice. The text itself is never changed and nothing is refused.
void TCommonForm::EditIdentifyExit()
{
    const QString& forbidden = ParameterRules::ForbiddenCharacters();
    // Left as shown, its text is the sign's: the codes shown for its control characters are none of its characters.
    const QString text = IdentificationRead.IsShownBy(EditIdentify->text()) ? IdentificationRead.Text()
                                                                            : EditIdentify->text();
    for (const QChar c : text) {
        if (forbidden.contains(c))
            Services::prompter().message(MainForm->Texts().NoUseSpecChar + c);
    }
}
