#pragma once

#include "app/Form.h"
#include "shell/HyperLink.h"
#include "ui_AboutForm.h"

// The about window: the language's picture and the program's version; a click
// on the picture closes it. Shown non-modally from the menu.
class TAboutForm : public TForm, public Ui::TAboutForm
{
    Q_OBJECT
public:
    explicit TAboutForm(QWidget* parent = nullptr);

    void FormCreate() override;
    void ImageEnClick();

    // The maker's web address, the caption and address of the (hidden) link label.
    static QString MakerWebAddress();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

extern TAboutForm* AboutForm;
