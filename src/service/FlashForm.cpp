/*
 * A dialog for the sign's flash outputs: the on time, the off time, the delay between them, and
 * the phase of the digits. Each time has a slider whose positions are multiples of FlashStepMs and
 * a millisecond edit, and the two are kept in step. An edit that FlashTiming::IsValid rejects
 * turns red, and TimingError then refuses the write. Showing the window, or Read, reads the block
 * at FlashTimingAddress: the times come from its bytes 2 to 4 and the phase from the sign's
 * DigitCode. Write sends the encoded times, then, through the write's completion callback, the
 * phase byte at DigitConfigAddress; a changed phase ends in the controller's software reset.
 */
#include "link/ControllerLink.h"
#include "service/FlashForm.h"

#include "app/HandlerGuard.h"
#include "app/LangTexts.h"
#include "app/MainForm.h"
#include "app/MainFormTexts.h"
#include "app/Services.h"
#include "link/Identification.h"
#include "link/SignMemory.h"
#include "link/SignState.h"
#include "link/VersionGates.h"
#include "service/ControllerFirmwareUpdate.h"
#include "service/FlashTiming.h"
#include "service/MemoryReadForm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The digit codes are kept as characters: DigitCode holds them, and the same character is written
// as the phase byte. NoAuxFlash means there is no phase to choose.
constexpr char Equiphase = '1';
constexpr char OppositePhase = '2';
constexpr char NoAuxFlash = '5';

// The red background and the "Tag" property change together; hasError reads only the property, so
// a red edit always counts as an error.
void paintEdit(QLineEdit* edit, bool error)
{
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, error ? QColor(Qt::red) : QColor(Qt::white));
    edit->setPalette(palette);
    edit->setProperty("Tag", error ? 1 : 0);
}

bool hasError(const QLineEdit* edit)
{
    return edit->property("Tag").toInt() == 1;
}

} // namespace

