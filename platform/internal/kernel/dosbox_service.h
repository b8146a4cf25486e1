// The DOS box as a service of the KERNEL: WinExec hands a DOS program to it. The DOS layer, beside the
// KERNEL, provides the service and registers it when it is loaded, so the KERNEL never includes it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

#include "plat/session.h"

namespace plat {

// The longest command tail DOS passes: the PSP holds a length byte, up to 126 characters and a CR.
inline constexpr std::size_t kMaxCommandTail = 126;

enum class DosBoxStart {
  Started,
  BadProgram,   // not a program the loader can start (no .COM or .EXE on C:, path or tail too long)
  Failed,       // DOSBox is missing or could not start, or the work directory could not be made
};

// Starts `dosProgram` (a fully qualified DOS path on C:, "C:\NVX\NVXTEST.EXE") with its exact command tail
// in a DOS box with the emulated `board`, and returns at once; shown in a window when `display` says so.
using DosBoxStarter = DosBoxStart (*)(const std::filesystem::path& hostDriveC, std::string_view dosProgram,
                                      std::string_view tail, const RefreshBoard& board, DisplayKind display);

// Registers the DOS layer's starter. Without one, StartDosBox fails.
void SetDosBoxStarter(DosBoxStarter starter);
DosBoxStart StartDosBox(const std::filesystem::path& hostDriveC, std::string_view dosProgram, std::string_view tail,
                        const RefreshBoard& board, DisplayKind display);

}  // namespace plat
