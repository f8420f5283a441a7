#include "support/ScriptedPort.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>

// What the program holds: forwards to the test's port and counts the close.
class ScriptedPort::Handle final : public SerialPort
{
public:
    explicit Handle(ScriptedPort& port)
        : port_(port), alive_(port.alive_)
    {
    }
    ~Handle() override
    {
        if (*alive_)
            ++port_.closes_;
    }

    // A handle that outlives its test port acts as a closed port.
    int read(uint8_t* buf, int count) override { return *alive_ ? port_.read(buf, count) : 0; }
    int write(const uint8_t* data, int count) override { return *alive_ ? port_.write(data, count) : 0; }
    void purge() override
    {
        if (*alive_)
            port_.purge();
    }
    bool isOpen() const override { return *alive_ && port_.isOpen(); }
    QString deviceName() const override { return *alive_ ? port_.deviceName() : QString(); }

private:
    ScriptedPort& port_;
    std::shared_ptr<bool> alive_;
};

ScriptedPort::ScriptedPort(QString device)
    : device_(std::move(device))
{
}

ScriptedPort::~ScriptedPort()
{
    *alive_ = false;
}

void ScriptedPort::queueRead(QByteArrayView bytes)
{
    script_.push_back({bytes.toByteArray()});
}

void ScriptedPort::queueEmptyReads(int n)
{
    for (int i = 0; i < n; ++i)
        script_.push_back({});
}

void ScriptedPort::queueHangUp(int errorCode)
{
    script_.push_back({{}, true, errorCode});
}

QByteArray ScriptedPort::written() const
{
    QByteArray all;
    for (const QByteArray& w : writes_)
        all += w;
    return all;
}

SerialPortOpener ScriptedPort::opener()
{
    return [this](const PortSettings& settings) -> std::unique_ptr<SerialPort> {
        openedWith_.append(settings);
        if (refuseOpen_)
            return nullptr;
        hungUp_ = false;
        return std::make_unique<Handle>(*this);
    };
}

int ScriptedPort::read(uint8_t* buf, int count)
{
    ++reads_;
    if (hungUp_ || script_.empty() || count <= 0)
        return 0;
    Entry& next = script_.front();
    if (next.hangUp) {
        hungUp_ = true;
        script_.pop_front();
        logSerialRxError(next.errorCode);
        return 0;
    }
    const int n = std::min(count, int(next.bytes.size()));
    if (n > 0)
        std::memcpy(buf, next.bytes.constData(), size_t(n));
    if (n < next.bytes.size())
        next.bytes.remove(0, n);
    else
        script_.pop_front();
    // A read that found nothing while more is scripted: the rest comes later, and
    // its coming wakes the receive path as a real port's readyRead does.
    if (n == 0 && !script_.empty())
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { notifySerialDataArrived(); }, Qt::QueuedConnection);
    return n;
}

int ScriptedPort::write(const uint8_t* data, int count)
{
    if (hungUp_ || count <= 0)
        return 0;
    writes_.append(QByteArray(reinterpret_cast<const char*>(data), count));
    return count;
}

void ScriptedPort::purge()
{
    // The script is what is still to come, so it is kept.
    ++purges_;
}

bool ScriptedPort::isOpen() const
{
    return !hungUp_;
}

QString ScriptedPort::deviceName() const
{
    return device_;
}
