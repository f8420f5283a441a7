// Drives tools/sign-emulator directly over its pseudo-terminal: the test
// builds the frames itself, so that the emulator is checked against an
// independent codec.
#include "support/ControllerBytes.h"
#include "support/EmulatorProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QSerialPort>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Direction = EmulatorProcess::Direction;

// Default time in ms that every Port read and the serial-port wait allow; a reply that has not
// come by then makes the read return what it has, so the check fails instead of the test hanging.
constexpr int kWaitMs = 5000;

// Bitwise CRC: the register starts at 0, each byte is xored in, then it is shifted left eight
// times, xoring 0x31 whenever the top bit falls out. There is no final xor, so an empty input
// gives 0, as the codec test checks.
quint8 crc8(const QByteArray& bytes)
{
    quint8 reg = 0;
    for (char c : bytes) {
        reg ^= static_cast<quint8>(c);
        for (int i = 0; i < 8; ++i) reg = (reg & 0x80) ? quint8((reg << 1) ^ 0x31) : quint8(reg << 1);
    }
    return reg;
}

// Frame to the sign: AA LEN payload CRC 0D.
QByteArray commandFrame(const QByteArray& payload)
{
    QByteArray body;
    // LEN counts the whole frame: the payload plus AA, LEN, CRC and 0D. So payload "N" gives LEN 5
    // and the bytes AA 05 4E CRC 0D. The CRC covers only LEN and the payload.
    body.append(char(payload.size() + 4)).append(payload);
    return QByteArray(1, char(0xAA)) + body + char(crc8(body)) + char(0x0D);
}

// Frame from the sign: the same, followed by a line feed.
QByteArray signFrame(const QByteArray& payload)
{
    // The line feed lies outside LEN and the CRC, so tokenize takes it as optional and records
    // whether it followed.
    return commandFrame(payload) + char(0x0A);
}

// What the test saw on the line, cut into frames by its own reader.
struct Token {
    // A token is either junk (junk set, payload empty) or a frame (junk empty). Junk tokens keep
    // crcOk and lineFeed true so that they compare equal to what junkToken builds.
    QByteArray junk;     // bytes outside a frame
    QByteArray payload;  // of a frame
    bool crcOk = true;
    bool lineFeed = true;

    // The defaulted equality compares all four fields, which both readTokens' stop test and the
    // EXPECT_EQs rely on.
    bool operator==(const Token&) const = default;
};

// googletest finds this PrintTo for failure messages, so a mismatch shows each token's bytes in
// hex with its CRC and line-feed flags.
void PrintTo(const Token& t, std::ostream* os)
{
    if (!t.junk.isEmpty()) *os << "junk[" << t.junk.toHex(' ').constData() << "]";
    else *os << "frame[" << t.payload.toHex(' ').constData() << (t.crcOk ? "" : " badcrc") << (t.lineFeed ? "" : " nolf") << "]";
}

Token frameToken(const QByteArray& payload, bool crcOk = true, bool lineFeed = true)
{
    return Token{{}, payload, crcOk, lineFeed};
}

Token junkToken(const QByteArray& bytes)
{
    return Token{bytes, {}, true, true};
}

// Cuts a byte stream into frames and junk with rules written independently of the emulator, so the
// emulator is checked against this reader rather than against itself.
QList<Token> tokenize(const QByteArray& stream)
{
    QList<Token> out;
    qsizetype i = 0;
    while (i < stream.size()) {
        // LEN is read unsigned. A lone last byte gets 0, which fails len >= 4 and so becomes junk.
        const auto len = static_cast<quint8>(stream.size() > i + 1 ? stream[i + 1] : 0);
        // A frame needs AA, a length of at least four, all of its bytes already in the stream and
        // 0D at its last place. A frame still arriving therefore tokenizes as junk until it is
        // complete, and readTokens relies on that.
        const bool frame = quint8(stream[i]) == 0xAA && len >= 4 && i + len <= stream.size() && stream[i + len - 1] == 0x0D;
        if (!frame) {
            // Adjacent junk bytes merge into one token; a new junk token starts only at the
            // beginning or right after a frame.
            if (out.isEmpty() || out.last().junk.isEmpty()) out << junkToken({});
            out.last().junk.append(stream[i++]);
            continue;
        }
        // The body is LEN plus the payload (len - 3 bytes from i + 1), the bytes the CRC covers;
        // the CRC sits at i + len - 2. For signFrame("y") len is 5, so the body is 2 bytes and the
        // payload 1.
        const QByteArray body = stream.mid(i + 1, len - 3);
        // A bad CRC still yields a frame token, flagged crcOk false, so CRC faults show up as such
        // and not as junk.
        Token t = frameToken(stream.mid(i + 2, len - 4), crc8(body) == quint8(stream[i + len - 2]));
        i += len;
        // A line feed is taken only when it comes directly after the 0D; otherwise lineFeed is
        // false and the next byte starts the next token.
        t.lineFeed = i < stream.size() && stream[i] == 0x0A;
        if (t.lineFeed) ++i;
        out << t;
    }
    return out;
}

// The test's end of the line: the slave of the emulator's pty, opened through the link.
class Port {
public:
    // O_NONBLOCK keeps reads from blocking, since all waiting is done in poll. O_NOCTTY keeps the
    // pty from becoming the test's controlling terminal. If the open fails, m_fd stays -1,
    // configure is skipped and isOpen reports false.
    explicit Port(const QString& path, speed_t speed = B115200, bool twoStopBits = false)
    {
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (m_fd >= 0) configure(speed, twoStopBits);
    }
    ~Port()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    bool hungUp() const { return m_hungUp; }

