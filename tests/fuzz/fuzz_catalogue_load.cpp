// LoadCatalogueFrom over an OEMn.INF made from the input, in a session drive: the rate table from
// [RefreshRates], the mode table from [display] and the rate-set index between them; then the label
// routines of the rate list and the mode list's rows on what was loaded.
//
// Input: a control byte, then the body of [display] up to the first NUL, then the body of [RefreshRates].
// The control byte chooses the order of the two sections, whether [RefreshRates] is there at all, and the
// refresh rates system.ini records.
#include <afxwin.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "help/pleasewait.h"
#include "nvxmoded.h"
#include "select/catalogue.h"
#include "select/globals.h"
#include "support/drive_session.h"

namespace {

constexpr char kInf[] = "C:\\WINDOWS\\SYSTEM\\OEM0.INF";
constexpr int16_t kBadFormat = 1032;

// Messages the please-wait indicator left behind are handled, so the queue does not grow run after run.
void DrainMessages()
{
  MSG msg{};
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
}

// The session's Windows paths as the video-select window makes them and the drivers the mode list looks
// for. Once per process.
void Prepare()
{
  static const bool prepared = [] {
    testsupport::EnsureProcessSession();
    WindowsPaths.systemDir = NEWSTR("C:\\WINDOWS\\SYSTEM");
    WindowsPaths.windowsDir = NEWSTR("C:\\WINDOWS");
    WindowsPaths.systemIni = NEWSTR("C:\\WINDOWS\\SYSTEM.INI");
    WindowsPaths.progmanIni = NEWSTR("C:\\WINDOWS\\PROGMAN.INI");
    WindowsPaths.winIni = NEWSTR("C:\\WINDOWS\\WIN.INI");
    for (const char* driver : {"C:\\WINDOWS\\SYSTEM\\NVX4.DRV", "C:\\WINDOWS\\SYSTEM\\NVX8.DRV"})
      if (!testsupport::WriteFileThroughDos(driver, "driver")) std::abort();
    return true;
  }();
  static_cast<void>(prepared);
}

void ResetCatalogue()
{
  g_catalogueLoaded = 0;
  g_modeCount = 0;
  g_rowCount = 0;
  for (auto& mode : g_modeTable) mode = ModeEntry{};
  for (auto& set : g_rateTable) set = RateSet{};
  for (auto& index : g_rateSetIndex) index = 0;
}

bool Within(int32_t value, int32_t minimum, int32_t maximum) { return value >= minimum && value <= maximum; }

// A label is "%d Hz" of a 16-bit rate, cut to six characters.
bool WellFormedLabel(const char* label)
{
  const size_t length = strnlen(label, kRateLabelSize);
  if (length == 0 || length >= static_cast<size_t>(kRateLabelSize)) return false;
  size_t i = label[0] == '-' ? 1 : 0;
  const size_t digits = i;
  while (i < length && label[i] >= '0' && label[i] <= '9') ++i;
  if (i == digits) return false;
  const std::string_view rest(label + i, length - i);
  return std::string_view(" Hz").substr(0, rest.size()) == rest;
}

// Checks the rate table; answers the index of its end record.
int CheckRateTable(int16_t result)
{
  int end = 0;
  while (end <= kMaxRateSets && g_rateTable[end].width != -1) ++end;
  if (end > kMaxRateSets) std::abort();   // the end record is always written
  for (int s = 0; s < end; ++s) {
    const RateSet& set = g_rateTable[s];
    // A colour count of a set is 0 (every count) or a power of two.
    const auto colors = static_cast<uint32_t>(set.colors);
    if (colors != 0 && (colors & (colors - 1)) != 0) std::abort();
    int labels = 0;
    while (labels < kRateLabelSlots && set.labels[labels][0] != '\0') {
      if (!WellFormedLabel(set.labels[labels])) std::abort();
      // A clean load offers only rates of 20 to 250 Hz (negative ones are hidden ones).
      if (result == 0 && set.labels[labels][0] != '-') {
        const long hz = strtol(set.labels[labels], nullptr, 10);
        if (hz < 20 || hz > 250 || std::string(set.labels[labels]) != std::to_string(hz) + " Hz") std::abort();
      }
      ++labels;
    }
    if (labels > kRateLabelSlots - 1) std::abort();   // the last slot stays empty
    if (set.currentRate < 0 || (set.currentRate > 0 && set.currentRate >= labels)) std::abort();
  }
  return end;
}

void CheckModes(int rateEnd)
{
  for (int16_t i = 0; i < g_modeCount; ++i) {
    const ModeEntry& mode = g_modeTable[i];
    if (!Within(mode.width, 320, 32000) || !Within(mode.height, 240, 32000) || !Within(mode.colors, 16, 16777216))
      std::abort();
    if (!Within(mode.aspect, 30, 2000) || !Within(mode.logPixelsX, 30, 2000) || !Within(mode.logPixelsY, 50, 5000))
      std::abort();
    // The set of a mode is the first one for its width and colour count.
    const int set = g_rateSetIndex[i];
    if (set >= rateEnd) std::abort();
    auto fits = [&mode](const RateSet& candidate) {
      return candidate.width == static_cast<int16_t>(mode.width) &&
             (candidate.colors == 0 || candidate.colors == mode.colors);
    };
    if (!fits(g_rateTable[set])) std::abort();
    for (int earlier = 0; earlier < set; ++earlier)
      if (fits(g_rateTable[earlier])) std::abort();

    // The label routines stay inside the set.
    int labels = 0;
    while (labels < kRateLabelSlots && g_rateTable[set].labels[labels][0] != '\0') ++labels;
    const int16_t first = FIRSTOFFEREDRATE(i);
    if (first < 0 || (labels > 0 && first >= labels) || (labels == 0 && first != 0)) std::abort();
    if (first > 0 && g_rateTable[set].labels[first][0] == '-') std::abort();
    for (int16_t k = 0; k < first; ++k)
      if (g_rateTable[set].labels[k][0] != '-') std::abort();
    if (RATELABELINDEX(i, -1) != -1) std::abort();
    for (int16_t row = 0; row < kRateLabelSlots; ++row) {
      const int16_t index = RATELABELINDEX(i, row);
      if (index < row || index > row + kRateLabelSlots) std::abort();
    }
  }
}

// The mode list over what was loaded: rows of bounded text, each naming a loaded entry, in key order.
void CheckRows()
{
  int16_t rows = 0;
  const int16_t count = ListModeRows(kInf, [&rows](const char* rowText) {
    if (strnlen(rowText, 256) > 255) std::abort();
    ++rows;
  });
  if (count != rows || count != g_rowCount || count > g_modeCount) std::abort();
  for (int16_t row = 0; row < count; ++row) {
    const int16_t entry = EntryOfRow(ModeRow{row}).value;
    if (entry < 0 || entry >= g_modeCount) std::abort();
    if (row > 0 && entry <= EntryOfRow(ModeRow{static_cast<int16_t>(row - 1)}).value) std::abort();
    if (RowOfEntry(DisplayEntry{entry}).value != row) std::abort();
  }
  if (EntryOfRow(ModeRow{count}).value != -1 || EntryOfRow(ModeRow{-1}).value != -1) std::abort();
}

}  // namespace

