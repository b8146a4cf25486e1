// The text routines of the section reader: section headers, the header match, line steps, trimming and
// splitting into fields. Exported, so that SETUP reads INF files with the same rules.

#include <cstring>

#include "blank.h"
#include "nvxmoded.h"

namespace {

// Holds "[" + name + "]"; a section name has at most 81 characters.
char g_bracketBuf[84];

}  // namespace

// BRACKETSECT (NVXMODED)
// A name longer than 81 characters is cut so that the header always fits the buffer.
char* BRACKETSECT(const char* name)
{
  constexpr size_t kMaxName = sizeof(g_bracketBuf) - 3;
  const size_t length = name ? strnlen(name, kMaxName) : 0;
  g_bracketBuf[0] = '[';
  if (length) memcpy(g_bracketBuf + 1, name, length);
  g_bracketBuf[length + 1] = ']';
  g_bracketBuf[length + 2] = '\0';
  return g_bracketBuf;
}

// STRSTRHC (NVXMODED)
// A lower-case letter of the pattern matches both cases of the text, an upper-case letter only itself.
char* STRSTRHC(const char* text, const char* pattern)
{
  if (!text || !pattern || !*text) return nullptr;
  for (const char* start = text; *start; ++start) {
    const char* t = start;
    const char* p = pattern;
    while (*p && *t) {
      const int diff = static_cast<unsigned char>(*p) - static_cast<unsigned char>(*t);
      const bool match = diff == 0 || (diff == 32 && *t >= 'A' && *t <= 'Z');
      if (!match) break;
      ++p;
      ++t;
    }
    if (!*p) return const_cast<char*>(start);
    if (!*t) return nullptr;   // the rest of the text is shorter than the pattern
  }
  return nullptr;
}

// SKIPCRLF (NVXMODED)
char* SKIPCRLF(const char* position, const char* end)
{
  if (!position) return nullptr;
  const char* p = position;
  bool passedBreak = false;
  while (p < end && *p) {
    if (nvx::IsLineBreak(*p))
      passedBreak = true;
    else if (passedBreak)
      break;
    ++p;
  }
  return const_cast<char*>(p);
}

// TRIM (NVXMODED)
char* TRIM(char* text)
{
  if (!text) return nullptr;
  while (nvx::IsBlank(*text)) ++text;
  if (!*text) return text;
  char* last = text + strlen(text) - 1;
  while (last > text && nvx::IsBlank(*last)) *last-- = '\0';
  return text;
}

// TOKENIZE (NVXMODED)
// The mark goes into the byte after the text's NUL, so the caller's buffer holds the text, its NUL and one
// more byte.
void TOKENIZE(char* text, char mark)
{
  if (!text) return;
  const size_t length = strlen(text);
  text[length + 1] = mark;
  for (size_t i = 0; i < length; ++i) {
    if (text[i] == '"') {
      const char* close = static_cast<const char*>(memchr(text + i + 1, '"', length - i - 1));
      if (!close) break;
      i = static_cast<size_t>(close - text);
    } else if (text[i] == ',') {
      text[i] = '\0';
    }
  }
}
