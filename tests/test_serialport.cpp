/*
 * Tests the serial layer at three levels: parsePortText turning a port text into PortSettings, the
 * free functions that open, read, write, purge and close a port through a replaceable opener, and
 * the real port on a pseudo-terminal pair made by openpty. Tests that check logging hold a
 * SerialLogCapture, which routes each logged text into a list and clears the sink when it goes.
 * The pseudo-terminal tests open the slave path through OpenSerialPort and act as the far end on
 * the master descriptor. From there they read what the port writes, feed it bytes and inspect its
 * termios settings. They also flood it, fill it with noise from threads, or close the master to
 * hang the line up.
 */
#include "link/SerialPort.h"
#include "support/ScriptedPort.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <thread>

namespace {

// Collects what the port logs; restores the defaults afterwards.
class SerialLogCapture
{
public:
    // Installs a sink that appends each logged text. The destructor clears the sink whatever was
    // set before, so only one capture may live at a time.
    SerialLogCapture()
    {
        setSerialLogSink([this](const QString& text) { lines.append(text); });
    }
    ~SerialLogCapture() { setSerialLogSink(nullptr); }
    QStringList lines;
};

// ---- port text ----

struct PortTextCase
{
    const char* name;
    QString text;
    QString device;
    qint64 baud;
    // These defaults are what a text without options gives: 8 data bits, no parity, one stop bit,
    // no flow control, and RTS and DTR both on.
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    QSerialPort::FlowControl flow = QSerialPort::NoFlowControl;
    bool rts = true;
    bool dtr = true;
};

// Lets gtest print a case by its name alone.
void PrintTo(const PortTextCase& c, std::ostream* os)
{
    *os << c.name;
}

class PortText : public ::testing::TestWithParam<PortTextCase>
{
};

TEST_P(PortText, Parses)
{
    const PortTextCase& c = GetParam();
    const PortSettings s = parsePortText(c.text);
    EXPECT_EQ(s.device, c.device);
    EXPECT_EQ(s.baudRate, c.baud);
    EXPECT_EQ(s.dataBits, c.dataBits);
    EXPECT_EQ(s.parity, c.parity);
    EXPECT_EQ(s.stopBits, c.stopBits);
    EXPECT_EQ(s.flowControl, c.flow);
    EXPECT_EQ(s.rts, c.rts);
    EXPECT_EQ(s.dtr, c.dtr);
}

// A device path of more than 400 characters, with a colon in its name, checks that the device is
// taken whole, cut neither at a length nor at that colon.
const QString LongPath = QStringLiteral("/dev/serial/by-id/") + QString(400, u'x') + QStringLiteral(":17-if00-port0");
// One past the largest 32-bit value: 2147483647 + 1 = 2147483648, which is what a baud of twenty
// nines is expected to become.
constexpr qint64 TooBig = qint64(std::numeric_limits<qint32>::max()) + 1;

using QSP = QSerialPort;
INSTANTIATE_TEST_SUITE_P(
    Texts, PortText,
    ::testing::Values(
        PortTextCase{"prefixedFull", R"(\\.\COM3:115200,8,N,1)", "COM3", 115200},
        PortTextCase{"prefixedAlone", R"(\\.\COM3)", "COM3", 9600},
        PortTextCase{"everyOption", R"(\\.\COM3:19200,7,E,2,H,r,d)", "COM3", 19200, QSP::Data7, QSP::EvenParity,
                     QSP::TwoStop, QSP::HardwareControl, false, false},
        PortTextCase{"semicolons", R"(\\.\COM3;115200;8;N;1)", "COM3", 115200},
        PortTextCase{"settingsDefault", "COM2:115200,8,N,1", "COM2", 115200},
        PortTextCase{"odd", "COM1:4800,8,O,1", "COM1", 4800, QSP::Data8, QSP::OddParity},
        PortTextCase{"laterOverridesEarlier", "COM1:9600,7,8,E,N,O,2,1,7", "COM1", 9600, QSP::Data7, QSP::OddParity},
        PortTextCase{"firstCharacterOnly", "COM1:9600,Even,2stop,7bits,Hard,dtr,rts", "COM1", 9600, QSP::Data7,
                     QSP::EvenParity, QSP::TwoStop, QSP::HardwareControl, false, false},
        PortTextCase{"caseSensitive", "COM1:9600,e,o,h,R,D,7", "COM1", 9600, QSP::Data7},
        PortTextCase{"unknownIgnored", "COM1:9600,x,?,9,E", "COM1", 9600, QSP::Data8, QSP::EvenParity},
        PortTextCase{"baudStopsAtNonDigit", "COM1:19200baud", "COM1", 19200},
        PortTextCase{"baudLeadingBlank", "COM1: 57600", "COM1", 57600},
        PortTextCase{"baudNotANumber", "COM1:N,8", "COM1", 0},
        PortTextCase{"baudNegative", "COM1:-300", "COM1", -300},
        PortTextCase{"baudHuge", "COM1:99999999999999999999", "COM1", TooBig},
        PortTextCase{"separatorRuns", ",:COM4::;115200,,E", "COM4", 115200, QSP::Data8, QSP::EvenParity},
        PortTextCase{"plainNameAsIs", "ttyS0:38400", "ttyS0", 38400},
        PortTextCase{"longComName", "COM123456789012345678901234567890:9600,2", "COM123456789012345678901234567890",
                     9600, QSP::Data8, QSP::NoParity, QSP::TwoStop},
        PortTextCase{"emptyText", "", "", 9600},
        PortTextCase{"onlySeparators", ":;,", "", 9600},
        PortTextCase{"onlyPrefix", R"(\\.\:115200)", "", 115200},
        PortTextCase{"path", "/dev/ttyUSB0:115200,8,N,1", "/dev/ttyUSB0", 115200},
        PortTextCase{"pathAlone", "/dev/ttyACM1", "/dev/ttyACM1", 9600},
        PortTextCase{"pathPrefixed", R"(\\.\/dev/ttyACM0:115200)", "/dev/ttyACM0", 115200},
        PortTextCase{"pathSemicolons", "/dev/ttyUSB0;57600;7;E", "/dev/ttyUSB0", 57600, QSP::Data7, QSP::EvenParity},
        PortTextCase{"pathColonsOnly", "/dev/ttyUSB0:115200:7:O:2", "/dev/ttyUSB0", 115200, QSP::Data7,
                     QSP::OddParity, QSP::TwoStop},
        PortTextCase{"byIdWithColon", "/dev/serial/by-id/usb-X:Y-if00:115200,8,N,1",
                     "/dev/serial/by-id/usb-X:Y-if00", 115200},
        PortTextCase{"byIdSerialOfNumbers", "/dev/serial/by-id/usb-Acme_12:34:56:78-if00-port0:19200,E",
                     "/dev/serial/by-id/usb-Acme_12:34:56:78-if00-port0", 19200, QSP::Data8, QSP::EvenParity},
        PortTextCase{"byPath", "/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0:115200,8,N,1",
                     "/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0", 115200},
        PortTextCase{"byPathAlone", "/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0",
                     "/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0", 9600},
        PortTextCase{"veryLongPath", LongPath + ":115200,8,E,1", LongPath, 115200, QSP::Data8, QSP::EvenParity}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the plain functions and the opener seam ----

class SerialFunctions : public ::testing::Test
{
protected:
    // Puts back the default opener, so no scripted port outlives its test.
    void TearDown() override { setSerialPortOpener(nullptr); }
    SerialLogCapture log;
};

// A null port reads and writes nothing and returns 0, and purging or closing it logs nothing.
TEST_F(SerialFunctions, NoPortDoesNothing)
{
    uint8_t buf[4] = {1, 2, 3, 4};
    EXPECT_EQ(SerialRead(nullptr, buf, 4), 0);
    EXPECT_EQ(SerialWrite(nullptr, buf, 4), 0);
    PurgeSerialPort(nullptr);
    std::unique_ptr<SerialPort> none;
    CloseSerialPort(none);
    EXPECT_TRUE(log.lines.isEmpty());
}

// A text with no device part, whether empty, separators only or the bare prefix, fails before the
// opener is ever called.
TEST_F(SerialFunctions, EmptyTextTouchesNoDevice)
{
    ScriptedPort scripted;
    setSerialPortOpener(scripted.opener());
    for (const QString& text : {QString(), QStringLiteral(":,;"), QStringLiteral(R"(\\.\)")})
        EXPECT_EQ(OpenSerialPort(text), nullptr) << qPrintable(text);
    EXPECT_TRUE(scripted.openedWith().isEmpty());
}

TEST_F(SerialFunctions, OpenPassesTheParsedTextAndCloseReleases)
{
    ScriptedPort scripted;
    setSerialPortOpener(scripted.opener());
    std::unique_ptr<SerialPort> port = OpenSerialPort(R"(\\.\COM7:19200,7,E,2)");
    ASSERT_NE(port, nullptr);
    ASSERT_EQ(scripted.openedWith().size(), 1);
    EXPECT_EQ(scripted.openedWith().front(), parsePortText("COM7:19200,7,E,2"));

    scripted.queueRead("ab");
    uint8_t buf[8] = {};
    EXPECT_EQ(SerialRead(port.get(), buf, 8), 2);
    const uint8_t frame[] = {0xAA, 0x05, 0x4E, 0x55, 0x0D};
    EXPECT_EQ(SerialWrite(port.get(), frame, 5), 5);
    EXPECT_EQ(scripted.written(), QByteArray(reinterpret_cast<const char*>(frame), 5));
    PurgeSerialPort(port.get());
    EXPECT_EQ(scripted.purgeCount(), 1);

    // CloseSerialPort closes the port once and resets the owner to null.
    CloseSerialPort(port);
    EXPECT_EQ(port, nullptr);
    EXPECT_EQ(scripted.closeCount(), 1);
}

TEST_F(SerialFunctions, RefusedOpenGivesNoPort)
{
    ScriptedPort scripted;
    scripted.setRefuseOpen(true);
    setSerialPortOpener(scripted.opener());
    EXPECT_EQ(OpenSerialPort("COM3:115200,8,N,1"), nullptr);
    // The opener was tried once, and its refusal comes back as no port.
    EXPECT_EQ(scripted.openedWith().size(), 1);
}

// Dispatcher tests lean on the scripted port behaving like the real one.
TEST_F(SerialFunctions, ScriptedPortPlaysItsScript)
{
    // Script: 'abc', then one empty read, then a hang-up. Reads take 2 bytes, then the remaining
    // 1; the empty read returns 0 without a log line. The hang-up read returns 0, logs one Rx
    // error with the error's number and closes the port. After that, reads and writes return 0 and
    // log nothing more, yet every read is still counted: five calls, five reads.
    ScriptedPort scripted;
    scripted.queueRead("abc");
    scripted.queueEmptyReads(1);
    scripted.queueHangUp(QSerialPort::ResourceError);
    uint8_t buf[8] = {};
    EXPECT_EQ(SerialRead(&scripted, buf, 2), 2);
    EXPECT_EQ(SerialRead(&scripted, buf + 2, 8), 1);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buf), 3), "abc");
    EXPECT_EQ(SerialRead(&scripted, buf, 8), 0);
    EXPECT_TRUE(log.lines.isEmpty());
    EXPECT_EQ(SerialRead(&scripted, buf, 8), 0);
    EXPECT_EQ(log.lines, QStringList{"Serial Rx Error: 6\r\n"});
    EXPECT_FALSE(scripted.isOpen());
    EXPECT_EQ(SerialWrite(&scripted, buf, 8), 0);
    EXPECT_EQ(SerialRead(&scripted, buf, 8), 0);
    EXPECT_EQ(log.lines.size(), 1);
    EXPECT_EQ(scripted.readCount(), 5);
}

