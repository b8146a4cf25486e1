// ADRVLISTDIALOG: the modeless mode list dialog. It posts what the user does to its owner and offers the
// owner operations to fill it, select rows and feed the two preview panes.
#include "select/drvlistdialog.h"

#include <cstring>
#include <new>

#include "nvxmoded.h"
#include "select/avidselwindow.h"
#include "select/crtpane.h"

namespace {

constexpr int16_t kToggleOnText = 1047;    // "&Don't change Refresh Rate"
constexpr int16_t kToggleOffText = 1046;   // "&Select Refresh Rate"
constexpr int16_t kModeListTabStop = 20;   // dialog units between the columns of a mode row

HWND ControlOf(HWND dialog, int id) { return dialog != nullptr ? ::GetDlgItem(dialog, id) : nullptr; }

// A pane, or none when it cannot be allocated: the dialog then simply has no pane there.
ACRTPANE* NewPane(int16_t iconFlag)
{
  try {
    return new ACRTPANE("crt", "iconbmp", iconFlag);
  } catch (CMemoryException* e) {
    e->Delete();
    return nullptr;
  }
}

}  // namespace

BEGIN_MESSAGE_MAP(ADRVLISTDIALOG, CDialog)
  ON_COMMAND(IDOK, ONOK)
  ON_LBN_DBLCLK(kIdModeList, ONOK)
  ON_COMMAND(IDCANCEL, ONCANCEL)
  ON_LBN_SELCHANGE(kIdModeList, OnModeSelChange)
  ON_LBN_SELCHANGE(kIdRateList, OnRateSelChange)
  ON_LBN_ERRSPACE(kIdModeList, OnModeErrSpace)
  ON_COMMAND(kIdRateToggle, OnToggle)
  ON_COMMAND_RANGE(kIdHelp, kIdHelp, ONHELPCOMMAND)
  ON_COMMAND_RANGE(kIdAbout, kIdAbout, ONHELPCOMMAND)
  ON_WM_CLOSE_AS(ONCLOSE)
END_MESSAGE_MAP()

ADRVLISTDIALOG::ADRVLISTDIALOG(const char* templateName, AVIDSELWINDOW* owner, UINT selectionId, UINT toggleId)
    : m_owner(owner), m_selectionId(selectionId), m_toggleId(toggleId)
{
  m_leftPane = NewPane(1);
  m_rightPane = NewPane(0);
  if (!Create(templateName, owner)) {
    // Without its template the dialog can never announce itself ready; the run is told the resource is
    // missing, as for a template without its mode list, so that it does not wait for nothing.
    NOTIFY(m_selectionId, kDialogNoControl);
    return;
  }
  ShowWindow(SW_SHOWNORMAL);
}

ADRVLISTDIALOG::~ADRVLISTDIALOG()
{
  ReleasePanes();
  if (m_hWnd != nullptr) DestroyWindow();
}

void ADRVLISTDIALOG::ReleasePanes()
{
  // Deleting a pane destroys the button it took over.
  delete m_leftPane;
  m_leftPane = nullptr;
  delete m_rightPane;
  m_rightPane = nullptr;
}

void ADRVLISTDIALOG::NOTIFY(UINT command, int32_t value)
{
  const HWND owner = AfxGetSafeHwnd(m_owner);
  if (owner != nullptr) ::PostMessage(owner, WM_COMMAND, command, static_cast<LPARAM>(value));
}

int16_t ADRVLISTDIALOG::CurrentSelection(HWND list)
{
  if (list == nullptr) return -1;
  return static_cast<int16_t>(::SendMessage(list, LB_GETCURSEL, 0, 0));
}

BOOL ADRVLISTDIALOG::PreTranslateMessage(MSG* msg)
{
  if (m_hWnd != nullptr && ::IsDialogMessage(m_hWnd, msg)) return TRUE;
  return CWnd::PreTranslateMessage(msg);
}

// WM_INITDIALOG
BOOL ADRVLISTDIALOG::OnInitDialog()
{
  m_rateList = ControlOf(m_hWnd, kIdRateList);
  if (m_rateList != nullptr) ::SendMessage(m_rateList, LB_RESETCONTENT, 0, 0);
  m_rateLabel = ControlOf(m_hWnd, kIdRateLabel);
  m_toggleButton = ControlOf(m_hWnd, kIdRateToggle);
  if (m_toggleButton != nullptr) ::ShowWindow(m_toggleButton, SW_HIDE);

  // The toggle inverts the rate mode back: caption, rate list and label match it, the owner hears it.
  m_rateMode = m_rateMode ? 0 : 1;
  TOGGLE();

  if (m_leftPane != nullptr) m_leftPane->ATTACH(kIdLeftPane, this);
  if (m_rightPane != nullptr) m_rightPane->ATTACH(kIdRightPane, this);

  m_modeList = ControlOf(m_hWnd, kIdModeList);
  if (m_modeList != nullptr) {
    ::SendMessage(m_modeList, LB_RESETCONTENT, 0, 0);
    int16_t stops[1] = {kModeListTabStop};
    ::SendMessage(m_modeList, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(stops));
    // Posted, so that the focus moves after USER has given it to the first tab stop.
    const HWND focus = m_rateMode && m_rateList != nullptr ? m_rateList : m_modeList;
    ::PostMessage(m_hWnd, WM_NEXTDLGCTL, WORD_FROM_HWND(focus), 1);
    NOTIFY(m_selectionId, kDialogReady);
  } else {
    NOTIFY(m_selectionId, kDialogNoControl);
  }
  return TRUE;
}

