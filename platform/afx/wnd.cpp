// CWnd: attaching objects to windows, creation, subclassing and the thin wrappers of USER's functions.
#include <cstdio>
#include <mutex>
#include <set>

#include "state.h"

using afx::detail::Task;
using afx::detail::Windows;

namespace {

// These carry procedure pointers through SetWindowLongPtr's integer value.
LPARAM ProcToLong(WNDPROC proc) { return reinterpret_cast<LPARAM>(proc); }
WNDPROC LongToProc(LPARAM value) { return reinterpret_cast<WNDPROC>(value); }

}  // namespace

// ---- Window classes ---------------------------------------------------------------------------------------

// AfxRegisterWndClass (afx)
LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
  static std::mutex mutex;
  // Names are never erased and set nodes never move, so every returned pointer stays valid for the
  // process.
  static std::set<std::string> names;   // node-based: the returned names stay put

  HINSTANCE instance = afx::detail::ClassInstance();
  char name[80];
  // Equal arguments give equal names and so share one class; CS_DBLCLKS (0x0008) with no brush and
  // no icon gives "Afx:<instance>:8:<cursor>:0:0".
  std::snprintf(name, sizeof name, "Afx:%zx:%x:%zx:%zx:%zx", reinterpret_cast<uintptr_t>(instance),
                static_cast<unsigned>(nClassStyle), reinterpret_cast<uintptr_t>(hCursor),
                reinterpret_cast<uintptr_t>(hbrBackground), reinterpret_cast<uintptr_t>(hIcon));
  LPCSTR stored = nullptr;
  {
    std::lock_guard lock(mutex);
    // A duplicate insert returns the existing node, so repeated calls hand back the same pointer.
    stored = names.insert(name).first->c_str();
  }
  // Classes belong to the session: one registered in an earlier session is registered again.
  WNDCLASS existing{};
  if (!::GetClassInfo(instance, stored, &existing)) {
    WNDCLASS wc{};
    wc.style = nClassStyle;
    wc.lpfnWndProc = AfxWndProc;
    wc.hInstance = instance;
    wc.hIcon = hIcon;
    wc.hCursor = hCursor;
    wc.hbrBackground = hbrBackground;
    wc.lpszClassName = stored;
    // On failure the name stays stored but null is returned; the next call tries to register
    // again.
    if (::RegisterClass(&wc) == 0) {
      return nullptr;
    }
  }
  return stored;
}

// ---- Objects and handles ----------------------------------------------------------------------------------

CWnd::~CWnd()
{
  // Only the object the map names as owner destroys the window; a temporary wrapper, an object
  // replaced in the map, or one outliving its session merely forgets its handle.
  if (m_hWnd != nullptr && Windows().Permanent(m_hWnd) == this && afx::detail::SessionRunning() &&
      ::IsWindow(m_hWnd)) {
    // Deleting the object of a live window destroys the window; its messages reach this object as a plain
    // CWnd from here on.
    ::DestroyWindow(m_hWnd);
  }
  if (m_hWnd != nullptr) {
    // RemovePermanent checks the object, so another object's entry for the same handle survives.
    Windows().RemovePermanent(m_hWnd, this);
    m_hWnd = nullptr;
  }
}

CWnd* CWnd::FromHandle(HWND hWnd)
{
  if (hWnd == nullptr) {
    return nullptr;
  }
  // A permanent object wins; otherwise the task gets one wrapper per handle, reused until
  // DeleteTempMap.
  if (CWnd* permanent = Windows().Permanent(hWnd); permanent != nullptr) {
    return permanent;
  }
  return afx::detail::TempWindows().Get(hWnd, [hWnd] {
    auto wrapper = std::make_unique<CWnd>();
    wrapper->m_hWnd = hWnd;
    return wrapper;
  });
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) { return hWnd == nullptr ? nullptr : Windows().Permanent(hWnd); }

void CWnd::DeleteTempMap()
{
  // Clearing m_hWnd first makes each wrapper's destructor neither destroy nor unmap the window.
  afx::detail::TempWindows().DeleteAll([](CWnd& wrapper) { wrapper.m_hWnd = nullptr; });
}

