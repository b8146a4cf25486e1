// CWinApp, the framework's entry points and the resource chain.
#include <array>

#include "state.h"

using afx::detail::Task;

// Only the pointer is kept, not the text, so the caller's string must outlive the application
// object. The object is registered here; it gets its task or library role later from AfxWinInit or
// AfxInitLibrary.
CWinApp::CWinApp(LPCSTR lpszAppName) : m_pszAppName(lpszAppName)
{
  afx::detail::RegisterApp(this);
}

// Clearing the task's pointer before unregistering means AfxGetApp and the helpers built on it
// return null rather than a destroyed object.
CWinApp::~CWinApp()
{
  if (Task().app == this) {
    Task().app = nullptr;
  }
  afx::detail::UnregisterApp(this);
}

void CWinApp::BindModule(HINSTANCE hInstance)
{
  m_hInstance = hInstance;
  // A name that was taken from the module earlier points into m_moduleName, so it is taken again
  // here; the string is reassigned below, which would leave the old pointer stale.
  if (m_pszAppName == nullptr || m_pszAppName == m_moduleName.c_str()) {
    // No name given: the module's file name (the full path) names the application.
    std::array<char, 256> path{};
    int length = ::GetModuleFileName(hInstance, path.data(), static_cast<int>(path.size()));
    // A failed lookup (length 0) gives an empty name rather than a null pointer.
    m_moduleName.assign(path.data(), length > 0 ? static_cast<size_t>(length) : 0);
    m_pszAppName = m_moduleName.c_str();
  }
}

BOOL CWinApp::InitApplication() { return TRUE; }

BOOL CWinApp::InitInstance() { return TRUE; }

// Only the first idle call after a message (lCount 0) frees the temporary wrappers that FromHandle
// made, so such pointers must not be kept past the handling of a message. Returning FALSE makes
// Run stop idling after that single call.
BOOL CWinApp::OnIdle(LONG lCount)
{
  if (lCount <= 0) {
    CWnd::DeleteTempMap();
    CDC::DeleteTempMap();
    CGdiObject::DeleteTempMap();
  }
  return FALSE;
}

// The WM_QUIT code is cut to 16 bits and sign-extended: wParam 0x10005 gives 5 and 0xFFFF gives
// -1. With any other last message the result is 0, for example after a failed InitInstance.
int CWinApp::ExitInstance() { return m_msgCur.message == WM_QUIT ? static_cast<int16_t>(m_msgCur.wParam) : 0; }

BOOL CWinApp::PumpMessage()
{
  // GetMessage returns zero for WM_QUIT, which stays in m_msgCur for ExitInstance.
  if (!::GetMessage(&m_msgCur, nullptr, 0, 0)) {
    return FALSE;
  }
  if (!PreTranslateMessage(&m_msgCur)) {
    ::TranslateMessage(&m_msgCur);
    ::DispatchMessage(&m_msgCur);
  }
  return TRUE;
}

// idleCount starts again at 0 for every wait. PM_NOREMOVE only looks at the queue, and PumpMessage
// then takes the message out, blocking if idling ended while the queue was still empty.
int CWinApp::Run()
{
  for (;;) {
    MSG peek{};
    LONG idleCount = 0;
    while (!::PeekMessage(&peek, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!OnIdle(idleCount++)) {
        break;
      }
    }
    if (!PumpMessage()) {
      return ExitInstance();
    }
  }
}

BOOL CWinApp::PreTranslateMessage(MSG* pMsg)
{
  // From the target window outwards: GetParent answers the parent of a child and the owner of a popup, so
  // a modeless dialog's messages also reach the frame that owns it (its accelerators).
  for (HWND hWnd = pMsg->hwnd; hWnd != nullptr; hWnd = ::GetParent(hWnd)) {
    // Only objects attached permanently are asked; windows that have only temporary wrappers are
    // passed over. The first object that claims the message stops the walk.
    if (CWnd* pWnd = CWnd::FromHandlePermanent(hWnd); pWnd != nullptr && pWnd->PreTranslateMessage(pMsg)) {
      return TRUE;
    }
  }
  return FALSE;
}

HCURSOR CWinApp::LoadCursor(LPCSTR lpszResourceName) const
{
  // The cursor is taken from the first module in the resource chain that has it. The standard
  // variants below pass a null instance so that the system's own cursors and icons are loaded.
  return ::LoadCursor(AfxFindResourceHandle(lpszResourceName, RT_GROUP_CURSOR), lpszResourceName);
}

HCURSOR CWinApp::LoadStandardCursor(LPCSTR lpszCursorName) const { return ::LoadCursor(nullptr, lpszCursorName); }

HICON CWinApp::LoadIcon(LPCSTR lpszResourceName) const
{
  return ::LoadIcon(AfxFindResourceHandle(lpszResourceName, RT_GROUP_ICON), lpszResourceName);
}

HICON CWinApp::LoadStandardIcon(LPCSTR lpszIconName) const { return ::LoadIcon(nullptr, lpszIconName); }

// ---- Global functions -------------------------------------------------------------------------------------

CWinApp* AfxGetApp() { return Task().app; }

CWnd* AfxGetMainWnd()
{
  CWinApp* app = AfxGetApp();
  // Each accessor returns null while no application holds the task.
  return app != nullptr ? app->m_pMainWnd : nullptr;
}