// The toggle (command 166 and SETRATEMODE): flips the rate mode, reports it, and shows the refresh-rate
// part as it now is. The toggle button itself keeps its visibility.
void ADRVLISTDIALOG::TOGGLE()
{
  m_rateMode = m_rateMode ? 0 : 1;
  NOTIFY(m_toggleId, m_rateMode);
  int16_t caption = kToggleOffText;
  int show = SW_HIDE;
  if (m_rateMode) {
    // Rates belong to a mode: with none chosen yet, the first row is taken.
    if (m_modeRow < 0) {
      m_modeRow = 0;
      SETSELECTION(kModeListNumber, 0);
    }
    caption = kToggleOnText;
    show = SW_SHOW;
  }
  char text[kToggleCaptionSize] = {};
  DOLOADSTRING(caption, text, sizeof text);
  if (m_toggleButton != nullptr) ::SetWindowText(m_toggleButton, text);
  if (m_rateList != nullptr) ::ShowWindow(m_rateList, show);
  if (m_rateLabel != nullptr) ::ShowWindow(m_rateLabel, show);
}

// ---- Notifications ---------------------------------------------------------------------------------------

// OK, and a double click in the mode list: both selections are read again, so that the owner finds the
// latest rows with GETSELECTION.
void ADRVLISTDIALOG::ONOK()
{
  m_modeRow = CurrentSelection(m_modeList);
  if (m_rateList != nullptr) m_rateRow = CurrentSelection(m_rateList);
  NOTIFY(m_selectionId, kDialogOk);
}

void ADRVLISTDIALOG::ONCANCEL() { NOTIFY(m_selectionId, kDialogCancel); }

void ADRVLISTDIALOG::OnModeSelChange()
{
  m_modeRow = CurrentSelection(m_modeList);
  if (m_toggleButton != nullptr) ::ShowWindow(m_toggleButton, SW_SHOW);
  if (m_rateList != nullptr) m_rateRow = CurrentSelection(m_rateList);
  NOTIFY(m_selectionId, static_cast<int32_t>(m_modeRow) + 1);
}

void ADRVLISTDIALOG::OnRateSelChange() { m_rateRow = CurrentSelection(m_rateList); }

void ADRVLISTDIALOG::OnModeErrSpace() { NOTIFY(m_selectionId, kDialogNoMemory); }

void ADRVLISTDIALOG::OnToggle() { TOGGLE(); }

// Help (169) opens its topic, 180 the About box.
void ADRVLISTDIALOG::ONHELPCOMMAND(UINT id) { DOHELP(static_cast<int16_t>(id), m_hWnd, 1); }

// A close request takes the panes away (their buttons vanish with them); the dialog itself stays and
// nothing is posted.
void ADRVLISTDIALOG::ONCLOSE() { ReleasePanes(); }

// ---- Operations ------------------------------------------------------------------------------------------

// APPENDCAPTION
// The caption holds 255 characters; a longer description is cut there.
void ADRVLISTDIALOG::APPENDCAPTION(const char* text)
{
  if (text == nullptr || m_hWnd == nullptr) return;
  char caption[kCaptionSize] = {};
  ::GetWindowText(m_hWnd, caption, sizeof caption);
  const size_t used = strnlen(caption, sizeof caption - 1);
  const size_t room = sizeof caption - 1 - used;
  const size_t length = strnlen(text, room);
  memcpy(caption + used, text, length);
  caption[used + length] = '\0';
  ::SetWindowText(m_hWnd, caption);
}

void ADRVLISTDIALOG::CLEARLIST(int16_t list)
{
  const HWND control = list == kModeListNumber ? m_modeList : list == kRateListNumber ? m_rateList : nullptr;
  if (control != nullptr) ::SendMessage(control, LB_RESETCONTENT, 0, 0);
}

