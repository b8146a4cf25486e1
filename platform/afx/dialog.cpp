// CDialog and CModalDialog: dialogs from DIALOG resources whose messages go through message maps.
//
// USER runs a dialog with its own window procedure, which offers each message to the dialog procedure.
// The framework's dialog procedure attaches the dialog object at the first message it sees and subclasses
// the dialog window with AfxWndProc, so from then on every message passes the object's message map first
// and USER's dialog procedure by Default(). WM_INITDIALOG reaches OnInitDialog through the dialog procedure.
#include "state.h"

using afx::detail::Task;

namespace {

LPARAM ProcToLong(WNDPROC proc) { return reinterpret_cast<LPARAM>(proc); }
WNDPROC LongToProc(LPARAM value) { return reinterpret_cast<WNDPROC>(value); }

// Keeps the object whose dialog window USER is making, for the dialog procedure's first message.
class CreatingDialog {
public:
  explicit CreatingDialog(CDialog* dialog) : m_saved(Task().creatingDialog) { Task().creatingDialog = dialog; }
  ~CreatingDialog() { Task().creatingDialog = m_saved; }
  CreatingDialog(const CreatingDialog&) = delete;
  CreatingDialog& operator=(const CreatingDialog&) = delete;

private:
  CDialog* m_saved;
};

}  // namespace

// AfxDlgProc (afx)
BOOL CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  afx::detail::TaskState& task = Task();
  CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
  // What a dialog being made hears first: its creation, its font, its initialisation.
  const bool firstMessage = message == WM_NCCREATE || message == WM_GETMINMAXINFO || message == WM_CREATE ||
                            message == WM_SETFONT || message == WM_INITDIALOG;
  if (task.creatingDialog != nullptr && task.creatingDialog->m_hWnd == nullptr && firstMessage) {
    // A dialog being made has no object yet; one found for its handle was left by a session that ended.
    if (pWnd != nullptr) {
      afx::detail::Windows().ForgetPermanent(hWnd);
    }
    CDialog* dialog = task.creatingDialog;
    task.creatingDialog = nullptr;
    dialog->Attach(hWnd);
    WNDPROC previous = LongToProc(::SetWindowLongPtr(hWnd, GWL_WNDPROC, ProcToLong(AfxWndProc)));
    if (previous != AfxWndProc) {
      dialog->m_pfnSuper = previous;
      afx::detail::SuperProcs()[hWnd] = previous;
    }
    pWnd = dialog;
  }
  if (message != WM_INITDIALOG) {
    return FALSE;
  }
  auto* dialog = dynamic_cast<CDialog*>(pWnd);
  if (dialog == nullptr) {
    return FALSE;
  }
  MSG msg{hWnd, message, wParam, lParam, 0, {0, 0}};
  const MSG* saved = task.currentMessage;
  task.currentMessage = &msg;
  BOOL result = FALSE;
  try {
    result = dialog->OnInitDialog();
  } catch (...) {
    task.currentMessage = saved;
    throw;
  }
  task.currentMessage = saved;
  return result;
}

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, OnOK)
  ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

BOOL CDialog::Create(LPCSTR lpszTemplateName, CWnd* pParentWnd)
{
  if (m_hWnd != nullptr || lpszTemplateName == nullptr) {
    return FALSE;
  }
  HINSTANCE instance = AfxFindResourceHandle(lpszTemplateName, RT_DIALOG);
  HWND hWnd = nullptr;
  {
    CreatingDialog creating(this);
    hWnd = ::CreateDialogParam(instance, lpszTemplateName, AfxGetSafeHwnd(pParentWnd), AfxDlgProc,
                               reinterpret_cast<LPARAM>(this));
  }
  if (hWnd == nullptr) {
    if (m_hWnd != nullptr) {
      Detach();
    }
    return FALSE;
  }
  return m_hWnd == hWnd;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
  return Create(MAKEINTRESOURCE(static_cast<WORD>(nIDTemplate)), pParentWnd);
}

BOOL CDialog::OnInitDialog() { return TRUE; }

void CDialog::EndDialog(int nResult) { ::EndDialog(m_hWnd, nResult); }

void CDialog::OnOK() { DestroyWindow(); }

void CDialog::OnCancel() { DestroyWindow(); }

void CDialog::NextDlgCtrl() const { ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 0, 0); }

void CDialog::PrevDlgCtrl() const { ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 1, 0); }

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl)
{
  ::SendMessage(m_hWnd, WM_NEXTDLGCTL, WORD_FROM_HWND(AfxGetSafeHwnd(pWndCtrl)), MAKELPARAM(1, 0));
}

void CDialog::MapDialogRect(LPRECT lpRect) const { ::MapDialogRect(m_hWnd, lpRect); }

void CDialog::SetDefID(UINT nID) { ::SendMessage(m_hWnd, DM_SETDEFID, nID, 0); }

DWORD CDialog::GetDefID() { return static_cast<DWORD>(::SendMessage(m_hWnd, DM_GETDEFID, 0, 0)); }

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
  // Only input is the dialog manager's business; painting and timers are dispatched as usual.
  bool keyboard = pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST;
  bool mouse = pMsg->message >= WM_MOUSEFIRST && pMsg->message <= WM_MOUSELAST;
  if (m_hWnd == nullptr || (!keyboard && !mouse)) {
    return FALSE;
  }
  return ::IsDialogMessage(m_hWnd, pMsg);
}

// ---- Modal dialogs ----------------------------------------------------------------------------------------

CModalDialog::CModalDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd) : m_pParentWnd(pParentWnd)
{
  if (lpszTemplateName != nullptr && IS_INTRESOURCE(lpszTemplateName)) {
    m_nIDTemplate = static_cast<UINT>(reinterpret_cast<uintptr_t>(lpszTemplateName));
  } else if (lpszTemplateName != nullptr) {
    m_templateName = lpszTemplateName;
  }
}

CModalDialog::CModalDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd)
{
}

int CModalDialog::DoModal()
{
  if (m_hWnd != nullptr) {
    return -1;
  }
  LPCSTR name = m_templateName.empty() ? MAKEINTRESOURCE(static_cast<WORD>(m_nIDTemplate)) : m_templateName.c_str();
  if (m_templateName.empty() && m_nIDTemplate == 0) {
    return -1;
  }
  HINSTANCE instance = AfxFindResourceHandle(name, RT_DIALOG);
  int result = -1;
  {
    CreatingDialog creating(this);
    result = ::DialogBoxParam(instance, name, AfxGetSafeHwnd(m_pParentWnd), AfxDlgProc,
                              reinterpret_cast<LPARAM>(this));
  }
  // The dialog window is gone by now; an object still attached (its procedure was replaced) lets go.
  if (m_hWnd != nullptr && !::IsWindow(m_hWnd)) {
    Detach();
  }
  return result;
}

void CModalDialog::OnOK() { EndDialog(IDOK); }

void CModalDialog::OnCancel() { EndDialog(IDCANCEL); }