TFlashForm::TFlashForm(QWidget* parent)
    : TForm(parent)
{
    setWindowTitle(QStringLiteral("Outputs"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // Builds one row of caption, slider, edit and "ms" label. Each edit starts with Tag 0, so
    // hasError is false before anything is typed.
    auto makeRow = [this](QGridLayout* grid, int row, QLabel*& label, QSlider*& slider, QLineEdit*& edit,
                          QLabel*& unit, const QString& text) {
        label = new QLabel(text, this);
        slider = new QSlider(Qt::Horizontal, this);
        slider->setMinimumWidth(220);
        slider->setTickPosition(QSlider::TicksBelow);
        edit = new QLineEdit(this);
        edit->setFixedWidth(64);
        edit->setAlignment(Qt::AlignRight);
        edit->setProperty("Tag", 0);
        unit = new QLabel(QStringLiteral("ms"), this);
        label->setBuddy(edit);
        slider->setAccessibleName(text);
        grid->addWidget(label, row, 0);
        grid->addWidget(slider, row, 1);
        grid->addWidget(edit, row, 2);
        grid->addWidget(unit, row, 3);
    };
    auto* grid = new QGridLayout;
    makeRow(grid, 0, FlashOutputLabelOn, FlashTimingTabOn, FlashOnEdit, msOn, QStringLiteral("On"));
    makeRow(grid, 1, FlashOutputLabelOff, FlashTimingTabOff, FlashOffEdit, msOff, QStringLiteral("Off"));
    makeRow(grid, 2, FlashOutputLabelDiff, FlashTimingTabDiff, FlashDiffEdit, msDiff, QStringLiteral("Delay"));
    // The ranges are counted in steps of FlashStepMs, not in milliseconds. On and off run from 1
    // to 31 steps; the delay's upper bound is replaced later by updateDelayRange.
    FlashTimingTabOn->setRange(1, 31);
    FlashTimingTabOff->setRange(1, 31);
    FlashTimingTabDiff->setRange(0, 61);

    FlashGb = new QGroupBox(QStringLiteral("Phase"), this);
    FlashEquiButton = new QRadioButton(QStringLiteral("Equiphase"), FlashGb);
    FlashOppButton = new QRadioButton(QStringLiteral("Opposite"), FlashGb);
    auto* phase = new QHBoxLayout(FlashGb);
    phase->addWidget(FlashEquiButton);
    phase->addWidget(FlashOppButton);
    phase->addStretch();

    FlashResetLabel = new QLabel(QStringLiteral("The sign will be restarted."), this);
    FlashResetLabel->setWordWrap(true);

    FlashReadButton = new QPushButton(QStringLiteral("&Read"), this);
    FlashWriteButton = new QPushButton(QStringLiteral("&Write"), this);
    FlashCloseButton = new QPushButton(QStringLiteral("&Close"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FlashReadButton);
    buttons->addWidget(FlashWriteButton);
    buttons->addStretch();
    buttons->addWidget(FlashCloseButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(FlashGb);
    layout->addWidget(FlashResetLabel);
    layout->addLayout(buttons);

    // Wraps a member handler so that every signal below runs it inside runGuarded. Both phase
    // buttons share one handler, which reads which of them is checked.
    const auto guarded = [this](void (TFlashForm::*handler)()) {
        return [this, handler] { runGuarded([this, handler] { (this->*handler)(); }); };
    };
    connect(FlashTimingTabOn, &QSlider::valueChanged, this, guarded(&TFlashForm::FlashTimingTabOnChange));
    connect(FlashTimingTabOff, &QSlider::valueChanged, this, guarded(&TFlashForm::FlashTimingTabOffChange));
    connect(FlashTimingTabDiff, &QSlider::valueChanged, this, guarded(&TFlashForm::FlashTimingTabDiffChange));
    connect(FlashOnEdit, &QLineEdit::textChanged, this, guarded(&TFlashForm::FlashOnEditChange));
    connect(FlashOffEdit, &QLineEdit::textChanged, this, guarded(&TFlashForm::FlashOffEditChange));
    connect(FlashDiffEdit, &QLineEdit::textChanged, this, guarded(&TFlashForm::FlashDiffEditChange));
    connect(FlashEquiButton, &QRadioButton::clicked, this, guarded(&TFlashForm::FlashEquiButtonClick));
    connect(FlashOppButton, &QRadioButton::clicked, this, guarded(&TFlashForm::FlashEquiButtonClick));
    connect(FlashReadButton, &QPushButton::clicked, this, guarded(&TFlashForm::FlashReadButtonClick));
    connect(FlashWriteButton, &QPushButton::clicked, this, guarded(&TFlashForm::FlashWriteButtonClick));
    connect(FlashCloseButton, &QPushButton::clicked, this, guarded(&TFlashForm::FlashCloseButtonClick));
}

void TFlashForm::FormCreate()
{
    const LangTexts lang;
    lang.caption(this, QStringLiteral("FlashFormCaption"));
    lang.caption(FlashReadButton, QStringLiteral("FlashReadButton"));
    lang.caption(FlashWriteButton, QStringLiteral("FlashWriteButton"));
    lang.caption(FlashCloseButton, QStringLiteral("FlashCloseButton"));
    lang.caption(FlashGb, QStringLiteral("FlashGb"));
    lang.caption(FlashEquiButton, QStringLiteral("FlashEquiButton"));
    lang.caption(FlashOppButton, QStringLiteral("FlashOppButton"));
    lang.caption(FlashOutputLabelOn, QStringLiteral("FlashOutputLabelOn"));
    lang.caption(FlashOutputLabelOff, QStringLiteral("FlashOutputLabelOff"));
    lang.caption(FlashOutputLabelDiff, QStringLiteral("FlashOutputLabelDiff"));
    lang.caption(msOn, QStringLiteral("msOn"));
    lang.caption(msOff, QStringLiteral("msOff"));
    lang.caption(msDiff, QStringLiteral("msDiff"));
    lang.caption(FlashResetLabel, QStringLiteral("FlashResetLabel"));
    FlashConfigFirmwareNotParam = lang.text(QStringLiteral("FlashConfigFirmwareNotParam"),
                                            QStringLiteral("The firmware does not support output configuration."));
    IncorrectTimingParameterMsg =
        lang.text(QStringLiteral("IncorrectTimingParameterMsg"), QStringLiteral("Timing parameters are incorrect."));
    // A step of 0 ms or less would divide by zero in every conversion.
    FlashStepMs = lang.integer(QStringLiteral("FlashTimingBaseValue"), FlashTiming::DefaultStepMs);
    if (FlashStepMs <= 0)
        FlashStepMs = FlashTiming::DefaultStepMs;
    // The constructor named the sliders after the English captions; here they take the translated
    // label texts.
    for (auto [slider, label] : {std::pair{FlashTimingTabOn, FlashOutputLabelOn},
                                 std::pair{FlashTimingTabOff, FlashOutputLabelOff},
                                 std::pair{FlashTimingTabDiff, FlashOutputLabelDiff}})
        slider->setAccessibleName(label->text());
    ResetControls();
    adjustSize();
}

// Only a show the program itself makes, not one the window system makes (such as a restore),
// resets the controls and reads the sign again.
void TFlashForm::showEvent(QShowEvent* event)
{
    TForm::showEvent(event);
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

void TFlashForm::FormShow()
{
    ResetControls();
    ReadTiming();
}

void TFlashForm::FlashReadButtonClick()
{
    ReadTiming();
}

void TFlashForm::FlashCloseButtonClick()
{
    close();
}

bool TFlashForm::IsValidTiming(const QString& text) const
{
    return FlashTiming::IsValid(text, FlashStepMs);
}

// Puts back the defaults: on and off one step each, delay 0, equiphase, and every edit clean. The
// edit changes this causes may set TimingError, so it is cleared after the edits are painted
// clean.
void TFlashForm::ResetControls()
{
    TimingBytes.fill(0);
    FlashOnMs = FlashStepMs;
    FlashOffMs = FlashStepMs;
    FlashDelayMs = 0;
    FlashOnEdit->setText(QString::number(FlashOnMs));
    FlashOffEdit->setText(QString::number(FlashOffMs));
    FlashDiffEdit->setText(QString::number(FlashDelayMs));
    FlashEquiButton->setEnabled(true);
    FlashOppButton->setEnabled(true);
    FlashEquiButton->setChecked(true);
    FlashTimingTabOn->setValue(1);
    FlashTimingTabOff->setValue(1);
    FlashTimingTabDiff->setValue(0);
    updateDelayRange();
    TimingBytesWritten = 0;
    TimingChunk = 0;
    TimingError = false;
    for (QLineEdit* edit : {FlashOnEdit, FlashOffEdit, FlashDiffEdit})
        paintEdit(edit, false);
    PhaseByte = Equiphase;
    FlashResetLabel->hide();
    PhaseChanged = false;
}

void TFlashForm::updateDelayRange()
{
    // DelayStepsMax may come out negative; clamping it to 0 keeps the delay range from being
    // inverted.
    FlashTimingTabDiff->setRange(0, std::max(0, FlashTiming::DelayStepsMax(FlashOnMs, FlashOffMs, FlashStepMs)));
}

// While editChanged moves a slider, syncingEdit_ stops the slider writing value times step back
// into the edit, which would replace the text the user just typed.
void TFlashForm::sliderMoved(QSlider* slider, QLineEdit* edit)
{
    if (!syncingEdit_)
        edit->setText(QString::number(slider->value() * FlashStepMs));
}

// A new on or off time changes the largest delay allowed, so the delay range follows it.
void TFlashForm::FlashTimingTabOnChange()
{
    sliderMoved(FlashTimingTabOn, FlashOnEdit);
    updateDelayRange();
}

void TFlashForm::FlashTimingTabOffChange()
{
    sliderMoved(FlashTimingTabOff, FlashOffEdit);
    updateDelayRange();
}

void TFlashForm::FlashTimingTabDiffChange()
{
    sliderMoved(FlashTimingTabDiff, FlashDiffEdit);
}

// Valid text is stored and moves the slider to value / FlashStepMs. Invalid text only paints the
// edit red and keeps the last valid value in `stored`.
void TFlashForm::editChanged(QLineEdit* edit, QSlider* slider, int32_t& stored)
{
    int value = 0;
    if (FlashTiming::IsValid(edit->text(), FlashStepMs, &value)) {
        stored = value;
        paintEdit(edit, false);
        syncingEdit_ = true;
        slider->setValue(value / FlashStepMs);
        syncingEdit_ = false;
    } else {
        paintEdit(edit, true);
    }
    // One bad edit is enough to refuse the write, whichever was typed last.
    TimingError = hasError(FlashOnEdit) || hasError(FlashOffEdit) || hasError(FlashDiffEdit);
}

void TFlashForm::FlashOnEditChange()
{
    editChanged(FlashOnEdit, FlashTimingTabOn, FlashOnMs);
}

void TFlashForm::FlashOffEditChange()
{
    editChanged(FlashOffEdit, FlashTimingTabOff, FlashOffMs);
}

void TFlashForm::FlashDiffEditChange()
{
    editChanged(FlashDiffEdit, FlashTimingTabDiff, FlashDelayMs);
}

void TFlashForm::ReadTiming()
{
    // If the user exchange cannot begin, nothing is read and the controls keep their values.
    // Otherwise the completion callback passes the block to TimingRead.
    if (!MainForm->Link().BeginUserExchange())
        return;
    MainForm->Link().readMemory(FlashTimingAddress,
                                [this](const uint8_t* block, int length) { TimingRead(block, length); });
}

void TFlashForm::TimingRead(const uint8_t* block, int length)
{
    TimingBytesWritten = 0;
    TimingBytes.fill(0);
    // At most TimingBytes.size() bytes are copied, and a negative length copies none, so a short
    // or empty block leaves the rest of the bytes at zero.
    std::copy_n(block, std::clamp(length, 0, static_cast<int>(TimingBytes.size())), TimingBytes.begin());
    const int on = FlashTiming::Decode(TimingBytes[2], FlashStepMs);
    const int off = FlashTiming::Decode(TimingBytes[3], FlashStepMs);
    const int delay = FlashTiming::Decode(TimingBytes[4], FlashStepMs);
    FlashOnMs = on;
    FlashOffMs = off;
    FlashDelayMs = delay;
    // Setting a slider fires sliderMoved, which rewrites its edit from the slider's position,
    // clamped to its range. The edits are therefore set afterwards, with the exact values.
    FlashTimingTabOn->setValue(on / FlashStepMs);
    FlashTimingTabOff->setValue(off / FlashStepMs);
    FlashTimingTabDiff->setValue(delay / FlashStepMs);
    // The edits show what the sign holds, also beyond a track bar's range, so
    // that writing back unchanged values changes nothing.
    FlashOnEdit->setText(QString::number(on));
    FlashOffEdit->setText(QString::number(off));
    FlashDiffEdit->setText(QString::number(delay));
    ShowPhase();
}

// An already checked button leaves everything as it is. Otherwise the button is checked and the
// phase handler recomputes PhaseChanged, since setChecked does not emit clicked.
void TFlashForm::select(QRadioButton* button)
{
    if (button->isChecked())
        return;
    button->setChecked(true);
    FlashEquiButtonClick();
}

// Auto-exclusive is switched off for a moment because Qt does not let a checked exclusive radio
// button be unchecked directly. Both buttons end unchecked and disabled.
void TFlashForm::clearPhase()
{
    for (QRadioButton* button : {FlashEquiButton, FlashOppButton}) {
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(true);
        button->setEnabled(false);
    }
}

// The phase can be written only when the firmware reports its digit and firmware type and the
// sign's code is not NoAuxFlash.
bool TFlashForm::PhaseSettable() const
{
    return VersionGates::hasDigitAndFirmwareType(MainForm->Sign().SignVersionNumber) &&
           MainForm->Sign().DigitCode != QLatin1Char(NoAuxFlash);
}

// Code '2' selects Opposite and code '1' selects Equiphase. Any other code selects Equiphase and,
// since that differs from DigitCode, shows the reset note. NoAuxFlash clears both buttons.
void TFlashForm::ShowPhase()
{
    FlashEquiButton->setEnabled(true);
    FlashOppButton->setEnabled(true);
    const QString code = MainForm->Sign().DigitCode;
    if (code == QLatin1Char(OppositePhase)) {
        select(FlashOppButton);
    } else if (code == QLatin1Char(Equiphase)) {
        select(FlashEquiButton);
    } else if (code == QLatin1Char(NoAuxFlash)) {
        clearPhase();
    } else {
        select(FlashEquiButton);
    }
    if (!VersionGates::hasDigitAndFirmwareType(MainForm->Sign().SignVersionNumber)) {
        // The firmware does not say how its digits are wired: nothing to choose.
        FlashEquiButton->setEnabled(false);
        FlashOppButton->setEnabled(false);
        PhaseChanged = false;
        FlashResetLabel->hide();
        return;
    }
    // With P_DG in ParameterisedMask both buttons stay enabled. Otherwise only the button matching
    // the sign's code is enabled, for example code '2' leaves only Opposite.
    if (MainForm->Sign().ParameterisedMask & P_DG)
        return;
    FlashEquiButton->setEnabled(code != QLatin1Char(OppositePhase) && code != QLatin1Char(NoAuxFlash));
    FlashOppButton->setEnabled(code != QLatin1Char(Equiphase) && code != QLatin1Char(NoAuxFlash));
}

void TFlashForm::FlashEquiButtonClick()
{
    SelectPhaseCode(false);
}

// PhaseChanged compares the choice with the sign's current DigitCode. `record` is true only after
// the phase write was accepted, so DigitCode and its text change only then.
void TFlashForm::SelectPhaseCode(bool record)
{
    const char code = FlashOppButton->isChecked() ? OppositePhase : Equiphase;
    PhaseChanged = MainForm->Sign().DigitCode != QLatin1Char(code);
    FlashResetLabel->setVisible(PhaseChanged);
    PhaseByte = static_cast<uint8_t>(code);
    if (record) {
        MainForm->Sign().DigitCode = QString(QLatin1Char(code));
        MainForm->Sign().DigitConfigText =
            code == OppositePhase ? MainForm->Texts().ConfigDigit2 : MainForm->Texts().ConfigDigit1;
    }
}

void TFlashForm::FlashWriteButtonClick()
{
    if (TimingError) {
        // Focus goes to the first bad edit in the order on, off, delay, and only while the window
        // is visible.
        if (isVisible()) {
            QLineEdit* bad = hasError(FlashOnEdit) ? FlashOnEdit : hasError(FlashOffEdit) ? FlashOffEdit : FlashDiffEdit;
            bad->setFocus();
        }
        Services::prompter().message(IncorrectTimingParameterMsg);
        return;
    }
    // Refused, the window stays with what was typed.
    if (!MainForm->Link().BeginUserExchange())
        return;
    // The window closes once the first write is started. The rest of the chain runs from
    // completion callbacks after the window has closed.
    TimingBytesWritten = 0;
    WriteTiming();
    close();
}

void TFlashForm::WriteTiming()
{
    // The chain passes through here twice. The first call writes FlashTiming::Length bytes from
    // offset 0 and adds that to TimingBytesWritten. The completion call then finds the count at
    // least TimingChunk and goes on to the phase.
    if (TimingChunk > 0 && TimingBytesWritten >= TimingChunk) {
        TimingBytesWritten = 0;
        WritePhase();
        return;
    }
    TimingBytes[0] = FlashTiming::Encode(FlashOnMs, FlashStepMs);
    TimingBytes[1] = FlashTiming::Encode(FlashOffMs, FlashStepMs);
    TimingBytes[2] = FlashTiming::Encode(FlashDelayMs, FlashStepMs);
    TimingChunk = FlashTiming::Length;
    // If the write is refused, the count stays as it was and the chain ends, with no phase write
    // and no log entry.
    if (!MainForm->Link().writeMemory(FlashTimingAddress + static_cast<uint32_t>(TimingBytesWritten),
                               QByteArrayView(reinterpret_cast<const char*>(TimingBytes.data() + TimingBytesWritten),
                                              TimingChunk),
                               [this] { WriteTiming(); }))
        return;
    TimingBytesWritten += TimingChunk;
}

void TFlashForm::WritePhase()
{
    // Without a settable phase, or with neither button checked, only the times are logged and no
    // reset follows.
    if (!PhaseSettable() || (!FlashEquiButton->isChecked() && !FlashOppButton->isChecked())) {
        // The cell keeps what the sign has, and nothing calls for a restart.
        MainForm->WriteLog(
            QStringLiteral("Parameters set: %1, %2, %3\r\n").arg(FlashOnMs).arg(FlashOffMs).arg(FlashDelayMs));
        return;
    }
    // The digit character itself, '1' or '2', is the byte written.
    const uint8_t code = FlashOppButton->isChecked() ? OppositePhase : Equiphase;
    if (!MainForm->Link().writeMemory(DigitConfigAddress, QByteArrayView(reinterpret_cast<const char*>(&code), 1),
                               [this] { PhaseWritten(); }))
        return;
    SelectPhaseCode(true);
}

void TFlashForm::PhaseWritten()
{
    MainForm->WriteLog(QStringLiteral("Parameters set: %1, %2, %3, '%4'\r\n")
                           .arg(FlashOnMs)
                           .arg(FlashOffMs)
                           .arg(FlashDelayMs)
                           .arg(QLatin1Char(static_cast<char>(PhaseByte))));
    // The sign is restarted only when the written phase differs from the one it had, matching the
    // note in FlashResetLabel.
    if (PhaseChanged)
        MainForm->ControllerUpdate().SoftwareReset();
}