TEST_F(SerialFunctions, MissingDeviceGivesNoPort)
{
    // Opening a path with no device behind it fails without a log line.
    EXPECT_EQ(OpenSerialPort("/dev/signdesk-no-such-device:115200,8,N,1"), nullptr);
    EXPECT_TRUE(log.lines.isEmpty());
}

// ---- a real QSerialPort on a pseudo-terminal ----

class PtyPort : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // openpty fills in the slave's name, which is the path OpenSerialPort gets; the test keeps
        // both descriptors and speaks as the far end on the master.
        char name[256] = {};
        ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
        slavePath = QString::fromLocal8Bit(name);
    }

    void TearDown() override
    {
        // The port goes first, so the device is released before the descriptors close; master may
        // be -1 once a test has closed it.
        port.reset();
        if (master >= 0)
            ::close(master);
        ::close(slave);
    }

    void open(const QString& options)
    {
        // Options are appended to the slave path, for example ":115200,8,N,1", or nothing for the
        // defaults.
        port = OpenSerialPort(slavePath + options);
        ASSERT_NE(port, nullptr) << qPrintable(slavePath + options);
    }

    // Blocks until the line discipline holds input for the port (bounded).
    // Until the port has taken in what the master wrote (its event loop reads it).
    void awaitInputAtPort()
    {
        // First waits until the bytes reach the slave, then spins the event loop until the slave
        // is no longer readable, meaning the port has taken them in. A read right after the first
        // wait could still find nothing.
        pollfd p{slave, POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 5000), 1);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                pollfd q{slave, POLLIN, 0};
                return ::poll(&q, 1, 0) == 0;
            },
            5000));
    }

    // Collects up to the expected count from the master and gives up after 5 s of silence, at end
    // of file or on error, so a short result fails the comparison instead of hanging.
    QByteArray readMaster(qsizetype expected)
    {
        QByteArray got;
        char buf[512];
        while (got.size() < expected) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 5000) != 1)
                break;
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0)
                break;
            got.append(buf, n);
        }
        return got;
    }

    void writeMaster(const QByteArray& data)
    {
        // One write must take all the data; the small writes in these tests fit the
        // pseudo-terminal.
        ASSERT_EQ(::write(master, data.constData(), size_t(data.size())), data.size());
    }

    int master = -1;
    int slave = -1;
    QString slavePath;
    std::unique_ptr<SerialPort> port;
    SerialLogCapture log;
};

