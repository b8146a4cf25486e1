// The mode catalogue beyond its tables: the map from rows of the mode list to entries of the mode table,
// and the routines of the catalogue, the refresh rates and the confirmation that do not need a window, so
// that the window's operations (FINDINF, FILLMODELIST, LOADCATALOGUE, CONFIRMMODE) stay thin.
//
// Rows and entries. The mode list offers only the [display] keys whose driver is installed, while the mode
// table, the rate-set index, [Norvo] DisplayIndex and the apply step count every [display] key. A row of the
// list is therefore turned into its entry (its position among the [display] keys) through the row map
// before anything is looked up, recorded or applied:
//   - list rows: what the mode list dialog answers (GETSELECTION(0), command 158's value less one); the
//     dialog-side operations SELECTMODEROW, FILLRATELIST and SELECTCURRENTRATE take list rows;
//   - entries: what indexes g_modeTable and g_rateSetIndex; TRYMODE, APPLYMODE, RATELABELINDEX and
//     FIRSTOFFEREDRATE take entries, CONFIRMMODE answers one, and DisplayIndex records entry + 1.
// Only keys that have an entry in the mode table are listed, so the list has at most 64 rows; a key past
// the 64th (no ModeEntry, no rate set) is not offered.
#pragma once

#include <cstdint>
#include <functional>

#include "select/catalogue_types.h"

// ---- Row map (filled by FILLMODELIST) -----------------------------------------------------------------

extern DisplayEntry g_rowEntry[kMaxModes];   // row r of the mode list shows entry g_rowEntry[r]
extern int16_t g_rowCount;                   // rows in the mode list

// The one map between the two numbers. The entry a row of the mode list shows, or none for a row that is
// not in the list.
DisplayEntry EntryOfRow(ModeRow row);
// The row of the mode list that shows an entry, or none when the entry is not listed.
ModeRow RowOfEntry(DisplayEntry entry);

// ---- Catalogue ------------------------------------------------------------------------------------------

// FINDINF on a given INF path buffer (256 bytes): takes a non-empty path as the file to use, otherwise
// looks for the system's own OEMn.INF. 0, 1032 (the given file is not ours) or 1042 (none found).
int16_t FindInfPath(char* infPath);

// The row text of a [display] description, rewritten in place into TAB-separated columns (first word,
// resolution, colour text, remark); answers where the row text begins (past a leading double quote).
char* RowText(char* description);

// Lists the [display] keys of infPath that have an entry in the mode table and whose driver is installed
// in the system directory: hands each row text to addRow and fills the row map. Answers the row count.
int16_t ListModeRows(const char* infPath, const std::function<void(const char* rowText)>& addRow);

// The row to preselect after listing, from [Norvo] DisplayIndex (entry + 1 of the mode last put to
// confirmation): that entry's row, the first row when nothing is recorded and a rate is being chosen, or -1.
ModeRow PreselectedRow(uint16_t rateSelection);

// ---- Refresh rates --------------------------------------------------------------------------------------

inline constexpr int kRefreshKeySize = 24;   // room REFRESHKEY needs: "refresh-32768_31" and more

// LOADCATALOGUE on a given INF path: once per library instance; 0 or 1032.
int16_t LoadCatalogueFrom(const char* infPath);

// ---- Confirmation ---------------------------------------------------------------------------------------

// Asks whether a mode is to be applied: TRYMODE of the window, or a stand-in in tests. Non-zero: go on.
using TryModeFn = std::function<int16_t(int16_t entry, int16_t rateIndex, char* text)>;

// The confirmation of one chosen row, once the row text is in `text` (a 256-byte buffer, not empty):
// works out the chosen rate (rate selection on: from the rate-list row), records DisplayIndex, lets
// tryMode decide, and on a yes records the refresh key and "frequency". *chosenRateIndex receives the
// chosen label when a rate is being chosen. Answers the entry to apply, or -1 when the row is not in the
// list or the mode was not accepted.
DisplayEntry ConfirmChoice(ModeRow row, int16_t rateRow, uint16_t rateSelection, char* text, int16_t* chosenRateIndex,
                      const TryModeFn& tryMode);

// ---- Queries for tools that check an OEMn.INF -----------------------------------------------------------

// 1 when a rate of a [RefreshRates] line is one LOADCATALOGUE accepts (20 to 250 Hz, or negative for a rate
// that is listed but not offered), 0 when it makes the catalogue fail with 1032.
int16_t RateAccepted(int16_t hz);
// The index in g_rateTable of the set that LOADCATALOGUE gives a mode (the first whose width and colour
// count apply), or -1 when no [RefreshRates] line applies to it.
int16_t RateSetOfMode(const ModeEntry* mode);
