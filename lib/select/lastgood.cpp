// The last good configuration: the saved set, written before a selection's first write and put back after
// an apply that did not finish. NVXMODED and the DOS recovery program NVXSAFE.EXE share this format.
//
// Directory: LASTGOOD in the utility's directory (the directory of NVXMODED.DLL / NVXMODE.EXE / NVXSAFE.EXE;
// on the demo drive C:\NORVO\LASTGOOD). NVXSAFE finds it beside itself (the program's own path, which DOS
// puts after the environment strings), else C:\NORVO\LASTGOOD.
//
// Contents:
// - SET.INI   the manifest. Its Slot= line names the set in effect; without SET.INI there is no set.
// - A\  B\    two slots. The saved copy of the manifest's FileN is <slot>\FN.SAV (F1.SAV, F2.SAV, ...).
//
// Writing a new set (NVXMODED, before a selection's first write): empty the slot SET.INI does NOT name
// (create it if missing), copy each file into it, then write the new manifest and put it in place of SET.INI
// (the platform's file layer replaces a file whole; on DOS: write SET.NEW, delete SET.INI, rename). A crash
// before the switch leaves the old set whole and in effect; a crash after it leaves the new one.
// Never replace the set while the manifest says State=applying (the files in place are then the broken ones:
// the set in effect is the way back).
//
// SET.INI is text, CR LF line ends, at most 255 characters a line:
//
//     [LastGood]
//     Slot=A
//     Mode=640x480 16 colors (Small fonts)
//     Date=1992-06-01 14:05
//     State=applied
//     Applying=1024x768 256 colors (Small fonts)
//     Files=4
//     File1=C:\WINDOWS\SYSTEM.INI,2345,89ABCDEF
//     File2=C:\WINDOWS\WIN.INI,1201,0123ABCD
//     File3=C:\WINDOWS\WIN.COM,44170,DEADBEEF
//     File4=C:\WINDOWS\VDDNVX.INI,-1,00000000
//
// - Mode: the description (as the mode list shows it) of the mode the saved files describe.
// - Date: when the set was saved, local time, YYYY-MM-DD HH:MM.
// - State: saved (set written, the apply step has not started writing), applying (the apply step's writes
//   are under way: set just before its first write), applied (its last write is done), restored (the set was
//   put back, by NVXSAFE /R or by NVXMODE). A session that starts and finds "applying" knows the last change
//   was interrupted.
// - Applying: the description of the mode being applied (present with applying and applied).
// - FileN: full DOS path of the file in place, its size in decimal when saved, and its CRC-32 (the common
//   reflected CRC-32: polynomial EDB88320h, initial value FFFFFFFFh, final complement) as 8 upper-case hex
//   digits. Size -1 (CRC 00000000) means the file did not exist when the set was saved: a restore removes it.
// - Keys are matched without regard to case; unknown keys are ignored (room to grow).
//
// Restoring (NVXSAFE /R, and NVXMODE's "put the last good configuration back"): first check every saved file
// against its manifest line (size and CRC); a damaged set restores nothing and says which file is damaged.
// Then for each file: write the saved bytes to the work name NVXSAFE.$$$ in the target's directory, remove
// the old file, rename the work file to the target name. A power cut leaves the old or the restored file and
// at most a work file, which the next restore overwrites and finishes. Then State=restored.
//
// Here the manifest is always rewritten whole from what it says (a state change included), so keys this
// library does not know are not carried over. An apply that reports a failure of its own after its writes
// began leaves the state at applying: the files in place are then not a configuration the utility made
// whole, so the next start offers the way back and the set stays protected.
#include "select/lastgood.h"

#include <cstdio>
#include <cstring>

#include <dosserv.h>
#include <plat/module.h>

#include "nvxmoded.h"
#include "select/apply.h"
#include "select/globals.h"
#include "services/handles.h"
#include "services/paths.h"

