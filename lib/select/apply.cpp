// The apply step: writes a confirmed [display] entry of the OEMn.INF into system.ini, win.ini, the work
// section's INI files and a rebuilt win.com. A check pass that writes nothing comes first, so that a broken
// entry or a missing file is found before any configuration file is touched.
#include "select/apply.h"

#include <cstring>

#include <dosserv.h>

#include "nvxmoded.h"
#include "select/avidselwindow.h"
#include "select/globals.h"
#include "services/handles.h"
#include "services/msgnum.h"
#include "services/paths.h"

namespace {

constexpr int16_t kNotInstalled = 1038;   // "Some needed files are not installed..."
constexpr int16_t kIniWriteFailed = 1039; // "Cannot write initialization data to an INI file %s."
constexpr int16_t kRemoveShare = 1068;    // "Please exit from Windows, remove SHARE..."

constexpr char kPlaceholder[] = "D`a)Bw";   // entry name a device line is added under, then renamed
constexpr char kDevice[] = "device";        // the six letters that replace it in the file text
constexpr char kDevicePrefix[] = "device=";
constexpr int32_t kDeviceBlock = 30000;     // the most of an INI file a device line can be added to
constexpr size_t kAspectBufSize = 120;      // the aspect value holds at most 119 characters

constexpr size_t kFieldSize = nvx::kPathBufSize;   // a [display] value is at most 255 characters

// Bounded copy of a field into its own storage (null stays null).
char* CopyField(char (&out)[kFieldSize], const char* field)
{
  if (!field) return nullptr;
  const size_t length = strnlen(field, kFieldSize - 1);
  memcpy(out, field, length);
  out[length] = '\0';
  return out;
}

enum class FileField { Ok, Missing, Unsafe };

// A file field of the INF: an optional disk prefix (digit and colon) is removed. Missing or empty gives
// Missing; a drive letter, a directory or ".." gives Unsafe, since the file must lie in its own directory.
FileField PrepareFile(const char* raw, const char** name)
{
  *name = nullptr;
  if (!raw || !*raw) return FileField::Missing;
  if (raw[1] == ':' && !(raw[0] >= '0' && raw[0] <= '9')) return FileField::Unsafe;
  const char* plain = SKIPDRIVE(raw);
  if (!*plain) return FileField::Missing;
  if (!PlainInfFileName(plain)) return FileField::Unsafe;
  *name = plain;
  return FileField::Ok;
}

bool IsUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }

