// The last good configuration: before a selection's first write, the configuration files as they then are
// (system.ini, win.ini, win.com and the INI files of the chosen mode's work section) are copied into the
// utility's LASTGOOD directory, with a manifest that says what they are and whether an apply is under way.
// A later run that finds an apply under way offers to put the set back; NVXSAFE does the same from DOS.
// The on-disk format is described in lastgood.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

#include <windows.h>

inline constexpr int kLastGoodMaxFiles = 16;          // more files than any mode touches
inline constexpr size_t kLastGoodTextSize = 256;      // paths and mode descriptions: 255 characters

enum class LastGoodState { None, Saved, Applying, Applied, Restored };

struct LastGoodFile {
  char path[kLastGoodTextSize] = {};   // full DOS path of the file in place
  int32_t size = -1;                   // -1: the file did not exist when the set was saved
  uint32_t crc = 0;                    // CRC-32 of its bytes (0 for a file that did not exist)
};

struct LastGoodManifest {
  char slot = 'A';                             // the slot directory that holds the saved copies
  char mode[kLastGoodTextSize] = {};           // the mode the saved files describe
  char date[24] = {};                          // when the set was saved, YYYY-MM-DD HH:MM
  LastGoodState state = LastGoodState::None;
  char applying[kLastGoodTextSize] = {};       // the mode being applied (with Applying and Applied)
  int16_t fileCount = 0;
  LastGoodFile files[kLastGoodMaxFiles];
};

// What one selection run knows of the set.
struct LastGoodRun {
  uint16_t startChecked = 0;   // the run's start has looked for an interrupted apply
  uint16_t setInEffect = 0;    // the set in LASTGOOD is this run's way back (saved by it, or kept while applying)
  uint16_t savedByRun = 0;     // this run wrote the set in effect
  uint16_t noticeShown = 0;    // the person has been told that no way back was kept
  uint16_t writeAll = 0;       // the files in place came from an interrupted apply or a restore
  char applying[kLastGoodTextSize] = {};   // description of the mode put to confirmation last
  char restoredMode[kLastGoodTextSize] = {};   // the mode a restore at the start put back, else empty
};

// The common reflected CRC-32 (polynomial EDB88320h), continued from `crc` (0 to start).
uint32_t Crc32(uint32_t crc, const void* data, size_t length);

// <utility directory>\LASTGOOD: the directory of the library's own file, else of the program system.ini
// [Norvo] "vidselect" names, else C:\NORVO. False when the path would be too long.
bool LastGoodDirectory(char (&out)[kLastGoodTextSize]);

// Reads SET.INI of `directory`; false when there is no set (no manifest, or no valid slot).
bool ReadLastGoodManifest(const char* directory, LastGoodManifest& manifest);
// Writes SET.NEW and puts it in place of SET.INI in one step.
bool WriteLastGoodManifest(const char* directory, const LastGoodManifest& manifest);

// Writes a new set of `paths` into the slot the manifest does not name, then switches the manifest to it.
// A file that the set in effect (`current`, may be null) already holds is taken from its saved copy, so
// that the new set still shows the files as they were before the run's first write. False, with the set
// in effect untouched, when the set cannot be written.
bool SaveLastGoodSet(const char* directory, const LastGoodManifest* current, const char* mode,
                     const char* const* paths, int16_t pathCount, LastGoodManifest& written);

enum class RestoreResult { Restored, Damaged, WriteFailed };
// Puts the set back: every saved copy is checked first (a damaged one restores nothing), then each file is
// written to NVXSAFE.$$$ beside its target, the target removed and the work file renamed; then
// State=restored. `file` names the damaged or unwritable file.
RestoreResult RestoreLastGoodSet(const char* directory, LastGoodManifest& manifest,
                                 char (&file)[kLastGoodTextSize]);

// ---- The steps of a selection run ------------------------------------------------------------------------

// Before the confirmation's first write: keeps the set of the files the apply of the [display] entry at
// `position` may change. Once per run it tells the person when no set could be kept.
void KeepLastGood(LastGoodRun& run, const char* infPath, int16_t position);
// Just before the apply step's first write, and after its last one (`succeeded`: every write was made).
void MarkLastGoodApplying(LastGoodRun& run);
void MarkLastGoodApplied(LastGoodRun& run, bool succeeded);
// At the run's start: a set that says an apply was under way makes the run ask whether to put it back.
void CheckLastChange(LastGoodRun& run);
// The [display] position of the mode a restore put back, or -1.
int16_t RestoredModePosition(const LastGoodRun& run, const char* infPath);
