#pragma once

#include "app/Form.h"

#include <QColor>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

// Writes the name and password of the sign's Bluetooth module ('C'); nothing is read back.
class TBlueForm : public TForm
{
    Q_OBJECT
public:
    explicit TBlueForm(QWidget* parent = nullptr);

    void FormCreate() override;
    void FormShow();
    // OnChange of both password edits: green when they match, red when not,
    // the window colour while either is empty.
    void EditBluePassChange();
    void ButtonWriteClick();
    void ButtonCloseClick();

    static const QColor Matching;     // clGreen
    static const QColor NotMatching;  // clRed

    QLabel* LabelBlueName;
    QLineEdit* EditBlueName;
    QLabel* LabelBluePass;
    QLineEdit* EditBluePass;
    QLabel* LabelBlueConfirm;
    QLineEdit* EditBlueConfirm;
    QPushButton* ButtonWrite;
    QPushButton* ButtonClose;

    QString BlueWarning;
    QString Noteq;
    QString BlueNameEmpty;

protected:
    void showEvent(QShowEvent* event) override;
};

extern TBlueForm* BlueForm;
