// The composition of a message box text, apart from showing it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace nvx {

inline constexpr std::size_t kMessageBufSize = 256;

// Loads the text of `number` into `message` and puts the argument (a single space when null) in place of
// its first "%s". When text and argument together would exceed 255 characters, the argument is cut so
// that the whole text, with the words after "%s", still fits.
void ComposeMessage(int16_t number, const char* argument, char (&message)[kMessageBufSize]);

}  // namespace nvx