namespace {

constexpr char kSection[] = "LastGood";
constexpr char kManifestName[] = "SET.INI";
constexpr char kNewManifestName[] = "SET.NEW";
constexpr char kWorkName[] = "NVXSAFE.$$$";
constexpr char kFallbackUtilityDir[] = "C:\\NORVO";
constexpr size_t kMaxLine = 255;   // characters of a manifest line, without its CR LF
constexpr UINT kCopyChunk = 4096;

constexpr int16_t kNoWayBack = 1072;        // the set could not be written
constexpr int16_t kInterrupted = 1073;      // the last change was interrupted: put the set back?
constexpr int16_t kSetDamaged = 1074;       // a saved copy does not match its manifest line
constexpr int16_t kRestoreFailed = 1075;    // a file could not be put back
constexpr int16_t kVideoSelectCaption = 1061;

using Path = char[nvx::kPathBufSize];

struct CrcTable {
  uint32_t entry[256];
  constexpr CrcTable() : entry()
  {
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      entry[n] = c;
    }
  }
};
constexpr CrcTable kCrcTable;

// Bounded copy into a text buffer of the manifest.
void CopyText(char (&out)[kLastGoodTextSize], const char* text)
{
  const size_t length = text ? strnlen(text, kLastGoodTextSize - 1) : 0;
  if (length) memcpy(out, text, length);
  out[length] = '\0';
}

bool IsDirectory(const char* path)
{
  UINT attributes = 0;
  return _dos_getfileattr(path, &attributes) == 0 && (attributes & _A_SUBDIR);
}

bool MakeDirectory(const char* path) { return IsDirectory(path) || (_dos_mkdir(path) == 0 && IsDirectory(path)); }