// Each byte value from 0 to 255 once, in order.
QByteArray everyByte()
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    return all;
}

struct LineCase
{
    const char* name;
    const char* options;
    // The speed the master's termios should report, for example B115200.
    speed_t speed;
    bool twoStop;
    bool rtsCts;
};

void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << c.name;
}

class PtyLineSettings : public PtyPort, public ::testing::WithParamInterface<LineCase>
{
};

// A pseudo-terminal always runs 8 data bits without parity, so speed, stop
// bits and flow control are what it can show.
TEST_P(PtyLineSettings, MasterSeesTheLineSettings)
{
    const LineCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(open(QString::fromLatin1(c.options)));
    termios t{};
    ASSERT_EQ(::tcgetattr(master, &t), 0);
    EXPECT_EQ(::cfgetospeed(&t), c.speed);
    EXPECT_EQ(::cfgetispeed(&t), c.speed);
    // Eight data bits in every case.
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.twoStop);
    EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, c.rtsCts);
    EXPECT_TRUE(log.lines.isEmpty());  // a refused RTS/DTR is no failure
}

// The empty option list checks that the 9600 default reaches the line.
INSTANTIATE_TEST_SUITE_P(
    Pty, PtyLineSettings,
    ::testing::Values(LineCase{"program", ":115200,8,N,1", B115200, false, false},
                      LineCase{"defaults", "", B9600, false, false},
                      LineCase{"twoStopsHardwareFlow", ":19200,8,N,2,H", B19200, true, true},
                      LineCase{"semicolonsLinesCleared", ";4800;8;N;1;r;d", B4800, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PtyPort, SettingsTheDeviceRefusesFailTheOpen)
{
    // Zero baud would hang up a POSIX line; a pseudo-terminal cannot do 7 bits or even parity.
    for (const char* options : {":0", ":N", ":-9600", ":99999999999", ":9600,7,N,1", ":9600,8,E,1"})
        EXPECT_EQ(OpenSerialPort(slavePath + QLatin1String(options)), nullptr) << options;
    // Nothing is left holding the device.
    ASSERT_NO_FATAL_FAILURE(open(":115200,8,N,1"));
    EXPECT_TRUE(log.lines.isEmpty());
}

TEST_F(PtyPort, EveryByteValueTravelsBothWays)
{
    ASSERT_NO_FATAL_FAILURE(open(":115200,8,N,1"));
    const QByteArray all = everyByte();

    // All 256 bytes go out in one write and arrive unaltered.
    ASSERT_EQ(SerialWrite(port.get(), reinterpret_cast<const uint8_t*>(all.constData()), int(all.size())), 256);
    EXPECT_EQ(readMaster(256), all);

    ASSERT_NO_FATAL_FAILURE(writeMaster(all));
    QByteArray got;
    uint8_t buf[300];
    // Bytes reach the port through its event loop, so each empty read waits 10 ms, up to 100 of
    // them, about one second in all.
    for (int emptyReads = 0; got.size() < all.size() && emptyReads < 100;) {
        const int n = SerialRead(port.get(), buf, int(sizeof buf));
        got.append(reinterpret_cast<const char*>(buf), n);
        if (n == 0) {
            ++emptyReads;
            QTest::qWait(10);
        }
    }
    EXPECT_EQ(got, all);
    EXPECT_TRUE(port->isOpen());
    EXPECT_TRUE(log.lines.isEmpty());
}

TEST_F(PtyPort, ReadTakesAtMostCountAndOnlyWhatIsThere)
{
    ASSERT_NO_FATAL_FAILURE(open(":115200,8,N,1"));
    uint8_t buf[16] = {};
    // Nothing is written yet, so the read returns 0 at once instead of waiting.
    EXPECT_EQ(SerialRead(port.get(), buf, 16), 0);

    writeMaster("0123456789");
    ASSERT_NO_FATAL_FAILURE(awaitInputAtPort());
    // A count of 4 takes 4 of the 10 bytes and leaves the other 6 for the next read.
    ASSERT_EQ(SerialRead(port.get(), buf, 4), 4);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buf), 4), "0123");
    ASSERT_EQ(SerialRead(port.get(), buf, 16), 6);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buf), 6), "456789");
    EXPECT_EQ(SerialRead(port.get(), buf, 16), 0);
}