    // Raw mode passes every byte unchanged. The speed and stop bits set here are what the emulator
    // reports on its LINE log line, and the line-settings test calls this again to switch settings
    // on an open port.
    void configure(speed_t speed, bool twoStopBits)
    {
        termios t{};
        ::tcgetattr(m_fd, &t);
        ::cfmakeraw(&t);
        ::cfsetspeed(&t, speed);
        // CLOCAL ignores the modem control lines and CREAD enables the receiver, both standard
        // termios flags.
        t.c_cflag |= CLOCAL | CREAD;
        if (twoStopBits) t.c_cflag |= CSTOPB;
        else t.c_cflag &= ~CSTOPB;
        ::tcsetattr(m_fd, TCSANOW, &t);
    }

    bool send(const QByteArray& bytes)
    {
        // True only if a single write took every byte; a short write counts as a failure.
        return ::write(m_fd, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
    }

    // Reads until `done` holds for what came, the line hangs up or time runs out.
    QByteArray readUntil(const std::function<bool(const QByteArray&)>& done, int timeoutMs = kWaitMs)
    {
        QByteArray got;
        QDeadlineTimer deadline(timeoutMs);
        // Stops as soon as done accepts the bytes so far, including before the first read, after a
        // hang-up, or at the deadline.
        while (!done(got) && !m_hungUp && !deadline.hasExpired()) {
            pollfd p{m_fd, POLLIN, 0};
            // Polls in slices of at most 100 ms so the deadline is rechecked; a poll that times
            // out or is interrupted simply loops.
            if (::poll(&p, 1, static_cast<int>(std::min<qint64>(deadline.remainingTime(), 100))) <= 0) continue;
            char buffer[1024];
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            // End of file, or a read error other than EAGAIN or EINTR, marks the line hung up. The
            // flag is never cleared, so every later read on this Port ends at once.
            if (n > 0) got.append(buffer, n);
            else if (n == 0 || (errno != EAGAIN && errno != EINTR)) m_hungUp = true;
        }
        return got;
    }

    QByteArray readBytes(qsizetype count, int timeoutMs = kWaitMs)
    {
        // Stops at count bytes or more; a read can bring extra bytes, and the callers' exact
        // comparisons then fail.
        return readUntil([count](const QByteArray& b) { return b.size() >= count; }, timeoutMs);
    }

    // Reads until the stream ends in `last` having at least `tokens` tokens.
    QList<Token> readTokens(qsizetype tokens, const Token& last)
    {
        // The whole buffer is tokenized again after each read. Requiring both a count and a final
        // token keeps the read from stopping at an earlier, equal token, such as the first y when
        // two are expected.
        return tokenize(readUntil([&](const QByteArray& b) {
            const QList<Token> t = tokenize(b);
            return t.size() >= tokens && t.last() == last;
        }));
    }

    bool hasInput()
    {
        // Zero timeout: reports only bytes already waiting, without waiting for more.
        pollfd p{m_fd, POLLIN, 0};
        return ::poll(&p, 1, 0) > 0;
    }

private:
    int m_fd = -1;
    // Set by readUntil on end of file or a hard read error, and never reset.
    bool m_hungUp = false;
};

// Probe and identification requests, payloads Y and N; the emulator's replies begin with the same
// letter in lower case.
const QByteArray kProbe = commandFrame("Y");
const QByteArray kIdent = commandFrame("N");
const QByteArray kProbeReply = "y";

// The built-in identification payload: 'n', a 16-byte identifier field (EMU-0001 padded with eight
// zero bytes), then seven field bytes, 24 bytes in all, the size the state test checks.
QByteArray defaultIdentReply()
{
    QByteArray p = "nEMU-0001";
    p.append(QByteArray(8, '\0'));
    return p + bytesOf({5, 137, 2, 1, 1, '5', 'R'});
}

QByteArray readRequest(int address)
{
    // '[' and a 16-bit address, low byte first: 0x3F8 gives '[' F8 03.
    return bytesOf({'[', address & 0xFF, address >> 8});
}

QByteArray writeRequest(int address, const QByteArray& data, int count = -1)
{
    // '(' with the address, then a count byte, then the data; the count is the data's length
    // unless the caller passes one.
    return bytesOf({'(', address & 0xFF, address >> 8, count < 0 ? int(data.size()) : count}) + data;
}

}  // namespace

TEST(SignEmulator, TestCodecMatchesTheWireExamples)
{
    // Pins the test's own codec to fixed values before any emulator is involved, so later failures
    // point at the emulator.
    EXPECT_EQ(crc8("abc"), 0xA9);
    EXPECT_EQ(crc8({}), 0x00);
    EXPECT_EQ(kIdent, bytesOf({0xAA, 0x05, 0x4E, 0x55, 0x0D}));
    EXPECT_EQ(commandFrame({}), bytesOf({0xAA, 0x04, crc8(bytesOf({0x04})), 0x0D}));
    // Junk 01 02, then a sign frame with its line feed, then a command frame with none: three
    // tokens, the last flagged lineFeed false.
    const QList<Token> t = tokenize(bytesOf({1, 2}) + signFrame("y") + commandFrame("n"));
    EXPECT_EQ(t, (QList<Token>{junkToken(bytesOf({1, 2})), frameToken("y"), frameToken("n", true, false)}));
}

