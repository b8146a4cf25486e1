// The profile routines: values with the missing-value convention, the test that recognises the system's
// own OEMn.INF, and the enumeration of OEMn.INF names in the system directory.

#include <cstdio>
#include <cstring>

#include "nvxmoded.h"

namespace {

// Receives every value READPROFILESTRING returns; valid until its next call.
char g_profileBuf[256];

// The OEMn.INF enumeration: the length of the directory part of the caller's buffer, the buffer's size,
// and the number last tried (-1 once NAMEOEMFIRST has prepared the buffer).
int16_t g_oemDirLength = 0;
int16_t g_oemBufSize = 0;
int16_t g_oemNumber = -1;

}  // namespace

// READPROFILESTRING (NVXMODED)
// "~" is the default that no real value has: it comes back for a missing key (and for the value ~ itself).
char* READPROFILESTRING(const char* file, const char* section, const char* key)
{
  const int length = GetPrivateProfileString(section, key, "~", g_profileBuf, sizeof(g_profileBuf), file);
  if (length <= 0) return nullptr;
  if (length == 1 && g_profileBuf[0] == '~') return nullptr;
  return g_profileBuf;
}

// INILINEIS (NVXMODED)
int16_t INILINEIS(const char* file, const char* section, const char* key, const char* expected)
{
  const char* value = READPROFILESTRING(file, section, key);
  return value && expected && lstrcmp(value, expected) == 0 ? 1 : 0;
}

// VALIDATEINF (NVXMODED)
// The marker is the value of the key that bears the section's own name; a comment after it is allowed.
int16_t VALIDATEINF(const char* file, const char* section, const char* marker, const char* maker)
{
  char* value = READPROFILESTRING(file, section, section);
  if (!value || !marker || lstrcmp(COMMENTTRIM(value), marker) != 0) return 0;
  if (!maker) return 1;
  char* makerValue = READPROFILESTRING(file, section, "oemmfr");
  if (!makerValue || lstrcmp(COMMENTTRIM(makerValue), maker) != 0) return 0;
  return 1;
}

// NAMEOEMFIRST (NVXMODED)
int16_t NAMEOEMFIRST(char* buffer, int16_t size)
{
  g_oemDirLength = 0;
  g_oemBufSize = 0;
  g_oemNumber = -1;
  if (!buffer || size < 2) return 0;
  const int16_t length = MYGETSYSTEMDIRECTORY(buffer, static_cast<int16_t>(size - 1));
  // A directory that did not fit was not copied; nothing can be enumerated then.
  if (length <= 0 || length >= size - 1) {
    buffer[0] = '\0';
    return 0;
  }
  const int written = snprintf(buffer + length, static_cast<size_t>(size - length), "\\OEM");
  if (written != 4) {
    buffer[length] = '\0';
    return 0;
  }
  g_oemDirLength = static_cast<int16_t>(length + 4);
  g_oemBufSize = size;
  return NAMEOEMNEXT(buffer);
}

// NAMEOEMNEXT (NVXMODED)
// The enumeration stops at the first number whose file does not exist, and at a name that would not fit
// the caller's buffer.
int16_t NAMEOEMNEXT(char* buffer)
{
  if (!buffer || g_oemBufSize <= g_oemDirLength) return 0;
  g_oemNumber = static_cast<int16_t>(g_oemNumber + 1);
  const auto room = static_cast<size_t>(g_oemBufSize - g_oemDirLength);
  const int written = snprintf(buffer + g_oemDirLength, room, "%d.INF", static_cast<int>(g_oemNumber));
  if (written < 0 || static_cast<size_t>(written) >= room) return 0;
  OFSTRUCT of{};
  return OpenFile(buffer, &of, OF_EXIST) != HFILE_ERROR ? 1 : 0;
}