TEST_F(PtyPort, BytesComingCallTheDataArrivedHook)
{
    int calls = 0;
    // The hook is set before the open and counts the calls made from the event loop.
    setSerialDataArrived([&calls] { ++calls; });
    ASSERT_NO_FATAL_FAILURE(open(":115200,8,N,1"));
    QTest::qWait(20);
    // Opening alone does not call it.
    EXPECT_EQ(calls, 0);
    writeMaster("abc");
    EXPECT_TRUE(QTest::qWaitFor([&calls] { return calls > 0; }, 5000));
    // Cleared while calls still exists, since the hook holds a reference to it; the bytes stay
    // readable.
    setSerialDataArrived({});
    uint8_t buf[8] = {};
    EXPECT_EQ(SerialRead(port.get(), buf, 8), 3);
}

TEST_F(PtyPort, QuietLineReadsNothingWithoutClosing)
{
    ASSERT_NO_FATAL_FAILURE(open(":115200,8,N,1"));
    uint8_t buf[16];
    EXPECT_EQ(SerialRead(port.get(), buf, 16), 0);
    QTest::qWait(20);
    EXPECT_EQ(SerialRead(port.get(), buf, 16), 0);
    EXPECT_TRUE(port->isOpen());
    EXPECT_TRUE(log.lines.isEmpty());

    writeMaster("y");  // still usable after the empty reads
    ASSERT_NO_FATAL_FAILURE(awaitInputAtPort());
    ASSERT_EQ(SerialRead(port.get(), buf, 16), 1);
    EXPECT_EQ(buf[0], 'y');
}

