#pragma once

#include "Commands.h"

namespace emu {

// What the program reads when it connects: 'A' general parameters ('a'),
// 'F' weekday schedule ('f', rows of 8 or 9 bytes), 'T' storing parameters ('t').
// The clock writes of the connection are the clock's (ClockCommands.h).
void registerConnectCommands(CommandTable& table);

// Commands in radar frames: 0x0E radar information (0x0E and a text).
void registerRadarCommands(CommandTable& table);

}  // namespace emu
