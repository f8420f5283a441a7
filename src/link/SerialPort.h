#pragma once

#include <QSerialPort>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

// The one serial line to the sign. Implemented over QSerialPort; tests put a
// scripted port in its place (setSerialPortOpener).
class SerialPort
{
public:
    virtual ~SerialPort();
    // Bytes read, at most count: what has already come. Never waits.
    virtual int read(uint8_t* buf, int count) = 0;
    // Bytes taken for writing, all or none; 0 when nothing could be written.
    // Never waits: the bytes may still be on their way when it returns.
    virtual int write(const uint8_t* data, int count) = 0;
    // Drops whatever waits in either direction.
    virtual void purge() = 0;
    // False once the device has gone away.
    virtual bool isOpen() const = 0;
    virtual QString deviceName() const = 0;
};

// What a port text such as "COM2:115200,8,N,1" asks for.
struct PortSettings
{
    QString device;  // empty: the text named none
    qint64 baudRate = 9600;  // as read, not yet checked
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    QSerialPort::FlowControl flowControl = QSerialPort::NoFlowControl;
    bool rts = true;
    bool dtr = true;

    bool operator==(const PortSettings&) const = default;
};

// Device, then baud rate, then option tokens (first character counts, later
// ones win), separated by ':', ';' or ','. A leading "\\.\" is dropped. A device
// path beginning with '/' may itself hold ':' (udev by-id and by-path names): it
// runs up to the first ',' or ';', and within that up to the last ':' that is
// followed by an all-digit token of at least 50 (a baud rate, not an option).
PortSettings parsePortText(const QString& text);

class QtSerialPort final : public SerialPort
{
public:
    // nullptr when the device cannot be opened or does not take the settings.
    static std::unique_ptr<QtSerialPort> open(const PortSettings& settings);
    ~QtSerialPort() override;

    // Held for the program at most; beyond it the oldest bytes go (logged once
    // each time it overflows).
    static constexpr qint64 ReadBufferCap = 64 * 1024;
    // Bytes queued for the line at most; a write that would pass it is refused.
    static constexpr qint64 WriteQueueCap = 256 * 1024;

    int read(uint8_t* buf, int count) override;
    int write(const uint8_t* data, int count) override;
    void purge() override;
    bool isOpen() const override;
    QString deviceName() const override;

private:
    explicit QtSerialPort(const QString& device);
    // A hang-up or an I/O error (EIO, ENXIO): the device is gone. A read that
    // merely found nothing is none of these.
    bool isDeviceLoss(int errorCode) const;
    bool hungUp() const;
    void dropDevice(QSerialPort::SerialPortError error, const char* direction);
    void capReadBuffer();

    QSerialPort port_;
    QString device_;
    bool overflowLogged_ = false;
};

// The plain functions the program calls; each does nothing and returns 0 on nullptr.
std::unique_ptr<SerialPort> OpenSerialPort(const QString& portText);
void CloseSerialPort(std::unique_ptr<SerialPort>& port);
int SerialWrite(SerialPort* port, const uint8_t* data, int count);
int SerialRead(SerialPort* port, uint8_t* buffer, int count);
void PurgeSerialPort(SerialPort* port);

// Where a vanished device is logged, once per port: "Serial Rx Error: 6\r\n" (or
// "Serial Tx Error: " when a write found it), the code being QSerialPort's error.
// Without a sink it goes to qWarning.
void setSerialLogSink(std::function<void(const QString&)> sink);
// For ports of other kinds (the scripted one) that fail a read.
void logSerialRxError(int code);

// Called (from the event loop) whenever bytes have come on a QtSerialPort, so
// the receive tick can run at once instead of at its next beat.
void setSerialDataArrived(std::function<void()> arrived);
// For ports of other kinds (the scripted one): bytes have come.
void notifySerialDataArrived();

// Tests: opens ports in place of QtSerialPort; nullptr restores it.
using SerialPortOpener = std::function<std::unique_ptr<SerialPort>(const PortSettings&)>;
void setSerialPortOpener(SerialPortOpener opener);
