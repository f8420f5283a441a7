#pragma once

#include "Commands.h"

namespace emu {

// What the program reads when it connects: 'A' general parameters ('a'),
// 'T' storing parameters ('t') (the weekday schedule 'F' is in ScheduleCommands),
// and the clock writes '{' ('}') and 'J' ('j').
void registerConnectCommands(CommandTable& table);

// Commands in radar frames: 0x0E radar information (0x0E and a text).
void registerRadarCommands(CommandTable& table);

}  // namespace emu
