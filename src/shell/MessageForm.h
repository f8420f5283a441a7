#pragma once

#include "app/Form.h"
#include "app/VclTimer.h"
#include "ui_MessageForm.h"

// The pop-up in the top left corner of the screen that says "Ready" after each
// completed exchange; it hides 1500 ms after it appeared (TMainForm::ShowInfoPopup).
class TMessageForm : public TForm, public Ui::TMessageForm
{
    Q_OBJECT
public:
    explicit TMessageForm(QWidget* parent = nullptr);

    void FormCreate() override;
    void FormShow();
    void MessageTimerTimer();

    VclTimer MessageTimer{1500};

protected:
    void showEvent(QShowEvent* event) override;
};

extern TMessageForm* MessageForm;