TEST(SignEmulator, AnswersProbeAndIdentificationFromTheScenario)
{
    // The identifier mixes a quote, a backslash, a control byte, a high byte and a zero; it is
    // padded with 0x7F to 16 bytes, and the scenario row spells the same bytes with escapes.
    QByteArray oddId = bytesOf({'A', '"', '\\', 0x01, 0xE9, ' ', 'z', 0x00, 'Q'});
    oddId.append(QByteArray(16 - oddId.size(), '\x7F'));
    struct Row {
        const char* name;
        QString scenario;
        QByteArray request;
        QByteArray reply;
    };
    // In the hex row, ident.size = 18 gives 18 bytes after 'n': the 16-byte identifier and the
    // first two field bytes, with the tail bytes appended after them.
    const Row rows[] = {
        {"probe", {}, "Y", kProbeReply},
        {"built-in identification", {}, "N", defaultIdentReply()},
        {"any factory identifier bytes, parameterised fields",
         "ident.factory-id = \"A\\\"\\\\\\x01\\xE9 z\\x00Q\\x7F\\x7F\\x7F\\x7F\\x7F\\x7F\\x7F\"\n"
         "ident.major = 2\nident.minor = 108\nident.radar-type = 'P'\nident.dst-rule = 0x07\n"
         "ident.radar-unit = 2\nident.digits = 7\nident.fw-type = 'L'\n",
         "N", "n" + oddId + bytesOf({2, 108, 'P', 7, 2, 7, 'L'})},
        {"factory identifier as hex, short block with a tail",
         "ident.factory-id.hex = 53 49 47 4E\nident.size = 18\nident.tail = DE AD\n", "N",
         "nSIGN" + QByteArray(12, '\0') + bytesOf({5, 137, 0xDE, 0xAD})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh emulator per row, so its log holds only this row's exchange.
        EmulatorProcess emu(row.scenario);
        ASSERT_TRUE(emu.isReady()) << emu.errorString().toStdString();
        Port port(emu.linkPath());
        ASSERT_TRUE(port.isOpen());
        ASSERT_TRUE(port.send(commandFrame(row.request)));
        const QByteArray expected = signFrame(row.reply);
        EXPECT_EQ(port.readBytes(expected.size()).toHex(' '), expected.toHex(' '));

        // The emulator logs a reply after writing it, so the log is awaited before frames() is
        // read.
        ASSERT_TRUE(emu.waitForFrames(Direction::FromSign, 1));
        const auto frames = emu.frames();
        // Exactly one received and one sent frame; each code is the first payload byte and each
        // bytes value is the whole frame as it crossed the line.
        ASSERT_EQ(frames.size(), 2);
        EXPECT_EQ(frames[0].direction, Direction::ToSign);
        EXPECT_EQ(frames[0].code, QString(row.request.left(1)));
        EXPECT_EQ(frames[0].bytes, commandFrame(row.request));
        EXPECT_EQ(frames[1].code, QString(row.reply.left(1)));
        EXPECT_EQ(frames[1].bytes, expected);
        EXPECT_LE(frames[0].ms, frames[1].ms);
    }
}

TEST(SignEmulator, MemoryWritesReadBackAndAreSaved)
{
    const QByteArray config = "ShKE5R";
    // Memory is filled with 0x11 except the six scenario bytes at 0x200.
    EmulatorProcess emu("memory.fill = 0x11\nmemory.0x200 = 53 68 4B 45 35 52\n");
    ASSERT_TRUE(emu.isReady()) << emu.errorString().toStdString();
    Port port(emu.linkPath());
    ASSERT_TRUE(port.isOpen());

    const QByteArray ff(8, '\xFF');
    struct Step {
        const char* name;
        QByteArray request;
        QByteArray reply;
    };
    // Each read returns 16 bytes. The write at 0x201 replaces offsets 1 to 3. A 12-byte write
    // keeps only eight. The write at 0x3FC lands four bytes below 0x400, and reads beyond the end
    // give FF.
    const Step steps[] = {
        {"scenario memory", readRequest(0x200), memoryBlockOf(0x200, config + QByteArray(10, '\x11'))},
        {"write three", writeRequest(0x201, "abc"), ")"},
        {"three written", readRequest(0x200), memoryBlockOf(0x200, "Sabc5R" + QByteArray(10, '\x11'))},
        {"write nothing", writeRequest(0x200, {}), ")"},
        {"write cut to eight", writeRequest(0x100, "0123456789AB", 12), ")"},
        {"only eight written", readRequest(0x100), memoryBlockOf(0x100, "01234567" + QByteArray(8, '\x11'))},
        {"write past the end", writeRequest(0x3FC, "WXYZwxyz"), ")"},
        {"read past the end", readRequest(0x3F8), memoryBlockOf(0x3F8, QByteArray(4, '\x11') + "WXYZ" + ff)},
        {"read outside", readRequest(0x400), memoryBlockOf(0x400, ff + ff)},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(port.send(commandFrame(step.request)));
        const QByteArray expected = signFrame(step.reply);
        EXPECT_EQ(port.readBytes(expected.size()).toHex(' '), expected.toHex(' '));
    }

    // Saved memory lines are 16-byte rows at 16-byte addresses: 0x3FC..0x3FF are offsets 12 to 15
    // of row 0x3F0, hence 57 58 59 5A last.
    const QString state = emu.saveState();
    EXPECT_TRUE(state.contains("memory.0x200 = 53 61 62 63 35 52 11 11 11 11 11 11 11 11 11 11\n")) << state.toStdString();
    EXPECT_TRUE(state.contains("memory.0x3F0 = 11 11 11 11 11 11 11 11 11 11 11 11 57 58 59 5A\n")) << state.toStdString();
}

TEST(SignEmulator, RefusedFramesGetNoReply)
{
    QByteArray badCrc = kProbe;
    // The probe frame is AA 05 59 CRC 0D: index 3 is the CRC, whose low bit is flipped, and index
    // 4 is the end byte.
    badCrc[3] = char(badCrc[3] ^ 0x01);
    QByteArray badEnd = kProbe;
    badEnd[4] = 0x0E;
    struct Row {
        const char* name;
        QByteArray bytes;
        QString logged;
    };
    // A frame with a bad CRC is logged as RXBAD; everything not framed is logged as JUNK with its
    // byte count and bytes.
    const Row rows[] = {
        {"bad CRC", badCrc, "RXBAD crc " + badCrc.toHex(' ').toUpper()},
        {"bad end byte", badEnd, "JUNK 5 " + badEnd.toHex(' ').toUpper()},
        {"length below four", bytesOf({0xAA, 0x03, 0x59, 0x0D}), "JUNK 4 AA 03 59 0D"},
        {"noise", bytesOf({0x00, 0x59, 0x0D}), "JUNK 3 00 59 0D"},
    };
    EmulatorProcess emu;
    ASSERT_TRUE(emu.isReady()) << emu.errorString().toStdString();
    Port port(emu.linkPath());
    ASSERT_TRUE(port.isOpen());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The good frame behind is answered; had the refused one been, its reply would come first.
        ASSERT_TRUE(port.send(row.bytes + kIdent));
        // Exactly one token back, the identification reply, shows the refused bytes drew neither a
        // reply nor junk.
        const QList<Token> got = port.readTokens(1, frameToken(defaultIdentReply()));
        EXPECT_EQ(got, QList<Token>{frameToken(defaultIdentReply())});
        bool logged = false;
        for (const auto& line : emu.logLines()) logged = logged || line.tag + ' ' + line.rest == row.logged;
        EXPECT_TRUE(logged) << row.logged.toStdString();
    }
    // The emulator logs a reply after writing it: wait for the log to catch up.
    EXPECT_TRUE(emu.waitForFrames(Direction::FromSign, int(std::size(rows))));
    // One sent frame per row, so the emulator answered only the identification requests.
    EXPECT_EQ(emu.frames(Direction::FromSign).size(), qsizetype(std::size(rows)));
}