BOOL CWnd::Attach(HWND hWndNew)
{
  // Fails for a null handle, an object already attached, or a window another object already owns.
  if (hWndNew == nullptr || m_hWnd != nullptr || Windows().Permanent(hWndNew) != nullptr) {
    return FALSE;
  }
  Windows().SetPermanent(hWndNew, this);
  m_hWnd = hWndNew;
  return TRUE;
}

HWND CWnd::Detach()
{
  HWND hWnd = m_hWnd;
  if (hWnd != nullptr) {
    // The SuperProcs entry is kept, so AfxWndProc still sends the detached window to its original
    // procedure.
    Windows().RemovePermanent(hWnd, this);
  }
  m_hWnd = nullptr;
  m_pfnSuper = nullptr;
  return hWnd;
}

BOOL CWnd::SubclassWindow(HWND hWnd)
{
  // Attach comes first, so a refused window keeps its procedure untouched.
  if (hWnd == nullptr || !::IsWindow(hWnd) || !Attach(hWnd)) {
    return FALSE;
  }
  WNDPROC previous = LongToProc(::SetWindowLongPtr(hWnd, GWL_WNDPROC, ProcToLong(AfxWndProc)));
  // A window whose procedure already was AfxWndProc records no super procedure, so its
  // DefWindowProc falls back to the system default.
  if (previous != AfxWndProc) {
    m_pfnSuper = previous;
    afx::detail::SuperProcs()[hWnd] = previous;
  }
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
  if (pParent == nullptr || pParent->m_hWnd == nullptr) {
    return FALSE;
  }
  return SubclassWindow(::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID)));
}

HWND CWnd::UnsubclassWindow()
{
  if (m_hWnd != nullptr && m_pfnSuper != nullptr) {
    ::SetWindowLongPtr(m_hWnd, GWL_WNDPROC, ProcToLong(m_pfnSuper));
    afx::detail::SuperProcs().erase(m_hWnd);
  }
  return Detach();
}

// ---- Creation and destruction -----------------------------------------------------------------------------

BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID)
{
  // WS_CHILD is always added, the rectangle becomes width and height ({10,20,110,70} gives x 10, y
  // 20, width 100, height 50), and nID travels in the menu argument as the child's id.
  return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, AfxGetSafeHwnd(pParentWnd),
                  reinterpret_cast<HMENU>(static_cast<uintptr_t>(nID)));
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, LPVOID lpParam)
{
  if (m_hWnd != nullptr) {
    return FALSE;
  }
  if (lpszClassName == nullptr) {
    lpszClassName = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW));
    if (lpszClassName == nullptr) {
      return FALSE;
    }
  }
  afx::detail::TaskState& task = Task();
  // Saved and restored so a creation nested inside this one's messages leaves the outer markers
  // intact.
  CWnd* savedCreating = task.creating;
  CWnd* savedInCreate = task.inCreate;
  task.creating = this;
  task.inCreate = this;
  // AfxWndProc attaches this object on the window's first message and clears task.creating.
  HWND hWnd = ::CreateWindowEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, x, y, nWidth, nHeight, hWndParent,
                               hMenu, afx::detail::ClassInstance(), lpParam);
  task.creating = savedCreating;
  task.inCreate = savedInCreate;
  if (hWnd == nullptr) {
    // A window that refused its creation (WM_CREATE answering -1) has been destroyed and detached already.
    if (m_hWnd != nullptr) {
      Detach();
    }
    return FALSE;
  }
  // A different or null handle means the class's procedure is not AfxWndProc, so nothing attached
  // the window during creation.
  if (m_hWnd != hWnd) {
    // A class of another window procedure: take the window over now that it exists.
    if (m_hWnd != nullptr) {
      Detach();
    }
    if (!SubclassWindow(hWnd)) {
      return FALSE;
    }
  }
  return TRUE;
}

BOOL CWnd::DestroyWindow()
{
  if (m_hWnd == nullptr) {
    return FALSE;
  }
  HWND hWnd = m_hWnd;
  BOOL result = ::DestroyWindow(hWnd);
  // A window destroyed without WM_NCDESTROY reaching this object (its procedure was replaced) is
  // detached all the same.
  if (result && Windows().Permanent(hWnd) == this) {
    // The map check avoids detaching an object that no longer owns the handle.
    Detach();
  }
  return result;
}

