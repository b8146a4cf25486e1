// The blank rule of INI and INF texts.
#pragma once

namespace nvx {

// A character is blank when its code is 1 to 32. Codes 128 to 255 are text (accented letters of the ANSI
// character set), not blanks.
constexpr bool IsBlank(char c)
{
  const auto code = static_cast<unsigned char>(c);
  return code >= 1 && code <= 32;
}

constexpr bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

}  // namespace nvx
