#pragma once

#include "Bytes.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace emu {

// Monotonic time since the emulator started.
class Clock {
public:
    std::int64_t nowUs() const;
    std::int64_t nowMs() const { return nowUs() / 1000; }

private:
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

// One line per frame or event, written with one write() so that a reader
// never sees half a line:  <ms> <TAG> [<info>] [<hex bytes>]
class FrameLog {
public:
    explicit FrameLog(const Clock& clock) : m_clock(clock) {}
    ~FrameLog();
    FrameLog(const FrameLog&) = delete;
    FrameLog& operator=(const FrameLog&) = delete;

    // "-" logs to standard output; an empty path logs nothing.
    bool open(const std::string& path, std::string& error);

    void frame(std::string_view tag, std::string_view info, ByteView bytes);
    void event(std::string_view tag, std::string_view text = {});

    // The info token of a frame line: the code as a character, or <HH>.
    static std::string codeToken(ByteView payload);

private:
    void writeLine(const std::string& line);

    const Clock& m_clock;
    int m_fd = -1;
    bool m_ownFd = false;
};

}  // namespace emu
