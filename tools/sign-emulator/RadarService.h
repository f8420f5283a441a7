#pragma once

#include "Commands.h"

namespace emu {

// The radar's variables and its bootloader (radar frames):
// 0x18 get ('0x19' status, name, value), 0x17 set ('0x13' status), the store
// in scenario keys `radar.var.NAME`, refusals by `radar.var-refuse.NAME = N`
// (the next N requests for NAME refused, status 0xFF);
// 0x80 poll ('0x82' 0), 0x84 page write ('0x82' 0, or 1 while
// `radar.boot-refuse = N` has refusals left), 0x81 release ('0x82' and
// `radar.release-status`, default 1) which writes the 64 KiB image received
// to the file `radar.firmware-out` when that key is set.
void registerRadarServiceCommands(CommandTable& table);

}  // namespace emu
