// AMAINWINDOW: the hidden owner window "Set Video Mode". It hears how the run ends and whether the library
// is writing the configuration, and it closes the program.
#include <cstring>

#include "nvxmoded.h"
#include "program.h"

BEGIN_MESSAGE_MAP(AMAINWINDOW, CFrameWnd)
  ON_COMMAND(IDC_RESULT, ONSELECTIONRESULT)
  ON_COMMAND(IDC_BUSY, ONSELECTIONBUSY)
  ON_COMMAND_RANGE(IDM_HELP_OVERVIEW, IDM_HELP_OVERVIEW, ONHELPCOMMAND)
  ON_COMMAND_RANGE(IDM_ABOUT, IDM_ABOUT, ONHELPCOMMAND)
  ON_WM_SYSCOMMAND_AS(ONSYSCOMMAND)
  ON_WM_CLOSE_AS(ONCLOSE)
  ON_WM_QUERYENDSESSION_AS(ONQUERYENDSESSION)
  ON_WM_ENDSESSION_AS(ONENDSESSION)
END_MESSAGE_MAP()

AMAINWINDOW::AMAINWINDOW()
{
  if (CHECKWINVERSION(kMinimumWindowsVersion) == 0) {
    // The library has shown why; the program ends at once.
    throw ProgramTerminated{kExitWindowsTooOld};
  }
  const HACCEL accel = ::LoadAccelerators(AfxGetInstanceHandle(), "MainAccelTable");
  const auto background = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
  LPCSTR windowClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, nullptr, background, nullptr);
  if (Create(windowClass, "Set Video Mode")) {
    g_mainWindow = m_hWnd;
    g_accelTable = accel;
  }
}

// The run's result: -10 announces that its window is closing; the final value follows after it is gone.
void AMAINWINDOW::ONSELECTIONRESULT()
{
  const auto value = static_cast<int32_t>(GetCurrentMessage()->lParam);
  g_selectionActive = 0;
  if (value == kRunClosing) return;
  if (value == kRunUnchanged) {
    // Nothing to show.
  } else if (value == kRunChanged) {
    ShowWindow(SW_SHOWNORMAL);
    OFFERRESTARTWINDOWS(this);
  } else if (value == kRunOutOfMemory) {
    REPORTERROR(AfxGetAppName(), -1, nullptr);
  } else if (value == kRunFileInUse) {
    // The in-use code has no text: the person is told what it means, "being used by another program", for
    // the one file a run replaces, win.com in the Windows directory.
    char winCom[256] = {};
    const UINT length = ::GetWindowsDirectory(winCom, sizeof winCom - 9);
    if (length > 0 && length < sizeof winCom - 9)
      std::strcat(winCom, winCom[length - 1] == '\\' ? "WIN.COM" : "\\WIN.COM");
    RESMESSAGEBOX(kMsgFileInUse, winCom, nullptr, MB_ICONHAND);
  } else {
    // Only the low 16 bits name the message.
    RESMESSAGEBOX(static_cast<int16_t>(value & 0xFFFF), "", nullptr, MB_ICONHAND);
  }
  PostMessage(WM_CLOSE);
}

void AMAINWINDOW::ONSELECTIONBUSY() { m_busy = GetCurrentMessage()->lParam != 0 ? 1 : 0; }

void AMAINWINDOW::ONHELPCOMMAND(UINT id) { DOHELP(static_cast<int16_t>(id), g_mainWindow, 1); }

void AMAINWINDOW::ONSYSCOMMAND(UINT command, LPARAM lParam)
{
  // No closing in the middle of a configuration write.
  if ((command & 0xFFF0) == SC_CLOSE && m_busy != 0) {
    ::MessageBeep(MB_ICONHAND);
    return;
  }
  CFrameWnd::OnSysCommand(command, lParam);
}

void AMAINWINDOW::ONCLOSE()
{
  // A run still open is asked to close; its WM_CLOSE is handled before the end of the message loop, when
  // this window is already gone, and its notices to this window's handle are dropped.
  if (!m_leaveRunAlone) CLOSEVIDSEL(kCallerId);
  LOCKVIDSELBUSY(kCallerId, 0);
  // The application's main window: its end ends the message loop.
  DestroyWindow();
}

BOOL AMAINWINDOW::ONQUERYENDSESSION()
{
  if (m_busy != 0) return FALSE;
  // Ending now also ends the program when another application stops the end of Windows.
  PostMessage(WM_CLOSE);
  return TRUE;
}

void AMAINWINDOW::ONENDSESSION(BOOL) {}
