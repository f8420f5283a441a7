#pragma once

#include "link/SerialPort.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <deque>
#include <memory>

// A serial port that plays back a script of reads and records what is written.
// Each entry is what one read finds already there; an empty entry is a read
// that finds nothing yet.
// Use it directly, or let the program open it through setSerialPortOpener(opener()):
// the program then holds a handle while the test keeps the port and its records,
// which stay readable after the program has closed the handle.
class ScriptedPort final : public SerialPort
{
public:
    explicit ScriptedPort(QString device = QStringLiteral("scripted"));
    ~ScriptedPort() override;

    // One read() returns these bytes (the part beyond its count stays for the next read).
    void queueRead(QByteArrayView bytes);
    void queueEmptyReads(int n = 1);
    // The read that reaches this fails: logged as a read error, the port closes.
    void queueHangUp(int errorCode = QSerialPort::ResourceError);
    int pendingReads() const { return int(script_.size()); }

    const QList<QByteArray>& writes() const { return writes_; }
    QByteArray written() const;  // all writes in one
    // Reads made; each returns at once, as the port interface has no wait.
    int readCount() const { return reads_; }
    int purgeCount() const { return purges_; }

    // Opening through the seam: what each open asked for, and refusing opens.
    SerialPortOpener opener();
    const QList<PortSettings>& openedWith() const { return openedWith_; }
    void setRefuseOpen(bool refuse) { refuseOpen_ = refuse; }
    int closeCount() const { return closes_; }

    int read(uint8_t* buf, int count) override;
    int write(const uint8_t* data, int count) override;
    void purge() override;
    bool isOpen() const override;
    QString deviceName() const override;

private:
    class Handle;
    struct Entry
    {
        QByteArray bytes;
        bool hangUp = false;
        int errorCode = 0;
    };

    QString device_;
    std::deque<Entry> script_;
    QList<QByteArray> writes_;
    int reads_ = 0;
    QList<PortSettings> openedWith_;
    int purges_ = 0;
    int closes_ = 0;
    bool hungUp_ = false;
    bool refuseOpen_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