TEST_F(PtyPort, AFloodNobodyReadsKeepsTheNewestBytesAndIsLoggedOnce)
{
    ASSERT_NO_FATAL_FAILURE(open(":115200,8,N,1"));
    // 160 KiB of a slowly climbing byte pattern, one value per about 585 bytes and wrapping at
    // 256, so a matching tail shows which bytes were kept.
    QByteArray flood;
    for (int i = 0; i < 160 * 1024; ++i)
        flood.append(static_cast<char>(i * 7 / 4096));
    // Written while the event loop runs, so the port takes it in as it comes.
    for (qsizetype done = 0; done < flood.size();) {
        pollfd p{master, POLLOUT, 0};
        // Writes only when the master can take more, at most 4096 bytes at a time, and runs the
        // event loop between tries so the port reads as the data comes.
        if (::poll(&p, 1, 10) == 1) {
            const ssize_t n = ::write(master, flood.constData() + done, size_t(std::min<qsizetype>(4096, flood.size() - done)));
            if (n > 0)
                done += n;
        }
        QCoreApplication::processEvents();
    }
    ASSERT_NO_FATAL_FAILURE(awaitInputAtPort());
    QByteArray held;
    uint8_t buf[4096];
    for (int n; (n = SerialRead(port.get(), buf, int(sizeof buf))) > 0;)
        held.append(reinterpret_cast<const char*>(buf), n);
    // The port keeps about ReadBufferCap bytes, with at most one 4096-byte chunk of slack, and
    // those are the newest.
    EXPECT_LE(held.size(), QtSerialPort::ReadBufferCap + 4096);
    EXPECT_GE(held.size(), QtSerialPort::ReadBufferCap);
    EXPECT_TRUE(flood.endsWith(held));
    // However many chunks overflowed, there is one log line.
    ASSERT_EQ(log.lines.size(), 1) << qPrintable(log.lines.join(u'|'));
    EXPECT_TRUE(log.lines.front().startsWith(QStringLiteral("Serial Rx overflow: ")));
}

