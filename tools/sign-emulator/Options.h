#pragma once

#include <string>
#include <vector>

namespace emu {

struct Options {
    std::string link;       // symlink to the pty slave
    std::string scenario;   // the sign's state; built-in defaults without it
    std::string log;        // frame log; "-" for standard output
    std::string saveState;  // written on SIGUSR1, on "save" and at exit
    std::string control;    // FIFO of control lines
    unsigned baud = 115200;
    bool silent = false;    // nothing on the port: never answers
    bool laxLine = false;   // answer whatever the line settings
    std::vector<std::string> faults;
    // The controller's bootloader.
    bool noFirmware = false;        // starts in the bootloader, answering with '?'
    std::string firmwareOut;        // where a completed upload's image is written
    std::string bootFault;          // one misbehaviour of the bootloader
    unsigned bootPromptMs = 1000;   // how often it says '?' while it waits for a header
    unsigned restartMs = 3000;      // after 'B': how long it waits for a header before the firmware runs again
};

// False with a message for a bad command line; `help` when --help was asked.
bool parseOptions(int argc, char** argv, Options& options, bool& help, std::string& error);

extern const char* const kUsage;

}  // namespace emu
