// NVXMODE: the program's application object, its hidden owner window and its globals.
#pragma once

#include <cstdint>

#include <afxwin.h>

#include "nvxmoded.h"

// Hand-over to the library (its version, the result values and the command ids are in nvxmoded.h).
inline constexpr int32_t kMinimumWindowsVersion = 784;   // 0x310, Windows 3.10
inline constexpr int16_t kCallerId = 0;
inline constexpr UINT kResultMessage = WM_COMMAND;

// MessageNumbers the program raises itself.
inline constexpr int16_t kMsgOutOfMemory = 1002;
inline constexpr int16_t kMsgSetupRunning = 1055;
inline constexpr int16_t kMsgFileInUse = 1010;

// Exit code of a program that ended at once because Windows is too old.
inline constexpr int kExitWindowsTooOld = 3;

// ---- Program globals -------------------------------------------------------------------------------------

// 1 from a successful DLLVIDSEL until the first result notification arrives.
extern int16_t g_selectionActive;
extern HACCEL g_accelTable;
extern HWND g_mainWindow;

// Whether a run window of the library is open and alive (asked without touching it).
bool RunWindowOpen();

// Records an error to be shown by REPORTERROR and raises the out-of-memory exception; does not return.
[[noreturn]] void THROWERROR(int16_t number, const char* text);
// Shows the pending error, or for none: n (1002 when n < 0) with text t.
void REPORTERROR(const char* caption, int16_t number, const char* text);
// Forgets the pending error: each start of the program has its own.
void ResetPendingError();

// Raised when the program must end at once, without clean-up (Windows older than the library accepts).
struct ProgramTerminated {
  int exitCode;
};

// ---- The owner window ------------------------------------------------------------------------------------

// "Set Video Mode": hidden, it receives the run's result and busy notifications.
class AMAINWINDOW : public CFrameWnd {
public:
  // Checks the Windows version (ProgramTerminated when too old), loads the accelerators and creates the
  // window; m_hWnd stays null when it cannot be created.
  AMAINWINDOW();

  afx_msg void ONSELECTIONRESULT();
  afx_msg void ONSELECTIONBUSY();
  afx_msg void ONHELPCOMMAND(UINT id);
  afx_msg void ONSYSCOMMAND(UINT command, LPARAM lParam);
  afx_msg void ONCLOSE();
  afx_msg BOOL ONQUERYENDSESSION();
  afx_msg void ONENDSESSION(BOOL ending);

  uint16_t m_busy = 0;   // 1 while the library writes the Windows configuration

  // A second copy of the program that only brought the first copy's run forward: it must not close that run.
  bool m_leaveRunAlone = false;

  DECLARE_MESSAGE_MAP()
};

// ---- The application -------------------------------------------------------------------------------------

class AMODEAPP : public CWinApp {
public:
  AMODEAPP() = default;

  BOOL InitInstance() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

private:
  // Takes the lock and opens the run; true when a run is open for this copy.
  bool OpenRun(AMAINWINDOW* window);
};
