// The mode catalogue of the library: the modes of the OEMn.INF's [display] section and the refresh rates of
// its [RefreshRates] section, as tables that live as long as the library and are shared by every caller.
//
// The tables are filled once per library instance by AVIDSELWINDOW::LOADCATALOGUE and read by the mode list,
// the confirmation, the preview and the apply step. The mode table is defined in catalogue.cpp, the rate
// table, the rate-set index and the loaded flag in rates.cpp.
#pragma once

#include <cstdint>

// A row of the mode list (0: the first row shown) and a [display] entry (the position of a key among the
// [display] keys, which is also the index of its mode in the mode table) are different numbers: a key whose
// driver is not installed has no row, so the rows after it show later entries. The row map (EntryOfRow,
// RowOfEntry in catalogue.h) is the one place that turns one into the other. -1 is none in both.
struct ModeRow {
  int16_t value = -1;
  friend constexpr bool operator==(ModeRow, ModeRow) = default;
};
struct DisplayEntry {
  int16_t value = -1;
  friend constexpr bool operator==(DisplayEntry, DisplayEntry) = default;
};

// One offered mode: one key of [display].
struct ModeEntry {
  int32_t colors = 0;        // number of colours: 16, 256, 32768, 65536 or 16777216
  int32_t width = 0;         // horizontal resolution in pixels
  int32_t height = 0;        // vertical resolution in pixels
  int16_t aspect = 0;        // first number of the font-resolution triple
  int16_t logPixelsX = 0;    // horizontal logical pixels per inch
  int16_t logPixelsY = 0;    // vertical logical pixels per inch
};

// The refresh rates offered for one resolution: one line of [RefreshRates].
inline constexpr int kRateLabelSlots = 9;    // the first empty slot ends the list: at most 8 rates
inline constexpr int kRateLabelSize = 7;     // "%d Hz" of a rate up to three digits, with its terminator

struct RateSet {
  int32_t colors = 0;        // colour count the set applies to; 0: every colour count
  int16_t width = 0;         // horizontal resolution the set applies to; -1 marks the end record
  int16_t currentRate = 0;   // label whose rate system.ini records now; 0 when none does
  char labels[kRateLabelSlots][kRateLabelSize] = {};   // "60 Hz"; a label beginning with '-' is not offered
};

inline constexpr int kMaxModes = 64;       // entries of the mode table
inline constexpr int kMaxRateSets = 16;    // rate sets read from [RefreshRates]; the table has one more slot
                                           // for the end record

// ---- The tables (one copy in the library) ---------------------------------------------------------------

extern ModeEntry g_modeTable[kMaxModes];
extern int16_t g_modeCount;
extern RateSet g_rateTable[kMaxRateSets + 1];
extern uint8_t g_rateSetIndex[kMaxModes];    // entry i: index in g_rateTable of the set of mode i
extern int16_t g_catalogueLoaded;            // 1 once LOADCATALOGUE has succeeded

// ---- Parsers of [display] values ------------------------------------------------------------------------

// Fills colors, width and height from a [display] description ("QX7-H40 800x600 256 colors"); 0 or 1032.
int16_t PARSEMODETEXT(const char* description, ModeEntry* record);
// Reads a font-resolution triple ("120,120,120", usually quoted) into its three outputs; 0 or 1032.
int16_t PARSEASPECT(const char* text, int16_t* aspect, int16_t* logPixelsX, int16_t* logPixelsY);
// Reads one bounded number and steps past its separator; the position after it, or null. Sets *error to
// 1032 on a missing or out-of-range number or a missing separator, and never clears it.
char* PARSEBOUNDED(char* text, char separator, int32_t* output, int32_t defaultValue, int32_t minimum,
                   int32_t maximum, int16_t* error);

// ---- Refresh-rate routines ------------------------------------------------------------------------------

// Writes "refresh%d_%d" (width, MYLOG2 of the colour count), or "refresh%d" for colour count 0.
void REFRESHKEY(char* buffer, int16_t width, int32_t colors);
// The label index that a row of the rate list shows for a mode row; -1 for a list row below 0.
int16_t RATELABELINDEX(int16_t modeRow, int16_t listRow);
// The index of the first offered label (not beginning with '-') of the mode's set, or 0.
int16_t FIRSTOFFEREDRATE(int16_t modeRow);
// 1 when system.ini [386enh] display names the maker's virtual display device, else 0.
int16_t OWNVDDACTIVE();
