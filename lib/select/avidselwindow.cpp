// AVIDSELWINDOW: construction, the command line, the window's message handlers, closing and destruction.
// The selection flow and the values of the mode list dialog are in selection.cpp.
#include "select/avidselwindow.h"

#include <cstring>

#include <plat/module.h>

#include "select/drvlistdialog.h"
#include "select/globals.h"

namespace {

inline constexpr int16_t kIllegalCommandLine = 1035;
inline constexpr int kMaxPathChars = kInfPathSize - 1;

// A character that ends a switch's argument: its code, taken as a signed 8-bit value, is not above 32. So
// blanks, tabs, control characters, the end of the line and every code from 128 to 255 end it.
bool EndsSwitch(char c) { return static_cast<signed char>(c) <= 32; }

// A string block for one of the WindowsPaths: windowsDir followed by an INI file's name.
char* NewJoined(const char* directory, const char* fileName)
{
  char joined[kInfPathSize + 16] = {};
  std::strncpy(joined, directory, kMaxPathChars);
  std::strncat(joined, fileName, sizeof joined - std::strlen(joined) - 1);
  return NEWSTR(joined);
}

// Makes all five WindowsPaths. They are published together, so that a lack of memory half-way leaves them
// all none and the next construction makes them again; the out-of-memory exception that INEWSTR raised
// (after message 1002) goes on to the caller.
void MakeAllWindowsPaths()
{
  WindowsPathSet made;
  try {
    made.systemDir = INEWSTR(kInfPathSize);
    MYGETSYSTEMDIRECTORY(made.systemDir, kInfPathSize);
    made.windowsDir = INEWSTR(kInfPathSize);
    MYGETWINDOWSDIRECTORY(made.windowsDir, kInfPathSize);
    made.winIni = NewJoined(made.windowsDir, "\\win.ini");
    made.systemIni = NewJoined(made.windowsDir, "\\system.ini");
    made.progmanIni = NewJoined(made.windowsDir, "\\progman.ini");
  } catch (...) {
    DELSTR(made.systemDir);
    DELSTR(made.windowsDir);
    DELSTR(made.winIni);
    DELSTR(made.systemIni);
    DELSTR(made.progmanIni);
    throw;
  }
  WindowsPaths = made;
}

// A notification to the owner: its result message with the result id as command and a 16-bit value,
// sign-extended to 32 bits.
LPARAM ResultValue(int32_t value) { return static_cast<LPARAM>(value); }

}  // namespace

BEGIN_MESSAGE_MAP(AVIDSELWINDOW, CFrameWnd)
  ON_COMMAND(IDM_SELECTMODE, ONSELECTMODE)
  ON_COMMAND(IDM_CHOOSERATE, ONCHOOSERATE)
  ON_COMMAND(IDM_EXIT, ONEXIT)
  ON_COMMAND_RANGE(IDM_HELP_OVERVIEW, IDM_HELP_SPARE, ONHELPCOMMAND)
  ON_COMMAND_RANGE(IDM_ABOUT, IDM_ABOUT, ONHELPCOMMAND)
  ON_COMMAND(IDC_DIALOGVALUE, ONDIALOGRESULT)
  ON_COMMAND(IDC_RATETOGGLE, ONRATETOGGLE)
  ON_WM_CTLCOLOR_AS(ONCTLCOLOR)
  ON_WM_SIZE_AS(ONSIZE)
  ON_WM_SYSCOMMAND_AS(ONSYSCOMMAND)
  ON_WM_QUERYENDSESSION_AS(ONQUERYENDSESSION)
  ON_WM_CLOSE_AS(ONCLOSE)
END_MESSAGE_MAP()

