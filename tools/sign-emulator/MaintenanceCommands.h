#pragma once

#include "Commands.h"

namespace emu {

// 'U' erases the stored records ('u'); 'R' and 'S' store the general and the
// storing parameters ('r', 's'); 'Z' resets the Bluetooth module (no reply).
void registerMaintenanceCommands(CommandTable& table);

}  // namespace emu
