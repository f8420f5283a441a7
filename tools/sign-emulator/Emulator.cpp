/*
 * Drives one emulated sign on a pseudo-terminal line. When the bootloader is active, bytes read
 * from the line go to it; otherwise a reader cuts them into controller frames, radar frames, bad
 * frames and junk. Each good frame is looked up by its first byte in the controller or radar
 * command table, and its handler changes the SignState and returns replies. Those replies, shaped
 * by any faults armed for that code, become timed chunks in m_output plus delayed copies in
 * m_copies, and pumpOutput writes each one only once the line would have carried it at the set
 * baud. run sleeps in ppoll between these deadlines and also serves a control FIFO of text
 * commands.
 */
#include "Emulator.h"

#include "ClockCommands.h"
#include "ConnectCommands.h"
#include "RadarData.h"
#include "RadarFrame.h"
#include "RadarService.h"

#include "ConfigCommands.h"
#include "MaintenanceCommands.h"
#include "ScheduleCommands.h"
#include "Noise.h"
#include "DownloadCommands.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace emu {

namespace {

constexpr int kBitsPerByte = 10;                // start, 8 data, stop
constexpr std::int64_t kClosedPollUs = 10'000;  // how often a closed slave is checked for an opener

std::string codeOf(ByteView payload)
{
    return FrameLog::codeToken(payload);
}

}  // namespace

Emulator::Emulator(Options options, SignState state, FrameLog& log, const Clock& clock)
    : m_options(std::move(options)), m_state(std::move(state)), m_log(log), m_clock(clock), m_line(m_options.link),
      m_bootloader(log, m_options.firmwareOut, static_cast<std::int64_t>(m_options.bootPromptMs) * 1000,
                   static_cast<std::int64_t>(m_options.restartMs) * 1000)
{
    // Controller frames and radar frames are looked up in separate tables, so the same code byte
    // can mean different commands on each.
    registerControllerCommands(m_commands);
    registerConnectCommands(m_commands);
    registerRadarCommands(m_radarCommands);
    registerRadarDataCommands(m_radarCommands);
    registerRadarServiceCommands(m_radarCommands);
    // The bootloader works in microseconds like the clock, so the millisecond options above are
    // multiplied by 1000.
    registerBootloaderCommands(m_commands, m_bootloader, m_clock);
    registerMaintenanceCommands(m_commands);
    registerClockCommands(m_commands, m_clock);
    registerConfigCommands(m_commands);
    registerScheduleCommands(m_commands);
    registerDownloadCommands(m_commands);
}

Emulator::~Emulator()
{
    if (m_controlFd >= 0) {
        ::close(m_controlFd);
        ::close(m_controlKeepAlive);
        ::unlink(m_options.control.c_str());
    }
}

bool Emulator::start(std::string& error)
{
    // Faults are armed before the line opens, so the first command after a connection can already
    // trigger them. A malformed fault stops the start.
    for (const std::string& faultText : m_options.faults)
        if (!armFault(faultText, error)) return false;
    if (!m_options.control.empty() && !openControl(error)) return false;
    if (!m_options.bootFault.empty()) {
        const auto fault = parseBootFault(m_options.bootFault, error);
        if (!fault) return false;
        m_bootloader.setFault(*fault);
    }
    if (!m_line.open(error)) return false;
    m_log.event("START", "link=" + m_options.link + " slave=" + m_line.slavePath() +
                             " baud=" + std::to_string(m_options.baud) + (m_options.silent ? " silent" : ""));
    // With noFirmware set, the sign begins in the bootloader before any byte arrives.
    if (m_options.noFirmware) m_bootloader.enter(m_clock.nowUs(), true, "no firmware");
    return true;
}

