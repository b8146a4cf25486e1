// The mode catalogue: the mode table, the parsers of [display] values, the row text of the mode list and
// the search for the system's own OEMn.INF.

#include <cstring>

#include "ini/blank.h"
#include "nvxmoded.h"
#include "select/avidselwindow.h"
#include "select/catalogue.h"
#include "select/globals.h"
#include "services/msgnum.h"

ModeEntry g_modeTable[kMaxModes];
int16_t g_modeCount = 0;

namespace {

constexpr char kOemSection[] = "OEM";
constexpr char kOemMarker[] = "A1B23";
constexpr int kTextSize = 256;   // values and paths: 255 characters and the terminator

// Copies at most 255 characters of a text into a buffer of 256 bytes.
void CopyBounded(char* to, const char* from)
{
  const size_t length = strnlen(from, kTextSize - 1);
  memcpy(to, from, length);
  to[length] = '\0';
}

// A name read from system.ini that is to be joined to the system directory must name a file in it: no
// directory part, no drive, nothing that leads elsewhere.
bool PlainFileName(const char* name)
{
  if (!name || !*name) return false;
  if (strpbrk(name, "\\/:") != nullptr) return false;
  return strcmp(name, ".") != 0 && strcmp(name, "..") != 0;
}

int16_t IsOurInf(const char* path, const char* maker)
{
  return VALIDATEINF(path, kOemSection, kOemMarker, maker);
}

}  // namespace

// ---- Parsers ----------------------------------------------------------------------------------------------

// PARSEBOUNDED
// The error output is only ever set, never cleared: a caller reads three numbers and checks once.
char* PARSEBOUNDED(char* text, char separator, int32_t* output, int32_t defaultValue, int32_t minimum,
                   int32_t maximum, int16_t* error)
{
  int32_t value = defaultValue;
  if (text) {
    value = XATOL(text);
  } else {
    *error = nvx::MSG_BAD_FORMAT;
  }
  if (value < minimum || value > maximum) {
    value = defaultValue;
    *error = nvx::MSG_BAD_FORMAT;
  }
  *output = value;

  char* position = text;
  if (text && separator != '\0') {
    if (separator == ' ') {
      while (static_cast<unsigned char>(*position) > 32) ++position;
      position = SKIPWHITE(position);
    } else {
      position = LSTRCHR(text, separator);
      if (position) ++position;
    }
  }
  if (!position) *error = nvx::MSG_BAD_FORMAT;
  return position;
}

// PARSEMODETEXT
// Colour figures name a count ("256 colors") or, for 16 and 24, a depth in words ("16 million colors",
// "16 bit color", "24 bit color"); 65535 is how some descriptions write 65536.
int16_t PARSEMODETEXT(const char* description, ModeEntry* record)
{
  int16_t error = 0;
  char buffer[kTextSize];
  char* t = nullptr;
  if (description) {
    CopyBounded(buffer, description);
    t = QUOTETRIM(buffer);
    for (char* p = t; *p; ++p)
      if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
    // The first word is the chip name.
    while (static_cast<unsigned char>(*t) > 32) ++t;
    t = *t ? SKIPWHITE(t) : nullptr;
  }

  int32_t value = 0;
  t = PARSEBOUNDED(t, 'X', &value, 640, 320, 32000, &error);
  record->width = value;
  t = PARSEBOUNDED(t, ' ', &value, 480, 240, 32000, &error);
  record->height = value;
  t = PARSEBOUNDED(t, ' ', &value, 16, 16, 16777216, &error);
  record->colors = value;

  const char s = t && *t ? static_cast<char>(*t >= 'A' && *t <= 'Z' ? *t - 'A' + 'a' : *t) : '\0';
  if (record->colors == 24) {
    record->colors = 16777216;
  } else if (record->colors == 16) {
    if (s == 'm') record->colors = 16777216;
    else if (s == 'p' || s == 'b') record->colors = 65536;
  } else if (record->colors == 65535) {
    record->colors = 65536;
  }
  return error;
}

