#pragma once

#include "app/Form.h"

#include <QString>

#include <array>
#include <cstdint>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;

// The flashing outputs: on time, off time and the delay between them (sign
// memory 0x220 to 0x222), and the phase of the auxiliary flash (0x204).
class TFlashForm : public TForm
{
    Q_OBJECT
public:
    explicit TFlashForm(QWidget* parent = nullptr);

    void FormCreate() override;
    void FormShow();
    void FlashReadButtonClick();
    void FlashWriteButtonClick();
    void FlashCloseButtonClick();
    void FlashTimingTabOnChange();
    void FlashTimingTabOffChange();
    void FlashTimingTabDiffChange();
    void FlashOnEditChange();
    void FlashOffEditChange();
    void FlashDiffEditChange();
    void FlashEquiButtonClick();

    void ResetControls();
    void ReadTiming();
    void TimingRead(const uint8_t* block, int length);
    void WriteTiming();
    void WritePhase();
    void PhaseWritten();
    bool IsValidTiming(const QString& text) const;
    void ShowPhase();
    void SelectPhaseCode(bool record);
    // The sign reports its digit configuration and it is one whose phase can be set.
    bool PhaseSettable() const;

    int32_t FlashStepMs = 50;
    int32_t FlashOnMs = 0, FlashOffMs = 0, FlashDelayMs = 0;
    uint8_t PhaseByte = '1';
    std::array<uint8_t, 32> TimingBytes{};
    int32_t TimingBytesWritten = 0;
    int32_t TimingChunk = 0;
    bool TimingError = false;
    bool PhaseChanged = false;
    QString FlashConfigFirmwareNotParam;
    QString IncorrectTimingParameterMsg;

    QSlider* FlashTimingTabOn = nullptr;
    QSlider* FlashTimingTabOff = nullptr;
    QSlider* FlashTimingTabDiff = nullptr;
    QLineEdit* FlashOnEdit = nullptr;
    QLineEdit* FlashOffEdit = nullptr;
    QLineEdit* FlashDiffEdit = nullptr;
    QLabel* FlashOutputLabelOn = nullptr;
    QLabel* FlashOutputLabelOff = nullptr;
    QLabel* FlashOutputLabelDiff = nullptr;
    QLabel* msOn = nullptr;
    QLabel* msOff = nullptr;
    QLabel* msDiff = nullptr;
    QLabel* FlashResetLabel = nullptr;
    QGroupBox* FlashGb = nullptr;
    QRadioButton* FlashEquiButton = nullptr;
    QRadioButton* FlashOppButton = nullptr;
    QPushButton* FlashReadButton = nullptr;
    QPushButton* FlashWriteButton = nullptr;
    QPushButton* FlashCloseButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void sliderMoved(QSlider* slider, QLineEdit* edit);
    void editChanged(QLineEdit* edit, QSlider* slider, int32_t& stored);
    void updateDelayRange();
    void select(QRadioButton* button);
    void clearPhase();
    // The edit that moves its own track bar does not get its text rewritten.
    bool syncingEdit_ = false;
};

extern TFlashForm* FlashForm;