void ADRVLISTDIALOG::ADDROW(int16_t list, const char* text)
{
  const HWND control = list == kModeListNumber ? m_modeList : list == kRateListNumber ? m_rateList : nullptr;
  if (control != nullptr && text != nullptr) ::SendMessage(control, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

void ADRVLISTDIALOG::SETSELECTION(int16_t list, int16_t row)
{
  if (list == kModeListNumber) {
    if (m_modeList != nullptr) ::SendMessage(m_modeList, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    m_modeRow = row;
    if (row >= 0 && m_toggleButton != nullptr) ::ShowWindow(m_toggleButton, SW_SHOW);
  } else if (list == kRateListNumber) {
    if (m_rateList != nullptr) ::SendMessage(m_rateList, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    m_rateRow = row;
  }
}

int16_t ADRVLISTDIALOG::GETSELECTION(int16_t list) { return list != 0 ? m_rateRow : m_modeRow; }

// GETSELECTEDMODETEXT
// The buffer is the caller's 256 bytes; a longer row is cut to 255 characters.
void ADRVLISTDIALOG::GETSELECTEDMODETEXT(char* buffer)
{
  if (buffer == nullptr) return;
  buffer[0] = '\0';
  if (m_modeRow < 0 || m_modeList == nullptr) return;
  const auto length = static_cast<int32_t>(::SendMessage(m_modeList, LB_GETTEXTLEN, static_cast<WPARAM>(m_modeRow), 0));
  if (length < 0) return;
  if (length < kCaptionSize) {
    ::SendMessage(m_modeList, LB_GETTEXT, static_cast<WPARAM>(m_modeRow), reinterpret_cast<LPARAM>(buffer));
    return;
  }
  char* whole = new (std::nothrow) char[static_cast<size_t>(length) + 1];
  if (whole == nullptr) return;
  ::SendMessage(m_modeList, LB_GETTEXT, static_cast<WPARAM>(m_modeRow), reinterpret_cast<LPARAM>(whole));
  memcpy(buffer, whole, kCaptionSize - 1);
  buffer[kCaptionSize - 1] = '\0';
  delete[] whole;
}

void ADRVLISTDIALOG::SETCURRENTMODE(const ModeEntry* record)
{
  if (record != nullptr) m_currentMode = *record;
}

void ADRVLISTDIALOG::SETSELECTEDMODE(const ModeEntry* record)
{
  if (record == nullptr) return;
  m_selectedMode = *record;
  if (m_rightPane == nullptr) return;
  if (m_baseFontHeight != 0) m_rightPane->MAKEFONT(ScaledFontHeight());
  m_rightPane->SETRESOLUTIONS(static_cast<int16_t>(m_currentMode.width), static_cast<int16_t>(m_currentMode.height),
                              static_cast<int16_t>(m_selectedMode.width), static_cast<int16_t>(m_selectedMode.height));
}

void ADRVLISTDIALOG::SETRATEMODE(int16_t on)
{
  if ((on != 0) != (m_rateMode != 0)) TOGGLE();
}

void ADRVLISTDIALOG::SETFACENAME(const char* name)
{
  if (m_leftPane != nullptr) m_leftPane->SETFACENAME(name);
  if (m_rightPane != nullptr) m_rightPane->SETFACENAME(name);
}

void ADRVLISTDIALOG::SETFONTHEIGHT(int16_t height)
{
  m_baseFontHeight = height;
  if (m_leftPane != nullptr) m_leftPane->MAKEFONT(height);
  if (m_rightPane != nullptr) m_rightPane->MAKEFONT(ScaledFontHeight());
}

void ADRVLISTDIALOG::SETPANETEXTS(int16_t leftNumber, int16_t rightNumber)
{
  if (m_leftPane != nullptr) m_leftPane->SETTEXT(leftNumber);
  if (m_rightPane != nullptr) m_rightPane->SETTEXT(rightNumber);
}

// The icon title height in the chosen mode: Psel x H x Ycur / Ysel / Pcur. Psel x H is a 16 x 16 -> 32-bit
// product, times Ycur in 32 bits (wrapping), each division signed and truncating; the low 16 bits count.
int16_t ADRVLISTDIALOG::ScaledFontHeight() const
{
  const int32_t ysel = m_selectedMode.height;
  const int32_t pcur = m_currentMode.logPixelsY;
  if (ysel == 0 || pcur == 0) return m_baseFontHeight;
  const int32_t product = static_cast<int32_t>(m_selectedMode.logPixelsY) * static_cast<int32_t>(m_baseFontHeight);
  const auto wide = static_cast<int32_t>(static_cast<uint32_t>(product) * static_cast<uint32_t>(m_currentMode.height));
  // Only INT32_MIN / -1 leaves 32 bits; it wraps back to itself.
  auto divide = [](int32_t a, int32_t b) { return (a == INT32_MIN && b == -1) ? a : a / b; };
  return static_cast<int16_t>(divide(divide(wide, ysel), pcur));
}
