// The DOS box: a DOS program of a drive runs in DOSBox, a child process, with C: mounted on the same host
// directory as the session's C:.
#pragma once

#include <filesystem>
#include <string_view>

namespace plat::dos {

// Starts `dosProgram` (a fully qualified DOS path on C:, "C:\NVX\NVXTEST.EXE") with its command tail in
// DOSBox and returns at once; the program's end shows only in what it leaves on the drive. DOSBox is run
// from its argument vector (never a shell), headless (SDL's dummy video driver) unless `window`. False when
// DOSBox is missing or cannot start, or when the tail or a path cannot be written into DOSBox's start-up
// commands safely (line breaks, control characters, quotes in the host path).
bool StartDosBox(const std::filesystem::path& hostDriveC, std::string_view dosProgram, std::string_view tail,
                 bool window);

}  // namespace plat::dos