void Emulator::run(SignalFlags& signals, const sigset_t& waitMask)
{
    while (!m_quit && !signals.stop) {
        // The flag is cleared before saving, so a signal that arrives during the save asks for
        // another save.
        if (signals.save) {
            signals.save = 0;
            std::string error;
            if (m_options.saveState.empty()) m_log.event("ERROR", "no --save-state file to save to");
            else if (!saveState(m_options.saveState, error)) m_log.event("ERROR", error);
        }
        if (m_reopenAtUs >= 0 && m_clock.nowUs() >= m_reopenAtUs) reopen();
        // Handles the units that the reader releases by time alone, without any new byte arriving.
        handleUnits(m_reader.expire(m_clock.nowUs()));
        if (m_line.isOpen() && !m_peerOpen) checkClosedPeer();
        // Bootloader prompts go out only while a peer holds the line and the emulator is not
        // silent.
        if (m_bootloader.active() && m_peerOpen && !m_options.silent) queuePrompts(m_bootloader.poll(m_clock.nowUs()));
        pumpOutput();
        if (m_quit) break;

        // Sleep until the next thing that is due, or until a byte or signal comes.
        const std::int64_t now = m_clock.nowUs();
        // -1 means nothing is due. When no deadline is set at all, ppoll waits without a timeout.
        std::int64_t wakeUs = -1;
        auto wakeAt = [&](std::int64_t t) {
            if (t >= 0 && (wakeUs < 0 || t < wakeUs)) wakeUs = t;
        };
        if (!m_output.empty()) wakeAt(dueUs(m_output.front()));
        if (const auto copy = nextCopy(); copy != m_copies.end()) wakeAt(dueUs(*copy));
        wakeAt(m_reader.deadlineUs());
        wakeAt(m_reopenAtUs);
        if (m_bootloader.active() && m_peerOpen) wakeAt(m_bootloader.deadlineUs());
        // While no one holds the slave, the line is left out of ppoll and is checked every 10 ms
        // instead.
        if (m_line.isOpen() && !m_peerOpen) wakeAt(now + kClosedPollUs);

        pollfd fds[2];
        nfds_t count = 0;
        int lineIndex = -1;
        int controlIndex = -1;
        if (m_line.isOpen() && m_peerOpen) {
            lineIndex = static_cast<int>(count);
            fds[count++] = {m_line.fd(), POLLIN, 0};
        }
        if (m_controlFd >= 0) {
            controlIndex = static_cast<int>(count);
            fds[count++] = {m_controlFd, POLLIN, 0};
        }
        timespec timeout{};
        timespec* timeoutPtr = nullptr;
        if (wakeUs >= 0) {
            // A deadline already past gives a zero wait. A wait of 1,500,000 us becomes 1 s and
            // 500,000,000 ns.
            const std::int64_t waitUs = std::max<std::int64_t>(0, wakeUs - now);
            timeout.tv_sec = static_cast<time_t>(waitUs / 1'000'000);
            timeout.tv_nsec = static_cast<long>((waitUs % 1'000'000) * 1000);
            timeoutPtr = &timeout;
        }
        // ppoll installs waitMask only for the wait, so signals that are blocked elsewhere can
        // interrupt the sleep. They are then seen at the top of the loop.
        const int ready = ::ppoll(fds, count, timeoutPtr, &waitMask);
        if (ready <= 0) continue;  // timeout, or a signal to look at
        if (lineIndex >= 0 && fds[lineIndex].revents != 0) {
            // Input is read before a hang-up is handled, so bytes sent just before the close are
            // still processed.
            readLine();
            if ((fds[lineIndex].revents & (POLLHUP | POLLERR)) && m_peerOpen) peerClosed();
        }
        if (controlIndex >= 0 && (fds[controlIndex].revents & POLLIN)) readControl();
    }

    // However the loop ends, the state is saved once more when --save-state is set.
    if (!m_options.saveState.empty()) {
        std::string error;
        if (!saveState(m_options.saveState, error)) m_log.event("ERROR", error);
    }
    m_line.hangUp();
    m_log.event("STOP");
}

