#pragma once

#include "Bytes.h"

#include <optional>
#include <string>
#include <sys/types.h>

namespace emu {

// Line settings as the opener of the slave left them.
struct LineSettings {
    unsigned baud = 0;  // 0 when the speed is not a standard one
    int dataBits = 8;
    char parity = 'N';
    int stopBits = 1;

    std::string text() const;  // "115200 8N1"
    bool operator==(const LineSettings&) const = default;
};

// The pseudo-terminal that stands in for the serial line: the emulator holds
// the master, the program opens the slave through a symlink.
class PtyLine {
public:
    explicit PtyLine(std::string linkPath) : m_link(std::move(linkPath)) {}
    ~PtyLine();
    PtyLine(const PtyLine&) = delete;
    PtyLine& operator=(const PtyLine&) = delete;

    // New pair in raw mode, the link pointing at its slave.
    bool open(std::string& error);
    // Closes the master, so the slave device goes away under the program.
    void hangUp();

    bool isOpen() const { return m_master >= 0; }
    int fd() const { return m_master; }
    const std::string& slavePath() const { return m_slave; }

    // The slave's termios, read through the master.
    std::optional<LineSettings> settings() const;

    // Non-blocking; -1 with errno as read(2).
    ssize_t read(std::uint8_t* buffer, std::size_t size);
    // All bytes in one write() call when the pty takes them; otherwise the rest
    // as soon as it takes more (at most 2 s).
    bool write(ByteView bytes, std::string& error);
    // Drops bytes queued for a slave that nobody holds open any more, so the
    // next opener does not read stale replies.
    void discardQueuedOutput();

private:
    void removeLink();

    std::string m_link;
    std::string m_slave;
    int m_master = -1;
};

}  // namespace emu
