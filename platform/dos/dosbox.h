// The DOS box: a DOS program of a drive runs in DOSBox, a child process, with C: mounted on the same host
// directory as the session's C: and D: on the box's private work directory, where the platform's loader
// (NVXBOOT.COM) reads its job and leaves its result and the board's log.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

#include "plat/session.h"

namespace plat::dos {

// The longest command tail DOS passes: the PSP holds a length byte, up to 126 characters and a CR.
inline constexpr std::size_t kMaxCommandTail = 126;

enum class DosBoxStart {
  Started,
  BadProgram,   // not a program the loader can start (no .COM or .EXE on C:, path or tail too long)
  Failed,       // DOSBox is missing or could not start, or the work directory could not be made
};

// Starts `dosProgram` (a fully qualified DOS path on C:, "C:\NVX\NVXTEST.EXE") with its exact command tail
// in a DOS box with the emulated `board`, and returns at once. DOSBox is run from its argument vector (never
// a shell), shown in a window when `window`, else headless (SDL's dummy video driver). Neither the path nor
// the tail is ever read by DOSBox's command shell: both reach the loader in its job file.
DosBoxStart StartDosBox(const std::filesystem::path& hostDriveC, std::string_view dosProgram, std::string_view tail,
                        const RefreshBoard& board, bool window);

// Ends every DOS box still running (SIGTERM, then SIGKILL after a bound) and waits until each is reaped.
void EndAllDosBoxes();

}  // namespace plat::dos
