#include "shell/MessageForm.h"

#include "app/DialogPlacement.h"
#include "app/HandlerGuard.h"
#include "app/MainForm.h"

#include <QShowEvent>

TMessageForm::TMessageForm(QWidget* parent)
    : TForm(parent)
{
    setupUi(this);
    setFixedSize(232, 73);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // A note that something finished: it must not take the keyboard from the user.
    setAttribute(Qt::WA_ShowWithoutActivating);
    QFont f = LabelMessage->font();
    f.setPixelSize(16);
    LabelMessage->setFont(f);
    MessageTimer.setOnTimer([this] { MessageTimerTimer(); });
}

void TMessageForm::FormCreate()
{
    // Above the main window although it does not take the focus.
    setParent(MainForm, windowFlags());
    DialogPlacement::keepOwnPlace(this);
    move(0, 0);
}

void TMessageForm::showEvent(QShowEvent* event)
{
    TForm::showEvent(event);
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

void TMessageForm::FormShow()
{
    // Enabling a running timer does not restart it: the window hides 1500 ms after it first appeared.
    MessageTimer.setEnabled(true);
}

void TMessageForm::MessageTimerTimer()
{
    MessageTimer.setEnabled(false);
    hide();
}