bool StartsWithNoCase(const char* text, const char* prefix)
{
  for (; *prefix; ++text, ++prefix) {
    char a = *text;
    char b = *prefix;
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

// Does the INI file's section hold a line that begins with `text` (byte for byte over its length)? A file
// the section reader cannot load holds nothing.
bool SectionHoldsLine(const char* iniPath, const char* section, const char* text)
{
  AINISECT reader;
  if (!reader.READ(iniPath, section, 0)) return false;
  const size_t length = strlen(text);
  while (const char* line = reader.NEXTLINE()) {
    if (strncmp(line, text, length) == 0) return true;
  }
  return false;
}

// What the private-profile functions accept, so that the check pass finds a name the write pass would be
// refused. They write nothing that would change the structure of the file: no "]" in a section name, no "="
// in a key name, no key that would read as a section header or a comment, no name of nothing but blanks
// (names are taken without their surrounding blanks). Line breaks and ^Z, which they refuse too, never come
// out of an INF file's lines.
enum class ProfileName { Section, Key };

bool ProfileNameOk(const char* name, size_t length, ProfileName kind)
{
  if (!name) return false;
  const auto blank = [](char c) { return c >= 1 && c <= 32; };
  while (length && blank(*name)) {
    ++name;
    --length;
  }
  while (length && blank(name[length - 1])) --length;
  if (!length) return false;
  if (kind == ProfileName::Section) return !memchr(name, ']', length);
  return name[0] != '[' && name[0] != ';' && !memchr(name, '=', length);
}

bool ProfileNameOk(const char* name, ProfileName kind) { return name && ProfileNameOk(name, strlen(name), kind); }

// Can the private-profile functions write this INI file at all? A read-only file, or a directory in its
// place, is refused whoever writes; a missing file is made by the write. A file that another program holds
// is not tested here: that is file sharing, which the write pass meets and reports itself.
bool IniWritable(const char* iniPath)
{
  UINT attributes = 0;
  if (_dos_getfileattr(iniPath, &attributes) != 0) return true;
  return (attributes & (_A_RDONLY | _A_SUBDIR)) == 0;
}

// A work file of the win.com rebuild (win.co followed by a back-quote) that a run ended in the middle of the
// rebuild left behind: it loses its read-only, hidden and system attributes, so that the rebuild can remove
// it and make its own, and none of them passes to the new win.com.
void ClearStaleWorkFile(const char* windowsDir)
{
  char workPath[nvx::kPathBufSize];
  if (!nvx::JoinPath(workPath, windowsDir, "win.com", nvx::Separator::WhenMissing)) return;
  workPath[strlen(workPath) - 1] = '`';
  UINT attributes = 0;
  if (_dos_getfileattr(workPath, &attributes) != 0 || (attributes & _A_SUBDIR)) return;
  if (attributes & (_A_RDONLY | _A_HIDDEN | _A_SYSTEM)) _dos_setfileattr(workPath, _A_NORMAL);
}

// One font section of the INF and where its matching lines go.
struct FontSection {
  const char* infSection;
  const char* key;   // null: the line's description is the key, in win.ini [fonts]
};

constexpr FontSection kFontSections[] = {
    {"oemfonts", "oemfonts.fon"},
    {"fixedfonts", "fixedfon.fon"},
    {"sysfonts", "fonts.fon"},
    {"fonts", nullptr},
};

}  // namespace

int16_t PlainInfFileName(const char* name)
{
  if (!name || !*name) return 0;
  if (strstr(name, "..")) return 0;
  for (const char* c = name; *c; ++c) {
    if (*c == '\\' || *c == '/' || *c == ':') return 0;
  }
  return 1;
}

int16_t FontTriplesMatch(const char* a, const char* b)
{
  if (!a && !b) return 1;
  if (!a || !b) return 0;
  while (*a >= 1 && *a <= 32) ++a;
  while (*b >= 1 && *b <= 32) ++b;
  if (*a == '"') ++a;
  if (*b == '"') ++b;
  while (*a && *b) {
    while (*a == ' ' || *a == '\t') ++a;
    while (*b == ' ' || *b == '\t') ++b;
    if (*a != *b || !*a) break;
    ++a;
    ++b;
  }
  const bool aEnd = *a == '\0';
  const bool bEnd = *b == '\0';
  return ((aEnd && (bEnd || *b == '"')) || (bEnd && (aEnd || *a == '"'))) ? 1 : 0;
}

int16_t ADDDEVICELINE(const char* newText, const char* section, const char* iniPath, int16_t pass)
{
  if (!newText || !section || !iniPath || strlen(newText) < sizeof(kDevicePrefix) - 1) return nvx::MSG_WRITE_ERROR;
  GlobalBlock block;

  // Until the placeholder entry has become a "device" line, a failure takes it out of the file again, so
  // that no entry of that name outlives a line that could not be added. It goes after the file is closed.
  struct PlaceholderRemover {
    const char* section = nullptr;
    const char* iniPath = nullptr;
    ~PlaceholderRemover()
    {
      if (!section) return;
      WritePrivateProfileString(section, kPlaceholder, nullptr, iniPath);
      WritePrivateProfileString(nullptr, nullptr, nullptr, iniPath);
    }
  } remover;

  if (pass == kPassWrite) {
    block = GlobalBlock(kDeviceBlock);
    // The private-profile functions replace the first key of a name, so the line goes in under a name of
    // its own and is renamed to "device" in the file text below.
    if (!WritePrivateProfileString(section, kPlaceholder, newText + sizeof(kDevicePrefix) - 1, iniPath))
      return nvx::MSG_WRITE_ERROR;
    remover.section = section;
    remover.iniPath = iniPath;
    WritePrivateProfileString(nullptr, nullptr, nullptr, iniPath);
  }

  const ErrorModeScope quiet;
  OFSTRUCT of{};
  const DosFile opened(OpenFile(iniPath, &of, OF_READWRITE | OF_SHARE_DENY_NONE));
  if (!opened.ok()) return kRemoveShare;
  const HFILE file = opened.get();
  if (pass != kPassWrite) return 0;

  // The placeholder entry itself may be what takes the file to the size that cannot be read whole.
  const UINT got = _lread(file, block.data(), static_cast<UINT>(kDeviceBlock));
  if (got == static_cast<UINT>(HFILE_ERROR) || got >= static_cast<UINT>(kDeviceBlock)) return nvx::MSG_WRITE_ERROR;

  // The placeholder must be followed by "=" and the new line's value; other occurrences are passed over.
  const char* expected = newText + sizeof(kDevice) - 1;   // "=value"
  const size_t expectedLength = strlen(expected);
  const size_t nameLength = sizeof(kPlaceholder) - 1;
  char* found = nullptr;
  for (size_t at = 0; at + nameLength <= got; ++at) {
    if (memcmp(block.data() + at, kPlaceholder, nameLength) != 0) continue;
    const char* after = block.data() + at + nameLength;
    if (at + nameLength + expectedLength <= got && memcmp(after, expected, expectedLength) == 0) {
      found = block.data() + at;
      break;
    }
  }
  if (!found) return nvx::MSG_WRITE_ERROR;
  memcpy(found, kDevice, nameLength);
  if (_llseek(file, 0, SEEK_SET_) != 0) return nvx::MSG_WRITE_ERROR;
  if (_lwrite(file, block.data(), got) != got) return kRemoveShare;
  remover.section = nullptr;
  return 0;
}

int16_t ApplyFontsTo(ApplyTarget& target, int16_t pass, const char* grabberFile, const char* fontTriple)
{
  bool failed = false;
  const bool writing = pass == kPassWrite;
  // The check pass: the files the write pass will write to, and whether any of its writes would be refused.
  bool writesSystemIni = false;
  bool writesWinIni = false;
  bool refused = false;

  int32_t codePage = 437;
  if (const char* value = READPROFILESTRING(WindowsPaths.systemIni, "boot.description", "codepage")) codePage = XATOL(value);

  // Grabber fonts: [386enh] gets one key per line of the grabber's own section, which may be missing.
  if (grabberFile && *grabberFile) {
    AINISECT grabber;
    if (grabber.READ(target.infPath, grabberFile, 0)) {
      while (const char* line = grabber.NEXTLINE()) {
        if (!*line) break;
        const char* key = nullptr;
        const FileField keyState = PrepareFile(grabber.NEXTFIELD(0), &key);
        if (keyState == FileField::Missing) continue;
        const char* file = key;
        FileField fileState = keyState;
        if (codePage != 437) fileState = PrepareFile(grabber.NEXTFIELD(0), &file);
        if (keyState == FileField::Unsafe || fileState == FileField::Unsafe) {
          if (writing) continue;
          target.resultCode = nvx::MSG_BAD_FORMAT;
          return nvx::MSG_BAD_FORMAT;
        }
        // A line without a font for other code pages has nothing to write: the key stays as it is.
        if (fileState == FileField::Missing) continue;
        if (!writing) {
          if (!EXISTSINDIR(WindowsPaths.systemDir, file)) {
            target.resultCode = kNotInstalled;
            return kNotInstalled;
          }
          writesSystemIni = true;
          refused |= !ProfileNameOk(key, ProfileName::Key);
        } else if (!WritePrivateProfileString("386enh", key, file, WindowsPaths.systemIni)) {
          failed = true;
        }
      }
    }
  }

  for (const FontSection& row : kFontSections) {
    AINISECT section;
    if (!section.READ(target.infPath, row.infSection, 0)) return nvx::MSG_BAD_FORMAT;
    while (section.NEXTLINE()) {
      const char* file = nullptr;
      const FileField state = PrepareFile(section.NEXTFIELD(0), &file);
      if (state == FileField::Missing) continue;
      char* description = section.NEXTFIELD(0);
      if (description) description = QUOTETRIM(QUOTETRIM(description));
      const char* lineTriple = section.NEXTFIELD(0);
      const bool matches = FontLineMatches(lineTriple, fontTriple) != 0;
      if (state == FileField::Unsafe) {
        if (writing || !matches) continue;
        target.resultCode = nvx::MSG_BAD_FORMAT;
        return nvx::MSG_BAD_FORMAT;
      }
      // The "fonts" row writes or deletes the line's description as a key of win.ini [fonts].
      const bool describedFont = !row.key && description && *description;
      if (matches) {
        if (!writing) {
          if (!EXISTSINDIR(WindowsPaths.systemDir, file)) {
            target.resultCode = kNotInstalled;
            return kNotInstalled;
          }
          if (row.key) {
            writesSystemIni = true;
          } else if (describedFont) {
            writesWinIni = true;
            refused |= !ProfileNameOk(description, ProfileName::Key);
          }
        } else if (row.key) {
          if (!WritePrivateProfileString("boot", row.key, file, WindowsPaths.systemIni)) failed = true;
        } else if (describedFont) {
          // A line without a description names no key; writing it would touch the whole section.
          if (!WritePrivateProfileString("fonts", description, file, WindowsPaths.winIni)) failed = true;
        }
        if (row.key) break;
      } else if (describedFont) {
        if (!writing) {
          writesWinIni = true;
          refused |= !ProfileNameOk(description, ProfileName::Key);
        } else if (!WritePrivateProfileString("fonts", description, nullptr, WindowsPaths.winIni)) {
          failed = true;
        }
      }
    }
  }

  // A write the write pass would be refused fails it with 1039: found now, nothing is written.
  if (!writing && (refused || (writesSystemIni && !IniWritable(WindowsPaths.systemIni)) ||
                   (writesWinIni && !IniWritable(WindowsPaths.winIni)))) {
    failed = true;
  }
  if (failed) {
    target.resultCode = kIniWriteFailed;
    return kIniWriteFailed;
  }
  return 0;
}

int16_t ApplyWorkTo(ApplyTarget& target, int16_t pass, const char* sectionName)
{
  if (!sectionName || !*sectionName) return 0;
  AINISECT work;
  if (!work.READ(target.infPath, sectionName, 0)) return nvx::MSG_BAD_FORMAT;
  const bool writing = pass == kPassWrite;
  bool failed = false;

  while (work.NEXTLINE()) {
    const char* iniName = work.NEXTFIELD(2);
    if (!iniName) continue;
    char iniPath[nvx::kPathBufSize];
    // The INI file lies in the Windows directory: a name that would reach elsewhere is a format error.
    if (!PlainInfFileName(iniName) ||
        !nvx::JoinPath(iniPath, WindowsPaths.windowsDir, iniName, nvx::Separator::WhenMissing)) {
      if (writing) continue;
      target.resultCode = nvx::MSG_BAD_FORMAT;
      return nvx::MSG_BAD_FORMAT;
    }
    char sectionBuf[kFieldSize];
    char oldBuf[kFieldSize];
    char newBuf[kFieldSize];
    const char* section = CopyField(sectionBuf, work.NEXTFIELD(0));
    const char* oldField = work.NEXTFIELD(0);
    char* oldText = oldField ? QUOTETRIM(CopyField(oldBuf, oldField)) : nullptr;
    const char* newField = work.NEXTFIELD(0);
    char* newText = newField ? QUOTETRIM(CopyField(newBuf, newField)) : nullptr;

    const bool deviceLine = newText && StartsWithNoCase(newText, kDevicePrefix);
    if (deviceLine && section && (!oldText || !*oldText || strcmp(oldText, newText) == 0) &&
        SectionHoldsLine(iniPath, section, newText)) {
      continue;
    }

    char* oldEnd = nullptr;
    if (oldText && *oldText) {
      for (char* c = oldText + strlen(oldText); c != oldText; --c) {
        if (c[-1] != ' ') {
          oldEnd = c - 1;
          break;
        }
      }
    }
    char* keyEnd = nullptr;
    if (newText && *newText && !IsUpperLetter(newText[0])) {
      keyEnd = strchr(newText, '=');
      if (!keyEnd) keyEnd = newText + strlen(newText);
    }

    if (writing) {
      if (!section || !*section) continue;
      if (oldEnd && *oldEnd == '=' && !IsUpperLetter(oldText[0])) {
        *oldEnd = '\0';
        if (!WritePrivateProfileString(section, oldText, nullptr, iniPath)) failed = true;
      }
      if (!keyEnd) continue;
      if (deviceLine) {
        const int16_t result = ADDDEVICELINE(newText, section, iniPath, kPassWrite);
        if (result != 0) {
          target.resultCode = result;
          return result;
        }
        continue;
      }
      char* value = keyEnd;
      if (*keyEnd == '=') {
        *keyEnd = '\0';
        value = keyEnd + 1;
      }
      if (!WritePrivateProfileString(section, newText, TRIM(value), iniPath)) failed = true;
      continue;
    }

    if (!section || !*section || (keyEnd && *keyEnd != '=')) {
      target.resultCode = nvx::MSG_BAD_FORMAT;
      return nvx::MSG_BAD_FORMAT;
    }
    // The key the write pass deletes, and the file and names it writes, must be what the private-profile
    // functions accept. A write the write pass would be refused makes the check pass fail with 1039 at its
    // end, once no line has shown a problem that stops it at once.
    const bool deletesKey = oldEnd && *oldEnd == '=' && !IsUpperLetter(oldText[0]);
    const bool setsKey = keyEnd && !deviceLine;
    if ((deletesKey || setsKey) &&
        (!ProfileNameOk(section, ProfileName::Section) || !IniWritable(iniPath) ||
         (deletesKey && !ProfileNameOk(oldText, static_cast<size_t>(oldEnd - oldText), ProfileName::Key)) ||
         (setsKey && !ProfileNameOk(newText, static_cast<size_t>(keyEnd - newText), ProfileName::Key)))) {
      failed = true;
    }
    if (!keyEnd) continue;
    if (deviceLine) {
      // The device line's placeholder entry must be accepted in its section; a refusal fails the line with
      // 1043, as the write pass would.
      if (!ProfileNameOk(section, ProfileName::Section)) {
        target.resultCode = nvx::MSG_WRITE_ERROR;
        return nvx::MSG_WRITE_ERROR;
      }
      if (ADDDEVICELINE(newText, section, iniPath, kPassCheck) != 0) {
        target.resultCode = kRemoveShare;
        return kRemoveShare;
      }
    }
    if (oldEnd && *oldEnd != '=' && lstrcmpi(newText, oldText) != 0) {
      target.resultCode = nvx::MSG_BAD_FORMAT;
      return nvx::MSG_BAD_FORMAT;
    }
  }

  if (failed) {
    target.resultCode = kIniWriteFailed;
    return kIniWriteFailed;
  }
  return 0;
}

int16_t ApplyEntry(ApplyTarget& target, int16_t position)
{
  const auto fail = [&target](int16_t code) {
    target.resultCode = code;
    return code;
  };
  if (position < 0) return fail(nvx::MSG_BAD_FORMAT);

  AINISECT display;
  if (!display.READ(target.infPath, "display", 1)) return fail(nvx::MSG_BAD_FORMAT);
  for (int16_t i = 0; i <= position; ++i) {
    if (!display.NEXTNAME()) return fail(nvx::MSG_BAD_FORMAT);
  }

  // Fields 1 to 7, then 9 (field 8 is not used), then 10, each in storage of its own.
  char raw[10][kFieldSize] = {};
  const char* field[10] = {};
  for (int i = 0; i < 7; ++i) field[i] = CopyField(raw[i], display.NEXTFIELD(0));
  field[8] = CopyField(raw[8], display.NEXTFIELD(1));
  field[9] = CopyField(raw[9], display.NEXTFIELD(0));

  const char* driver = nullptr;
  const char* grabber286 = nullptr;
  const char* logoCode = nullptr;
  const char* device = nullptr;
  const char* grabber386 = nullptr;
  const char* logoData = nullptr;
  const struct {
    int index;
    const char** name;
  } files[] = {{0, &driver}, {3, &grabber286}, {4, &logoCode}, {5, &device}, {6, &grabber386}, {8, &logoData}};
  for (const auto& file : files) {
    if (PrepareFile(field[file.index], file.name) != FileField::Ok) return fail(nvx::MSG_BAD_FORMAT);
  }
  const char* triple = field[2];
  if (!triple || !*triple) return fail(nvx::MSG_BAD_FORMAT);
  const char* description = field[1] ? QUOTETRIM(raw[1]) : nullptr;
  const char* workSection = field[9];

  for (const char* needed : {grabber286, grabber386, device, logoCode, logoData}) {
    if (!EXISTSINDIR(WindowsPaths.systemDir, needed)) return fail(kNotInstalled);
  }

  // The mode Windows already runs, chosen again without a rate: nothing to write.
  // After an interrupted apply or a restore the files may say so while not all of them do: written anew.
  if (!(target.writeAll && *target.writeAll) && target.chosenRateIndex < 0 &&
      INILINEIS(WindowsPaths.systemIni, "boot", "display.drv", driver) &&
      INILINEIS(WindowsPaths.systemIni, "boot.description", "display.drv", description)) {
    target.changed = 0;
    return 0;
  }

  const char* infName = target.infPath;
  if (const char* slash = strrchr(infName, '\\')) infName = slash + 1;
  char aspect[kAspectBufSize];
  const size_t aspectLength = strnlen(triple, sizeof(aspect) - 1);
  memcpy(aspect, triple, aspectLength);
  aspect[aspectLength] = '\0';
  const char* aspectValue = QUOTETRIM(aspect);

  int16_t check = ApplyWorkTo(target, kPassCheck, workSection);
  if (check == 0) check = ApplyFontsTo(target, kPassCheck, grabber386, triple);
  // The mode's own entries below go to system.ini whatever the mode: a file that refuses every write fails
  // them with 1039, found now, before anything is written. (Their values come from the private-profile
  // functions, so they hold nothing those would refuse to write.)
  if (check == 0 && !IniWritable(WindowsPaths.systemIni)) check = kIniWriteFailed;
  if (check != 0) return fail(check);

  if (target.beforeWrites) target.beforeWrites();
  if (target.busy) target.busy(1);
  target.changed = 1;

  const char* ini = WindowsPaths.systemIni;
  bool failed = false;
  failed |= !WritePrivateProfileString("boot.description", "DisplayInf", infName, ini);
  failed |= !WritePrivateProfileString(kNorvoSection, "DisplayInf", infName, ini);
  failed |= !WritePrivateProfileString("boot", "display.drv", driver, ini);
  failed |= !WritePrivateProfileString("boot.description", "display.drv", description ? description : "", ini);
  failed |= !WritePrivateProfileString("boot.description", "aspect", aspectValue, ini);
  failed |= !WritePrivateProfileString("boot", "286grabber", grabber286, ini);
  failed |= !WritePrivateProfileString("boot", "386grabber", grabber386, ini);
  failed |= !WritePrivateProfileString("386enh", "display", device, ini);

  ClearStaleWorkFile(WindowsPaths.windowsDir);
  const char* const pieces[] = {"win.cnf", logoCode, logoData, nullptr};
  int16_t copyResult = COPYBUILD(WindowsPaths.windowsDir, "win.com", WindowsPaths.systemDir, pieces);
  // The new win.com was complete but could not take the old one's place: nothing more is written. The
  // replace reports 1043, or already 1018 when the drive is nearly full; both end the apply step here.
  if (copyResult == nvx::MSG_WRITE_ERROR || copyResult == nvx::MSG_DISK_FULL) {
    if (target.afterWrites) target.afterWrites(false);
    if (target.busy) target.busy(0);
    target.changed = 0;
    return fail(CANTWRITE(WindowsPaths.windowsDir, copyResult));
  }
  // A win.com that another program holds stays as it was; COPYBUILD's in-use code 13 becomes the run's
  // result as it is (the program shows text 1010, "being used by another program", for it).
  // The new win.com could not be written: on a drive below the low-space threshold that is lack of disk
  // space, as for every write failure of the rebuild.
  if (copyResult == nvx::MSG_CANT_CREATE) copyResult = CANTWRITE(WindowsPaths.windowsDir, copyResult);

  ApplyFontsTo(target, kPassWrite, grabber386, triple);
  ApplyWorkTo(target, kPassWrite, workSection);

  const int16_t result = copyResult != 0 ? copyResult : failed ? kIniWriteFailed : 0;
  // A write pass that failed has recorded its code in the result code.
  if (target.afterWrites) target.afterWrites(result == 0 && target.resultCode == 0);
  if (target.busy) target.busy(0);

  if (result != 0) {
    target.changed = 0;
    target.resultCode = result;
  }
  return result;
}

// ---- The window's operations ---------------------------------------------------------------------------

ApplyTarget AVIDSELWINDOW::BindApplyTarget()
{
  ApplyTarget target(m_infPath, m_chosenRateIndex, m_resultCode, m_changed);
  // The owner by its window handle, read when the notification is sent: an owner that has gone is not
  // told, and no other window is. Always WM_COMMAND, and sent, so the owner refuses to end Windows while
  // files are half written.
  target.busy = [this](int32_t value) {
    if (m_ownerHwnd != nullptr) ::SendMessage(m_ownerHwnd, WM_COMMAND, m_busyId, static_cast<LPARAM>(value));
  };
  target.writeAll = &m_lastGood.writeAll;
  target.beforeWrites = [this] { MarkLastGoodApplying(m_lastGood); };
  target.afterWrites = [this](bool succeeded) { MarkLastGoodApplied(m_lastGood, succeeded); };
  return target;
}

// AVIDSELWINDOW::APPLYMODE (NVXMODED)
int16_t AVIDSELWINDOW::APPLYMODE(int16_t entry) { return ApplyEntry(m_apply, entry); }

// AVIDSELWINDOW::APPLYFONTS (NVXMODED)
int16_t AVIDSELWINDOW::APPLYFONTS(int16_t pass, const char* grabberFile, const char* fontTriple)
{
  return ApplyFontsTo(m_apply, pass, grabberFile, fontTriple);
}

// AVIDSELWINDOW::APPLYWORKSECTION (NVXMODED)
int16_t AVIDSELWINDOW::APPLYWORKSECTION(int16_t pass, const char* sectionName)
{
  return ApplyWorkTo(m_apply, pass, sectionName);
}

// ---- Queries for tools that check an OEMn.INF -----------------------------------------------------------

// FontLineMatches
// A triple whose second character is "c" or "C" ("common", usually quoted) serves every mode.
int16_t FontLineMatches(const char* lineTriple, const char* modeTriple)
{
  if (!lineTriple) return 0;
  if (FontTriplesMatch(lineTriple, modeTriple)) return 1;
  return lineTriple[0] && (lineTriple[1] == 'c' || lineTriple[1] == 'C') ? 1 : 0;
}

int16_t InfFileName(const char* field, const char** name)
{
  switch (PrepareFile(field, name)) {
    case FileField::Ok: return kInfFileOk;
    case FileField::Missing: return kInfFileMissing;
    case FileField::Unsafe: return kInfFileUnsafe;
  }
  return kInfFileUnsafe;
}
