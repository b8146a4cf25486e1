// CFrameWnd: top-level windows with a menu, an accelerator table, and self-deletion.
#include "state.h"

// A left edge of CW_USEDEFAULT marks a request for the default placement; see Create.
const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
  ON_WM_CLOSE()
END_MESSAGE_MAP()

BOOL CFrameWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCSTR lpszMenuName)
{
  HMENU hMenu = nullptr;
  if (lpszMenuName != nullptr) {
    // The menu comes through the resource chain; if it is missing, no window is created.
    hMenu = ::LoadMenu(AfxFindResourceHandle(lpszMenuName, RT_MENU), lpszMenuName);
    if (hMenu == nullptr) {
      return FALSE;
    }
  }
  if (lpszClassName == nullptr) {
    // The default class has an arrow cursor and the window colour as its background (colour index
    // + 1 as the brush).
    lpszClassName = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW),
                                        reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1)));
  }
  // The default rectangle asks CreateWindow for its default position and size; CW_USEDEFAULT does not
  // survive the subtraction of the corners.
  int width = rect.right - rect.left;
  int height = rect.bottom - rect.top;
  // Only the left edge is tested, so any rectangle with that left edge gets the default size.
  if (rect.left == CW_USEDEFAULT) {
    width = CW_USEDEFAULT;
    height = CW_USEDEFAULT;
  }
  BOOL created = lpszClassName != nullptr && CreateEx(0, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                                                      width, height, AfxGetSafeHwnd(pParentWnd), hMenu);
  // After a successful creation the window owns the menu; after a failure the menu is destroyed
  // here so that it does not leak.
  if (!created && hMenu != nullptr) {
    ::DestroyMenu(hMenu);
  }
  return created;
}

BOOL CFrameWnd::LoadAccelTable(LPCSTR lpszResourceName)
{
  m_hAccelTable = ::LoadAccelerators(AfxFindResourceHandle(lpszResourceName, RT_ACCELERATOR), lpszResourceName);
  return m_hAccelTable != nullptr;
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg)
{
  // Only frames that have loaded a table translate accelerators; any other frame leaves the
  // message to normal dispatch.
  return m_hAccelTable != nullptr && m_hWnd != nullptr && ::TranslateAccelerator(m_hWnd, m_hAccelTable, pMsg) != 0;
}

void CFrameWnd::OnClose() { DestroyWindow(); }

// The frame deletes itself once its window is gone, so frames must be made with new and never used
// after destruction.
void CFrameWnd::PostNcDestroy() { delete this; }
