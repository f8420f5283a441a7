#pragma once

#include <cstdint>
#include <optional>

// A line held while nothing of its operation goes on (no reply, prompt or wait due, no
// question or file dialog open) is left over from an end that did not give it back.
// The watch is told at each look what it sees; once the line has stayed held and idle
// for the grace time, it is to be given back.
class HeldLineWatch
{
public:
    // One look at nowMs: true once the line has been held and idle for graceMs.
    bool leftOver(bool heldIdle, int64_t nowMs, int64_t graceMs)
    {
        if (!heldIdle) {
            idleSince_.reset();
            return false;
        }
        if (!idleSince_)
            idleSince_ = nowMs;
        return nowMs - *idleSince_ >= graceMs;
    }
    // The operation did something (a request went out, the line changed hands):
    // the idle time counts afresh.
    void activity() { idleSince_.reset(); }

private:
    std::optional<int64_t> idleSince_;
};
