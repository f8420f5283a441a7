#pragma once

#include "Bootloader.h"
#include "Commands.h"
#include "Faults.h"
#include "Frame.h"
#include "FrameLog.h"
#include "Options.h"
#include "PtyLine.h"
#include "State.h"

#include <csignal>
#include <deque>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace emu {

// Set by signal handlers, read by the loop.
struct SignalFlags {
    volatile std::sig_atomic_t stop = 0;
    volatile std::sig_atomic_t save = 0;
};

// Plays the sign on the line: reads frames, runs their handlers, paces the
// replies and applies the armed faults.
class Emulator {
public:
    Emulator(Options options, SignState state, FrameLog& log, const Clock& clock);
    ~Emulator();
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    bool start(std::string& error);
    // Until a stop signal or "quit"; waits with `waitMask` as the signal mask.
    void run(SignalFlags& signals, const sigset_t& waitMask);

private:
    // One write() on the line; a reply may take several (split).
    struct Chunk {
        Bytes bytes;
        std::string code;
        std::int64_t notBeforeUs = 0;
        std::int64_t gapUs = 0;  // pause after the line is free again
        bool continues = false;  // the rest of the same reply follows: nothing else goes between
        // On a reply's last chunk: the whole reply is written again that long after this write.
        std::vector<std::int64_t> copiesAfterUs{};
        Bytes whole{};
    };
    // A reply written once more; it waits for the line, never for the queued replies.
    struct Copy {
        Bytes bytes;
        std::string code;
        std::int64_t atUs = 0;
    };

    void readLine();
    void onBytes(ByteView bytes);
    void handleUnits(const std::vector<RxUnit>& units);
    // radar: the payload came in a radar frame and its reply goes out in one.
    void handleCommand(ByteView payload, bool radar = false);
    void queueReply(ByteView payload, const std::vector<Fault>& faults, bool radar = false);
    // The bootloader's one-byte prompts, each its own write, none before notBeforeUs.
    void queuePrompts(const Bytes& prompts, std::int64_t notBeforeUs = 0);
    // When bytes that came from the program now would have crossed the line, after those before them.
    std::int64_t inboundEndUs(std::size_t bytes);
    // When a chunk has crossed the line and may be written whole.
    std::int64_t dueUs(const Chunk& c) const;
    // The copy to go next and when, none while a split reply is half written.
    std::vector<Copy>::iterator nextCopy();
    std::int64_t dueUs(const Copy& c) const;
    void pumpOutput();
    // Writes, or drops when nobody holds the port; true when written.
    bool writeOut(const Bytes& bytes, const std::string& code);
    void dropCopies(bool logged);
    void peerOpened();
    void peerClosed();
    void checkClosedPeer();
    void hangUp(int reopenMs);
    void reopen();
    std::int64_t lineTimeUs(std::size_t bytes) const;

    bool openControl(std::string& error);
    void readControl();
    bool handleControl(const std::string& line, std::string& error);
    bool armFault(std::string_view faultText, std::string& error);
    bool saveState(const std::string& path, std::string& error);

    Options m_options;
    SignState m_state;
    FrameLog& m_log;
    const Clock& m_clock;
    PtyLine m_line;
    FrameReader m_reader;
    CommandTable m_commands;
    CommandTable m_radarCommands;
    FaultSet m_faults;
    Bootloader m_bootloader;
    std::deque<Chunk> m_output;
    std::vector<Copy> m_copies;
    bool m_midReply = false;  // the last write was the first half of a split reply
    std::int64_t m_lineFreeUs = 0;
    std::int64_t m_inboundFreeUs = 0;
    std::int64_t m_requestEndUs = 0;  // of the command being handled
    bool m_peerOpen = false;
    std::optional<LineSettings> m_loggedLine;
    std::int64_t m_reopenAtUs = -1;
    int m_controlFd = -1;
    int m_controlKeepAlive = -1;
    std::string m_controlBuffer;
    bool m_quit = false;
    std::mt19937 m_noise{20261214};  // fixed seed: a test run can be repeated
};

}  // namespace emu