// A full DOS path: a drive letter, a colon, a backslash, and a file name after the last backslash.
bool IsFullDosPath(const char* path)
{
  const bool letter = (path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z');
  return letter && path[1] == ':' && path[2] == '\\' && strrchr(path, '\\')[1] != '\0';
}

// The directory part of a full DOS path, without the final backslash (kept after the drive: "C:\").
void CutToDirectory(char* path)
{
  char* slash = strrchr(path, '\\');
  if (slash == path + 2) slash[1] = '\0';
  else *slash = '\0';
}

bool SlotDirectory(Path& out, const char* directory, char slot)
{
  const char name[2] = {slot, '\0'};
  return nvx::JoinPath(out, directory, name, nvx::Separator::WhenMissing);
}

bool SavedCopyPath(Path& out, const char* directory, char slot, int index)
{
  char name[24];
  snprintf(name, sizeof name, "F%d.SAV", index + 1);
  Path slotDir;
  return SlotDirectory(slotDir, directory, slot) && nvx::JoinPath(out, slotDir, name, nvx::Separator::WhenMissing);
}

// Size and CRC-32 of a file's bytes; false when it cannot be read.
bool MeasureFile(const char* path, int32_t& size, uint32_t& crc)
{
  OFSTRUCT of{};
  DosFile in(OpenFile(path, &of, OF_READ | OF_SHARE_DENY_NONE));
  if (!in.ok()) return false;
  char buffer[kCopyChunk];
  size = 0;
  crc = 0;
  for (;;) {
    const UINT got = _lread(in.get(), buffer, sizeof buffer);
    if (got == static_cast<UINT>(HFILE_ERROR)) return false;
    if (got == 0) return true;
    size += static_cast<int32_t>(got);
    crc = Crc32(crc, buffer, got);
  }
}

// Copies a file into a new file `to` and answers the size and CRC-32 of the bytes copied. On a failure the
// new file is removed again.
bool CopyWhole(const char* from, const char* to, int32_t& size, uint32_t& crc)
{
  OFSTRUCT of{};
  DosFile in(OpenFile(from, &of, OF_READ | OF_SHARE_DENY_NONE));
  if (!in.ok()) return false;
  bool ok = false;
  {
    DosFile out(OpenFile(to, &of, OF_CREATE | OF_WRITE));
    if (!out.ok()) return false;
    char buffer[kCopyChunk];
    size = 0;
    crc = 0;
    for (;;) {
      const UINT got = _lread(in.get(), buffer, sizeof buffer);
      if (got == static_cast<UINT>(HFILE_ERROR)) break;
      if (got == 0) {
        ok = true;
        break;
      }
      if (_lwrite(out.get(), buffer, got) != got) break;
      size += static_cast<int32_t>(got);
      crc = Crc32(crc, buffer, got);
    }
    ok = out.close() && ok;
  }
  if (!ok) _dos_delete(to);
  return ok;
}

// Removes every file of a slot directory, making it first when it is missing.
bool EmptySlot(const char* slotDir)
{
  if (!MakeDirectory(slotDir)) return false;
  Path pattern;
  if (!nvx::JoinPath(pattern, slotDir, "*.*", nvx::Separator::WhenMissing)) return false;
  find_t found{};
  for (UINT e = _dos_findfirst(pattern, _A_HIDDEN | _A_SYSTEM, &found); e == 0; e = _dos_findnext(&found)) {
    Path file;
    if (!nvx::JoinPath(file, slotDir, found.name, nvx::Separator::WhenMissing)) return false;
    if (found.attrib & (_A_RDONLY | _A_HIDDEN | _A_SYSTEM)) _dos_setfileattr(file, _A_NORMAL);
    if (_dos_delete(file) != 0) return false;
  }
  return true;
}

const char* StateName(LastGoodState state)
{
  switch (state) {
  case LastGoodState::Saved: return "saved";
  case LastGoodState::Applying: return "applying";
  case LastGoodState::Applied: return "applied";
  case LastGoodState::Restored: return "restored";
  case LastGoodState::None: break;
  }
  return "";
}

LastGoodState StateOf(const char* name)
{
  for (LastGoodState state : {LastGoodState::Saved, LastGoodState::Applying, LastGoodState::Applied,
                              LastGoodState::Restored}) {
    if (lstrcmpi(name, StateName(state)) == 0) return state;
  }
  return LastGoodState::None;
}

// "path,size,CRC" of a FileN line; the path holds no comma (DOS names cannot).
bool ParseFileLine(char* value, LastGoodFile& file)
{
  char* crcText = strrchr(value, ',');
  if (!crcText) return false;
  *crcText++ = '\0';
  char* sizeText = strrchr(value, ',');
  if (!sizeText) return false;
  *sizeText++ = '\0';
  char* end = nullptr;
  const long size = strtol(sizeText, &end, 10);
  if (end == sizeText || *end != '\0' || size < -1) return false;
  const unsigned long crc = strtoul(crcText, &end, 16);
  if (end == crcText || *end != '\0' || !*value) return false;
  CopyText(file.path, value);
  file.size = static_cast<int32_t>(size);
  file.crc = static_cast<uint32_t>(crc);
  return true;
}

// Appends one CR LF line to the manifest text; false when it would be longer than a line may be.
bool AppendLine(char* text, size_t size, const char* line)
{
  const size_t lineLength = strlen(line);
  const size_t used = strlen(text);
  if (lineLength > kMaxLine || used + lineLength + 3 > size) return false;
  memcpy(text + used, line, lineLength);
  memcpy(text + used + lineLength, "\r\n", 3);
  return true;
}

void SetDate(char (&out)[24])
{
  // The machine's clock through DOS, as the set's reader on DOS sees dates.
  dosdate_t date{};
  dostime_t time{};
  _dos_getdate(&date);
  _dos_gettime(&time);
  snprintf(out, sizeof out, "%04u-%02u-%02u %02u:%02u", unsigned{date.year} % 10000u, unsigned{date.month} % 100u,
           unsigned{date.day} % 100u, unsigned{time.hour} % 100u, unsigned{time.minute} % 100u);
}

// The files the apply of one [display] entry may change: system.ini, win.ini, win.com and every INI file
// its work section names, each once. Also the entry's description.
struct EntryFiles {
  Path paths[kLastGoodMaxFiles];
  int16_t count = 0;
  char description[kLastGoodTextSize] = {};
  bool complete = true;   // false: more files than a set holds, or a path too long

  void add(const char* path)
  {
    for (int16_t i = 0; i < count; ++i)
      if (lstrcmpi(paths[i], path) == 0) return;
    if (count == kLastGoodMaxFiles) {
      complete = false;
      return;
    }
    const size_t length = strnlen(path, nvx::kPathBufSize - 1);
    memcpy(paths[count], path, length);
    paths[count][length] = '\0';
    AnsiUpper(paths[count]);
    ++count;
  }
};

void FilesOfEntry(const char* infPath, int16_t position, EntryFiles& files)
{
  files.add(WindowsPaths.systemIni);
  files.add(WindowsPaths.winIni);
  Path winCom;
  if (nvx::JoinPath(winCom, WindowsPaths.windowsDir, "win.com", nvx::Separator::WhenMissing)) files.add(winCom);
  else files.complete = false;

  AINISECT display;
  if (position < 0 || !display.READ(infPath, "display", 1)) return;
  for (int16_t i = 0; i <= position; ++i)
    if (!display.NEXTNAME()) return;
  // Fields 1 to 7, then 9 (field 8 is not used), then 10: the work section.
  char work[kLastGoodTextSize] = {};
  for (int field = 1; field <= 7; ++field) {
    const char* text = display.NEXTFIELD(0);
    if (field == 2 && text) {
      char quoted[kLastGoodTextSize];
      CopyText(quoted, text);
      CopyText(files.description, QUOTETRIM(quoted));
    }
  }
  display.NEXTFIELD(1);
  CopyText(work, display.NEXTFIELD(0));
  if (!work[0]) return;

  AINISECT section;
  if (!section.READ(infPath, work, 0)) return;
  while (section.NEXTLINE()) {
    const char* name = section.NEXTFIELD(2);
    Path path;
    // Lines the apply step would not write (no file, or a name outside the Windows directory) add nothing.
    if (!name || !PlainInfFileName(name)) continue;
    if (!nvx::JoinPath(path, WindowsPaths.windowsDir, name, nvx::Separator::WhenMissing)) continue;
    files.add(path);
  }
}

bool PathsHeld(const LastGoodManifest& manifest, const EntryFiles& files)
{
  for (int16_t i = 0; i < files.count; ++i) {
    bool held = false;
    for (int16_t j = 0; j < manifest.fileCount && !held; ++j) held = lstrcmpi(manifest.files[j].path, files.paths[i]) == 0;
    if (!held) return false;
  }
  return true;
}

bool WritePaths()
{
  return WindowsPaths.systemIni && WindowsPaths.winIni && WindowsPaths.windowsDir;
}

}  // namespace

