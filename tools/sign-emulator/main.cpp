// Plays a radar speed-display sign on a pseudo-terminal so that the program
// can be run and tested without one. See docs/EMULATOR.md.
#include "Emulator.h"
#include "FrameLog.h"
#include "Options.h"
#include "State.h"

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

emu::SignalFlags g_signals;

void onStop(int)
{
    // SIGTERM, SIGINT and SIGHUP all set this flag, and the loop reads it between waits.
    g_signals.stop = 1;
}

void onSave(int)
{
    g_signals.save = 1;
}

// The signals stay blocked except while the loop waits, so none is lost
// between a check of the flags and the wait.
sigset_t installSignals()
{
    struct sigaction stop {};
    stop.sa_handler = onStop;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGINT, &stop, nullptr);
    sigaction(SIGHUP, &stop, nullptr);
    struct sigaction save {};
    save.sa_handler = onSave;
    sigemptyset(&save.sa_mask);
    sigaction(SIGUSR1, &save, nullptr);
    // With SIGPIPE ignored, a write to a closed peer fails with an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    sigset_t blocked;
    sigemptyset(&blocked);
    for (int s : {SIGTERM, SIGINT, SIGHUP, SIGUSR1}) sigaddset(&blocked, s);
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &blocked, &previous);
    // The returned mask is the old one with these four removed, so waiting under it unblocks
    // exactly these signals, only for the wait.
    for (int s : {SIGTERM, SIGINT, SIGHUP, SIGUSR1}) sigdelset(&previous, s);
    return previous;
}

}  // namespace

int main(int argc, char** argv)
{
    emu::Options options;
    bool help = false;
    std::string error;
    if (!emu::parseOptions(argc, argv, options, help, error)) {
        std::fprintf(stderr, "sign-emulator: %s\n%s", error.c_str(), emu::kUsage);
        // Exit status 2 means bad arguments or setup; a failed start gives 1.
        return 2;
    }
    if (help) {
        std::fputs(emu::kUsage, stdout);
        return 0;
    }

    emu::SignState state = emu::SignState::defaults();
    if (!options.scenario.empty()) {
        // Binary mode hands the scenario bytes to the parser unchanged.
        std::ifstream in(options.scenario, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "sign-emulator: cannot read scenario %s\n", options.scenario.c_str());
            return 2;
        }
        std::ostringstream text;
        text << in.rdbuf();
        if (!emu::loadScenario(state, text.str(), error)) {
            std::fprintf(stderr, "sign-emulator: %s: %s\n", options.scenario.c_str(), error.c_str());
            return 2;
        }
    }

    // Handlers go in before the log and the emulator start, so a signal during startup stays
    // pending until the first wait.
    const sigset_t waitMask = installSignals();
    emu::Clock clock;
    emu::FrameLog log(clock);
    if (!log.open(options.log, error)) {
        std::fprintf(stderr, "sign-emulator: %s\n", error.c_str());
        return 2;
    }
    // The state is moved into the emulator; the local copy is not used again.
    emu::Emulator emulator(options, std::move(state), log, clock);
    if (!emulator.start(error)) {
        std::fprintf(stderr, "sign-emulator: %s\n", error.c_str());
        return 1;
    }
    emulator.run(g_signals, waitMask);
    return 0;
}
