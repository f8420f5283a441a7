#pragma once

#include "Commands.h"
#include "FrameLog.h"

namespace emu {

// The sign's clock: 'I' reads it ('i'), '{' sets it with seconds ('}'), 'J'
// without ('j', seconds from 0). It runs on from `clock.now` (settable by the
// scenario and by `set clock.now = ...` at any time); `clock.raw` makes 'i'
// answer fixed bytes instead (a clock that went wrong). The clock settings at
// sign memory 104..111 are plain memory, read with '[' and written with '('.
void registerClockCommands(CommandTable& table, const Clock& clock);

}  // namespace emu
