// The video-select window's side of the mode list dialog: opening it, and filling its rate list for the
// chosen mode. Rows here are rows of the mode list; the row map turns them into mode table entries.
#include <afxwin.h>

#include "nvxmoded.h"
#include "select/avidselwindow.h"
#include "select/catalogue.h"
#include "select/drvlistdialog.h"
#include "select/globals.h"

namespace {

constexpr int16_t kCannotAccessResource = 1036;
constexpr int16_t kDefaultIconTitleSize = 8;
constexpr int16_t kLeftPaneText = 1057;    // "Compare ICON, text"
constexpr int16_t kRightPaneText = 1058;   // "to selected size"

// The rate set of a listed row, or none for a row that is not in the list.
const RateSet* RateSetOfRow(ModeRow row)
{
  const DisplayEntry entry = EntryOfRow(row);
  if (entry.value < 0 || entry.value >= kMaxModes) return nullptr;
  const uint8_t index = g_rateSetIndex[entry.value];
  return index <= kMaxRateSets ? &g_rateTable[index] : nullptr;
}

bool Offered(const char* label) { return label[0] != '-'; }

}  // namespace

// OPENDRVLIST
// Opens the mode list dialog and gives it the current mode: caption, resolution, font-resolution triple,
// and the icon title font of win.ini.
void AVIDSELWINDOW::OPENDRVLIST()
{
  m_chosenRateIndex = -1;
  try {
    m_modeDialog = new ADRVLISTDIALOG("DRVLIST", this, IDC_DIALOGVALUE, IDC_RATETOGGLE);
  } catch (CMemoryException* e) {
    e->Delete();
    m_modeDialog = nullptr;
    ::PostMessage(m_ownerHwnd, m_resultMessage, m_resultId,
                  static_cast<LPARAM>(static_cast<int32_t>(kCannotAccessResource)));
    return;
  }

  m_modeDialog->APPENDCAPTION(READPROFILESTRING(WindowsPaths.systemIni, "boot.description", "display.drv"));

  m_currentMode.width = GetSystemMetrics(SM_CXSCREEN);
  m_currentMode.height = GetSystemMetrics(SM_CYSCREEN);
  PARSEASPECT(READPROFILESTRING(WindowsPaths.systemIni, "boot.description", "aspect"), &m_currentMode.aspect,
              &m_currentMode.logPixelsX, &m_currentMode.logPixelsY);
  m_modeDialog->SETCURRENTMODE(&m_currentMode);

  m_modeDialog->SETFACENAME("Arial");
  m_iconTitleSize = static_cast<uint16_t>(
      GetPrivateProfileInt("desktop", "IconTitleSize", kDefaultIconTitleSize, WindowsPaths.winIni));
  // P x S in 32 bits, truncated toward zero by 72, plus one, taken as 16 bits: 96 dpi and size 8 give 11.
  const int32_t product =
      static_cast<int32_t>(m_currentMode.logPixelsY) * static_cast<int32_t>(static_cast<int16_t>(m_iconTitleSize));
  m_modeDialog->SETFONTHEIGHT(static_cast<int16_t>(product / 72 + 1));
  m_modeDialog->SETPANETEXTS(kLeftPaneText, kRightPaneText);
}

// ONRATETOGGLE (command 167): the dialog's rate mode, in the command's value.
void AVIDSELWINDOW::ONRATETOGGLE()
{
  const auto value = static_cast<int32_t>(CWnd::GetCurrentMessage()->lParam);
  m_rateSelection = value != 0 ? 1 : 0;
  if (m_modeDialog != nullptr) FILLRATELIST(m_modeDialog->GETSELECTION(0));
}

// SELECTMODEROW
void AVIDSELWINDOW::SELECTMODEROW(int16_t row)
{
  const DisplayEntry entry = EntryOfRow(ModeRow{row});
  if (entry.value < 0 || m_modeDialog == nullptr) return;
  m_modeDialog->SETSELECTEDMODE(&g_modeTable[entry.value]);
  FILLRATELIST(row);
}

// FILLRATELIST
// With the rate part off, the hidden list keeps what it shows; turning it on refills it.
void AVIDSELWINDOW::FILLRATELIST(int16_t row)
{
  if (!m_rateSelection || m_modeDialog == nullptr || EntryOfRow(ModeRow{row}).value < 0) return;
  m_modeDialog->CLEARLIST(kRateListNumber);
  const RateSet* set = RateSetOfRow(ModeRow{row});
  if (set == nullptr || set->width == 0) return;
  for (int index = 0; index < kRateLabelSlots && set->labels[index][0] != '\0'; ++index) {
    if (Offered(set->labels[index])) m_modeDialog->ADDROW(kRateListNumber, set->labels[index]);
  }
  SELECTCURRENTRATE(row);
}

// SELECTCURRENTRATE
// The list leaves out hidden labels, so the current label's row is its index less the hidden ones before.
void AVIDSELWINDOW::SELECTCURRENTRATE(int16_t row)
{
  if (m_modeDialog == nullptr) return;
  const RateSet* set = RateSetOfRow(ModeRow{row});
  if (set == nullptr) return;
  const int16_t current = set->currentRate;
  int16_t hidden = 0;
  for (int index = 0; index < current && index < kRateLabelSlots; ++index) {
    if (set->labels[index][0] == '-') ++hidden;
  }
  m_modeDialog->SETSELECTION(kRateListNumber, static_cast<int16_t>(current - hidden));
}