uint32_t Crc32(uint32_t crc, const void* data, size_t length)
{
  const auto* bytes = static_cast<const unsigned char*>(data);
  crc = ~crc;
  for (size_t i = 0; i < length; ++i) crc = kCrcTable.entry[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

bool LastGoodDirectory(char (&out)[kLastGoodTextSize])
{
  Path utility = {};
  if (GetModuleFileName(plat::ThisModule(), utility, sizeof utility) <= 0 || !IsFullDosPath(utility)) {
    utility[0] = '\0';
    // Where the library is not a file of a drive, the program's own directory, as SETUP recorded it.
    if (WindowsPaths.systemIni)
      GetPrivateProfileString(kNorvoSection, "vidselect", "", utility, sizeof utility, WindowsPaths.systemIni);
    if (!IsFullDosPath(utility)) strcpy(utility, kFallbackUtilityDir);
    else CutToDirectory(utility);
  } else {
    CutToDirectory(utility);
  }
  Path joined;
  if (!nvx::JoinPath(joined, utility, "LASTGOOD", nvx::Separator::WhenMissing)) return false;
  CopyText(out, joined);
  return true;
}

bool ReadLastGoodManifest(const char* directory, LastGoodManifest& manifest)
{
  manifest = LastGoodManifest{};
  Path path;
  if (!nvx::JoinPath(path, directory, kManifestName, nvx::Separator::WhenMissing)) return false;
  UINT attributes = 0;
  if (_dos_getfileattr(path, &attributes) != 0 || (attributes & _A_SUBDIR)) return false;

  char value[kLastGoodTextSize];
  GetPrivateProfileString(kSection, "Slot", "", value, sizeof value, path);
  if ((value[0] != 'A' && value[0] != 'a' && value[0] != 'B' && value[0] != 'b') || value[1] != '\0') return false;
  manifest.slot = static_cast<char>(value[0] & ~0x20);
  GetPrivateProfileString(kSection, "Mode", "", manifest.mode, sizeof manifest.mode, path);
  GetPrivateProfileString(kSection, "Date", "", manifest.date, sizeof manifest.date, path);
  GetPrivateProfileString(kSection, "State", "", value, sizeof value, path);
  manifest.state = StateOf(value);
  GetPrivateProfileString(kSection, "Applying", "", manifest.applying, sizeof manifest.applying, path);
  const UINT count = GetPrivateProfileInt(kSection, "Files", 0, path);
  if (count > static_cast<UINT>(kLastGoodMaxFiles)) return false;
  for (UINT i = 0; i < count; ++i) {
    char key[16];
    snprintf(key, sizeof key, "File%u", i + 1);
    GetPrivateProfileString(kSection, key, "", value, sizeof value, path);
    if (!ParseFileLine(value, manifest.files[i])) return false;
  }
  manifest.fileCount = static_cast<int16_t>(count);
  return true;
}

bool WriteLastGoodManifest(const char* directory, const LastGoodManifest& manifest)
{
  constexpr size_t kTextBytes = (kLastGoodMaxFiles + 8) * (kMaxLine + 2) + 1;
  static char text[kTextBytes];   // the run is single-threaded; kept off the stack
  text[0] = '\0';
  char line[kMaxLine * 2];
  bool ok = AppendLine(text, sizeof text, "[LastGood]");
  snprintf(line, sizeof line, "Slot=%c", manifest.slot);
  ok = ok && AppendLine(text, sizeof text, line);
  snprintf(line, sizeof line, "Mode=%s", manifest.mode);
  ok = ok && AppendLine(text, sizeof text, line);
  snprintf(line, sizeof line, "Date=%s", manifest.date);
  ok = ok && AppendLine(text, sizeof text, line);
  snprintf(line, sizeof line, "State=%s", StateName(manifest.state));
  ok = ok && AppendLine(text, sizeof text, line);
  if (manifest.state == LastGoodState::Applying || manifest.state == LastGoodState::Applied) {
    snprintf(line, sizeof line, "Applying=%s", manifest.applying);
    ok = ok && AppendLine(text, sizeof text, line);
  }
  snprintf(line, sizeof line, "Files=%d", manifest.fileCount);
  ok = ok && AppendLine(text, sizeof text, line);
  for (int16_t i = 0; ok && i < manifest.fileCount; ++i) {
    const LastGoodFile& file = manifest.files[i];
    snprintf(line, sizeof line, "File%d=%s,%ld,%08lX", i + 1, file.path, static_cast<long>(file.size),
             static_cast<unsigned long>(file.crc));
    ok = AppendLine(text, sizeof text, line);
  }
  if (!ok) return false;

  Path newPath;
  Path path;
  if (!nvx::JoinPath(newPath, directory, kNewManifestName, nvx::Separator::WhenMissing) ||
      !nvx::JoinPath(path, directory, kManifestName, nvx::Separator::WhenMissing))
    return false;
  {
    OFSTRUCT of{};
    DosFile out(OpenFile(newPath, &of, OF_CREATE | OF_WRITE));
    if (!out.ok()) return false;
    const UINT length = static_cast<UINT>(strlen(text));
    const bool written = _lwrite(out.get(), text, length) == length;
    if (!out.close() || !written) {
      _dos_delete(newPath);
      return false;
    }
  }
  if (_dos_replace(newPath, path) != 0) {
    _dos_delete(newPath);
    return false;
  }
  return true;
}

bool SaveLastGoodSet(const char* directory, const LastGoodManifest* current, const char* mode,
                     const char* const* paths, int16_t pathCount, LastGoodManifest& written)
{
  if (pathCount < 0 || pathCount > kLastGoodMaxFiles) return false;
  if (!MakeDirectory(directory)) return false;
  // The new set goes into the slot SET.INI does not name.
  static LastGoodManifest set;   // the run is single-threaded; kept off the stack
  set = LastGoodManifest{};
  LastGoodManifest existing;
  const bool haveSet = ReadLastGoodManifest(directory, existing);
  // While an apply is under way the set in effect is the way back: it is never replaced then.
  if (haveSet && existing.state == LastGoodState::Applying) return false;
  set.slot = haveSet && existing.slot == 'A' ? 'B' : 'A';
  if (current && current->slot == set.slot) return false;
  Path slotDir;
  if (!SlotDirectory(slotDir, directory, set.slot) || !EmptySlot(slotDir)) return false;
  // A set that cannot be finished gives back the room its copies took: the apply may need it.
  const auto fail = [&slotDir] {
    EmptySlot(slotDir);
    return false;
  };

  CopyText(set.mode, mode);
  SetDate(set.date);
  set.state = LastGoodState::Saved;
  for (int16_t i = 0; i < pathCount; ++i) {
    LastGoodFile& file = set.files[i];
    CopyText(file.path, paths[i]);
    Path copy;
    if (!SavedCopyPath(copy, directory, set.slot, i)) return fail();

    int held = -1;
    for (int j = 0; current && j < current->fileCount && held < 0; ++j)
      if (lstrcmpi(current->files[j].path, paths[i]) == 0) held = j;
    if (held >= 0) {
      // The set in effect already shows this file as it was: its saved copy carries over, checked.
      file.size = current->files[held].size;
      file.crc = current->files[held].crc;
      if (file.size < 0) continue;
      Path source;
      int32_t size = 0;
      uint32_t crc = 0;
      if (!SavedCopyPath(source, directory, current->slot, held) || !CopyWhole(source, copy, size, crc) ||
          size != file.size || crc != file.crc)
        return fail();
      continue;
    }

    UINT attributes = 0;
    const UINT e = _dos_getfileattr(paths[i], &attributes);
    if (e == DOSERR_FILE_NOT_FOUND || e == DOSERR_PATH_NOT_FOUND) {
      file.size = -1;
      file.crc = 0;
      continue;
    }
    if (e != 0 || (attributes & _A_SUBDIR) || !CopyWhole(paths[i], copy, file.size, file.crc)) return fail();
  }
  set.fileCount = pathCount;
  if (!WriteLastGoodManifest(directory, set)) return fail();
  written = set;
  return true;
}

RestoreResult RestoreLastGoodSet(const char* directory, LastGoodManifest& manifest,
                                 char (&file)[kLastGoodTextSize])
{
  file[0] = '\0';
  // Every saved copy first: a damaged set puts nothing back.
  for (int16_t i = 0; i < manifest.fileCount; ++i) {
    const LastGoodFile& saved = manifest.files[i];
    if (saved.size < 0) continue;
    Path copy;
    int32_t size = 0;
    uint32_t crc = 0;
    if (!SavedCopyPath(copy, directory, manifest.slot, i) || !MeasureFile(copy, size, crc) || size != saved.size ||
        crc != saved.crc) {
      CopyText(file, saved.path);
      return RestoreResult::Damaged;
    }
  }
  for (int16_t i = 0; i < manifest.fileCount; ++i) {
    const LastGoodFile& saved = manifest.files[i];
    CopyText(file, saved.path);
    UINT attributes = 0;
    const bool exists = _dos_getfileattr(saved.path, &attributes) == 0;
    if (saved.size < 0) {
      // The file did not exist when the set was saved.
      if (exists && _dos_delete(saved.path) != 0) return RestoreResult::WriteFailed;
      continue;
    }
    Path copy;
    Path work;
    if (!SavedCopyPath(copy, directory, manifest.slot, i) || !IsFullDosPath(saved.path)) return RestoreResult::WriteFailed;
    CopyText(work, saved.path);
    CutToDirectory(work);
    int32_t size = 0;
    uint32_t crc = 0;
    if (!nvx::JoinPath(work, work, kWorkName, nvx::Separator::WhenMissing) || !CopyWhole(copy, work, size, crc))
      return RestoreResult::WriteFailed;
    if (size != saved.size || crc != saved.crc) {
      _dos_delete(work);
      return RestoreResult::WriteFailed;
    }
    if (exists && _dos_delete(saved.path) != 0) {
      _dos_delete(work);
      return RestoreResult::WriteFailed;
    }
    if (_dos_rename(work, saved.path) != 0) return RestoreResult::WriteFailed;
  }
  file[0] = '\0';
  manifest.state = LastGoodState::Restored;
  WriteLastGoodManifest(directory, manifest);
  return RestoreResult::Restored;
}

void KeepLastGood(LastGoodRun& run, const char* infPath, int16_t position)
{
  if (!WritePaths()) return;
  static EntryFiles files;   // the run is single-threaded; kept off the stack
  files = EntryFiles{};
  FilesOfEntry(infPath, position, files);
  CopyText(run.applying, files.description);

  char directory[kLastGoodTextSize];
  const bool haveDirectory = LastGoodDirectory(directory);
  LastGoodManifest current;
  const bool haveSet = haveDirectory && ReadLastGoodManifest(directory, current);
  if (haveSet && current.state == LastGoodState::Applying) {
    // The files in place are what an interrupted apply left: the set in effect stays the way back, and
    // the apply writes every file again.
    run.setInEffect = 1;
    run.writeAll = 1;
    return;
  }
  if (haveSet && current.state == LastGoodState::Restored) run.writeAll = 1;
  // The set this run saved already holds every file of this mode.
  if (run.savedByRun && haveSet && PathsHeld(current, files)) return;

  char mode[kLastGoodTextSize] = {};
  if (run.savedByRun && haveSet) {
    CopyText(mode, current.mode);
  } else {
    GetPrivateProfileString("boot.description", "display.drv", "", mode, sizeof mode, WindowsPaths.systemIni);
  }
  const char* paths[kLastGoodMaxFiles];
  for (int16_t i = 0; i < files.count; ++i) paths[i] = files.paths[i];
  LastGoodManifest written;
  if (haveDirectory && files.complete &&
      SaveLastGoodSet(directory, run.savedByRun && haveSet ? &current : nullptr, mode, paths, files.count,
                      written)) {
    run.setInEffect = 1;
    run.savedByRun = 1;
    return;
  }
  // A set this run saved before stays the way back for the files it holds.
  if (run.savedByRun) return;
  run.setInEffect = 0;
  if (!run.noticeShown) {
    run.noticeShown = 1;
    RESMESSAGEBOX(kNoWayBack, haveDirectory ? directory : "LASTGOOD", nullptr, MB_OK | MB_ICONINFORMATION);
  }
}

void MarkLastGoodApplying(LastGoodRun& run)
{
  char directory[kLastGoodTextSize];
  LastGoodManifest manifest;
  if (!run.setInEffect || !LastGoodDirectory(directory) || !ReadLastGoodManifest(directory, manifest)) return;
  manifest.state = LastGoodState::Applying;
  CopyText(manifest.applying, run.applying);
  WriteLastGoodManifest(directory, manifest);
}

void MarkLastGoodApplied(LastGoodRun& run, bool succeeded)
{
  char directory[kLastGoodTextSize];
  LastGoodManifest manifest;
  if (!run.setInEffect || !succeeded || !LastGoodDirectory(directory) || !ReadLastGoodManifest(directory, manifest))
    return;
  if (manifest.state != LastGoodState::Applying) return;
  manifest.state = LastGoodState::Applied;
  WriteLastGoodManifest(directory, manifest);
}

void CheckLastChange(LastGoodRun& run)
{
  if (run.startChecked) return;
  run.startChecked = 1;
  char directory[kLastGoodTextSize];
  LastGoodManifest manifest;
  if (!LastGoodDirectory(directory) || !ReadLastGoodManifest(directory, manifest)) return;
  if (manifest.state != LastGoodState::Applying) return;

  char caption[64] = {};
  DOLOADSTRING(kVideoSelectCaption, caption, static_cast<int16_t>(sizeof caption));
  if (RESMESSAGEBOX(kInterrupted, manifest.applying, caption, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  char file[kLastGoodTextSize];
  switch (RestoreLastGoodSet(directory, manifest, file)) {
  case RestoreResult::Restored:
    CopyText(run.restoredMode, manifest.mode);
    break;
  case RestoreResult::Damaged:
    RESMESSAGEBOX(kSetDamaged, file, nullptr, MB_OK | MB_ICONHAND);
    break;
  case RestoreResult::WriteFailed:
    RESMESSAGEBOX(kRestoreFailed, file, nullptr, MB_OK | MB_ICONHAND);
    break;
  }
}

int16_t RestoredModePosition(const LastGoodRun& run, const char* infPath)
{
  if (!run.restoredMode[0]) return -1;
  AINISECT display;
  if (!display.READ(infPath, "display", 1)) return -1;
  for (int16_t position = 0; display.NEXTNAME(); ++position) {
    display.NEXTFIELD(0);
    char description[kLastGoodTextSize];
    CopyText(description, display.NEXTFIELD(0));
    if (strcmp(QUOTETRIM(description), run.restoredMode) == 0) return position;
  }
  return -1;
}
