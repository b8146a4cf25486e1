// Path helpers shared by the path and file routines.
#pragma once

#include <cstddef>
#include <cstdint>

namespace nvx {

// Every path the library builds in its own storage: 255 characters and the terminator.
inline constexpr std::size_t kPathBufSize = 256;

enum class Separator { WhenMissing, Always };

// Joins directory and file name into `out` (the directory may be `out` itself). WhenMissing adds a
// backslash only after a non-empty directory that does not end in one. False, with `out` empty, when the
// result would exceed 255 characters: a cut path would name another file.
bool JoinPath(char (&out)[kPathBufSize], const char* directory, const char* fileName, Separator separator);

// The drive number of a drive letter (A: is 1), or -1 for a character that is not a letter.
int16_t DriveNumber(char letter);

}  // namespace nvx
