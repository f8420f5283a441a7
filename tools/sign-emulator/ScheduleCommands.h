#pragma once

#include "Commands.h"

namespace emu {

// The weekly schedules and special days: 'F', 'K', 'M' read the weekday,
// Saturday and Sunday rows ('f', 'k', 'm'), 'Q' the special days ('q'); 'H',
// 'D', 'E' and 'P' store them ('h', 'd', 'e', 'p'). Rows are as long as the
// sign's (schedule.row-size, 8 or 9); a write of the other length gets no reply.
void registerScheduleCommands(CommandTable& table);

}  // namespace emu