void Emulator::readLine()
{
    std::uint8_t buffer[4096];
    // Reads until nothing is left. A return of 0, or any error other than EINTR, ends the loop.
    for (;;) {
        const ssize_t n = m_line.read(buffer, sizeof buffer);
        if (n > 0) {
            onBytes(ByteView(buffer, static_cast<std::size_t>(n)));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // EIO: nobody holds the slave open any more.
        if (n < 0 && errno == EIO && m_peerOpen) peerClosed();
        return;
    }
}

void Emulator::onBytes(ByteView bytes)
{
    // The first bytes after a close count as a new opener.
    if (!m_peerOpen) peerOpened();
    const auto settings = m_line.settings();
    // A pty keeps only speed and stop bits of what the opener sets: Linux forces 8 bits, no parity.
    const bool lineOk = settings && settings->baud == m_options.baud && settings->dataBits == 8 &&
                        settings->parity == 'N' && settings->stopBits == 1;
    // Settings are logged only when they change, and logged afresh on each connection because
    // peerOpened clears m_loggedLine.
    if (settings && settings != m_loggedLine) {
        m_loggedLine = settings;
        m_log.event("LINE", settings->text() + (lineOk ? "" : " mismatch"));
    }
    if (!lineOk && !m_options.laxLine) {
        // A sign at another speed or framing reads noise.
        m_log.frame("GARBLED", std::to_string(bytes.size()), bytes);
        return;
    }
    // The bootloader reads raw records, not frames.
    if (m_bootloader.active()) {
        // The prompts wait until these bytes would have finished arriving.
        const std::int64_t arrivedUs = inboundEndUs(bytes.size());
        const Bytes prompts = m_bootloader.feed(bytes, m_clock.nowUs());
        if (!m_options.silent) queuePrompts(prompts, arrivedUs);
        return;
    }
    handleUnits(m_reader.feed(bytes, m_clock.nowUs()));
}

void Emulator::handleUnits(const std::vector<RxUnit>& units)
{
    for (const RxUnit& unit : units) {
        if (!m_line.isOpen()) return;  // hung up by an earlier frame of the batch
        // A reply starts only once its command would have crossed the line.
        m_requestEndUs = inboundEndUs(unit.bytes.size());
        switch (unit.kind) {
        case RxUnit::Kind::Frame:
            m_log.frame("RX", codeOf(unit.payload()), unit.bytes);
            handleCommand(unit.payload());
            break;
        // A bad frame gets no reply, but it still took its line time above, which delays the
        // replies to frames behind it.
        case RxUnit::Kind::BadFrame:
            m_log.frame("RXBAD", unit.reason, unit.bytes);
            break;
        case RxUnit::Kind::RadarFrame:
            m_log.frame("RX", codeOf(unit.radarPayload), unit.bytes);
            handleCommand(unit.radarPayload, true);
            break;
        case RxUnit::Kind::Junk:
            m_log.frame("JUNK", std::to_string(unit.bytes.size()), unit.bytes);
            break;
        }
    }
}

void Emulator::handleCommand(ByteView payload, bool radar)
{
    if (payload.empty()) {
        m_log.event("UNHANDLED", "<>");
        return;
    }
    const std::uint8_t code = payload[0];
    const CommandHandler* handler = (radar ? m_radarCommands : m_commands).find(code);
    if (!handler) {
        m_log.event("UNHANDLED", codeOf(payload));
        return;
    }
    // Silent mode still logs unknown codes, but it sends no reply and leaves armed faults in
    // place.
    if (m_options.silent) return;

    // Faults armed for this code are taken here, so each one applies to a single command. All
    // replies of that command share them.
    const std::vector<Fault> faults = m_faults.take(code);
    for (const Fault& f : faults) m_log.event("FAULT", "applied " + f.describe());
    // The sign that stays silent or hangs up never got the command.
    for (const Fault& f : faults) {
        // A Silent or Hangup fault returns before the handler runs, so the state stays as it was.
        if (f.kind == FaultKind::Silent) return;
        if (f.kind == FaultKind::Hangup) {
            hangUp(f.valueMs);
            return;
        }
    }
    const CommandResult result = (*handler)(m_state, payload);
    if (!result.note.empty()) m_log.event("NOTE", result.note);
    for (const Bytes& reply : result.replies) queueReply(reply, faults, radar);
}

void Emulator::queueReply(ByteView payload, const std::vector<Fault>& faults, bool radar)
{
    Bytes frame = radar ? encodeRadarFrame(payload) : encodeSignFrame(payload);
    // Several Delay faults add up, the last Split fault decides the gap, and each Copy fault adds
    // one copy.
    std::int64_t delayUs = 0;
    std::int64_t splitGapUs = -1;
    Bytes prefix;
    Bytes suffix;
    bool twice = false;
    std::vector<std::int64_t> copiesAfterUs;
    for (const Fault& f : faults) {
        switch (f.kind) {
        // A radar CRC is spoiled before escaping: the fault never makes a start or end byte.
        case FaultKind::BadCrc:
            if (radar) frame = encodeRadarFrame(payload, 0xFFFF);
            else frame[frame.size() - 3] ^= 0xFF;
            break;
        case FaultKind::NoLineFeed:
            // Only a sign frame loses its last byte; a radar frame stays whole.
            if (!radar) frame.pop_back();
            break;
        case FaultKind::Double: twice = true; break;
        // Refusal puts a 0x13 0xFF radar frame in front of a radar reply. A controller reply is
        // left unchanged.
        case FaultKind::Refusal:
            if (radar) {
                const Bytes refusal = encodeRadarFrame(Bytes{0x13, 0xFF});
                prefix.insert(prefix.end(), refusal.begin(), refusal.end());
            }
            break;
        case FaultKind::Garbage: prefix.insert(prefix.end(), f.garbage.begin(), f.garbage.end()); break;
        case FaultKind::Stray: {
            // Of the other kind: a controller frame before a radar reply, a radar frame before a controller reply.
            const Bytes stray = radar ? encodeSignFrame(f.garbage) : encodeRadarFrame(f.garbage);
            prefix.insert(prefix.end(), stray.begin(), stray.end());
            break;
        }
        case FaultKind::Delay: delayUs += static_cast<std::int64_t>(f.valueMs) * 1000; break;
        case FaultKind::Split: splitGapUs = static_cast<std::int64_t>(f.valueMs) * 1000; break;
        case FaultKind::Copy: copiesAfterUs.push_back(static_cast<std::int64_t>(f.valueMs) * 1000); break;
        case FaultKind::Noise: {
            // Most of it in front, a little behind the reply in the same write
            // (no frames there: they would stand before the next request's reply).
            const auto count = static_cast<std::size_t>(std::max(f.valueMs, 1));
            const Bytes before = makeNoise(m_noise, count, payload.empty() ? 0 : payload[0]);
            prefix.insert(prefix.end(), before.begin(), before.end());
            const Bytes after = makeNoise(m_noise, count / 4, payload.empty() ? 0 : payload[0], false);
            suffix.insert(suffix.end(), after.begin(), after.end());
            break;
        }
        case FaultKind::Silent:
        case FaultKind::Hangup: break;
        }
    }
    // The bytes are laid out as prefix, frame, the frame again for Double, then suffix.
    Bytes bytes = prefix;
    bytes.insert(bytes.end(), frame.begin(), frame.end());
    if (twice) bytes.insert(bytes.end(), frame.begin(), frame.end());
    bytes.insert(bytes.end(), suffix.begin(), suffix.end());

    const std::string code = codeOf(payload);
    // A reply never starts before its request has finished arriving, and any Delay is added on
    // top.
    const std::int64_t notBefore = std::max(m_clock.nowUs(), m_requestEndUs) + delayUs;
    // The copies go with the write that ends the reply: they are timed from it.
    Bytes whole = copiesAfterUs.empty() ? Bytes() : bytes;
    Chunk last;
    // Split halves the bytes, so 21 bytes become 10 and 11. The second half has no time of its
    // own: it follows splitGapUs after the first half is written. Fewer than two bytes go out
    // whole.
    if (splitGapUs >= 0 && bytes.size() >= 2) {
        const auto half = static_cast<std::ptrdiff_t>(bytes.size() / 2);
        Chunk first{Bytes(bytes.begin(), bytes.begin() + half), code, notBefore, 0};
        first.continues = true;
        m_output.push_back(std::move(first));
        last = {Bytes(bytes.begin() + half, bytes.end()), code, 0, splitGapUs};
    } else {
        last = {std::move(bytes), code, notBefore, 0};
    }
    last.copiesAfterUs = std::move(copiesAfterUs);
    last.whole = std::move(whole);
    m_output.push_back(std::move(last));
}

void Emulator::queuePrompts(const Bytes& prompts, std::int64_t notBeforeUs)
{
    for (std::uint8_t prompt : prompts) {
        const Bytes bytes{prompt};
        // Each prompt byte is a chunk of its own, so each one waits its own line time.
        m_output.push_back({bytes, codeOf(bytes), std::max(m_clock.nowUs(), notBeforeUs), 0});
    }
}

std::int64_t Emulator::inboundEndUs(std::size_t bytes)
{
    // The inbound line carries one unit after another. At 9600 baud, two 10-byte frames read at
    // the same moment end 10416 and 20832 us from now.
    m_inboundFreeUs = std::max(m_clock.nowUs(), m_inboundFreeUs) + lineTimeUs(bytes);
    return m_inboundFreeUs;
}

// A 100-byte chunk at 9600 baud, with the line free and no wait, is due 104166 us after that
// moment.
std::int64_t Emulator::dueUs(const Chunk& c) const
{
    // A pty hands bytes over at once: they are held back until the line would have carried them.
    return std::max(c.notBeforeUs, m_lineFreeUs + c.gapUs) + lineTimeUs(c.bytes.size());
}

std::vector<Emulator::Copy>::iterator Emulator::nextCopy()
{
    // A copy never lands inside a split reply: it would spoil a frame the fault did not ask for.
    if (m_midReply) return m_copies.end();
    // Picks the earliest copy, whatever order the copies were added in.
    return std::min_element(m_copies.begin(), m_copies.end(),
                            [](const Copy& a, const Copy& b) { return a.atUs < b.atUs; });
}

std::int64_t Emulator::dueUs(const Copy& c) const
{
    // At its time, unless the line is still busy carrying what went before.
    return std::max(c.atUs, m_lineFreeUs + lineTimeUs(c.bytes.size()));
}

void Emulator::pumpOutput()
{
    for (;;) {
        const std::int64_t now = m_clock.nowUs();
        const std::int64_t replyDue = m_output.empty() ? -1 : dueUs(m_output.front());
        const auto copy = nextCopy();
        const std::int64_t copyDue = copy == m_copies.end() ? -1 : dueUs(*copy);
        const bool replyReady = replyDue >= 0 && replyDue <= now;
        const bool copyReady = copyDue >= 0 && copyDue <= now;
        if (!replyReady && !copyReady) return;

        // A copy goes first only when it is due strictly earlier; on a tie the reply goes first.
        if (copyReady && (!replyReady || copyDue < replyDue)) {
            const Copy c = std::move(*copy);
            m_copies.erase(copy);
            writeOut(c.bytes, c.code);
            continue;
        }
        Chunk c = std::move(m_output.front());
        m_output.pop_front();
        // This is set before the write, so the first half of a split holds copies back until its
        // second half is taken.
        m_midReply = c.continues;
        // A dropped or failed write schedules none of its copies.
        if (!writeOut(c.bytes, c.code)) continue;
        // From when the write ended, as its TX line is stamped.
        const std::int64_t writtenUs = m_clock.nowUs();
        for (const std::int64_t afterUs : c.copiesAfterUs) m_copies.push_back({c.whole, c.code, writtenUs + afterUs});
    }
}

bool Emulator::writeOut(const Bytes& bytes, const std::string& code)
{
    // Without a peer the bytes are logged as dropped, and m_lineFreeUs stays where it was.
    if (!m_peerOpen) {
        m_log.frame("DROP", code, bytes);
        return false;
    }
    const std::int64_t now = m_clock.nowUs();
    std::string error;
    if (!m_line.write(bytes, error)) {
        m_log.event("ERROR", "write: " + error);
        return false;
    }
    m_log.frame("TX", code, bytes);
    // Written late on a busy machine, they still held the line until now:
    // the next reply never follows closer than its own line time.
    m_lineFreeUs = now;
    return true;
}

void Emulator::dropCopies(bool logged)
{
    // logged is false after a hang-up, whose dropped copies are not listed.
    if (logged)
        for (const Copy& c : m_copies) m_log.frame("DROP", c.code, c.bytes);
    m_copies.clear();
    // The callers empty m_output as well, so no second half of a split is left to wait for.
    m_midReply = false;
}

std::int64_t Emulator::lineTimeUs(std::size_t bytes) const
{
    // Ten bits per byte, so at 9600 baud one byte takes 1041 us.
    return static_cast<std::int64_t>(bytes) * kBitsPerByte * 1'000'000 / m_options.baud;
}

void Emulator::peerOpened()
{
    m_peerOpen = true;
    // Forgets the logged settings so that the new connection logs its own.
    m_loggedLine.reset();
    m_log.event("OPEN");
}

void Emulator::peerClosed()
{
    m_peerOpen = false;
    m_log.event("CLOSE");
    // A partial frame from the old connection is not joined to bytes from the next one.
    m_reader.reset();
    m_bootloader.lineClosed();
    for (const Chunk& c : m_output) m_log.frame("DROP", c.code, c.bytes);
    m_output.clear();
    dropCopies(true);
    m_line.discardQueuedOutput();
}

void Emulator::checkClosedPeer()
{
    // A zero timeout, so this only looks. Input means someone opened the line and wrote to it. No
    // input and no POLLHUP is taken as an opener holding the slave. POLLHUP alone leaves the line
    // treated as closed.
    pollfd p{m_line.fd(), POLLIN, 0};
    if (::poll(&p, 1, 0) < 0) return;
    if (p.revents & POLLIN) {
        readLine();
        if ((p.revents & POLLHUP) && m_peerOpen) peerClosed();
    } else if (!(p.revents & POLLHUP)) {
        peerOpened();
    }
}

void Emulator::hangUp(int reopenMs)
{
    m_log.event("HANGUP", reopenMs > 0 ? "reopen=" + std::to_string(reopenMs) : "");
    m_line.hangUp();
    m_peerOpen = false;
    m_reader.reset();
    // Unlike peerClosed, pending output is discarded without DROP lines.
    m_output.clear();
    dropCopies(false);
    // A value of 0 or less schedules no reopen.
    m_reopenAtUs = reopenMs > 0 ? m_clock.nowUs() + static_cast<std::int64_t>(reopenMs) * 1000 : -1;
}

void Emulator::reopen()
{
    // Makes a single attempt. On failure the error is logged and no retry is scheduled.
    m_reopenAtUs = -1;
    std::string error;
    if (m_line.open(error)) m_log.event("REOPEN", "slave=" + m_line.slavePath());
    else m_log.event("ERROR", error);
}

bool Emulator::openControl(std::string& error)
{
    const char* path = m_options.control.c_str();
    ::unlink(path);
    if (::mkfifo(path, 0600) != 0) {
        error = "mkfifo " + m_options.control + ": " + std::strerror(errno);
        return false;
    }
    // The read end must be opened first, because a nonblocking open for writing fails on a FIFO
    // that has no reader.
    m_controlFd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // Our own writer keeps the FIFO from reporting end of file between senders.
    m_controlKeepAlive = m_controlFd >= 0 ? ::open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    if (m_controlFd < 0 || m_controlKeepAlive < 0) {
        error = "cannot open control FIFO " + m_options.control + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void Emulator::readControl()
{
    char buffer[1024];
    ssize_t n;
    while ((n = ::read(m_controlFd, buffer, sizeof buffer)) > 0) m_controlBuffer.append(buffer, static_cast<std::size_t>(n));
    std::size_t nl;
    while ((nl = m_controlBuffer.find('\n')) != std::string::npos) {
        std::string line(trim(std::string_view(m_controlBuffer).substr(0, nl)));
        m_controlBuffer.erase(0, nl + 1);
        // Blank lines are skipped without a log entry.
        if (line.empty()) continue;
        std::string error;
        if (handleControl(line, error)) {
            m_log.event("CONTROL", "ok " + line);
        } else {
            m_log.event("ERROR", error);
            m_log.event("CONTROL", "error " + line);
        }
    }
}

bool Emulator::handleControl(const std::string& line, std::string& error)
{
    const std::string_view text = line;
    // The verb is the text before the first space. rest is the trimmed remainder, or empty when
    // there is no space.
    const auto space = text.find(' ');
    const std::string_view verb = text.substr(0, space);
    const std::string_view rest = space == std::string_view::npos ? std::string_view() : trim(text.substr(space + 1));

    // "clear X" and "fault clear X" do the same thing. With no X, every armed fault is cleared.
    if (verb == "clear" || (verb == "fault" && rest.starts_with("clear"))) {
        std::string_view what = verb == "clear" ? rest : trim(rest.substr(5));
        if (what.empty()) {
            m_faults.clear();
        } else if (const auto kind = parseFaultKind(what)) {
            m_faults.clear(*kind);
        } else {
            error = "unknown fault '" + std::string(what) + "'";
            return false;
        }
        m_log.event("FAULT", "cleared" + (what.empty() ? std::string() : " " + std::string(what)));
        return true;
    }
    if (verb == "fault") return armFault(rest, error);
    if (verb == "hangup") {
        // A bare hangup means 0, which schedules no reopen.
        const auto ms = rest.empty() ? std::optional<long>(0) : parseNumber(rest);
        if (!ms) {
            error = "hangup [MS]";
            return false;
        }
        hangUp(static_cast<int>(*ms));
        return true;
    }
    if (verb == "save") {
        // Without a path, the state is saved to the --save-state file.
        const std::string path = rest.empty() ? m_options.saveState : std::string(rest);
        if (path.empty()) {
            error = "save: no file given and no --save-state";
            return false;
        }
        return saveState(path, error);
    }
    // Applies one scenario line to the running state.
    if (verb == "set") return applyScenarioLine(m_state, rest, error);
    if (verb == "restart") {
        m_bootloader.leave();
        return true;
    }
    if (verb == "bootloader") {
        m_bootloader.enter(m_clock.nowUs(), false, "control");
        return true;
    }
    if (verb == "mark") {
        m_log.event("MARK", rest);
        return true;
    }
    if (verb == "quit") {
        // run notices this at its next check and stops, saving the state on the way out.
        m_quit = true;
        return true;
    }
    error = "unknown control command '" + std::string(verb) + "'";
    return false;
}

bool Emulator::armFault(std::string_view faultText, std::string& error)
{
    const auto fault = parseFault(faultText, error);
    if (!fault) return false;
    m_log.event("FAULT", "armed " + fault->describe());
    m_faults.add(*fault);
    return true;
}

bool Emulator::saveState(const std::string& path, std::string& error)
{
    const std::string text = formatScenario(m_state);
    const std::string tmp = path + ".new";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // A short write counts as a failure, and the descriptor is closed either way.
    bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (fd >= 0) ok = (::close(fd) == 0) && ok;
    // Renamed into place, so that a reader never sees half a file.
    ok = ok && ::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) {
        // When any step has failed, the .new file is removed.
        error = "cannot save state to " + path + ": " + std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    m_log.event("SAVE", path);
    return true;
}

}  // namespace emu
