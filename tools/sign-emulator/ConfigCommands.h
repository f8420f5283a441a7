#pragma once

#include "Commands.h"

namespace emu {

// The storing, Bluetooth, factory-identifier and modem dialogs' commands:
// 'C' Bluetooth name and password ('c'), 'G' factory identifier ('g', reported
// by the next 'n'), 'W' modem settings ('w'), '@' modem settings write ('#').
void registerConfigCommands(CommandTable& table);

}  // namespace emu
