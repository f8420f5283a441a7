#pragma once

#include "Bytes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace emu {

enum class FaultKind {
    Silent,      // no reply
    Delay,       // reply value ms late
    BadCrc,      // CRC byte flipped
    NoLineFeed,  // trailing 0x0A left out
    Split,       // first half, pause value ms, the rest
    Garbage,     // bytes written in front of the reply
    Double,      // the reply twice in one write
    Hangup,      // the line goes away; back after value ms when value > 0
    Noise,       // value bytes of line noise around the reply (Noise.h)
    Refusal,     // a radar refusal (13 FF) in front of a radar reply, in the same write
    Stray,       // a valid frame of the other kind (payload `garbage`) in front of the reply
    Copy,        // the reply's bytes written once more value ms after it, past later replies
};

struct Fault {
    FaultKind kind = FaultKind::Silent;
    int valueMs = 0;
    Bytes garbage;  // garbage's bytes, or the stray frame's payload
    std::optional<std::uint8_t> command;  // only replies to this command
    int remaining = -1;                   // replies still to hit; -1: until cleared

    std::string describe() const;
};

// "KIND [VALUE] [cmd=C|cmd=0xHH] [once|count=N]"; KIND-once is KIND once.
std::optional<Fault> parseFault(std::string_view faultText, std::string& error);
std::optional<FaultKind> parseFaultKind(std::string_view name);
std::string_view faultKindName(FaultKind kind);

class FaultSet {
public:
    void add(Fault fault);
    void clear();
    void clear(FaultKind kind);
    // The faults that hit the reply to `command`, counted down and dropped when used up.
    std::vector<Fault> take(std::uint8_t command);
    bool empty() const { return m_faults.empty(); }

private:
    std::vector<Fault> m_faults;
};

}  // namespace emu
