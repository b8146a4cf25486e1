// MessageNumbers of the library's string table that its own routines raise or return.
#pragma once

#include <cstdint>

namespace nvx {

inline constexpr int16_t MSG_NO_MEMORY = 1002;
inline constexpr int16_t MSG_IN_USE = 1010;
inline constexpr int16_t MSG_CANT_CREATE = 1015;
inline constexpr int16_t MSG_DISK_FULL = 1018;
inline constexpr int16_t MSG_CANT_READ = 1019;
inline constexpr int16_t MSG_WRITE_PROTECTED = 1021;
inline constexpr int16_t MSG_BAD_FORMAT = 1032;
inline constexpr int16_t MSG_RESTART = 1037;
inline constexpr int16_t MSG_WRITE_ERROR = 1043;
inline constexpr int16_t MSG_CANT_WRITE_DIR = 1044;
// A file over the 64,000 bytes that the whole-file reader takes: said as such rather than as a file in the
// wrong format, so that the person knows what to shorten.
inline constexpr int16_t MSG_TOO_LARGE = 1071;

// Not a MessageNumber: the standard "access denied" code, for a file another program holds.
inline constexpr int16_t CODE_IN_USE = 13;

}  // namespace nvx