// AVIDSELWINDOW::AVIDSELWINDOW (NVXMODED)
AVIDSELWINDOW::AVIDSELWINDOW(CWnd* ownerWindow, uint16_t resultMessage, uint16_t resultId, uint16_t busyId,
                             int16_t rateSelection, int16_t callerId, const char* commandLine)
    : m_ownerWindow(ownerWindow),
      m_resultMessage(resultMessage),
      m_resultId(resultId),
      m_busyId(busyId),
      m_rateSelection(static_cast<uint16_t>(rateSelection)),
      m_callerId(static_cast<uint16_t>(callerId)),
      m_ownerHwnd(AfxGetSafeHwnd(ownerWindow))
{
  const int cx = GetSystemMetrics(SM_CXSCREEN);
  const int cy = GetSystemMetrics(SM_CYSCREEN);

  MakeWindowsPaths();

  if (commandLine != nullptr) {
    const int16_t code = PARSECOMMANDLINE(commandLine);
    if (code != 0) {
      RESMESSAGEBOX(code, commandLine, nullptr, MB_ICONHAND);
      if (m_ownerHwnd != nullptr) ::PostMessage(m_ownerHwnd, m_resultMessage, m_resultId, ResultValue(code));
      return;
    }
  }

  // A third of the screen's margin on each side, in the 16-bit arithmetic of the window's coordinates.
  const int16_t sx = static_cast<int16_t>(cx);
  const int16_t sy = static_cast<int16_t>(cy);
  const int16_t left = static_cast<int16_t>(sx / 16);
  const int16_t top = static_cast<int16_t>(sy / 16);
  const int16_t width = static_cast<int16_t>(static_cast<int16_t>(2 * sx) / 3);
  const int16_t height = static_cast<int16_t>(static_cast<int16_t>(2 * sy) / 3);

  const HWND desktop = ::GetDesktopWindow();
  const HDC dc = ::GetDC(desktop);
  m_backgroundColour = ::GetNearestColor(dc, RGB(0, 128, 128));
  m_textColour = ::GetNearestColor(dc, RGB(64, 128, 255));
  ::ReleaseDC(desktop, dc);
  m_backgroundBrush = new CBrush(m_backgroundColour);

  const HINSTANCE library = plat::ThisModule();
  const HICON icon = ::LoadIcon(library, "vidsel");
  LPCSTR windowClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, nullptr, *m_backgroundBrush, icon);
  char title[64] = {};
  DOLOADSTRING(IDS_VIDEOSELECT, title, static_cast<int16_t>(sizeof title));
  const HMENU menu = ::LoadMenu(library, "VIDSEL");
  if (!CreateEx(0, windowClass, title, WS_OVERLAPPEDWINDOW, left, top, width, height, nullptr, menu)) {
    if (menu != nullptr) ::DestroyMenu(menu);
    return;
  }

  g_windowAlive = 1;
  InvalidateRect(nullptr, TRUE);
  if (m_ownerHwnd != nullptr) ::ShowWindow(m_ownerHwnd, SW_HIDE);
  if (m_showMode == kShowMinimized) {
    ShowWindow(SW_MINIMIZE);
    return;
  }
  ShowWindow(SW_SHOWNORMAL);
  PostMessage(WM_COMMAND, IDM_SELECTMODE, 0);
}

// AVIDSELWINDOW::~AVIDSELWINDOW (NVXMODED)
AVIDSELWINDOW::~AVIDSELWINDOW()
{
  g_windowAlive = 0;
  // A window that ends without its run closing (Windows itself goes away) must not stay recorded.
  if (g_currentWindow == this) g_currentWindow = nullptr;
  DropModeDialog();
  delete m_backgroundBrush;
  m_backgroundBrush = nullptr;
  FreeWindowsPaths();
}

// AVIDSELWINDOW::VALIDVIDSEL (NVXMODED)
int16_t AVIDSELWINDOW::VALIDVIDSEL() { return WindowsPaths.systemDir != nullptr && g_windowAlive == 1 ? 1 : 0; }

// AVIDSELWINDOW::SETDESTROYCALLBACK (NVXMODED)
void AVIDSELWINDOW::SETDESTROYCALLBACK(void (*callback)()) { m_destroyCallback = callback; }

// The command line: a bare path (first character no switch), or switches /M and /F<path> in any order,
// with "-" for "/" and blanks or tabs between them.
int16_t AVIDSELWINDOW::PARSECOMMANDLINE(const char* commandLine)
{
  if (commandLine == nullptr) return 0;
  const char first = commandLine[0];
  if (first != '\0' && first != '-' && first != '/' && first != ' ' && first != '\t') {
    // A path cut to the 255 characters of the INF path would name another file: refused instead.
    if (std::strlen(commandLine) > kMaxPathChars) return kIllegalCommandLine;
    std::strcpy(m_infPath, commandLine);
    return 0;
  }
  const char* p = commandLine;
  while (true) {
    const char c = *p;
    if (c == '\0') return 0;
    if (c == ' ' || c == '\t') {
      ++p;
      continue;
    }
    if (c != '-' && c != '/') return kIllegalCommandLine;
    const char letter = p[1];
    if (letter == 'F' || letter == 'f') {
      const char* name = p + 2;
      const char* end = name;
      while (!EndsSwitch(*end)) ++end;
      const auto length = static_cast<size_t>(end - name);
      if (length > kMaxPathChars) return kIllegalCommandLine;
      std::memcpy(m_infPath, name, length);
      m_infPath[length] = '\0';
      p = end;
    } else if (letter == 'M' || letter == 'm') {
      // "/m", "/min" and "/minimize" mean the same.
      m_showMode = kShowMinimized;
      p += 2;
      while (!EndsSwitch(*p)) ++p;
    } else {
      return kIllegalCommandLine;
    }
  }
}

