// The framework's window procedure and message-map dispatch.
#include "state.h"

using afx::detail::Task;
using afx::detail::Windows;

namespace {

// Keeps the message of a window procedure call current for Default() and GetCurrentMessage().
class CurrentMessage {
public:
  explicit CurrentMessage(const MSG* msg) : m_saved(Task().currentMessage) { Task().currentMessage = msg; }
  ~CurrentMessage() { Task().currentMessage = m_saved; }
  CurrentMessage(const CurrentMessage&) = delete;
  CurrentMessage& operator=(const CurrentMessage&) = delete;

private:
  const MSG* m_saved;
};

HDC HdcFromWord(WPARAM w) { return reinterpret_cast<HDC>(static_cast<uintptr_t>(w)); }

// The first entry for `message` (not WM_COMMAND) in the class's map or its bases' maps.
const AFX_MSGMAP_ENTRY* FindMessageEntry(const AFX_MSGMAP* map, UINT message)
{
  for (; map != nullptr; map = map->pfnGetBaseMap != nullptr ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->nSig != AfxSig_end; ++entry) {
      if (entry->nMessage == message) {
        return entry;
      }
    }
  }
  return nullptr;
}

// The first WM_COMMAND entry for (code, id).
const AFX_MSGMAP_ENTRY* FindCommandEntry(const AFX_MSGMAP* map, UINT code, UINT id)
{
  for (; map != nullptr; map = map->pfnGetBaseMap != nullptr ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->nSig != AfxSig_end; ++entry) {
      if (entry->nMessage == WM_COMMAND && entry->nCode == code && id >= entry->nID && id <= entry->nLastID) {
        return entry;
      }
    }
  }
  return nullptr;
}

}  // namespace

// AfxWndProc (afx)
LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  afx::detail::TaskState& task = Task();
  CWnd* pWnd = Windows().Permanent(hWnd);
  const bool firstMessage = message == WM_NCCREATE || message == WM_GETMINMAXINFO || message == WM_CREATE;
  if (task.creating != nullptr && task.creating->m_hWnd == nullptr && firstMessage) {
    // The first message of a window CreateEx is making: the window belongs to that object from now on. A
    // window being made has no object yet; one found for its handle was left by a session that ended.
    if (pWnd != nullptr) {
      Windows().ForgetPermanent(hWnd);
    }
    pWnd = task.creating;
    task.creating = nullptr;
    pWnd->Attach(hWnd);
  }
  if (pWnd == nullptr) {
    // A window without an object (detached): its original procedure, if it had one.
    auto& supers = afx::detail::SuperProcs();
    if (auto it = supers.find(hWnd); it != supers.end()) {
      WNDPROC super = it->second;
      if (message == WM_NCDESTROY) {
        supers.erase(it);
      }
      return ::CallWindowProc(super, hWnd, message, wParam, lParam);
    }
    return ::DefWindowProc(hWnd, message, wParam, lParam);
  }
  MSG msg{hWnd, message, wParam, lParam, 0, {0, 0}};
  CurrentMessage current(&msg);
  return pWnd->WindowProc(message, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) {
    result = DefWindowProc(message, wParam, lParam);
  }
  return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
  if (m_pfnSuper != nullptr) {
    return ::CallWindowProc(m_pfnSuper, m_hWnd, message, wParam, lParam);
  }
  return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default()
{
  const MSG* msg = Task().currentMessage;
  if (msg == nullptr || m_hWnd == nullptr) {
    return 0;
  }
  return DefWindowProc(msg->message, msg->wParam, msg->lParam);
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
  if (message == WM_NCDESTROY) {
    OnNcDestroy();   // may delete this object: nothing of it is touched afterwards
    *pResult = 0;
    return TRUE;
  }
  if (message == WM_COMMAND) {
    if (OnCommand(wParam, lParam)) {
      *pResult = 0;
      return TRUE;
    }
    return FALSE;
  }
  const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(GetMessageMap(), message);
  if (entry == nullptr) {
    return FALSE;
  }
  LRESULT result = 0;
  switch (entry->nSig) {
  case AfxSig_vv:
    (this->*entry->pfn.vv)();
    break;
  case AfxSig_vu:
    (this->*entry->pfn.vu)(wParam);
    break;
  case AfxSig_vuii:
    (this->*entry->pfn.vuii)(wParam, LOWORD(lParam), HIWORD(lParam));
    break;
  case AfxSig_vul:
    (this->*entry->pfn.vul)(wParam, lParam);
    break;
  case AfxSig_bv:
    result = (this->*entry->pfn.bv)();
    break;
  case AfxSig_vb:
    (this->*entry->pfn.vb)(static_cast<BOOL>(wParam));
    break;
  case AfxSig_hDWu: {
    // WM_CTLCOLOR: wParam is the control's context, lParam holds the control and its kind.
    HBRUSH brush = (this->*entry->pfn.hDWu)(
        CDC::FromHandle(HdcFromWord(wParam)), CWnd::FromHandle(HWND_FROM_WORD(LOWORD(lParam))), HIWORD(lParam));
    result = reinterpret_cast<LRESULT>(brush);
    break;
  }
  case AfxSig_viDRAW:
    (this->*entry->pfn.viDRAW)(static_cast<int>(wParam),
                                                                   reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    break;
  case AfxSig_lwl:
    result = (this->*entry->pfn.lwl)(wParam, lParam);
    break;
  case AfxSig_iCREATE:
    result = (this->*entry->pfn.iCREATE)(reinterpret_cast<LPCREATESTRUCT>(lParam));
    break;
  case AfxSig_bD:
    result = (this->*entry->pfn.bD)(CDC::FromHandle(HdcFromWord(wParam)));
    break;
  case AfxSig_vuuu:
    (this->*entry->pfn.vuuu)(wParam, LOWORD(lParam), HIWORD(lParam));
    break;
  case AfxSig_vup:
    (this->*entry->pfn.vup)(wParam, CPoint(lParam));
    break;
  case AfxSig_end:
    return FALSE;
  }
  *pResult = result;
  return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
  UINT id = wParam;
  HWND hWndCtrl = HWND_FROM_WORD(LOWORD(lParam));
  UINT code = HIWORD(lParam);
  // Only a notification names a control: the low word of a menu command, an accelerator or a command posted
  // with a value is no window of that id.
  bool fromControl = hWndCtrl != nullptr && ::IsWindow(hWndCtrl) && ::GetDlgCtrlID(hWndCtrl) == static_cast<int>(id);
  if (fromControl) {
    CWnd* control = FromHandlePermanent(hWndCtrl);
    if (control != nullptr && control != this && control->OnChildNotify(WM_COMMAND, wParam, lParam, nullptr)) {
      return TRUE;
    }
  } else {
    code = 0;
  }
  const AFX_MSGMAP_ENTRY* entry = FindCommandEntry(GetMessageMap(), code, id);
  if (entry == nullptr) {
    return FALSE;
  }
  if (entry->nSig == AfxSig_vu) {
    (this->*entry->pfn.vu)(id);
  } else {
    (this->*entry->pfn.vv)();
  }
  return TRUE;
}

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }

