#pragma once

#include "app/Form.h"
#include "ui_SerialForm.h"

// The port dialog: the user picks the sign's port and the search timeout by hand.
// Its combo box holds the port list of the search, filled once at start.
class TSerialForm : public TForm, public Ui::TSerialForm
{
    Q_OBJECT
public:
    explicit TSerialForm(QWidget* parent = nullptr);

    void FormCreate() override;
    void SerialOKClick();
    void SerialCancelClick();
};

extern TSerialForm* SerialForm;
