// The DOS box: a DOS program of a drive runs in DOSBox, a child process, with C: mounted on the same host
// directory as the session's C: and D: on the box's private work directory, where the platform's loader
// (NVXBOOT.COM) reads its job and leaves its result and the board's log.
#pragma once

#include <filesystem>
#include <string_view>

#include "kernel/dosbox_service.h"

namespace plat::dos {

// Starts `dosProgram` (a fully qualified DOS path on C:, "C:\NVX\NVXTEST.EXE") with its exact command tail
// in a DOS box with the emulated `board`, and returns at once. DOSBox is run from its argument vector (never
// a shell), shown in a window when the session is, else headless (SDL's dummy video driver). Neither the path
// nor the tail is ever read by DOSBox's command shell: both reach the loader in its job file. The KERNEL
// reaches it as its DOS box service (kernel/dosbox_service.h).
DosBoxStart StartDosBox(const std::filesystem::path& hostDriveC, std::string_view dosProgram, std::string_view tail,
                        const RefreshBoard& board, DisplayKind display);

// Ends every DOS box still running (SIGTERM, then SIGKILL after a bound) and waits until each is reaped.
void EndAllDosBoxes();

}  // namespace plat::dos
