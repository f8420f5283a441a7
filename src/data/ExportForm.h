#pragma once

#include "app/Form.h"

class QButtonGroup;
class QGroupBox;
class QPushButton;

// Chooses the separator of the ".csv" export.
class TExportForm : public TForm
{
    Q_OBJECT
public:
    explicit TExportForm(QWidget* parent = nullptr);

    void FormCreate() override;
    void ExportButtonClick();
    void BitBtn1Click();

    // The chosen item, -1 when none.
    int ItemIndex() const;
    void SetItemIndex(int index);

    QGroupBox* ExportRadioGroup;
    QButtonGroup* ExportItems;
    QPushButton* ExportButton;
    QPushButton* BitBtn1;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

extern TExportForm* ExportForm;