TEST(SignEmulator, FaultSwitchesDoWhatTheyClaim)
{
    const QByteArray y = kProbeReply;
    const QByteArray n = defaultIdentReply();
    // Timestamps of the log lines are the emulator's own clock; only lower bounds are
    // checked, with slack for a log stamp taken late on a busy machine.
    static constexpr qint64 slackMs = 20;
    // For a split reply: the first write is shorter than a whole y frame, and the second part
    // follows at least ms later, less the slack.
    const auto gapAtLeast = [](qint64 ms) {
        return [ms](EmulatorProcess& emu) {
            const auto tx = emu.frames(Direction::FromSign);
            ASSERT_GE(tx.size(), 2);
            EXPECT_GE(tx[1].ms - tx[0].ms, ms - slackMs);
            EXPECT_LT(tx[0].bytes.size(), signFrame("y").size());
        };
    };
    // For a delayed reply: the second reply is n, sent at least ms after the second request was
    // received.
    const auto replyLateBy = [](qint64 ms) {
        return [ms](EmulatorProcess& emu) {
            const auto rx = emu.frames(Direction::ToSign);
            const auto tx = emu.frames(Direction::FromSign);
            ASSERT_GE(rx.size(), 2);
            ASSERT_GE(tx.size(), 2);
            EXPECT_EQ(tx[1].code, "n");
            EXPECT_GE(tx[1].ms - rx[1].ms, ms - slackMs);
        };
    };
    struct Row {
        QString fault;
        QList<Token> seen;  // after 'Y' then 'N'; a last 'Y' after clearing always answers
        std::function<void(EmulatorProcess&)> check;
    };
    // Without once or a count, a fault hits every matching frame (bad-crc spoils both replies);
    // once hits the first only. cmd=0x4E names the same command as N, per kIdent's bytes in the
    // codec test.
    const QList<Row> rows = {
        {"silent", {}, {}},
        {"silent-once", {frameToken(n)}, {}},
        {"silent cmd=N", {frameToken(y)}, {}},
        {"silent cmd=0x4E once", {frameToken(y)}, {}},
        {"bad-crc", {frameToken(y, false), frameToken(n, false)}, {}},
        {"bad-crc once", {frameToken(y, false), frameToken(n)}, {}},
        {"no-lf cmd=Y", {frameToken(y, true, false), frameToken(n)}, {}},
        {"garbage 00FF13 cmd=N", {frameToken(y), junkToken(bytesOf({0x00, 0xFF, 0x13})), frameToken(n)}, {}},
        {"garbage once", {junkToken(bytesOf({0x00, 0xFF, 0x55})), frameToken(y), frameToken(n)}, {}},
        {"double cmd=N", {frameToken(y), frameToken(n), frameToken(n)}, {}},
        // The radar's refusal goes in front of radar replies only.
        {"refusal cmd=N", {frameToken(y), frameToken(n)}, {}},
        // A frame of the other kind: a radar frame (CRC-16 F0 81) in front of a controller reply.
        {"stray 7800 cmd=N", {frameToken(y), junkToken(bytesOf({0xF3, 0x78, 0x00, 0xF0, 0x81, 0xFC})), frameToken(n)}, {}},
        {"split 200 cmd=Y", {frameToken(y), frameToken(n)}, gapAtLeast(200)},
        {"delay 300 cmd=N", {frameToken(y), frameToken(n)}, replyLateBy(300)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fault.toStdString());
        EmulatorProcess emu;
        ASSERT_TRUE(emu.isReady()) << emu.errorString().toStdString();
        Port port(emu.linkPath());
        ASSERT_TRUE(port.isOpen());
        // The fault is armed before anything is sent, so the first frame already meets it.
        ASSERT_TRUE(emu.sendControl("fault " + row.fault));
        ASSERT_TRUE(port.send(kProbe));
        ASSERT_TRUE(port.send(kIdent));
        // Faults are taken when a frame is handled, right after its RX line.
        ASSERT_TRUE(emu.waitForFrames(Direction::ToSign, 2));
        // Clearing before both requests were handled could disarm the fault before the N frame
        // reached it.
        ASSERT_TRUE(emu.sendControl("clear"));
        ASSERT_TRUE(port.send(kProbe));
        // The probe after clear must come back clean. Counting all tokens keeps readTokens from
        // stopping at an earlier y.
        const QList<Token> expected = row.seen + QList<Token>{frameToken(y)};
        EXPECT_EQ(port.readTokens(expected.size(), frameToken(y)), expected);
        // Matches the fault's first word with "-once" removed, so "silent-once" must log "FAULT
        // applied silent".
        EXPECT_TRUE(emu.waitForLog(QRegularExpression("^FAULT applied " + QRegularExpression::escape(row.fault.section(' ', 0, 0).remove("-once")))));
        if (row.check) row.check(emu);
    }
}

