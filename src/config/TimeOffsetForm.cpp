#include "config/TimeOffsetForm.h"

#include "app/HandlerGuard.h"
#include "app/LangTexts.h"
#include "app/MainForm.h"
#include "app/Services.h"
#include "link/ControllerLink.h"
#include "link/SignMemory.h"
#include "service/MemoryReadForm.h"

#include <QEvent>
#include <QShowEvent>
#include <QTimer>

#include <cstdlib>

TTimeOffsetForm::TTimeOffsetForm(QWidget* parent)
    : TForm(parent)
{
    setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    const auto guarded = [this](void (TTimeOffsetForm::*handler)()) {
        return [this, handler] { runGuarded([this, handler] { (this->*handler)(); }); };
    };
    connect(TOReadBtn, &QPushButton::clicked, this, guarded(&TTimeOffsetForm::TOReadBtnClick));
    connect(TOWriteBtn, &QPushButton::clicked, this, guarded(&TTimeOffsetForm::TOWriteBtnClick));
    connect(TOCloseBtn, &QPushButton::clicked, this, guarded(&TTimeOffsetForm::TOCloseBtnClick));
    connect(OffsetTrackBar, &QSlider::valueChanged, this, guarded(&TTimeOffsetForm::OffsetTrackBarChange));
}

void TTimeOffsetForm::FormCreate()
{
    const LangTexts lang;
    lang.caption(this, QStringLiteral("TimeOffsetFormCaption"));
    lang.caption(TOReadBtn, QStringLiteral("TOReadButton"));
    lang.caption(TOWriteBtn, QStringLiteral("TOWriteButton"));
    lang.caption(TOCloseBtn, QStringLiteral("TOCloseButton"));
    TOReadFirstMsg = lang.text(QStringLiteral("TOReadFirstMsg"), QStringLiteral("Read in the value first."));
    // The track bar has no label of its own: the window names it.
    OffsetTrackBar->setAccessibleName(windowTitle());
}

QString TTimeOffsetForm::OffsetText(int hours)
{
    return QStringLiteral("%1%2 h").arg(hours < 0 ? QStringLiteral("-") : QStringLiteral("+")).arg(std::abs(hours));
}

void TTimeOffsetForm::showEvent(QShowEvent* event)
{
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
    TForm::showEvent(event);
}

void TTimeOffsetForm::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        runGuarded([this] { FormDeactivate(); });
    TForm::changeEvent(event);
}

void TTimeOffsetForm::FormShow()
{
    TimeOffsetBlock.fill(0);
    TimeOffsetRead = false;
    TOReadBtnClick();
}

void TTimeOffsetForm::FormDeactivate()
{
    if (!isEnabled() || !isVisible())
        return;
    // Taken back once the switch to the other window is over.
    QTimer::singleShot(0, this, [this] {
        if (isEnabled() && isVisible() && !isActiveWindow())
            activateWindow();
    });
}

void TTimeOffsetForm::TOReadBtnClick()
{
    TimeOffsetBlock.fill(0);
    TimeOffsetRead = false;
    if (!MainForm->Link().BeginUserExchange())
        return;
    // No read slot: the block goes to the memory map window.
    MemoryReadForm->ReadMemory(TimezoneAddress);
}

void TTimeOffsetForm::TOWriteBtnClick()
{
    // Nothing routes the block read at 106 here, so nothing was read to write back;
    // a write of 106..113 would also overwrite the clock settings of the clock window.
    if (!TimeOffsetRead) {
        Services::prompter().message(TOReadFirstMsg);
        return;
    }
}

void TTimeOffsetForm::TOCloseBtnClick()
{
    done(QDialog::Accepted);
}

void TTimeOffsetForm::OffsetTrackBarChange()
{
    OffsetValue->setText(OffsetText(OffsetTrackBar->value()));
}
