// Refresh rates: the rate table read from [RefreshRates], the loading of the whole catalogue (rate table,
// mode table and the rate-set index between them), the label routines of the rate list, and the test for
// the maker's virtual display device.

#include <cstdio>
#include <cstring>

#include "nvxmoded.h"
#include "select/avidselwindow.h"
#include "select/catalogue.h"
#include "select/globals.h"
#include "select/waitrequest.h"
#include "services/msgnum.h"

RateSet g_rateTable[kMaxRateSets + 1];
uint8_t g_rateSetIndex[kMaxModes];
int16_t g_catalogueLoaded = 0;

namespace {

constexpr int kMaxRatesPerSet = kRateLabelSlots - 1;   // the last slot stays empty and ends the list

// The set of a mode-table entry, or null for an entry outside the table.
const RateSet* SetOfEntry(int16_t entry)
{
  if (entry < 0 || entry >= kMaxModes) return nullptr;
  const uint8_t index = g_rateSetIndex[entry];
  return index <= kMaxRateSets ? &g_rateTable[index] : nullptr;
}

bool Hidden(const char* label) { return label[0] == '-'; }

// Reads the lines of [RefreshRates] into the rate table; 0 or 1032 for a rate out of range.
int16_t ReadRateSets(AINISECT& section)
{
  int16_t error = 0;
  int i = 0;
  for (; i < kMaxRateSets && !error; ++i) {
    if (!section.NEXTLINE()) break;
    const char* field = section.NEXTFIELD(0);
    if (!field || !*field) break;
    RateSet& set = g_rateTable[i];
    set = RateSet{};
    set.width = static_cast<int16_t>(XATOL(field));

    // Bits per pixel: 0 or absent applies to every colour count; a power of 32 or more fits no count.
    const int32_t bits = XATOL(section.NEXTFIELD(0));
    const uint32_t power = static_cast<uint32_t>(bits) & 0xFFu;
    set.colors = bits == 0 || power >= 32 ? 0 : static_cast<int32_t>(1u << power);

    char key[kRefreshKeySize];
    REFRESHKEY(key, set.width, set.colors);
    const auto recorded = static_cast<int16_t>(GetPrivateProfileInt(kNorvoSection, key, 0, WindowsPaths.systemIni));

    bool matched = false;
    int k = 0;
    for (; k < kMaxRatesPerSet; ++k) {
      const char* rateField = section.NEXTFIELD(0);
      if (!rateField || !*rateField) break;
      const auto hz = static_cast<int16_t>(XATOL(rateField));
      // Negative rates are hidden, not wrong; the reading still ends after this set.
      if (!RateAccepted(hz)) error = nvx::MSG_BAD_FORMAT;
      if (hz == recorded && !matched) {
        set.currentRate = static_cast<int16_t>(k);
        matched = true;
      }
      // A rate below -99 does not fit its label and is cut to the label's size.
      char label[16];
      snprintf(label, sizeof(label), "%d Hz", static_cast<int>(hz));
      const size_t length = strnlen(label, kRateLabelSize - 1);
      memcpy(set.labels[k], label, length);
      set.labels[k][length] = '\0';
    }
    set.labels[k][0] = '\0';
    if (!matched) set.currentRate = 0;
  }
  g_rateTable[i] = RateSet{};
  g_rateTable[i].width = -1;
  return error;
}

// The first set, in table order, for a mode's width and colour count; -1 when none applies.
int FindRateSet(const ModeEntry& mode)
{
  for (int s = 0; s <= kMaxRateSets && g_rateTable[s].width != -1; ++s) {
    const RateSet& set = g_rateTable[s];
    if (set.width == static_cast<int16_t>(mode.width) && (set.colors == 0 || set.colors == mode.colors)) return s;
  }
  return -1;
}

// Reads the keys of [display] into the mode table, up to the first that fails; 0 or 1032.
int16_t ReadModes(AINISECT& section, int16_t* count)
{
  int16_t j = 0;
  int16_t error = 0;
  for (; j < kMaxModes; ++j) {
    if (!section.NEXTNAME()) break;
    ModeEntry& mode = g_modeTable[j];
    error = PARSEMODETEXT(section.NEXTFIELD(1), &mode);
    if (error) break;
    const int set = FindRateSet(mode);
    if (set < 0) {
      error = nvx::MSG_BAD_FORMAT;
      break;
    }
    g_rateSetIndex[j] = static_cast<uint8_t>(set);
    error = PARSEASPECT(section.NEXTFIELD(0), &mode.aspect, &mode.logPixelsX, &mode.logPixelsY);
    if (error) break;
  }
  *count = j;
  return error;
}

}  // namespace

