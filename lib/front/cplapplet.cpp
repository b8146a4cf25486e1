// The Control Panel applet: one icon, "Video Select". Opening it brings the utility's open run forward, or
// starts the utility program with the command line system.ini records for it. The applet keeps no state of
// its own; Control Panel calls it on its own task, the utility runs as another task sharing the library.
#include <cstring>

#include "nvxmoded.h"

namespace {

// The program's caller id: the applet and NVXMODE are the same utility to the busy lock and the run window.
inline constexpr int16_t kCallerId = 0;

inline constexpr int16_t kMsgSetupRunning = 1055;
inline constexpr int16_t kMsgCannotExecute = 1060;

// The one applet: icon 2, name 1061 "Video Select", information 1062 "Select a video driver".
inline constexpr int16_t kAppletIcon = 2;
inline constexpr int16_t kAppletName = 1061;
inline constexpr int16_t kAppletInfo = 1062;

// Double click on the applet: 1 when the utility was brought forward or started, else 0.
LONG OpenApplet(LPARAM applet)
{
  if (static_cast<int32_t>(applet) != 0) return 0;

  // Taking the lock tells who holds it: 0 means SETUP (another id); more than 1 means the program already
  // held it. The hold is given back at once, within this call, so it never outlasts the double click.
  const int16_t holds = LOCKVIDSELBUSY(kCallerId, 1);
  if (holds == 0) {
    RESMESSAGEBOX(kMsgSetupRunning, "", nullptr, MB_ICONHAND);
    return 0;
  }
  LOCKVIDSELBUSY(kCallerId, 0);

  if (holds > 1) {
    // Re-activation only: without a result message DLLVIDSEL never creates a window.
    DLLVIDSEL(nullptr, 0, 0, 0, 0, kCallerId, "");
    return 1;
  }

  // The command line of the utility, from the Windows directory's system.ini; no run window need exist, so
  // the cached paths of a run are not used.
  char windowsDir[256] = {};
  MYGETWINDOWSDIRECTORY(windowsDir, static_cast<int16_t>(sizeof windowsDir));
  char systemIni[256] = {};
  PATH2(systemIni, windowsDir, "system.ini");
  char commandLine[256] = {};
  GetPrivateProfileString("norvo", "vidselect", "~", commandLine, 255, systemIni);

  // The default "~" and any other value of fewer than two characters count as no setting: nothing shown.
  if (strlen(commandLine) < 2) return 0;
  if (WinExec(commandLine, SW_SHOWNORMAL) >= 32) return 1;
  RESMESSAGEBOX(kMsgCannotExecute, commandLine, nullptr, MB_ICONHAND);
  return 0;
}

}  // namespace

// CPLAPPLET (NVXMODED)
LONG CPLAPPLET(HWND, UINT message, LPARAM value1, LPARAM value2)
{
  switch (message) {
  case CPL_INIT:
    return 1;   // nothing to prepare
  case CPL_GETCOUNT:
    return 1;
  case CPL_INQUIRE:
    // Other applet numbers leave the structure as it was.
    if (static_cast<int32_t>(value1) == 0 && value2 != 0) {
      auto* info = reinterpret_cast<CPLINFO*>(value2);
      info->idIcon = kAppletIcon;
      info->idName = kAppletName;
      info->idInfo = kAppletInfo;
      info->lData = 0;
    }
    return 0;
  case CPL_DBLCLK:
    return OpenApplet(value1);
  case CPL_STOP:
    // Closing Control Panel closes the utility's run window too, whoever started it.
    CLOSEVIDSEL(kCallerId);
    return 0;
  default:
    return 0;   // CPL_SELECT, CPL_EXIT and any other message
  }
}
