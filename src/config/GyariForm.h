#pragma once

#include "app/Form.h"

class QLabel;
class QLineEdit;
class QPushButton;

// Writes the controller's factory identifier ('G'); the sign reports it in its identification.
class TGyariForm : public TForm
{
    Q_OBJECT
public:
    explicit TGyariForm(QWidget* parent = nullptr);

    void FormCreate() override;
    void ButtonLetoltClick();

    QLabel* LabelGyari;
    QLineEdit* EditGyari;
    QPushButton* ButtonLetolt;
    QPushButton* ButtonClose;
};

extern TGyariForm* GyariForm;