// REFRESHKEY
void REFRESHKEY(char* buffer, int16_t width, int32_t colors)
{
  if (colors != 0)
    snprintf(buffer, kRefreshKeySize, "refresh%d_%d", static_cast<int>(width),
             static_cast<int>(MYLOG2(static_cast<uint32_t>(colors))));
  else
    snprintf(buffer, kRefreshKeySize, "refresh%d", static_cast<int>(width));
}

// RATELABELINDEX
// Hidden labels keep their place in the numbering: the list row counts only the offered ones.
int16_t RATELABELINDEX(int16_t modeRow, int16_t listRow)
{
  if (listRow < 0) return -1;
  const RateSet* set = SetOfEntry(modeRow);
  if (!set || set->labels[0][0] == '\0') return listRow;
  int t = listRow;
  for (int index = 0; index < kRateLabelSlots && set->labels[index][0] != '\0'; ++index) {
    if (Hidden(set->labels[index])) ++t;
    if (index == t) return static_cast<int16_t>(t);
  }
  return static_cast<int16_t>(t);
}

// FIRSTOFFEREDRATE
int16_t FIRSTOFFEREDRATE(int16_t modeRow)
{
  const RateSet* set = SetOfEntry(modeRow);
  if (!set) return 0;
  for (int index = 0; index < kRateLabelSlots && set->labels[index][0] != '\0'; ++index)
    if (!Hidden(set->labels[index])) return static_cast<int16_t>(index);
  return 0;
}

// OWNVDDACTIVE
// Any value that begins with the device's name counts ("vddnvx.386", "VDDNVX.386").
int16_t OWNVDDACTIVE()
{
  char device[29] = {};
  DOLOADSTRING(1070, device, sizeof(device));
  char* value = READPROFILESTRING(WindowsPaths.systemIni, "386enh", "display");
  if (!value || !device[0]) return 0;
  value = SKIPWHITE(value);
  char head[sizeof(device)] = {};
  const size_t length = strnlen(device, sizeof(device) - 1);
  const size_t kept = strnlen(value, length);
  memcpy(head, value, kept);
  head[kept] = '\0';
  return lstrcmpi(head, device) == 0 ? 1 : 0;
}

int16_t LoadCatalogueFrom(const char* infPath)
{
  // The tables of an earlier run are kept, whatever INF the run now uses.
  if (g_catalogueLoaded) return 0;
  WaitRequest wait;
  AINISECT section;
  // A file that cannot be read is reported by READ itself; the rate table then stays empty.
  if (section.READ(infPath, "RefreshRates", 0)) {
    const int16_t error = ReadRateSets(section);
    if (error) {
      g_modeCount = 0;
      return error;
    }
  } else {
    g_rateTable[0] = RateSet{};
    g_rateTable[0].width = -1;
  }

  int16_t error = 0;
  int16_t count = 0;
  if (section.READ(infPath, "display", 1)) error = ReadModes(section, &count);
  g_modeCount = count;
  wait.release();
  // An empty catalogue (no [display] keys, or a file that could not be read) is not kept: the next run
  // reads again, so that drivers installed in the meantime are found.
  if (!error && count > 0) g_catalogueLoaded = 1;
  return error;
}

// LOADCATALOGUE
int16_t AVIDSELWINDOW::LOADCATALOGUE() { return LoadCatalogueFrom(m_infPath); }

// RateAccepted: 20 to 250 Hz, or a negative rate, which is listed but never offered.
int16_t RateAccepted(int16_t hz) { return (hz >= 0 && hz < 20) || hz > 250 ? 0 : 1; }

int16_t RateSetOfMode(const ModeEntry* mode) { return mode ? static_cast<int16_t>(FindRateSet(*mode)) : -1; }
