/*
 * Provides the emulated serial line as a pseudo-terminal. open creates a raw master/slave pair,
 * keeps only the non-blocking master and publishes the slave's path through a symlink that is
 * swapped into place by rename. The program under test opens the slave through that link. read and
 * write move bytes on the master, settings reads back the line parameters the program chose, and
 * discardQueuedOutput briefly reopens the slave to drain what nobody read. hangUp, also run by the
 * destructor, closes the master and removes the link only while it still points at this slave.
 */
#include "PtyLine.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace emu {

namespace {

struct SpeedEntry {
    speed_t code;
    unsigned baud;
};

constexpr SpeedEntry kSpeeds[] = {
    {B50, 50},         {B75, 75},           {B110, 110},         {B134, 134},         {B150, 150},
    {B200, 200},       {B300, 300},         {B600, 600},         {B1200, 1200},       {B1800, 1800},
    {B2400, 2400},     {B4800, 4800},       {B9600, 9600},       {B19200, 19200},     {B38400, 38400},
    {B57600, 57600},   {B115200, 115200},   {B230400, 230400},   {B460800, 460800},   {B500000, 500000},
    {B576000, 576000}, {B921600, 921600},   {B1000000, 1000000}, {B1152000, 1152000}, {B1500000, 1500000},
    {B2000000, 2000000},
};

// Linear search over kSpeeds; a speed code missing from the table gives 0, which LineSettings
// reports as a non-standard speed.
unsigned baudOf(speed_t code)
{
    for (const auto& s : kSpeeds)
        if (s.code == code) return s.baud;
    return 0;
}

}  // namespace

std::string LineSettings::text() const
{
    return std::to_string(baud) + " " + std::to_string(dataBits) + parity + std::to_string(stopBits);
}

PtyLine::~PtyLine()
{
    hangUp();
}

bool PtyLine::open(std::string& error)
{
    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        error = std::string("openpty: ") + std::strerror(errno);
        return false;
    }
    // Raw, or the slave's line discipline would echo and translate bytes.
    termios t{};
    ::tcgetattr(slave, &t);
    ::cfmakeraw(&t);
    // CLOCAL makes the line ignore modem-control signals and CREAD enables the receiver, so bytes
    // flow without any carrier.
    t.c_cflag |= CLOCAL | CREAD;
    ::tcsetattr(slave, TCSANOW, &t);
    // The slave's device path is kept in m_slave: it is the link target, the ownership check in
    // removeLink and the path discardQueuedOutput reopens.
    char name[PATH_MAX] = {};
    ::ttyname_r(slave, name, sizeof name);
    // Closed, so that the program's open and close show as hang-up changes on the master.
    ::close(slave);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    m_master = master;
    m_slave = name;

    // The link is built under a temporary name and renamed over m_link, so an existing link is
    // replaced in one step. A leftover .new is unlinked first so symlink does not fail on it.
    const std::string tmp = m_link + ".new";
    ::unlink(tmp.c_str());
    if (::symlink(m_slave.c_str(), tmp.c_str()) != 0 || ::rename(tmp.c_str(), m_link.c_str()) != 0) {
        error = "cannot make link " + m_link + ": " + std::strerror(errno);
        ::unlink(tmp.c_str());
        // On failure the master is closed as well; removeLink inside hangUp leaves m_link alone
        // unless it already points at this slave.
        hangUp();
        return false;
    }
    return true;
}

void PtyLine::hangUp()
{
    // Does nothing the second time, so an explicit hangUp followed by the destructor closes the
    // master only once.
    if (m_master < 0) return;
    removeLink();
    ::close(m_master);
    m_master = -1;
}

void PtyLine::removeLink()
{
    char target[PATH_MAX] = {};
    // readlink does not terminate the string, so the length n bounds the comparison and one byte
    // of the buffer is held back.
    const ssize_t n = ::readlink(m_link.c_str(), target, sizeof target - 1);
    // Leave a link that someone else has pointed elsewhere.
    if (n > 0 && std::string(target, static_cast<std::size_t>(n)) == m_slave) ::unlink(m_link.c_str());
}

std::optional<LineSettings> PtyLine::settings() const
{
    termios t{};
    // nullopt while the line is down or when tcgetattr fails; otherwise the master reports the
    // termios that the slave's opener set.
    if (m_master < 0 || ::tcgetattr(m_master, &t) != 0) return std::nullopt;
    LineSettings s;
    s.baud = baudOf(::cfgetospeed(&t));
    // Any CSIZE value other than CS5 to CS7 counts as 8 data bits.
    switch (t.c_cflag & CSIZE) {
    case CS5: s.dataBits = 5; break;
    case CS6: s.dataBits = 6; break;
    case CS7: s.dataBits = 7; break;
    default: s.dataBits = 8; break;
    }
    s.parity = (t.c_cflag & PARENB) ? ((t.c_cflag & PARODD) ? 'O' : 'E') : 'N';
    s.stopBits = (t.c_cflag & CSTOPB) ? 2 : 1;
    return s;
}

ssize_t PtyLine::read(std::uint8_t* buffer, std::size_t size)
{
    return ::read(m_master, buffer, size);
}

bool PtyLine::write(ByteView bytes, std::string& error)
{
    if (m_master < 0) {
        error = "line is down";
        return false;
    }
    // A reply longer than the pty holds is finished as the program reads, as a
    // line would go on carrying it; a program that reads nothing for that long
    // loses the rest.
    constexpr int kDrainMs = 2000;
    // Retries at once on EINTR. On EAGAIN, when the pty buffer is full, it waits up to kDrainMs
    // for room. Any other error, or a wait that ends without POLLOUT, fails and reports how many
    // bytes had already gone out.
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) {
            error = std::strerror(errno);
            return false;
        }
        pollfd p{m_master, POLLOUT, 0};
        if (::poll(&p, 1, kDrainMs) != 1 || (p.revents & POLLOUT) == 0) {
            error = "short write " + std::to_string(done) + " of " + std::to_string(bytes.size());
            return false;
        }
    }
    return true;
}

void PtyLine::discardQueuedOutput()
{
    // Non-blocking, so the loop ends at the first read that finds the queue empty instead of
    // waiting; O_NOCTTY keeps the slave from becoming a controlling terminal. If the slave cannot
    // be opened, nothing is discarded.
    const int slave = ::open(m_slave.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave < 0) return;
    std::uint8_t buffer[4096];
    while (::read(slave, buffer, sizeof buffer) > 0) {
    }
    ::close(slave);
}

}  // namespace emu