TEST_F(PtyPort, PurgeDropsPendingInput)
{
    ASSERT_NO_FATAL_FAILURE(open(":115200,8,N,1"));
    writeMaster("stale reply");
    ASSERT_NO_FATAL_FAILURE(awaitInputAtPort());
    // Purging after the port has taken in the bytes leaves nothing to read.
    PurgeSerialPort(port.get());
    uint8_t buf[16];
    EXPECT_EQ(SerialRead(port.get(), buf, 16), 0);
}

// The far end of the line, on threads of its own: it takes in everything the
// port sends and, while asked to, sends noise at about 20 KB/s.
class NoisyFarEnd
{
public:
    // The drainer counts every byte the port sends. The noise thread writes 200 pseudo-random
    // bytes every 10 ms, 20 000 bytes a second, each the top byte of a linear congruential state.
    explicit NoisyFarEnd(int master)
        : master_(master)
    {
        drainer_ = std::thread([this] {
            char buf[4096];
            while (!stop_) {
                pollfd p{master_, POLLIN, 0};
                if (::poll(&p, 1, 10) == 1) {
                    const ssize_t n = ::read(master_, buf, sizeof buf);
                    if (n > 0)
                        received_ += n;
                }
            }
        });
        noise_ = std::thread([this] {
            uint32_t seed = 12345;
            char chunk[200];
            while (!stop_) {
                for (char& c : chunk) {
                    seed = seed * 1103515245u + 12345u;
                    c = static_cast<char>(seed >> 24);
                }
                (void)!::write(master_, chunk, sizeof chunk);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    // Raising stop_ ends both loops within one 10 ms poll or sleep, and both threads are joined
    // before the test can close the descriptor.
    ~NoisyFarEnd()
    {
        stop_ = true;
        noise_.join();
        drainer_.join();
    }
    qint64 received() const { return received_; }

private:
    int master_;
    std::atomic<bool> stop_{false};
    // Atomic, since the drainer adds to it while the test thread reads it.
    std::atomic<qint64> received_{0};
    std::thread drainer_;
    std::thread noise_;
};

TEST_F(PtyPort, ANoisyLineWithRequestsBetweenReadsStaysOpen)
{
    ASSERT_NO_FATAL_FAILURE(open(":115200,8,N,1"));
    const uint8_t frame[] = {0xAA, 0x05, 0x4E, 0x55, 0x0D};
    qint64 sent = 0;
    qint64 read = 0;
    // As the receive tick does during a download: woken by bytes coming and by
    // its beat, it takes what has come and sends the next request.
    const auto tick = [&] {
        uint8_t buf[4096];
        for (int n; (n = SerialRead(port.get(), buf, int(sizeof buf))) > 0;)
            read += n;
        // One request frame per tick, however much was read.
        sent += SerialWrite(port.get(), frame, int(sizeof frame));
    };
    QObject context;
    // The hook queues the tick on context instead of running it inside the notification; the 1 ms
    // beat runs it too.
    setSerialDataArrived([&] { QMetaObject::invokeMethod(&context, tick, Qt::QueuedConnection); });
    QTimer beat;
    beat.setInterval(1);
    QObject::connect(&beat, &QTimer::timeout, &context, tick);
    {
        NoisyFarEnd farEnd(master);
        beat.start();
        QElapsedTimer running;
        running.start();
        (void)QTest::qWaitFor([&] { return !port->isOpen() || running.elapsed() >= 3000; }, 10000);
        beat.stop();
        setSerialDataArrived({});
        // Every frame the port accepted must reach the far end, none lost and none doubled.
        EXPECT_TRUE(QTest::qWaitFor([&] { return farEnd.received() >= sent; }, 5000));
        EXPECT_EQ(farEnd.received(), sent);
    }
    // Three seconds of noise in both directions, with the port neither closing nor logging.
    EXPECT_TRUE(port->isOpen());
    EXPECT_TRUE(log.lines.isEmpty()) << qPrintable(log.lines.join(u'|'));
    EXPECT_GT(read, 0);
    EXPECT_GT(sent, 0);
}

TEST_F(PtyPort, AWriteNeverWaitsForTheLine)
{
    ASSERT_NO_FATAL_FAILURE(open(":115200,8,N,1"));
    // Nobody reads the far end until every write has returned, or until a
    // fallback lets a waiting write go.
    std::atomic<bool> writesDone{false};
    // Set when the far end had to start reading before every write had returned.
    std::atomic<bool> fallback{false};
    std::atomic<qint64> drained{0};
    std::thread farEnd([&] {
        QElapsedTimer since;
        since.start();
        // Waits at most 3 s for the writes, then drains until 500 ms of silence.
        while (!writesDone && since.elapsed() < 3000)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        fallback = !writesDone;
        char buf[4096];
        for (;;) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 500) != 1)
                break;
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0)
                break;
            drained += n;
        }
    });
    // Far more than the pseudo-terminal holds.
    const QByteArray page(4096, '\x55');
    int accepted = 0;
    // Forty 4096-byte pages, 163 840 bytes, far beyond what the pseudo-terminal buffers; each
    // write must return with all of its page accepted.
    for (int i = 0; i < 40; ++i) {
        accepted += SerialWrite(port.get(), reinterpret_cast<const uint8_t*>(page.constData()), int(page.size()));
        QCoreApplication::processEvents();
    }
    writesDone = true;
    EXPECT_TRUE(QTest::qWaitFor([&] { return drained >= accepted; }, 10000));
    farEnd.join();
    EXPECT_FALSE(fallback) << "a write waited for the far end to read";
    EXPECT_EQ(accepted, 40 * page.size());
    EXPECT_EQ(drained, accepted);
    EXPECT_TRUE(port->isOpen());
    EXPECT_TRUE(log.lines.isEmpty()) << qPrintable(log.lines.join(u'|'));
}

