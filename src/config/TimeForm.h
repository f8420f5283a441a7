#pragma once

#include "app/Form.h"
#include "app/VclTimer.h"
#include "ui_TimeForm.h"

#include <QString>

#include <array>
#include <cstdint>

class ReplyPayload;

// The clock window: reads the sign's clock, sets it from the PC's clock or a
// date and time picked by hand, and from firmware 5135 on shows and writes the
// time zone and the daylight-saving switch kept in sign memory at 104.
class TTimeForm : public TForm, public Ui::TTimeForm
{
    Q_OBJECT
public:
    explicit TTimeForm(QWidget* parent = nullptr);

    // Packed BCD of the wire (see PackedBcd).
    static uint8_t ToBcd(int32_t value);
    static int32_t FromBcd(uint8_t byte);

    void FormCreate() override;
    void FormShow();
    void FormClose();
    void ButtonReadClick();
    void ButtonWriteClick();
    void ButtonCloseClick();
    void PcIdoFrissites();
    void KeziDatumValaszt();
    void PcDatumValaszt();

    // Sets the sign's clock to the PC's: '{' with seconds or 'J' without. For
    // the connection; no window is shown and the pickers stay as they are.
    void SendPcTime();

    // Reply 'i' of the read this window sent.
    void ClockRead(const ReplyPayload& reply);
    // The block at 104 (address and data), routed through the exchange's block closure.
    void TimezoneBlockRead(const uint8_t* block, int length);
    // Patches the daylight-saving switch and the hours and writes the 8 bytes back.
    void WriteTimezone();
    // Acknowledge of that write, routed through the exchange's acknowledge closure.
    void TimezoneWritten();

    // Who sent the clock write whose reply is awaited: the replies '}' and 'j'
    // go by this, not by whether the window happens to be open.
    enum class ClockWriter { Nobody, Window, Connection };
    struct PendingClockWrite
    {
        uint8_t reply = 0;  // '}' or 'j'
        ClockWriter by = ClockWriter::Nobody;
    };
    // The pending write if `reply` answers it (then it is forgotten); Nobody otherwise.
    PendingClockWrite TakeClockWrite(uint8_t reply);
    // Whether the reply 'i' answers a read of this window; forgotten either way.
    bool TakeClockRead();
    // A timeout: the replies of what was sent are no longer awaited.
    void ForgetPendingRequests();

    // The PC's time-zone bias in minutes (UTC = local time + bias), standard time.
    static int PcTimezoneBiasMinutes();

    std::array<uint8_t, 32> TimezoneBlock{};
    int32_t TimezoneHours = 0;
    bool DstOn = false;
    bool TimezoneWritePending = false;
    // The block at 104 was read from the connected sign while this window was
    // shown, and may be written back.
    bool TimezoneBlockValid = false;

    VclTimer PcIdoTimer{1000};

    // A typed time zone the sign cannot hold ("TimezoneRangeError").
    QString TimezoneRangeError;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Sends a clock block in the form the sign's firmware takes.
    void sendClock(int year, int month, int day, int hour, int minute, int second, ClockWriter by);
    void disableTimezoneControls();
    void showOnPickers(const QDate& date, const QTime& time);
    bool withSeconds() const;

    PendingClockWrite pendingWrite_;
    bool clockReadPending_ = false;
};

extern TTimeForm* TimeForm;
