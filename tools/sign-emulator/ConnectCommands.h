#pragma once

#include "Commands.h"

namespace emu {

// What the program reads when it connects: 'A' general parameters ('a'),
// 'T' storing parameters ('t'). The schedules are in ScheduleCommands.h,
// the clock writes of the connection in ClockCommands.h.
void registerConnectCommands(CommandTable& table);

// Commands in radar frames: 0x0E radar information (0x0E and a text).
void registerRadarCommands(CommandTable& table);

}  // namespace emu