// Which operation first meets the hung-up line.
enum class NoticedBy { Read, EventLoop, Write };

class PtyHangUp : public PtyPort, public ::testing::WithParamInterface<NoticedBy>
{
};

TEST_P(PtyHangUp, PortClosesAndLogsOnce)
{
    ASSERT_NO_FATAL_FAILURE(open(":115200,8,N,1"));
    ::close(master);
    // Closing the master hangs up the slave; -1 keeps TearDown from closing it twice.
    master = -1;

    uint8_t buf[16] = {};
    switch (GetParam()) {
    case NoticedBy::Read:
        // A read never waits: it finds nothing, and the event loop finds the device gone.
        EXPECT_EQ(SerialRead(port.get(), buf, 16), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !port->isOpen(); }, 5000));
        break;
    case NoticedBy::EventLoop: EXPECT_TRUE(QTest::qWaitFor([&] { return !port->isOpen(); }, 5000)); break;
    // A write finds the device gone at once and returns 0.
    case NoticedBy::Write: EXPECT_EQ(SerialWrite(port.get(), buf, 16), 0); break;
    }
    EXPECT_FALSE(port->isOpen());

    // Once closed, reads and writes return 0 and add no second log line, even after the event loop
    // runs.
    EXPECT_EQ(SerialRead(port.get(), buf, 16), 0);
    EXPECT_EQ(SerialWrite(port.get(), buf, 16), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(SerialRead(port.get(), buf, 16), 0);

    ASSERT_EQ(log.lines.size(), 1) << qPrintable(log.lines.join(u'|'));
    // The log names the operation that found the device gone.
    const QString& line = log.lines.front();
    const QString prefix = GetParam() == NoticedBy::Write ? "Serial Tx Error: " : "Serial Rx Error: ";
    EXPECT_TRUE(line.startsWith(prefix)) << qPrintable(line);
    EXPECT_TRUE(line.endsWith("\r\n")) << qPrintable(line);
    // chopped(2) drops the trailing \r\n, leaving the QSerialPort error number after the prefix.
    const int code = line.mid(prefix.size()).chopped(2).toInt();
    EXPECT_TRUE(code == QSerialPort::ReadError || code == QSerialPort::ResourceError) << qPrintable(line);
}

// Gives each parameter a readable name for test names and printing; the last return covers values
// outside the enum.
const char* name(NoticedBy by)
{
    switch (by) {
    case NoticedBy::Read: return "noticedByRead";
    case NoticedBy::EventLoop: return "noticedByEventLoop";
    case NoticedBy::Write: return "noticedByWrite";
    }
    return "";
}

void PrintTo(NoticedBy by, std::ostream* os)
{
    *os << name(by);
}

// Names each instance after its parameter.
std::string hangUpName(const ::testing::TestParamInfo<NoticedBy>& info)
{
    return name(info.param);
}

INSTANTIATE_TEST_SUITE_P(Pty, PtyHangUp, ::testing::Values(NoticedBy::Read, NoticedBy::EventLoop, NoticedBy::Write),
                         hangUpName);

} // namespace
