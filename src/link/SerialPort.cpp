#include "link/SerialPort.h"

#include <algorithm>
#include <cerrno>
#include <limits>

#include <poll.h>

SerialPort::~SerialPort() = default;

namespace {

std::function<void(const QString&)>& logSink()
{
    static std::function<void(const QString&)> sink;
    return sink;
}

SerialPortOpener& opener()
{
    static SerialPortOpener open;
    return open;
}

std::function<void()>& dataArrived()
{
    static std::function<void()> arrived;
    return arrived;
}

void logText(const QString& text)
{
    if (logSink())
        logSink()(text);
    else
        qWarning("%s", qPrintable(text.trimmed()));
}

void logError(QLatin1StringView direction, int code)
{
    logText(QStringLiteral("Serial %1 Error: %2\r\n").arg(direction).arg(code));
}

bool isSeparator(QChar c)
{
    return c == u':' || c == u';' || c == u',';
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Tokens between separators; runs of separators give no empty tokens.
QList<QStringView> tokenize(QStringView text)
{
    QList<QStringView> tokens;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || isSeparator(text[i])) {
            if (i > start)
                tokens.append(text.sliced(start, i - start));
            start = i + 1;
        }
    }
    return tokens;
}

// Like atol: leading blanks, a sign, then digits up to the first other character.
// Clamped, so an absurd number stays absurd instead of wrapping.
qint64 parseLong(QStringView token)
{
    constexpr qint64 limit = qint64(std::numeric_limits<qint32>::max()) + 1;
    qsizetype i = 0;
    while (i < token.size() && (token[i] == u' ' || (token[i] >= u'\t' && token[i] <= u'\r')))
        ++i;
    bool negative = false;
    if (i < token.size() && (token[i] == u'+' || token[i] == u'-'))
        negative = token[i++] == u'-';
    qint64 value = 0;
    for (; i < token.size() && isDigit(token[i]); ++i)
        value = std::min(limit, value * 10 + (token[i].unicode() - u'0'));
    return negative ? -value : value;
}

// Lowest standard rate: option tokens (1, 2, 7, 8) and the small numbers in
// by-path names ("usb-0:2:1.0") stay below it.
constexpr qint64 MinPathBaud = 50;

bool startsWithBaud(QStringView text)
{
    qsizetype end = 0;
    while (end < text.size() && !isSeparator(text[end])) {
        if (!isDigit(text[end]))
            return false;
        ++end;
    }
    return end > 0 && parseLong(text.first(end)) >= MinPathBaud;
}

// Length of the device part of a text that begins with '/'. Device names never
// hold ',' or ';', but udev names may hold ':', so the device runs to the last
// ':' before them that is followed by a baud rate.
qsizetype pathDeviceLength(QStringView text)
{
    qsizetype head = 0;
    while (head < text.size() && text[head] != u',' && text[head] != u';')
        ++head;
    for (qsizetype i = head - 1; i > 0; --i) {
        if (text[i] == u':' && startsWithBaud(text.sliced(i + 1)))
            return i;
    }
    return head;
}

} // namespace

PortSettings parsePortText(const QString& text)
{
    PortSettings settings;
    QStringView rest(text);
    while (!rest.isEmpty() && isSeparator(rest.front()))
        rest = rest.sliced(1);
    if (rest.startsWith(u"\\\\.\\"))
        rest = rest.sliced(4);

    qsizetype deviceLength = 0;
    if (rest.startsWith(u'/')) {
        deviceLength = pathDeviceLength(rest);
    } else {
        while (deviceLength < rest.size() && !isSeparator(rest[deviceLength]))
            ++deviceLength;
    }
    settings.device = rest.first(deviceLength).toString();

    const QList<QStringView> tokens = tokenize(rest.sliced(deviceLength));
    if (tokens.isEmpty())
        return settings;
    settings.baudRate = parseLong(tokens.front());
    for (qsizetype i = 1; i < tokens.size(); ++i) {
        switch (tokens[i].front().unicode()) {
        case u'1': settings.stopBits = QSerialPort::OneStop; break;
        case u'2': settings.stopBits = QSerialPort::TwoStop; break;
        case u'7': settings.dataBits = QSerialPort::Data7; break;
        case u'8': settings.dataBits = QSerialPort::Data8; break;
        case u'E': settings.parity = QSerialPort::EvenParity; break;
        case u'N': settings.parity = QSerialPort::NoParity; break;
        case u'O': settings.parity = QSerialPort::OddParity; break;
        case u'H': settings.flowControl = QSerialPort::HardwareControl; break;
        case u'd': settings.dtr = false; break;
        case u'r': settings.rts = false; break;
        default: break;
        }
    }
    return settings;
}

QtSerialPort::QtSerialPort(const QString& device)
    : device_(device)
{
    port_.setPortName(device);
    // A device that goes away keeps the port's notifier firing; close it from
    // the event loop (not inside QSerialPort's own callback). Qt reports a read
    // that found nothing as an error too (a notifier woken for bytes already
    // taken, with whatever errno was left): only the device's own word counts.
    QObject::connect(&port_, &QSerialPort::errorOccurred, &port_, [this](QSerialPort::SerialPortError error) {
        if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError && error != QSerialPort::WriteError)
            return;
        const int code = errno;  // of the failed call, which Qt has just made
        QMetaObject::invokeMethod(
            &port_,
            [this, error, code] {
                if (isDeviceLoss(code))
                    dropDevice(error, error == QSerialPort::WriteError ? "Tx" : "Rx");
                else if (port_.isOpen())
                    port_.clearError();
            },
            Qt::QueuedConnection);
    });
    QObject::connect(&port_, &QSerialPort::readyRead, &port_, [this] {
        capReadBuffer();
        if (dataArrived())
            dataArrived()();
    });
}