TEST(SignEmulator, NoiseSurroundsTheReplyAndLeavesItWhole)
{
    // Armed by argument: noise around the first N reply only; the second N shows the fault is
    // spent.
    EmulatorProcess emu({}, {"--fault", "noise 96 cmd=N once"});
    ASSERT_TRUE(emu.isReady()) << emu.errorString().toStdString();
    Port port(emu.linkPath());
    ASSERT_TRUE(port.isOpen());
    ASSERT_TRUE(port.send(kProbe + kIdent + kIdent));
    ASSERT_TRUE(emu.waitForFrames(Direction::FromSign, 3));
    const auto tx = emu.frames(Direction::FromSign);
    const QByteArray reply = signFrame(defaultIdentReply());
    EXPECT_EQ(tx[0].bytes, signFrame("y"));
    const QByteArray noisy = tx[1].bytes;
    // At least 120 noise bytes in all: 96 in front of the reply plus at least 24 more.
    EXPECT_GE(noisy.size(), reply.size() + 96 + 24);
    const qsizetype at = noisy.indexOf(reply);
    // The reply sits whole inside the noise, at least 96 bytes in.
    ASSERT_GE(at, 96);
    EXPECT_LT(at + reply.size(), noisy.size()) << "some noise behind the reply as well";
    // The front noise holds AA bytes, so a reader looking for a frame start meets false starts.
    EXPECT_TRUE(noisy.left(at).contains(QByteArray(2, '\xAA')) || noisy.left(at).count('\xAA') > 2);
    EXPECT_EQ(tx[2].bytes, reply);  // once: the next reply is clean
}

TEST(SignEmulator, FaultsCanBeArmedOnTheCommandLine)
{
    // count=2 spoils the first two probe replies; once drops the line feed of the first
    // identification reply.
    EmulatorProcess emu({}, {"--fault", "bad-crc cmd=Y count=2", "--fault", "no-lf cmd=N once"});
    ASSERT_TRUE(emu.isReady()) << emu.errorString().toStdString();
    Port port(emu.linkPath());
    ASSERT_TRUE(port.isOpen());
    ASSERT_TRUE(port.send(kProbe + kIdent + kProbe + kIdent + kProbe));
    // Probe bad, identification without LF, probe bad, identification clean, probe clean: the
    // order the five requests were sent in.
    const QList<Token> expected{frameToken("y", false), frameToken(defaultIdentReply(), true, false),
                                frameToken("y", false), frameToken(defaultIdentReply()), frameToken("y")};
    EXPECT_EQ(port.readTokens(expected.size(), frameToken("y")), expected);
}

