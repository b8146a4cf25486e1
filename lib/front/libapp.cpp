// The library's application object and its start when the library is loaded.
#include <plat/module.h>

#include "front/front.h"
#include "nvxmoded.h"
#include "select/avidselwindow.h"
#include "select/globals.h"

namespace {
ModeLibraryApp theLibraryApp;
}  // namespace

ModeLibraryApp& LibraryApp() { return theLibraryApp; }

BOOL ModeLibraryApp::InitInstance()
{
  g_ownerId = kNoOwner;
  g_lockCount = 0;
  g_currentWindow = nullptr;
  return TRUE;
}

int ModeLibraryApp::ExitInstance()
{
  // A window object whose constructor ended early (refused command line, no window) stays recorded until
  // the next DLLVIDSEL drops it; at the end there is no next call.
  if (g_currentWindow != nullptr && g_currentWindow->m_hWnd == nullptr) delete g_currentWindow;
  g_currentWindow = nullptr;
  return 0;
}

BOOL ModeLibraryApp::PreTranslateMessage(MSG* pMsg)
{
  if (PRETRANSLATE(pMsg) != 0) return TRUE;
  return CWinApp::PreTranslateMessage(pMsg);
}

// LibMain (NVXMODED): the library's start when a session loads it from its drive. A start already made
// when the process mapped the library is replaced, so each session begins with the lock free and no window.
extern "C" NVXMODED_API int LibMain(HINSTANCE, WORD, WORD, LPSTR)
{
  AfxTermLibrary(plat::ThisModule());
  return AfxInitLibrary(plat::ThisModule()) ? 1 : 0;
}

// WEP (NVXMODED): the library's exit procedure, run when the session's last user frees it. The library's
// application object ends, so the next load starts it afresh even where the host keeps the file mapped.
extern "C" NVXMODED_API int WEP(int)
{
  AfxTermLibrary(plat::ThisModule());
  return 1;
}

namespace {

// The library's start and end, run when the library is mapped into and out of the process (also when a
// program or a test links it directly, with no loader to call LibMain). It comes after the application object in this file, so that object exists when it runs.
struct LibraryStart {
  LibraryStart() { AfxInitLibrary(plat::ThisModule()); }
  ~LibraryStart() { AfxTermLibrary(plat::ThisModule()); }
  LibraryStart(const LibraryStart&) = delete;
  LibraryStart& operator=(const LibraryStart&) = delete;
};
const LibraryStart libraryStart;

}  // namespace
