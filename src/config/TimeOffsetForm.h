#pragma once

#include "app/Form.h"
#include "ui_TimeOffsetForm.h"

#include <QString>

#include <array>
#include <cstdint>

// The clock time offset kept at sign memory 106. Unfinished by design: what it
// reads goes to the memory map window, so its write always asks for a read first.
class TTimeOffsetForm : public TForm, public Ui::TTimeOffsetForm
{
    Q_OBJECT
public:
    explicit TTimeOffsetForm(QWidget* parent = nullptr);

    void FormCreate() override;
    void FormShow();
    void FormDeactivate();
    void TOReadBtnClick();
    void TOWriteBtnClick();
    void TOCloseBtnClick();
    void OffsetTrackBarChange();

    // "+0 h", "-5 h", "+12 h".
    static QString OffsetText(int hours);

    QString TOReadFirstMsg;
    std::array<uint8_t, 32> TimeOffsetBlock{};
    bool TimeOffsetRead = false;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
};

extern TTimeOffsetForm* TimeOffsetForm;
