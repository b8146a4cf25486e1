// Applying a confirmed mode: the routines behind AVIDSELWINDOW::APPLYMODE, APPLYFONTS and
// APPLYWORKSECTION. They work on an ApplyTarget, which refers to what its holder keeps for the apply step
// (the chosen refresh rate, result code and changed flag) and reads the Windows paths when the apply runs,
// so that the window's operations are thin and the routines can be run on their own.
#pragma once

#include <cstdint>
#include <functional>

// Passes of the apply step: a check pass writes nothing and stops at the first problem.
inline constexpr int16_t kPassCheck = 0;
inline constexpr int16_t kPassWrite = 1;

struct ApplyTarget {
  // Binds to its holder's values: the window binds its own fields, a tool or a test plain variables. The
  // apply step reads the chosen rate and sets the result code and the changed flag through these.
  ApplyTarget(const char* inf, int16_t& chosenRate, int16_t& result, uint16_t& changedFlag)
      : infPath(inf), chosenRateIndex(chosenRate), resultCode(result), changed(changedFlag)
  {
  }

  const char* infPath;                // the OEMn.INF in use, kept by the holder
  // The Windows directories and INI files (where every file the entry names must lie; win.com and the
  // work sections' INI files) are read from WindowsPaths each time the apply runs: the set is made and
  // freed by the windows, so no pointer into it is kept.
  int16_t& chosenRateIndex;           // -1: no refresh rate was chosen with the mode
  int16_t& resultCode;                // the holder's result code
  uint16_t& changed;                  // the holder's changed flag
  std::function<void(int32_t)> busy;  // sends the busy notification (1 before the writes, 0 after)
  // Non-zero when the files in place are not known to be a whole configuration (an apply was
  // interrupted, or a saved set was put back): every file is written, even when the chosen mode already
  // looks current. The holder's flag, read when the apply runs (null: never).
  const uint16_t* writeAll = nullptr;
  std::function<void()> beforeWrites;          // just before the first write
  std::function<void(bool)> afterWrites;       // after the last write; true when every write was made
};

// The whole apply step for the entry at `position` among the [display] keys; 0 or a MessageNumber.
int16_t ApplyEntry(ApplyTarget& target, int16_t position);
// Grabber fonts and the four font sections; 0, 1032, 1038 or 1039.
int16_t ApplyFontsTo(ApplyTarget& target, int16_t pass, const char* grabberFile, const char* fontTriple);
// The lines of a mode's work section; 0, 1032, 1039, 1043 or 1068.
int16_t ApplyWorkTo(ApplyTarget& target, int16_t pass, const char* sectionName);

// Adds one more "device=" line to a section of an INI file (write pass), or makes sure the file can be
// opened for it (check pass); 0, 1043 or 1068.
int16_t ADDDEVICELINE(const char* newText, const char* section, const char* iniPath, int16_t pass);

// 1 when two font-resolution triples name the same numbers (quotes and blanks do not count), else 0.
int16_t FontTriplesMatch(const char* a, const char* b);

// 1 when a name taken from an INF file names a file directly in its directory: not empty, no drive, no
// backslash or slash, no "..".
int16_t PlainInfFileName(const char* name);

// ---- Queries for tools that check an OEMn.INF -----------------------------------------------------------

// 1 when a line of a font section serves a mode: its triple matches the mode's (FontTriplesMatch), or its second
// character is "c" or "C" (a font for every mode); 0 for a line without a triple.
int16_t FontLineMatches(const char* lineTriple, const char* modeTriple);

// How the apply step takes a file field of the INF: the disk prefix (digit and colon) removed, the rest a
// plain name of its directory. *name receives the plain name when the field is usable, else null.
inline constexpr int16_t kInfFileOk = 0;
inline constexpr int16_t kInfFileMissing = 1;   // missing or empty
inline constexpr int16_t kInfFileUnsafe = 2;    // a drive letter, a directory or "..": it would reach elsewhere
int16_t InfFileName(const char* field, const char** name);
