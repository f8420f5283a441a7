/*
 * Declares a form whose two labelled edits and its read, set and close buttons are public fields.
 * It has a handler for each button, one for a change in the first edit, and one each for success
 * and failure of a read and of a set, with five strings for error texts.
 */
#pragma once

#include "app/Form.h"

class QLabel;
class QLineEdit;
class QPushButton;

// Reads or writes one radar variable by its two-letter name.
class TRazovudSetVarForm : public TForm
{
    Q_OBJECT
public:
    explicit TRazovudSetVarForm(QWidget* parent = nullptr);
    void FormCreate() override;
    void FormShow();

    void ButtonHVReadClick();
    void ButtonHVSetClick();
    void RazovudSetVarEdit1Change();

    // The reply-routing closures.
    void VariableRead();
    void VariableReadFailed();
    void VariableSet();
    void VariableSetFailed();

    QLabel* RazovudSetVarLabel1;
    QLineEdit* RazovudSetVarEdit1;
    QLabel* RazovudSetVarLabel2;
    QLineEdit* RazovudSetVarEdit2;
    QPushButton* ButtonHVRead;
    QPushButton* ButtonHVSet;
    QPushButton* ButtonHVClose;

    QString Error1, Error2, Error3, ErrorName, ErrorValue;

protected:
    void showEvent(QShowEvent* event) override;
};

extern TRazovudSetVarForm* RazovudSetVarForm;
