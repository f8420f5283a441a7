// The ports a search tries and the texts it opens them with.
#include "link/ControllerFrame.h"
#include "link/PortList.h"

#include <gtest/gtest.h>

namespace {

// PortSearchList puts the system ports first, sorted so that numbers compare as numbers (COM2
// before COM10), then the extra text split at ';', each piece trimmed, blank pieces dropped, kept
// in the given order; a null extra text acts like an empty one.
TEST(PortList, SystemPortsSortedThenTheExtraOnesAsGiven)
{
    struct Case
    {
        QStringList system;
        const char* extra;
        QStringList expected;
    };
    const Case cases[] = {
        {{"COM10", "COM2", "COM1"}, "", {"COM1", "COM2", "COM10"}},
        {{"ttyUSB0", "ttyS1", "ttyACM0", "ttyS0"}, nullptr, {"ttyACM0", "ttyS0", "ttyS1", "ttyUSB0"}},
        {{}, "/tmp/a; ;/tmp/b;", {"/tmp/a", "/tmp/b"}},
        {{"COM3"}, " /dev/serial/by-id/usb-FT:1.0-port0 ;COM1", {"COM3", "/dev/serial/by-id/usb-FT:1.0-port0", "COM1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(PortSearchList(c.system, QString::fromLatin1(c.extra)), c.expected);
    }
    // BarePortName removes only the first "\r\n" pair, wherever it stands, so "CO\r\nM3\r\n" keeps
    // its trailing pair; a lone "\n" stays.
    EXPECT_EQ(BarePortName(QStringLiteral("COM3\r\n")), QStringLiteral("COM3"));
    EXPECT_EQ(BarePortName(QStringLiteral("CO\r\nM3\r\n")), QStringLiteral("COM3\r\n"));
    EXPECT_EQ(BarePortName(QStringLiteral("COM4\n")), QStringLiteral("COM4\n"));
}

TEST(PortList, ThePortTextAndTheProbe)
{
    EXPECT_EQ(SearchPortText(QStringLiteral("ttyUSB0")), QStringLiteral("ttyUSB0:115200,8,N,1"));
    // The device text gains the "\\.\" prefix in front of the whole port text, settings included.
    EXPECT_EQ(PortDeviceText(QStringLiteral("COM3:115200,8,N,1")), QStringLiteral("\\\\.\\COM3:115200,8,N,1"));
    QByteArray payload;
    // The probe must parse as a valid controller frame whose payload is the single byte 'Y'.
    ASSERT_TRUE(parseControllerFrame(ProbeFrame(), payload));
    EXPECT_EQ(payload, QByteArray("Y"));
}

} // namespace