void CWnd::PostNcDestroy() {}

// ---- Thin wrappers ----------------------------------------------------------------------------------------

BOOL CWnd::ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::IsIconic() const { return ::IsIconic(m_hWnd); }
BOOL CWnd::IsZoomed() const { return ::IsZoomed(m_hWnd); }
BOOL CWnd::EnableWindow(BOOL bEnable) { return ::EnableWindow(m_hWnd, bEnable); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
DWORD CWnd::GetStyle() const { return static_cast<DWORD>(::GetWindowLong(m_hWnd, GWL_STYLE)); }
int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
// These may return temporary wrappers, valid only until the task's next DeleteTempMap, or null
// when the call returns no window.
CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
CWnd* CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
void CWnd::BringWindowToTop() { ::BringWindowToTop(m_hWnd); }

void CWnd::SetWindowText(LPCSTR lpszString) { ::SetWindowText(m_hWnd, lpszString); }
int CWnd::GetWindowText(LPSTR lpszStringBuf, int nMaxCount) const
{
  return ::GetWindowText(m_hWnd, lpszStringBuf, nMaxCount);
}
int CWnd::GetWindowTextLength() const { return ::GetWindowTextLength(m_hWnd); }

void CWnd::GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }
void CWnd::GetWindowRect(LPRECT lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }
void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint)
{
  ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}
void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint)
{
  MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, bRepaint);
}
void CWnd::Invalidate(BOOL bErase) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase) { ::InvalidateRect(m_hWnd, lpRect, bErase); }
void CWnd::ValidateRect(LPCRECT lpRect) { ::ValidateRect(m_hWnd, lpRect); }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }
CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
// A null device context releases nothing and returns 0.
int CWnd::ReleaseDC(CDC* pDC) { return pDC == nullptr ? 0 : ::ReleaseDC(m_hWnd, pDC->m_hDC); }

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
  return ::SendMessage(m_hWnd, message, wParam, lParam);
}
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
  return ::PostMessage(m_hWnd, message, wParam, lParam);
}
UINT CWnd::SetTimer(UINT nIDEvent, UINT nElapse, TIMERPROC lpfnTimer)
{
  return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}
BOOL CWnd::KillTimer(UINT nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }
int CWnd::MessageBox(LPCSTR lpszText, LPCSTR lpszCaption, UINT nType)
{
  // Without a caption the box carries the application's name.
  return ::MessageBox(m_hWnd, lpszText, lpszCaption != nullptr ? lpszCaption : AfxGetAppName(), nType);
}

CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }
void CWnd::SetDlgItemText(int nID, LPCSTR lpszString) { ::SetDlgItemText(m_hWnd, nID, lpszString); }
int CWnd::GetDlgItemText(int nID, LPSTR lpStr, int nMaxCount) const
{
  return ::GetDlgItemText(m_hWnd, nID, lpStr, nMaxCount);
}
LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam)
{
  return ::SendDlgItemMessage(m_hWnd, nID, message, wParam, lParam);
}

HMENU CWnd::GetMenu() const { return ::GetMenu(m_hWnd); }
BOOL CWnd::SetMenu(HMENU hMenu) { return ::SetMenu(m_hWnd, hMenu); }

void CWnd::SetFont(CFont* pFont, BOOL bRedraw)
{
  // A null font sends a zero handle; bRedraw travels in the low word of lParam.
  HGDIOBJ font = pFont != nullptr ? pFont->m_hObject : nullptr;
  ::SendMessage(m_hWnd, WM_SETFONT, static_cast<WPARAM>(reinterpret_cast<uintptr_t>(font)),
                MAKELPARAM(static_cast<WORD>(bRedraw), 0));
}

CFont* CWnd::GetFont() const
{
  LRESULT font = ::SendMessage(m_hWnd, WM_GETFONT, 0, 0);
  // The reply is wrapped through CFont::FromHandle.
  return CFont::FromHandle(reinterpret_cast<HFONT>(font));
}

// The base class translates nothing, so every message goes on to normal dispatch.
BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

// Null outside any window procedure call; the MSG lives on AfxWndProc's stack and is valid only
// until that call returns.
const MSG* CWnd::GetCurrentMessage() { return Task().currentMessage; }