// A link that buffers can deliver a reply's copy after the answer to the next request.
TEST(SignEmulator, ACopyOfAReplyComesAfterTheNextReply)
{
    struct Row {
        const char* name;
        QString scenario;
        QStringList faults;
        // A request whose reply is awaited and skipped before the pair under test, so the data
        // row's blocks can be asked for.
        QByteArray opening;  // answered before the two requests
        QByteArray first;
        QByteArray second;
        QByteArray firstBegins;  // of the first reply as the faults made it
        QStringList applied;
    };
    const QByteArray radarInfo = bytesOf({0xF3, 0x0E, 0xCE, 0xE1, 0xFC});
    const Row rows[] = {
        // Two blocks of four records; the copy of the first could pass for a third.
        {"data block", "record.count = 8\n", {"copy 150 cmd=O count=1"}, commandFrame(bytesOf({'L', 0, 1, 1, 0, 0})),
         commandFrame("O"), commandFrame("O"), bytesOf({0xAA, 0xCE, 'x', 4}), {"copy 150 cmd=O count=1"}},
        // The copy is of what was written: the refusal in front too.
        {"radar reply", {}, {"copy 150 cmd=0x0E once", "refusal cmd=0x0E once"}, {}, radarInfo, kProbe,
         bytesOf({0xF3, 0x13, 0xFF}), {"copy 150 cmd=0x0E count=1", "refusal cmd=0x0E count=1"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QStringList args;
        for (const QString& fault : row.faults) args << "--fault" << fault;
        EmulatorProcess emu(row.scenario, args);
        ASSERT_TRUE(emu.isReady()) << emu.errorString().toStdString();
        Port port(emu.linkPath());
        ASSERT_TRUE(port.isOpen());
        // Frames to skip in the log: one when an opening request is sent, else none.
        const qsizetype before = row.opening.isEmpty() ? 0 : 1;
        if (before > 0) {
            ASSERT_TRUE(port.send(row.opening));
            ASSERT_TRUE(emu.waitForFrames(Direction::FromSign, before));
        }
        ASSERT_TRUE(port.send(row.first));
        // The 30 ms gap lets the first request be handled before the second arrives.
        QTest::qWait(30);
        ASSERT_TRUE(port.send(row.second));
        // Three replies after the opening: the first, the second, and the copy of the first.
        ASSERT_TRUE(emu.waitForFrames(Direction::FromSign, before + 3));

        const auto all = emu.frames(Direction::FromSign);
        const auto tx = all.mid(before);
        ASSERT_EQ(tx.size(), 3);
        EXPECT_TRUE(tx[0].bytes.startsWith(row.firstBegins)) << tx[0].bytes.toHex(' ').constData();
        EXPECT_NE(tx[1].bytes.toHex(' '), tx[0].bytes.toHex(' '));
        EXPECT_EQ(tx[2].bytes.toHex(' '), tx[0].bytes.toHex(' '));
        // Both stamps are taken after their writes, and the copy is timed from the first's.
        EXPECT_GE(tx[2].ms - tx[0].ms, 150);
        QByteArray line;
        // The whole line as written, in order, must reach the port, so the copy really comes on
        // the wire after the second reply.
        for (const auto& frame : all) line += frame.bytes;
        EXPECT_EQ(port.readBytes(line.size()).toHex(' '), line.toHex(' '));
        QStringList applied;
        for (const auto& fault : emu.logLines("FAULT"))
            if (fault.rest.startsWith("applied ")) applied << fault.rest.mid(8);
        EXPECT_EQ(applied, row.applied);
    }
}

TEST(SignEmulator, RefusesBadFaultsAndControlLines)
{
    EmulatorProcess emu;
    ASSERT_TRUE(emu.isReady()) << emu.errorString().toStdString();
    // Unknown faults, missing or zero arguments, an empty cmd, non-hex garbage, an unknown verb
    // and an unknown key must all be refused.
    const char* const lines[] = {"fault explode", "fault delay", "fault copy 0", "fault silent cmd=",
                                 "fault garbage XYZ", "bogus", "set nonsense = 1"};
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(emu.sendControl(line));
    }
    // A mark still accepted shows the control channel survives the refusals. The next check
    // expects one ERROR line per refused line.
    EXPECT_TRUE(emu.sendControl("mark still here"));
    EXPECT_EQ(emu.logLines("ERROR").size(), qsizetype(std::size(lines)));
    EXPECT_EQ(emu.logLines("MARK").value(0).rest, "still here");
}

TEST(SignEmulator, HangUpTakesTheLineAwayAndCanBringItBack)
{
    EmulatorProcess emu;
    ASSERT_TRUE(emu.isReady()) << emu.errorString().toStdString();
    {
        Port port(emu.linkPath());
        ASSERT_TRUE(port.isOpen());
        // The probe is answered. The identification request triggers the hang-up, so the read gets
        // no bytes and the Port sees the line go.
        ASSERT_TRUE(emu.sendControl("fault hangup 300 cmd=N"));
        ASSERT_TRUE(port.send(kProbe));
        EXPECT_EQ(port.readTokens(1, frameToken("y")), QList<Token>{frameToken("y")});
        ASSERT_TRUE(port.send(kIdent));
        EXPECT_TRUE(port.readUntil([](const QByteArray&) { return false; }).isEmpty());
        EXPECT_TRUE(port.hungUp());
    }
    // The first Port is closed by its scope. After REOPEN, clear keeps the fault from striking
    // again, and the link path exists again.
    ASSERT_TRUE(emu.waitForLog(QRegularExpression("^REOPEN slave=")));
    ASSERT_TRUE(emu.sendControl("clear"));
    EXPECT_TRUE(QFileInfo::exists(emu.linkPath()));

    Port again(emu.linkPath());
    ASSERT_TRUE(again.isOpen());
    ASSERT_TRUE(again.send(kProbe));
    EXPECT_EQ(again.readTokens(1, frameToken("y")), QList<Token>{frameToken("y")});

    // At once, and for good: the link goes away with the line.
    ASSERT_TRUE(emu.sendControl("hangup"));
    EXPECT_TRUE(again.readUntil([](const QByteArray&) { return false; }).isEmpty());
    EXPECT_TRUE(again.hungUp());
    // The control hangup removes the link file, and the emulator still stops cleanly.
    EXPECT_FALSE(QFileInfo::exists(emu.linkPath()));
    EXPECT_TRUE(emu.stop());
}

TEST(SignEmulator, ReportsTheLineSettingsAndAnswersOnlyAtTheRightOnes)
{
    // A pty keeps the speed and the stop bits the opener sets; Linux forces 8 data bits, no parity.
    struct Row {
        speed_t speed;
        bool twoStopBits;
        QString line;
        bool answered;
    };
    // A wrong speed or two stop bits are logged as a mismatch and the probe is not answered.
    const Row rows[] = {
        {B115200, false, "115200 8N1", true},
        {B9600, false, "9600 8N1 mismatch", false},
        {B115200, true, "115200 8N2 mismatch", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line.toStdString());
        EmulatorProcess emu;
        ASSERT_TRUE(emu.isReady()) << emu.errorString().toStdString();
        Port port(emu.linkPath(), row.speed, row.twoStopBits);
        ASSERT_TRUE(port.isOpen());
        ASSERT_TRUE(port.send(kProbe));
        ASSERT_TRUE(emu.waitForLog(QRegularExpression("^LINE ")));
        EXPECT_EQ(emu.logLines("LINE").value(0).rest, row.line);
        // Back to the right settings: the next reply shows whether the probe was answered.
        port.configure(B115200, false);
        ASSERT_TRUE(port.send(kIdent));
        QList<Token> expected{frameToken(defaultIdentReply())};
        // Only on the row with the right settings does the probe's y come before the
        // identification reply.
        if (row.answered) expected.prepend(frameToken("y"));
        EXPECT_EQ(port.readTokens(expected.size(), expected.last()), expected);
        EXPECT_EQ(emu.logLines("LINE").last().rest, "115200 8N1");
        // Each mismatched exchange is logged once as GARBLED.
        EXPECT_EQ(emu.logLines("GARBLED").size(), row.answered ? 0 : 1);
    }
}

TEST(SignEmulator, QSerialPortAt115200_8N1PassesTheLineCheck)
{
    EmulatorProcess emu;
    ASSERT_TRUE(emu.isReady()) << emu.errorString().toStdString();
    QSerialPort port(emu.linkPath());
    port.setBaudRate(QSerialPort::Baud115200);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    ASSERT_TRUE(port.open(QIODevice::ReadWrite)) << port.errorString().toStdString();
    port.write(kProbe);
    QByteArray got;
    // waitForReadyRead runs inside qWaitFor's loop; reading continues until a whole y frame has
    // come.
    const bool arrived = QTest::qWaitFor([&] {
        port.waitForReadyRead(50);
        got += port.readAll();
        return got.size() >= signFrame("y").size();
    }, kWaitMs);
    EXPECT_TRUE(arrived);
    EXPECT_EQ(got, signFrame("y"));
    EXPECT_EQ(emu.logLines("LINE").value(0).rest, "115200 8N1");
    port.close();
    // Closing the port makes the emulator log CLOSE.
    EXPECT_TRUE(emu.waitForLog(QRegularExpression("^CLOSE$")));
}

TEST(SignEmulator, PacesRepliesAtTheBaudRate)
{
    // Both ends run at 1200 baud, so pacing is measurable in ms.
    EmulatorProcess emu({}, {"--baud", "1200"});
    ASSERT_TRUE(emu.isReady()) << emu.errorString().toStdString();
    Port port(emu.linkPath(), B1200);
    ASSERT_TRUE(port.isOpen());
    ASSERT_TRUE(port.send(kIdent + kIdent));
    const QList<Token> both{frameToken(defaultIdentReply()), frameToken(defaultIdentReply())};
    EXPECT_EQ(port.readTokens(2, both.last()), both);
    EXPECT_TRUE(emu.waitForFrames(Direction::FromSign, 2)); // the log follows the write
    const auto tx = emu.frames(Direction::FromSign);
    ASSERT_EQ(tx.size(), 2);
    // Each reply in one write; the second waits for the first to cross the line: 10 bits a byte.
    const QByteArray frame = signFrame(defaultIdentReply());
    EXPECT_EQ(tx[0].bytes, frame);
    EXPECT_EQ(tx[1].bytes, frame);
    // A few ms of slack: the first write's log stamp may come late on a busy machine.
    EXPECT_GE(tx[1].ms - tx[0].ms, frame.size() * 10 * 1000 / 1200 - 5);
    // Both directions: the first reply is written only once its command and the
    // reply itself would have crossed the line (the log stamps only ever come late).
    const auto rx = emu.frames(Direction::ToSign);
    ASSERT_GE(rx.size(), 1);
    // The 5-byte command plus the 29-byte reply make 340 bits, 283 ms at 1200 baud, less 1 ms
    // slack.
    EXPECT_GE(tx[0].ms - rx[0].ms, (kIdent.size() + frame.size()) * 10 * 1000 / 1200 - 1);
}

TEST(SignEmulator, SilentPortLogsButNeverAnswers)
{
    EmulatorProcess emu({}, {"--silent"});
    ASSERT_TRUE(emu.isReady()) << emu.errorString().toStdString();
    Port port(emu.linkPath());
    ASSERT_TRUE(port.isOpen());
    ASSERT_TRUE(port.send(kProbe + kIdent));
    ASSERT_TRUE(emu.waitForFrames(Direction::ToSign, 2));
    // One more turn of the emulator's loop, in which a reply would have been written.
    ASSERT_TRUE(emu.sendControl("mark after"));
    // Nothing waits at the port, no sent frame is logged, and the START line records the silent
    // mode.
    EXPECT_FALSE(port.hasInput());
    EXPECT_TRUE(emu.frames(Direction::FromSign).isEmpty());
    EXPECT_TRUE(emu.logLines("START").value(0).rest.endsWith(" silent"));
}

TEST(SignEmulator, StateChangesAtRunTimeAndIsWrittenBack)
{
    // Covers a comment line, an escaped identifier byte, a multi-value parameter and memory at an
    // address that is not on a 16-byte row boundary.
    const QString scenario =
        "# a comment\n"
        "ident.factory-id = \"ROUND\\x01TRIP\"\n"
        "param.mode = 3 7 9\n"
        "memory.0x068 = 00 00 AF 00 00 00 B1 B3\n";
    QString saved;
    QByteArray identBefore;
    {
        EmulatorProcess emu(scenario);
        ASSERT_TRUE(emu.isReady()) << emu.errorString().toStdString();
        Port port(emu.linkPath());
        ASSERT_TRUE(port.isOpen());
        // Set at run time, before the request, so the reply must already carry it.
        ASSERT_TRUE(emu.sendControl("set ident.major = 7"));
        ASSERT_TRUE(port.send(kIdent));
        const QList<Token> got = tokenize(port.readBytes(signFrame(defaultIdentReply()).size()));
        ASSERT_EQ(got.size(), 1);
        identBefore = got[0].payload;
        // 24 bytes: after 'n', offsets 1 to 10 are the identifier's characters, and index 17 is
        // the byte the major value set.
        ASSERT_EQ(identBefore.size(), 24);
        EXPECT_EQ(identBefore.mid(1, 10), QByteArray("ROUND\x01TRIP"));
        EXPECT_EQ(quint8(identBefore[17]), 7);
        ASSERT_TRUE(port.send(commandFrame(writeRequest(0x3F0, "kept"))));
        EXPECT_EQ(port.readBytes(signFrame(")").size()), signFrame(")"));

        ::kill(static_cast<pid_t>(emu.process().processId()), SIGUSR1);
        EXPECT_TRUE(emu.waitForLog(QRegularExpression("^SAVE ")));
        // Stopping removes the link and control files, and STOP is the last log line.
        ASSERT_TRUE(emu.stop());
        EXPECT_FALSE(QFileInfo::exists(emu.linkPath()));
        EXPECT_FALSE(QFileInfo::exists(emu.controlPath()));
        EXPECT_EQ(emu.logLines().last().tag, "STOP");
        QFile f(emu.savedStatePath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        saved = QString::fromUtf8(f.readAll());
    }
    EXPECT_TRUE(saved.contains("ident.factory-id = \"ROUND\\x01TRIP\"\n"));
    EXPECT_TRUE(saved.contains("ident.major = 7\n"));
    EXPECT_TRUE(saved.contains("param.mode = 3 7 9\n"));
    // The bytes at 0x068 are saved in row 0x060 at offset 8; the rest are 00, since no fill is
    // set.
    EXPECT_TRUE(saved.contains("memory.0x060 = 00 00 00 00 00 00 00 00 00 00 AF 00 00 00 B1 B3\n"));

    // Restarting from the saved text must give the same identification payload and the "kept"
    // bytes. Saving again must yield identical text, so the round trip is stable.
    EmulatorProcess again(saved);
    ASSERT_TRUE(again.isReady()) << again.errorString().toStdString();
    Port port(again.linkPath());
    ASSERT_TRUE(port.isOpen());
    ASSERT_TRUE(port.send(kIdent + commandFrame(readRequest(0x3F0))));
    const QList<Token> expected{frameToken(identBefore), frameToken(memoryBlockOf(0x3F0, "kept" + QByteArray(12, '\0')))};
    EXPECT_EQ(port.readTokens(2, expected.last()), expected);
    EXPECT_EQ(again.saveState(), saved);
}

TEST(SignEmulator, RefusesABadScenario)
{
    // Each line alone is a scenario the emulator must refuse at start.
    for (const char* line : {"bogus.key = 1", "ident.major = 256", "memory.0x3FF = 00 00", "ident.size = 24",
                             "ident.factory-id = \"12345678901234567\"", "ident.factory-id = unquoted", "no equals sign"}) {
        SCOPED_TRACE(line);
        EmulatorProcess emu(QString(line) + "\n", {}, 3000);
        EXPECT_FALSE(emu.isReady());
        // Refusal ends the process with exit code 2 and creates no link.
        EXPECT_EQ(emu.process().exitCode(), 2);
        EXPECT_FALSE(QFileInfo::exists(emu.linkPath()));
    }
}

TEST(SignEmulator, LogsOpenCloseAndExitsCleanlyOnSignals)
{
    // Both signals must end the emulator the same clean way.
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        EmulatorProcess emu;
        ASSERT_TRUE(emu.isReady()) << emu.errorString().toStdString();
        {
            // Closing the port inside this scope produces the CLOSE line that is awaited next.
            Port port(emu.linkPath());
            ASSERT_TRUE(port.isOpen());
            ASSERT_TRUE(port.send(kProbe));
            EXPECT_EQ(port.readBytes(signFrame("y").size()), signFrame("y"));
        }
        ASSERT_TRUE(emu.waitForLog(QRegularExpression("^CLOSE$")));
        ::kill(static_cast<pid_t>(emu.process().processId()), signal);
        ASSERT_TRUE(emu.process().waitForFinished(kWaitMs));
        EXPECT_EQ(emu.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(emu.process().exitCode(), 0);
        EXPECT_FALSE(QFileInfo::exists(emu.linkPath()));

        QStringList tags;
        qint64 previous = 0;
        for (const auto& line : emu.logLines()) {
            tags << line.tag;
            // Log stamps never go backwards.
            EXPECT_GE(line.ms, previous);
            previous = line.ms;
        }
        // The exact order shows a signal exit still writes the state (SAVE) before STOP.
        EXPECT_EQ(tags, (QStringList{"START", "OPEN", "LINE", "RX", "TX", "CLOSE", "SAVE", "STOP"}));
    }
}

TEST(SignEmulator, SchedulesAreKeptAtTheSignsRecordSize)
{
    EmulatorProcess emu(QStringLiteral("schedule.row-size = 8\n"));
    ASSERT_TRUE(emu.isReady()) << emu.errorString().toStdString();
    Port port(emu.linkPath());
    ASSERT_TRUE(port.isOpen());
    QByteArray rows;
    // Five 8-byte rows, 40 bytes; only row 1 carries data, the others begin FF.
    for (int r = 0; r < 5; ++r)
        rows += r == 1 ? bytesOf({0x07, 0x30, 10, 90, 50, 70, 3, 2}) : bytesOf({0xFF, 0, 0, 0, 0, 0, 0, 0});
    // Nine-byte rows to an 8-byte sign: refused without a reply; its own size is kept.
    QByteArray nineByteRows = "D" + QByteArray(45, '\0');
    // Three frames in one write: the refused nine-byte rows, the good rows, and a read-back.
    ASSERT_TRUE(port.send(commandFrame(nineByteRows) + commandFrame("D" + rows) + commandFrame("K")));
    // The nine-byte frame draws no reply, so the first token is the good write's d.
    EXPECT_EQ(port.readTokens(2, frameToken("k" + rows)), (QList<Token>{frameToken("d"), frameToken("k" + rows)}));
    // 1 code byte plus 5 × 8 gives 41 expected; 1 plus 45 gives 46 received.
    EXPECT_TRUE(emu.waitForLog(QRegularExpression(QStringLiteral("^NOTE Saturday schedule: 41 bytes expected, 46 received$"))));

    QByteArray days;
    // Ten 4-byte day records; only the first carries data.
    for (int d = 0; d < 10; ++d)
        days += d == 0 ? bytesOf({0x17, 0x12, 0x24, 0}) : bytesOf({0xFF, 0, 0, 0});
    ASSERT_TRUE(port.send(commandFrame("P" + days) + commandFrame("Q")));
    EXPECT_EQ(port.readTokens(2, frameToken("q" + days)), (QList<Token>{frameToken("p"), frameToken("q" + days)}));
    const QString state = emu.saveState();
    // The saved schedule holds each 8-byte row followed by a 00 byte: row 0 (FF, seven 00, then
    // 00), then row 1 and its 00.
    EXPECT_TRUE(state.contains(QStringLiteral("schedule.saturday = FF 00 00 00 00 00 00 00 00 07 30 0A 5A 32 46 03 02 00")));
    EXPECT_TRUE(state.contains(QStringLiteral("special-day.records = 17 12 24 00 FF")));
}
