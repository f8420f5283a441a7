#pragma once

#include "Commands.h"

namespace emu {

// The radar's DivoRedu record store and its commands (in radar frames):
// 0x11 one page of 11 fixed slots ('0x10'), 0x23 several 264-byte pages
// ('0x24'), 0x12 erase ('0x13' with a status). The records are scenario keys
// `radar.record.N` (time, unit and counts as hex) and `radar.generate`.
void registerRadarDataCommands(CommandTable& table);

// The records as the radar holds them: Unix time (4 bytes, low first), unit
// code, one count per class; in the order of their N, then the generated ones.
std::vector<Bytes> radarRecords(const SignState& state, std::string& note);

}  // namespace emu
