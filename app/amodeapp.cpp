// AMODEAPP: the program's start (version checks, busy lock, hand-over of one selection run to the library)
// and the pre-translation of its message loop.
#include "nvxmoded.h"
#include "program.h"

int16_t g_selectionActive = 0;
HACCEL g_accelTable = nullptr;
HWND g_mainWindow = nullptr;

namespace {

// A caller id that never owns a run: DLLVIDSEL answers it 0 while a live run window exists and -1 when
// none does, and does nothing else.
inline constexpr int16_t kProbeCallerId = 1;

}  // namespace

bool RunWindowOpen() { return DLLVIDSEL(nullptr, 0, 0, 0, 0, kProbeCallerId, "") == 0; }

AMODEAPP theApp;

BOOL AMODEAPP::InitInstance()
{
  // Each start of the program has globals of its own.
  g_selectionActive = 0;
  g_accelTable = nullptr;
  g_mainWindow = nullptr;
  ResetPendingError();

  if (GETDLLVERSION(kLibraryVersion) != 0) {
    RESMESSAGEBOX(kMsgSetupRunning, "", nullptr, MB_ICONHAND);
    return FALSE;
  }

  AMAINWINDOW* window = nullptr;
  try {
    window = new AMAINWINDOW;   // ProgramTerminated when Windows is too old
  } catch (CMemoryException* e) {
    e->Delete();
  }
  if (window == nullptr || window->m_hWnd == nullptr) {
    // Without its owner window the program can neither open a run nor hear its result.
    delete window;
    REPORTERROR(m_pszAppName, -1, nullptr);
    return FALSE;
  }
  m_pMainWnd = window;
  window->ShowWindow(SW_HIDE);

  if (!OpenRun(window)) window->PostMessage(WM_CLOSE);
  return TRUE;
}

bool AMODEAPP::OpenRun(AMAINWINDOW* window)
{
  try {
    const int16_t holds = LOCKVIDSELBUSY(kCallerId, 1);
    if (holds == 0) THROWERROR(kMsgSetupRunning, "");
    if (holds > 1) {
      // Another copy of the program holds the lock with the same id: bring its run forward and end. This
      // copy would never hear a result, and closing would close the other copy's run.
      window->m_leaveRunAlone = true;
      DLLVIDSEL(nullptr, 0, 0, 0, 0, kCallerId, "");
      return false;
    }
    if (DLLVIDSEL(window, kResultMessage, IDC_RESULT, IDC_BUSY, 0, kCallerId, m_lpCmdLine) != 0) return false;
  } catch (CMemoryException* e) {
    e->Delete();
    REPORTERROR(m_pszAppName, -1, nullptr);
    return false;
  }
  g_selectionActive = 1;

  // A run whose window could not be made reports nothing; the program would wait for ever. A refused
  // command line has no window either, but its result is already on its way.
  if (!RunWindowOpen()) {
    MSG queued{};
    const bool resultComing = ::PeekMessage(&queued, window->m_hWnd, WM_COMMAND, WM_COMMAND, PM_NOREMOVE) &&
                              queued.wParam == IDC_RESULT;
    if (!resultComing) {
      g_selectionActive = 0;
      REPORTERROR(m_pszAppName, -1, nullptr);
      return false;
    }
  }
  return true;
}

BOOL AMODEAPP::PreTranslateMessage(MSG* pMsg)
{
  if (g_selectionActive == 0) return CWinApp::PreTranslateMessage(pMsg);
  // F1 anywhere in the program's windows, the run's included, becomes command 168 at the owner window.
  if (g_accelTable != nullptr && ::TranslateAccelerator(g_mainWindow, g_accelTable, pMsg) != 0) return TRUE;
  if (PRETRANSLATE(pMsg) != 0) return TRUE;
  return CWinApp::PreTranslateMessage(pMsg);
}