LPCSTR AfxGetAppName()
{
  CWinApp* app = AfxGetApp();
  return app != nullptr ? app->m_pszAppName : nullptr;
}

HINSTANCE AfxGetInstanceHandle()
{
  CWinApp* app = AfxGetApp();
  return app != nullptr ? app->m_hInstance : nullptr;
}

HINSTANCE AfxGetResourceHandle()
{
  // A handle set by AfxSetResourceHandle wins until AfxWinInit or AfxWinTerm clears it.
  if (Task().resourceOverride != nullptr) {
    return Task().resourceOverride;
  }
  return AfxGetInstanceHandle();
}

void AfxSetResourceHandle(HINSTANCE hInstResource) { Task().resourceOverride = hInstResource; }

// Search order is the resource handle, then the application's module (skipped when it is the same
// handle), then each module in ResourceModules. Example: the override is a module without "ABOUT"
// and the application has it, so the application's handle is returned. When no module has the
// resource, first is returned, and the caller's load then fails against it.
HINSTANCE AfxFindResourceHandle(LPCSTR lpszName, LPCSTR lpszType)
{
  HINSTANCE first = AfxGetResourceHandle();
  if (first != nullptr && ::FindResource(first, lpszName, lpszType) != nullptr) {
    return first;
  }
  HINSTANCE app = AfxGetInstanceHandle();
  if (app != nullptr && app != first && ::FindResource(app, lpszName, lpszType) != nullptr) {
    return app;
  }
  for (HINSTANCE module : afx::detail::ResourceModules()) {
    if (::FindResource(module, lpszName, lpszType) != nullptr) {
      return module;
    }
  }
  return first;
}

BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow)
{
  CWinApp* app = afx::detail::FindFreeApp(hInstance);
  if (app == nullptr) {
    return FALSE;
  }
  afx::detail::SetAppRole(app, afx::detail::AppRole::Task);
  Task().app = app;
  Task().resourceOverride = nullptr;
  app->m_hPrevInstance = hPrevInstance;
  // The command line is copied into the application, so m_lpCmdLine does not depend on the
  // caller's buffer; a null line becomes empty.
  app->m_cmdLine = lpCmdLine != nullptr ? lpCmdLine : "";
  app->m_lpCmdLine = app->m_cmdLine.data();
  app->m_nCmdShow = nCmdShow;
  app->m_pMainWnd = nullptr;
  // A cleared message makes ExitInstance return 0 unless a WM_QUIT is actually received.
  app->m_msgCur = MSG{};
  // Binding comes last because it may derive the application name from hInstance.
  app->BindModule(hInstance);
  return TRUE;
}

void AfxWinTerm()
{
  // Temporary wrappers are freed before the application is released.
  CWnd::DeleteTempMap();
  CDC::DeleteTempMap();
  CGdiObject::DeleteTempMap();
  if (CWinApp* app = Task().app; app != nullptr) {
    app->m_pMainWnd = nullptr;
    // The application goes back to the Free role, so the task no longer holds it.
    afx::detail::SetAppRole(app, afx::detail::AppRole::Free);
  }
  Task().app = nullptr;
  Task().resourceOverride = nullptr;
}

int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow)
{
  if (!AfxWinInit(hInstance, hPrevInstance, lpCmdLine, nCmdShow)) {
    return -1;
  }
  // The task lets go of its application however the run ends, an exception that leaves it included.
  struct Term {
    Term() = default;
    Term(const Term&) = delete;
    Term& operator=(const Term&) = delete;
    // The guard is built only after AfxWinInit has succeeded, so AfxWinTerm never runs for a task
    // that never started.
    ~Term() { AfxWinTerm(); }
  } term;
  CWinApp* app = AfxGetApp();
  // InitApplication runs only for the first instance, which has no previous instance handle.
  if (hPrevInstance == nullptr && !app->InitApplication()) {
    return -1;
  }
  if (!app->InitInstance()) {
    if (CWnd* mainWnd = app->m_pMainWnd; mainWnd != nullptr && mainWnd->m_hWnd != nullptr) {
      mainWnd->DestroyWindow();
      // The destroyed main window posted the end of the loop that will not run; take it back.
      MSG quit{};
      ::PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    }
    // After a failed InitInstance, ExitInstance normally returns 0, because m_msgCur still holds
    // the cleared message.
    return app->ExitInstance();
  }
  return app->Run();
}

BOOL AfxInitLibrary(HINSTANCE hInstance)
{
  CWinApp* app = afx::detail::FindFreeApp(hInstance);
  if (app == nullptr) {
    return FALSE;
  }
  afx::detail::SetAppRole(app, afx::detail::AppRole::Library);
  // A library has no command line of its own.
  app->m_cmdLine.clear();
  app->m_lpCmdLine = app->m_cmdLine.data();
  app->BindModule(hInstance);
  if (!app->InitInstance()) {
    // A library whose InitInstance fails is freed without a call to ExitInstance.
    afx::detail::SetAppRole(app, afx::detail::AppRole::Free);
    return FALSE;
  }
  return TRUE;
}

void AfxTermLibrary(HINSTANCE hInstance)
{
  if (CWinApp* app = afx::detail::FindLibraryApp(hInstance); app != nullptr) {
    // ExitInstance's result is discarded; a library has no exit code to report.
    app->ExitInstance();
    afx::detail::SetAppRole(app, afx::detail::AppRole::Free);
  }
}
