#pragma once

#include "Commands.h"

#include <string>

namespace emu {

// The controller's own data collector: 'L' starts a download from a date and
// answers 'l' (storing period, class bound and step, unit, identification,
// record count); each 'O' then gets an 'x' block of up to four 50-byte
// records, and 'v' once all have gone. The records come from the scenario's
// `record.` keys: generated from a seed, and listed one by one.
void registerDownloadCommands(CommandTable& table);

// The records `record.` keys describe, in the order they are sent (for tests
// of the emulator itself). False with a message when a key is malformed.
bool storedRecords(const SignState& state, std::vector<Bytes>& records, std::string& error);

}  // namespace emu