// The please-wait box that LoadCatalogueFrom puts up loads its font through fontconfig, which keeps its
// configuration until the process ends (FcFini at exit frees it) where a leak check in the middle of the
// process does not find it. Only fontconfig's own allocations are left out of the leak checks.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  Prepare();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  Prepare();
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const uint8_t control = rest.empty() ? 0 : static_cast<uint8_t>(rest[0]);
  if (!rest.empty()) rest.remove_prefix(1);
  const size_t split = rest.find('\0');
  // Files above 64,000 bytes are refused with a message box; the INF stays well below.
  const std::string_view display = rest.substr(0, std::min<size_t>(split, 30000));
  const std::string_view rates =
      split == std::string_view::npos ? std::string_view() : rest.substr(split + 1, 30000);

  std::string displaySection = "[display]\r\n" + std::string(display) + "\r\n";
  std::string ratesSection = (control & 1) ? std::string() : "[RefreshRates]\r\n" + std::string(rates) + "\r\n";
  std::string inf = "[OEM]\r\nOEM=A1B23\r\noemmfr=Norvo\r\n";
  inf += (control & 2) ? ratesSection + displaySection : displaySection + ratesSection;
  if (!testsupport::WriteFileThroughDos(kInf, inf)) std::abort();

  // The rates system.ini records decide each set's current label.
  std::string systemIni = "[Norvo]\r\n";
  const int recorded = 20 + (control >> 2) * 4;
  systemIni += "refresh640=" + std::to_string(recorded) + "\r\nrefresh800_8=" + std::to_string(recorded + 4) +
               "\r\nrefresh1024=" + std::to_string(-recorded) + "\r\n";
  if (!testsupport::WriteFileThroughDos("C:\\WINDOWS\\SYSTEM.INI", systemIni)) std::abort();

  ResetCatalogue();
  const int16_t result = LoadCatalogueFrom(kInf);
  if (result != 0 && result != kBadFormat) std::abort();
  if (nvx::PleaseWaitDepth() != 0) std::abort();
  if (!Within(g_modeCount, 0, kMaxModes)) std::abort();
  if (g_catalogueLoaded != ((result == 0 && g_modeCount > 0) ? 1 : 0)) std::abort();

  const int rateEnd = CheckRateTable(result);
  CheckModes(rateEnd);
  CheckRows();

  // A loaded catalogue is kept: a second load changes nothing.
  if (g_catalogueLoaded) {
    const int16_t modes = g_modeCount;
    const ModeEntry firstMode = g_modeTable[0];
    if (LoadCatalogueFrom(kInf) != 0 || g_modeCount != modes || memcmp(&firstMode, &g_modeTable[0], sizeof firstMode))
      std::abort();
  }
  DrainMessages();
  ResetCatalogue();
  return 0;
}