// AVIDSELWINDOW::PRETRANSLATEMSG
int16_t AVIDSELWINDOW::PRETRANSLATEMSG(MSG* msg)
{
  if (m_modeDialog == nullptr || m_dialogReady != 1) return 0;
  return ::IsDialogMessage(m_modeDialog->m_hWnd, msg) ? 1 : 0;
}

void AVIDSELWINDOW::ONEXIT()
{
  m_dialogReady = 0;
  // An explicit exit closes the window even in a minimized run.
  m_showMode = kShowNormal;
  PostMessage(WM_CLOSE);
}

void AVIDSELWINDOW::ONHELPCOMMAND(UINT id) { DOHELP(static_cast<int16_t>(id), m_hWnd, 1); }

HBRUSH AVIDSELWINDOW::ONCTLCOLOR(CDC* dc, CWnd*, UINT)
{
  dc->SetBkColor(m_backgroundColour);
  dc->SetTextColor(m_textColour);
  return m_backgroundBrush != nullptr ? static_cast<HBRUSH>(*m_backgroundBrush) : nullptr;
}

void AVIDSELWINDOW::ONSIZE(UINT type, int cx, int cy)
{
  CFrameWnd::OnSize(type, cx, cy);
  if (type == SIZE_MINIMIZED) {
    m_minimized = 1;
  } else if (type == SIZE_RESTORED || type == SIZE_MAXIMIZED) {
    // Restoring the icon of a minimized run starts a new selection.
    if (m_minimized == 1 && m_modeDialog == nullptr) {
      m_minimized = 0;
      STARTSELECTION(static_cast<int16_t>(m_rateSelection));
    }
  }
}

void AVIDSELWINDOW::ONSYSCOMMAND(UINT command, LPARAM lParam)
{
  if ((command & 0xFFF0) == SC_CLOSE) {
    ONEXIT();
    return;
  }
  CFrameWnd::OnSysCommand(command, lParam);
}

BOOL AVIDSELWINDOW::ONQUERYENDSESSION()
{
  m_dialogReady = 0;
  return TRUE;
}

// The end of a run: the result code becomes the reported value, the owner is told (the -10 notice sent,
// then the value posted) and the window goes. A cancelled minimized run goes back to its icon instead.
void AVIDSELWINDOW::ONCLOSE()
{
  m_dialogReady = 0;
  // The dialog would vanish with this window anyway; deleting it here also frees its object.
  DropModeDialog();

  if (m_resultCode == kRunUnchanged || m_resultCode == kRunChanged) {
    m_resultCode = static_cast<int16_t>(m_changed);
  } else if (m_resultCode == kResultCancelledMark) {
    m_resultCode = 1040;
  }
  if (m_resultCode == 1040 && m_showMode == kShowMinimized) {
    m_resultCode = 0;
    ShowWindow(SW_MINIMIZE);
    return;
  }

  if (m_destroyCallback != nullptr) m_destroyCallback();
  // By handle: the owner may belong to another task, or be gone already (its program closed first).
  if (m_ownerHwnd != nullptr) {
    ::SendMessage(m_ownerHwnd, m_resultMessage, m_resultId, ResultValue(kRunClosing));
    ::PostMessage(m_ownerHwnd, m_resultMessage, m_resultId, ResultValue(m_resultCode));
  }
  ShowWindow(SW_HIDE);
  // The framework deletes this object once its window is gone.
  DestroyWindow();
  g_windowAlive = 0;
}

// ---- The Windows paths ------------------------------------------------------------------------------------

void MakeWindowsPaths()
{
  if (WindowsPaths.systemDir == nullptr) MakeAllWindowsPaths();
}

void FreeWindowsPaths()
{
  WindowsPaths.systemDir = DELSTR(WindowsPaths.systemDir);
  WindowsPaths.windowsDir = DELSTR(WindowsPaths.windowsDir);
  WindowsPaths.systemIni = DELSTR(WindowsPaths.systemIni);
  WindowsPaths.progmanIni = DELSTR(WindowsPaths.progmanIni);
  WindowsPaths.winIni = DELSTR(WindowsPaths.winIni);
}
