/*
 * Keeps the emulator's monotonic clock and writes the frame log, one newline-terminated line per
 * call, each starting with the milliseconds since start. Until open succeeds with a path, m_fd
 * stays -1 and every line is dropped.
 */
#include "FrameLog.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace emu {

std::int64_t Clock::nowUs() const
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - m_start).count();
}

FrameLog::~FrameLog()
{
    if (m_ownFd) ::close(m_fd);
}

bool FrameLog::open(const std::string& path, std::string& error)
{
    if (path.empty()) return true;
    if (path == "-") {
        m_fd = STDOUT_FILENO;
        return true;
    }
    // The file is truncated when opened. O_APPEND places each write at the end, and only a
    // descriptor opened here is closed by the destructor, never standard output.
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    if (m_fd < 0) {
        error = "cannot open log " + path + ": " + std::strerror(errno);
        return false;
    }
    m_ownFd = true;
    return true;
}

void FrameLog::frame(std::string_view tag, std::string_view info, ByteView bytes)
{
    std::string line = std::to_string(m_clock.nowMs());
    line.append(" ").append(tag).append(" ").append(info);
    if (!bytes.empty()) line.append(" ").append(toHex(bytes));
    writeLine(line);
}

void FrameLog::event(std::string_view tag, std::string_view text)
{
    std::string line = std::to_string(m_clock.nowMs());
    line.append(" ").append(tag);
    if (!text.empty()) line.append(" ").append(text);
    writeLine(line);
}

std::string FrameLog::codeToken(ByteView payload)
{
    if (payload.empty()) return "<>";
    const std::uint8_t c = payload[0];
    // Printable codes other than the blank appear as themselves; any other code, e.g. 0x0D,
    // appears as "<" followed by its hex and ">".
    if (c > 0x20 && c < 0x7F) return std::string(1, static_cast<char>(c));
    // Built with append: GCC 12 warns falsely on "literal" + std::string at -O2.
    std::string token("<");
    token.append(toHex(payload.first(1)));
    token.push_back('>');
    return token;
}

void FrameLog::writeLine(const std::string& line)
{
    if (m_fd < 0) return;
    std::string out = line + "\n";
    const char* p = out.data();
    std::size_t left = out.size();
    // Retries after EINTR and goes on after a short write; any other error or a zero-byte write
    // ends the line there.
    while (left > 0) {
        const ssize_t n = ::write(m_fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

}  // namespace emu
