// nvxtest on the emulated PC.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/emu_machine.h"

namespace nvx::dos {

// Runs nvxtest with a command tail as DOS would pass it in the program segment prefix (at most 127
// characters; a longer tail is cut there); returns the program's exit code. The machine records the 8 bits
// DOS keeps of it.
uint16_t runNvxtest(EmuMachine& machine, std::string_view tail);

}  // namespace nvx::dos