QtSerialPort::~QtSerialPort()
{
    QObject::disconnect(&port_, nullptr, nullptr, nullptr);
    // What is still queued goes out as far as the line takes it now; nothing waits.
    for (int chunks = 0; chunks < 64 && port_.isOpen() && port_.bytesToWrite() > 0 && port_.flush(); ++chunks) {
    }
    port_.close();
}

std::unique_ptr<QtSerialPort> QtSerialPort::open(const PortSettings& settings)
{
    if (settings.device.isEmpty())
        return nullptr;
    // Zero would hang up the line on POSIX; QSerialPort takes 32 bits.
    if (settings.baudRate <= 0 || settings.baudRate > std::numeric_limits<qint32>::max())
        return nullptr;

    std::unique_ptr<QtSerialPort> port(new QtSerialPort(settings.device));
    QSerialPort& p = port->port_;
    if (!p.open(QIODevice::ReadWrite))
        return nullptr;
    if (!p.setBaudRate(qint32(settings.baudRate)) || !p.setDataBits(settings.dataBits)
        || !p.setParity(settings.parity) || !p.setStopBits(settings.stopBits)
        || !p.setFlowControl(settings.flowControl)) {
        p.close();
        return nullptr;
    }
    // Lines are set by hand; a pseudo-terminal (and hardware flow control)
    // refuses this, which does not make the port unusable.
    p.setRequestToSend(settings.rts);
    p.setDataTerminalReady(settings.dtr);
    p.clearError();
    return port;
}

bool QtSerialPort::isDeviceLoss(int errorCode) const
{
    if (errorCode == EIO || errorCode == ENXIO)
        return true;
    return hungUp();
}

bool QtSerialPort::hungUp() const
{
    if (!port_.isOpen())
        return false;
    pollfd p{static_cast<int>(port_.handle()), POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void QtSerialPort::dropDevice(QSerialPort::SerialPortError error, const char* direction)
{
    if (!port_.isOpen())
        return;
    port_.close();
    port_.clearError();
    logError(QLatin1StringView(direction), int(error));
}

void QtSerialPort::capReadBuffer()
{
    const qint64 excess = port_.bytesAvailable() - ReadBufferCap;
    if (excess <= 0)
        return;
    // Nobody reads (a box stands, or the device floods the line): the newest
    // bytes are the ones a reply may still be among.
    port_.skip(excess);
    if (!overflowLogged_) {
        overflowLogged_ = true;
        logText(QStringLiteral("Serial Rx overflow: %1 bytes dropped\r\n").arg(excess));
    }
}

int QtSerialPort::read(uint8_t* buf, int count)
{
    if (!port_.isOpen() || count <= 0)
        return 0;
    const qint64 got = port_.read(reinterpret_cast<char*>(buf), count);
    if (got <= 0) {
        // Read dry: the next overflow is news again.
        overflowLogged_ = false;
        return 0;
    }
    return int(got);
}

int QtSerialPort::write(const uint8_t* data, int count)
{
    if (!port_.isOpen() || count <= 0)
        return 0;
    // A device already gone is found here, not by the queued write later.
    if (hungUp()) {
        dropDevice(QSerialPort::ResourceError, "Tx");
        return 0;
    }
    // Queued: the event loop writes it as the line takes it. A line held back
    // for good (flow control) does not make the queue grow without end.
    if (port_.bytesToWrite() + count > WriteQueueCap)
        return 0;
    if (port_.write(reinterpret_cast<const char*>(data), count) != count) {
        port_.clearError();
        return 0;
    }
    // What the line takes at once goes now (this never blocks nor reads).
    port_.flush();
    return count;
}

void QtSerialPort::purge()
{
    if (port_.isOpen())
        port_.clear(QSerialPort::AllDirections);
}

bool QtSerialPort::isOpen() const
{
    return port_.isOpen();
}

QString QtSerialPort::deviceName() const
{
    return device_;
}

std::unique_ptr<SerialPort> OpenSerialPort(const QString& portText)
{
    const PortSettings settings = parsePortText(portText);
    if (settings.device.isEmpty())
        return nullptr;
    if (opener())
        return opener()(settings);
    return QtSerialPort::open(settings);
}

void CloseSerialPort(std::unique_ptr<SerialPort>& port)
{
    port.reset();
}

int SerialWrite(SerialPort* port, const uint8_t* data, int count)
{
    if (!port || !data || count <= 0)
        return 0;
    return port->write(data, count);
}

int SerialRead(SerialPort* port, uint8_t* buffer, int count)
{
    if (!port || !buffer || count <= 0)
        return 0;
    return port->read(buffer, count);
}

void PurgeSerialPort(SerialPort* port)
{
    if (port)
        port->purge();
}

void setSerialLogSink(std::function<void(const QString&)> sink)
{
    logSink() = std::move(sink);
}

void logSerialRxError(int code)
{
    logError(QLatin1StringView("Rx"), code);
}

void setSerialDataArrived(std::function<void()> arrived)
{
    dataArrived() = std::move(arrived);
}

void notifySerialDataArrived()
{
    if (dataArrived())
        dataArrived()();
}

void setSerialPortOpener(SerialPortOpener open)
{
    opener() = std::move(open);
}
