// The mode list: one row per [display] key whose driver is installed, the map from rows to entries of the
// mode table, and the preselection of the mode last put to confirmation.

#include <cstring>

#include "nvxmoded.h"
#include "select/avidselwindow.h"
#include "select/catalogue.h"
#include "select/drvlistdialog.h"
#include "select/globals.h"

DisplayEntry g_rowEntry[kMaxModes] = {};
int16_t g_rowCount = 0;

namespace {

// A driver field names a file of the system directory, optionally after a disk prefix ("2:NVX16.DRV").
// Whatever is left must be a plain file name: a name that leads out of the directory counts as not
// installed.
bool DriverInstalled(const char* driver)
{
  if (!driver || !*driver) return false;
  if (driver[1] == ':') driver += 2;
  if (!*driver || strpbrk(driver, "\\/:") != nullptr) return false;
  if (strcmp(driver, ".") == 0 || strcmp(driver, "..") == 0) return false;
  return EXISTSINDIR(WindowsPaths.systemDir, driver) != 0;
}

}  // namespace

DisplayEntry EntryOfRow(ModeRow row)
{
  if (row.value < 0 || row.value >= g_rowCount) return DisplayEntry{};
  return g_rowEntry[row.value];
}

ModeRow RowOfEntry(DisplayEntry entry)
{
  if (entry.value < 0) return ModeRow{};
  for (int16_t row = 0; row < g_rowCount; ++row)
    if (g_rowEntry[row] == entry) return ModeRow{row};
  return ModeRow{};
}

int16_t ListModeRows(const char* infPath, const std::function<void(const char* rowText)>& addRow)
{
  g_rowCount = 0;
  AINISECT section;
  if (!section.READ(infPath, "display", 1)) return 0;
  // Positions count every key, listed or not; only keys with an entry in the mode table can be offered.
  for (int16_t position = 0; position < g_modeCount && section.NEXTNAME(); ++position) {
    const char* driver = section.NEXTFIELD(0);
    char* description = section.NEXTFIELD(0);
    if (!description || !*description) continue;
    if (!DriverInstalled(driver)) continue;
    addRow(RowText(description));
    g_rowEntry[g_rowCount++] = DisplayEntry{position};
  }
  return g_rowCount;
}

ModeRow PreselectedRow(uint16_t rateSelection)
{
  const auto recorded =
      static_cast<int16_t>(GetPrivateProfileInt(kNorvoSection, "DisplayIndex", 0, WindowsPaths.systemIni));
  if (recorded <= 0) return rateSelection && g_rowCount > 0 ? ModeRow{0} : ModeRow{};
  // A recorded mode that is not listed (its driver is gone, or the number is too large) selects nothing.
  return RowOfEntry(DisplayEntry{static_cast<int16_t>(recorded - 1)});
}

// FILLMODELIST
// Without a dialog (it could not be made) nothing is listed.
int16_t AVIDSELWINDOW::FILLMODELIST()
{
  if (!m_modeDialog) return 0;
  const int16_t count =
      ListModeRows(m_infPath, [this](const char* rowText) { m_modeDialog->ADDROW(0, rowText); });
  if (count == 0) {
    DropModeDialog();
    return 0;
  }
  ModeRow row = PreselectedRow(m_rateSelection);
  // After the run's start put the last good configuration back, its mode is the one in place.
  const ModeRow restoredRow = RowOfEntry(DisplayEntry{RestoredModePosition(m_lastGood, m_infPath)});
  if (restoredRow.value >= 0) row = restoredRow;
  m_modeDialog->SETSELECTION(0, row.value);
  if (row.value >= 0) m_modeDialog->SETSELECTEDMODE(&g_modeTable[EntryOfRow(row).value]);
  if (m_rateSelection) {
    // The dialog's "&Select Refresh Rate" button switches it into rate mode.
    constexpr WPARAM kSelectRateButton = 166;
    ::PostMessage(m_modeDialog->m_hWnd, WM_COMMAND, kSelectRateButton, 0);
    SELECTCURRENTRATE(row.value);
  }
  return count;
}