// PARSEASPECT
// Outputs after the first failing number are left as they were.
int16_t PARSEASPECT(const char* text, int16_t* aspect, int16_t* logPixelsX, int16_t* logPixelsY)
{
  int16_t error = 0;
  char buffer[kTextSize];
  char* t = nullptr;
  if (text) {
    CopyBounded(buffer, text);
    t = QUOTETRIM(buffer);
  }
  int32_t value = 0;
  t = PARSEBOUNDED(t, ',', &value, 100, 30, 2000, &error);
  *aspect = static_cast<int16_t>(value);
  if (error) return error;
  t = PARSEBOUNDED(t, ',', &value, 96, 30, 2000, &error);
  *logPixelsX = static_cast<int16_t>(value);
  if (error) return error;
  PARSEBOUNDED(t, '\0', &value, 96, 50, 5000, &error);
  *logPixelsY = static_cast<int16_t>(value);
  return error;
}

// ---- Row text ---------------------------------------------------------------------------------------------

// The columns of a row: first word, resolution, colour text, remark. Written over the description itself;
// the writing never overtakes the reading, since a TAB only ever takes the place of a character read.
char* RowText(char* description)
{
  if (!description) return nullptr;
  enum class State { FirstWord, Resolution, AfterX, Gap, ColourText, Remark };
  char* start = description;
  if (*start == '"') ++start;
  char* out = start;
  State state = State::FirstWord;
  for (const char* in = start; *in; ++in) {
    const char c = *in;
    switch (state) {
      case State::FirstWord:
        if (c == ' ') {
          *out++ = '\t';
          state = State::Resolution;
        } else {
          *out++ = c;
        }
        break;
      case State::Resolution:
        *out++ = c;
        if (c == 'x') state = State::AfterX;
        break;
      case State::AfterX:
        if (c == ' ') {
          *out++ = '\t';
          state = State::Gap;
        } else {
          *out++ = c;
        }
        break;
      case State::Gap:
        if (c == ' ') break;
        state = State::ColourText;
        [[fallthrough]];
      case State::ColourText:
        if (c == '(') {
          // The blank before the remark becomes its column's TAB.
          if (out > start) out[-1] = '\t';
          *out++ = c;
          state = State::Remark;
        } else {
          *out++ = c;
        }
        break;
      case State::Remark:
        *out++ = c;
        break;
    }
  }
  if (out > start && out[-1] == '"') --out;
  *out = '\0';
  return start;
}

char* AVIDSELWINDOW::MakeRowText(char* description) { return RowText(description); }

// ---- FINDINF ----------------------------------------------------------------------------------------------

int16_t FindInfPath(char* infPath)
{
  if (infPath[0] != '\0') {
    FILLOUTFILEPATH(infPath);
    return IsOurInf(infPath, nullptr) ? 0 : nvx::MSG_BAD_FORMAT;
  }

  const char* systemIni = WindowsPaths.systemIni;
  const char* systemDir = WindowsPaths.systemDir;
  // The defaults differ, so that two missing keys never compare equal.
  char name1[kTextSize];
  char name2[kTextSize];
  GetPrivateProfileString("boot.description", "DisplayInf", "~", name1, kTextSize - 1, systemIni);
  GetPrivateProfileString(kNorvoSection, "DisplayInf", "`", name2, kTextSize - 1, systemIni);

  char path1[kTextSize] = {};
  const bool name1Usable = PlainFileName(name1);
  if (name1Usable) PATH2(path1, systemDir, name1);

  if (lstrcmpi(name1, name2) == 0 || (name1Usable && IsOurInf(path1, nullptr))) {
    // The file last applied is taken as it is, without a search, even when it is not valid.
    if (name1Usable && IsOurInf(path1, nullptr)) CopyBounded(infPath, path1);
  } else {
    // The maker named in the file that the system's own section records; without it every file with the
    // marker qualifies.
    char maker[kTextSize] = "~";
    if (PlainFileName(name2)) {
      char path2[kTextSize];
      PATH2(path2, systemDir, name2);
      GetPrivateProfileString("oem", "oemmfr", "~", maker, kTextSize - 1, path2);
    }
    // VALIDATEINF compares the maker of each file without its comment; the maker taken here is trimmed
    // the same way, so that a file always matches its own maker.
    const char* makerText = strcmp(maker, "~") == 0 ? nullptr : COMMENTTRIM(maker);

    // The last valid file of the enumeration (the highest number) wins.
    char candidate[kTextSize];
    for (int16_t exists = NAMEOEMFIRST(candidate, kTextSize); exists; exists = NAMEOEMNEXT(candidate)) {
      if (IsOurInf(candidate, makerText)) CopyBounded(infPath, candidate);
    }
  }
  return infPath[0] == '\0' ? 1042 : 0;
}

// FINDINF
int16_t AVIDSELWINDOW::FINDINF() { return FindInfPath(m_infPath); }
