#pragma once

#include "app/Form.h"
#include "app/VclTimer.h"
#include "config/ModemSettings.h"

#include <QString>

#include <array>
#include <cstdint>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The mobile-network modem of the sign: SIM PIN, APN, server address ('W' reads,
// '@' writes), its state and version, the 60-second wait while the modem
// restarts after a write, and the network time sync switch in sign memory.
class TModemForm : public TForm
{
    Q_OBJECT
public:
    explicit TModemForm(QWidget* parent = nullptr);

    void FormCreate() override;
    void FormShow();
    void ButtonReadClick();
    void ButtonWriteClick();
    void CheckBoxModemClick();
    void ModemRebootCountdown();
    void ParseModemVersion(const QString& text);

    // Reply 'w' into the controls; from version 1.07 the time-sync switch is read next.
    void ShowModemReply(const ModemReply& reply);
    // The memory block at 104 that holds the time-sync switch.
    void TimeSyncFlagRead(const uint8_t* block, int length);
    // After '#' of a write that wants the switch written.
    void WriteTimeSyncFlag();
    void TimeSyncFlagWritten();

    QGroupBox* GroupAPN;
    QLabel* LabelAPNName;
    QLineEdit* EditAPNName;
    QLabel* LabelAPNUser;
    QLineEdit* EditAPNUser;
    QLabel* LabelAPNPass;
    QLineEdit* EditAPNPass;
    QGroupBox* GroupIP;
    QLabel* LabelIP;
    QLineEdit* EditIP;
    QLabel* LabelPort;
    QLineEdit* EditPort;
    QGroupBox* GroupPIN;
    QLabel* LabelPIN;
    QLineEdit* EditPIN;
    QCheckBox* CheckBoxModem;
    QGroupBox* GroupStatus;
    QLabel* LabelStatus;
    QLabel* LabelModemV;
    QLabel* LabelModemVData;
    QCheckBox* CheckBoxModemTS;
    QPushButton* ButtonRead;
    QPushButton* ButtonWrite;
    QPushButton* ButtonClose;
    VclTimer ModemRebootTimer{1000};

    static constexpr int RebootWaitSeconds = 60;
    int32_t RebootCountdown = RebootWaitSeconds;
    QString ModemButtonRead;
    QString ModemPortError;
    // The fields of the last 'w' as read and shown: what the user leaves as shown
    // goes back as it was read.
    ModemFields<ReadTextField> ModemRead;
    // The block read at 104: address low, high, then the data of 104 onwards.
    std::array<uint8_t, 32> TimeSyncBlock{};
    // TimeSyncBlock holds what this sign's memory held after the last 'w': only
    // then may its clock settings be written back with the switch patched in.
    bool TimeSyncBlockValid = false;
    // A 'W' went out and its 'w' has not come: a 'w' nobody asked for changes nothing.
    bool ModemReadPending = false;
    bool TimeSyncWanted = false;
    bool TimeSyncWritePending = false;
    int32_t ModemVersionMajor = 0;
    int32_t ModemVersionMinor = 0;
    int32_t ModemVersion = 0;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setTimeSyncUnavailable();
    ModemEdits editTexts() const;
};

extern TModemForm* ModemForm;
