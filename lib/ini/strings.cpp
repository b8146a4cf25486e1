// The string routines of the library: trimming quotes and comments, character searches, copying up to a
// separator, the number reader and two arithmetic conveniences.

#include <cstring>

#include "ini/blank.h"
#include "nvxmoded.h"

// QUOTETRIM (NVXMODED)
// The last character of a quoted text is taken to be its closing quote, whatever it is.
char* QUOTETRIM(char* text)
{
  if (!text) return nullptr;
  while (*text == ' ' || *text == '\t') ++text;
  if (*text == '"') {
    ++text;
    const size_t length = strlen(text);
    if (length) text[length - 1] = '\0';
  }
  return text;
}

// COMMENTTRIM (NVXMODED)
// A quoted value, or one with leading spaces, keeps any ';' it holds.
char* COMMENTTRIM(char* text)
{
  if (!text) return nullptr;
  char* quoted = QUOTETRIM(text);
  if (quoted != text) return quoted;
  char* start = SKIPWHITE(text);
  char* end = start;
  while (*end && *end != ';') ++end;
  *end = '\0';
  while (end > start && nvx::IsBlank(end[-1])) *--end = '\0';
  return start;
}

// SKIPWHITE (NVXMODED)
char* SKIPWHITE(char* text)
{
  while (nvx::IsBlank(*text)) ++text;
  return text;
}

// SKIPOVER (NVXMODED)
char* SKIPOVER(char* text, char c)
{
  if (!text || !c) return nullptr;
  for (; *text; ++text)
    if (*text == c) return text + 1;
  return nullptr;
}

// LSTRCHR (NVXMODED)
char* LSTRCHR(char* text, char c)
{
  if (!text || !c) return nullptr;
  for (; *text; ++text)
    if (*text == c) return text;
  return nullptr;
}

// LSTRRCHR (NVXMODED)
// The first character of the text is never examined.
char* LSTRRCHR(char* text, char c)
{
  if (!text || !*text) return nullptr;
  for (char* p = text + strlen(text) - 1; p > text; --p)
    if (*p == c) return p;
  return nullptr;
}

// COPYTOSEP (NVXMODED)
char* COPYTOSEP(char* destination, const char* source, char separator, int16_t maximum)
{
  int16_t copied = 0;
  while (*source && *source != separator && copied < maximum) {
    *destination++ = *source++;
    ++copied;
  }
  *destination = '\0';
  while (*source && *source != separator) ++source;
  return const_cast<char*>(source);
}

// XATOL (NVXMODED)
// Decimal, or hexadecimal after "x" or "0x"; 32-bit arithmetic that wraps. A leading '+' is not a sign,
// so "+5" reads as 0.
int32_t XATOL(const char* text)
{
  if (!text || static_cast<unsigned char>(*text) <= 1) return 0;
  while (nvx::IsBlank(*text)) ++text;
  if (!*text) return 0;
  const bool negative = *text == '-';
  if (negative) ++text;
  if (*text == '0') ++text;
  uint32_t value = 0;
  if (*text == 'x' || *text == 'X') {
    ++text;
    for (;; ++text) {
      const char c = *text;
      uint32_t digit = 0;
      if (c >= '0' && c <= '9')
        digit = static_cast<uint32_t>(c - '0');
      else if (c >= 'A' && c <= 'F')
        digit = static_cast<uint32_t>(c - 'A' + 10);
      else if (c >= 'a' && c <= 'f')
        digit = static_cast<uint32_t>(c - 'a' + 10);
      else
        break;
      value = value * 16u + digit;
    }
  } else {
    for (; *text >= '0' && *text <= '9'; ++text) value = value * 10u + static_cast<uint32_t>(*text - '0');
  }
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

// MYLOG2 (NVXMODED)
int16_t MYLOG2(uint32_t value)
{
  int16_t count = 0;
  while ((value >>= 1) != 0) ++count;
  return count;
}

// SETRECTBYSIZE (NVXMODED)
// 16-bit arithmetic: a right or bottom edge past 32767 wraps as on Windows 3.1.
void SETRECTBYSIZE(RECT* rect, int16_t left, int16_t top, int16_t width, int16_t height)
{
  if (!rect) return;
  rect->left = left;
  rect->top = top;
  rect->right = static_cast<int16_t>(static_cast<uint16_t>(left) + static_cast<uint16_t>(width));
  rect->bottom = static_cast<int16_t>(static_cast<uint16_t>(top) + static_cast<uint16_t>(height));
}
