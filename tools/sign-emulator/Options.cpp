/*
 * Parses the command line into Options. Each flag either sets a bool or takes the next argument,
 * and numbers are checked against their ranges before they are stored. Fault rules are kept as
 * text: each --fault appends one, while a repeated flag of any other kind keeps its last value.
 * The first error stops parsing with a message naming the flag.
 */
#include "Options.h"

#include "Bytes.h"

#include <string_view>

namespace emu {

const char* const kUsage =
    "usage: sign-emulator --link PATH [options]\n"
    "  --link PATH         symlink to the pseudo-terminal the program opens\n"
    "  --scenario FILE     the sign's state (identification, memory, ...)\n"
    "  --log FILE          frame log, '-' for standard output\n"
    "  --baud N            line speed for pacing and the line check (115200)\n"
    "  --silent            never answer (a port with nothing on it)\n"
    "  --lax-line          answer even when the line settings are wrong\n"
    "  --save-state FILE   write the state there on SIGUSR1, 'save' and at exit\n"
    "  --control PATH      FIFO for control lines (fault ..., clear, hangup, save, set, mark, quit)\n"
    "  --fault RULE        arm a fault at start, e.g. --fault 'delay 500 cmd=N once'\n"
    "  --no-firmware       start in the controller's bootloader: '?' to the probe\n"
    "  --firmware-out FILE write the image of a completed bootloader upload there\n"
    "  --boot-fault RULE   extra-prompt, early-end N, silence N or restart N (once)\n"
    "  --boot-prompt-ms N  interval of the bootloader's '?' while it waits (1000)\n"
    "  --restart-ms N      after 'B' without a header, the firmware runs again this much later (3000)\n";

bool parseOptions(int argc, char** argv, Options& options, bool& help, std::string& error)
{
    help = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Consumes the next argument whatever it looks like, so "--log --silent" logs to a file
        // named "--silent". Fails only when the flag is the last argument.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = std::string(arg) + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string text;
        // Returns at once, so later arguments are never read and the --link check is skipped.
        if (arg == "--help" || arg == "-h") {
            help = true;
            return true;
        } else if (arg == "--link") {
            if (!value(options.link)) return false;
        } else if (arg == "--scenario") {
            if (!value(options.scenario)) return false;
        } else if (arg == "--log") {
            if (!value(options.log)) return false;
        } else if (arg == "--save-state") {
            if (!value(options.saveState)) return false;
        } else if (arg == "--control") {
            if (!value(options.control)) return false;
        } else if (arg == "--fault") {
            if (!value(text)) return false;
            options.faults.push_back(text);
        } else if (arg == "--baud") {
            if (!value(text)) return false;
            const auto n = parseNumber(text);
            // Below 50 the value is refused; there is no upper limit.
            if (!n || *n < 50) {
                error = "--baud needs a speed of at least 50";
                return false;
            }
            options.baud = static_cast<unsigned>(*n);
        } else if (arg == "--no-firmware") {
            options.noFirmware = true;
        } else if (arg == "--firmware-out") {
            if (!value(options.firmwareOut)) return false;
        } else if (arg == "--boot-fault") {
            if (!value(options.bootFault)) return false;
        } else if (arg == "--boot-prompt-ms") {
            if (!value(text)) return false;
            const auto n = parseNumber(text);
            if (!n || *n < 1 || *n > 60000) {
                error = "--boot-prompt-ms needs 1 to 60000";
                return false;
            }
            options.bootPromptMs = static_cast<unsigned>(*n);
        } else if (arg == "--restart-ms") {
            if (!value(text)) return false;
            const auto n = parseNumber(text);
            if (!n || *n < 1 || *n > 600000) {
                error = "--restart-ms needs 1 to 600000";
                return false;
            }
            options.restartMs = static_cast<unsigned>(*n);
        } else if (arg == "--silent") {
            options.silent = true;
        } else if (arg == "--lax-line") {
            options.laxLine = true;
        } else {
            error = "unknown argument " + std::string(arg);
            return false;
        }
    }
    // Checked only after every argument has been read, since --link may come anywhere.
    if (options.link.empty()) {
        error = "--link is required";
        return false;
    }
    return true;
}

}  // namespace emu
