#pragma once

#include "app/Form.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Firmware Parameters": the six letters of the firmware configuration block
// (sign memory 0x200 to 0x205), read, chosen from lists or typed, and written
// back; after a change the sign is reset or the block read again.
class TFwServiceForm : public TForm
{
    Q_OBJECT
public:
    explicit TFwServiceForm(QWidget* parent = nullptr);

    void FormCreate() override;
    void FormShow();
    void FWCReadClick();
    void FWCWriteClick();
    void FWCCancelClick();
    void FWCComboChange(QComboBox* combo);
    void FWCFirmwareEditChange(QLineEdit* edit);

    void FillCodeCombo(QComboBox* combo, const QString& key, const QString& defaultList);
    void ReadHintList(const QString& key, const QString& defaultList, QStringList& target);
    static void SplitList(const QString& text, QStringList& target);
    QWidget* FindControlByTag(int tag) const;

    // Reply-routing closures.
    void ParamsRead(const uint8_t* block, int length);
    void WriteParams();
    void Reread();
    void ResetAndClose();
    void SendGeneralParams();

    void ShowParamValue(QComboBox* combo, uint8_t code, bool configurable, QLineEdit* edit);
    // False (and the message shown) when the row has no code to write.
    bool GetParamCode(QComboBox* combo, QLineEdit* edit, uint8_t& code);

    QString OtherText;
    QString InputErrorText;
    QString UnitNotWrittenText;
    std::array<QStringList, 6> HintLists;
    std::array<uint8_t, 64> ConfigBuffer{};
    int32_t WritePosition = 0;
    int32_t WriteLength = 0;

    std::array<QLabel*, 6> AdrLabel{};
    std::array<QLabel*, 6> RowLabel{};
    std::array<QComboBox*, 6> Combo{};
    std::array<QLineEdit*, 6> Edit{};
    std::array<QLabel*, 6> HintLabel{};
    QLabel* FWCWarningLabel = nullptr;
    QCheckBox* FWCResetAfterChangeCheck = nullptr;
    QPushButton* FWCRead = nullptr;
    QPushButton* FWCWrite = nullptr;
    QPushButton* FWCCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    int rowOf(const QWidget* control) const;
    bool isSilver(const QWidget* control) const;
};

extern TFwServiceForm* FwServiceForm;