// ---- The root message map and the standard handlers -------------------------------------------------------

const AFX_MSGMAP* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_MSGMAP* CWnd::GetThisMessageMap()
{
  using ThisClass = CWnd;
  static const AFX_MSGMAP_ENTRY messageEntries[] = {
      ON_WM_DRAWITEM()
      {0, 0, 0, 0, AfxSig_end, {.vv = nullptr}},
  };
  static const AFX_MSGMAP messageMap = {nullptr, &messageEntries[0]};
  return &messageMap;
}

int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnPaint() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(Default()); }
BOOL CWnd::OnQueryEndSession() { return static_cast<BOOL>(Default()); }
void CWnd::OnEndSession(BOOL) { Default(); }
void CWnd::OnTimer(UINT) { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT lpDrawItemStruct)
{
  // An owner-drawn control paints itself when it has an object of its own (CButton::DrawItem).
  if (lpDrawItemStruct != nullptr && lpDrawItemStruct->CtlType != ODT_MENU) {
    CWnd* control = FromHandlePermanent(lpDrawItemStruct->hwndItem);
    const MSG* msg = GetCurrentMessage();
    LRESULT result = 0;
    if (control != nullptr && control != this && msg != nullptr &&
        control->OnChildNotify(WM_DRAWITEM, msg->wParam, msg->lParam, &result)) {
      return;
    }
  }
  Default();
}

void CWnd::OnNcDestroy()
{
  // The original procedure sees the window's last message first.
  Default();
  HWND hWnd = m_hWnd;
  Windows().RemovePermanent(hWnd, this);
  afx::detail::SuperProcs().erase(hWnd);
  m_hWnd = nullptr;
  m_pfnSuper = nullptr;
  // The end of the application's main window ends its message loop.
  if (CWinApp* app = Task().app; app != nullptr && app->m_pMainWnd == this) {
    app->m_pMainWnd = nullptr;
    ::PostQuitMessage(0);
  }
  // An object whose creation failed stays with its creator.
  if (Task().inCreate != this) {
    PostNcDestroy();
  }
}
