// NVXSAFE on the emulated PC.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/emu_machine.h"

namespace nvx::dos {

// Runs NVXSAFE with a command tail as DOS would pass it in the program segment prefix (at most 127
// characters); returns the program's exit code, which the machine also records. Its output is in
// machine.console().
uint8_t runNvxsafe(EmuMachine& machine, std::string_view tail);

}  // namespace nvx::dos
