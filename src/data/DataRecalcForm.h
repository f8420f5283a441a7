#pragma once

#include "app/Form.h"

class QLabel;
class QPushButton;
class QRadioButton;

// Chooses how the next interval merge labels a merged interval: with its
// start (the new method) or with its end (the old one).
class TDataRecalcForm : public TForm
{
    Q_OBJECT
public:
    explicit TDataRecalcForm(QWidget* parent = nullptr);

    void FormCreate() override;
    void FormShow();
    void ButtonOKClick();
    void ButtonCancelClick();

    QRadioButton* RadioNewMethod;
    QRadioButton* RadioOldMethod;
    QLabel* LabelNewMethod;
    QLabel* LabelOldMethod;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;

protected:
    void showEvent(QShowEvent* event) override;
};

extern TDataRecalcForm* DataRecalcForm;
