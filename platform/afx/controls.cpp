// CButton, CStatic, CListBox and CEdit: the standard controls, and owner-draw reflection for buttons.
#include "state.h"

// ---- CButton ----------------------------------------------------------------------------------------------

BOOL CButton::Create(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
  // The window is made from the system's BUTTON class; the other controls below use STATIC,
  // LISTBOX and EDIT in the same way.
  return CWnd::Create("BUTTON", lpszCaption, dwStyle, rect, pParentWnd, nID);
}

UINT CButton::GetState() const { return static_cast<UINT>(::SendMessage(m_hWnd, BM_GETSTATE, 0, 0)); }
void CButton::SetState(BOOL bHighlight) { ::SendMessage(m_hWnd, BM_SETSTATE, static_cast<WPARAM>(bHighlight), 0); }
int CButton::GetCheck() const { return static_cast<int>(::SendMessage(m_hWnd, BM_GETCHECK, 0, 0)); }
void CButton::SetCheck(int nCheck) { ::SendMessage(m_hWnd, BM_SETCHECK, static_cast<WPARAM>(nCheck), 0); }
// The button type is kept in the low byte of the window style: WS_CHILD | BS_AUTOCHECKBOX gives
// just BS_AUTOCHECKBOX.
UINT CButton::GetButtonStyle() const { return static_cast<UINT>(GetStyle() & 0xFF); }
// The redraw flag goes in the low word of lParam.
void CButton::SetButtonStyle(UINT nStyle, BOOL bRedraw)
{
  ::SendMessage(m_hWnd, BM_SETSTYLE, nStyle, MAKELPARAM(static_cast<WORD>(bRedraw), 0));
}

// The base class draws nothing; owner-draw buttons override this.
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

// WM_DRAWITEM is handled by the button itself and reported as done with a result of TRUE. Every
// other notification goes to CWnd's handling.
BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
  if (message != WM_DRAWITEM) {
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  }
  DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
  if (pResult != nullptr) {
    *pResult = TRUE;
  }
  return TRUE;
}

// ---- CStatic ----------------------------------------------------------------------------------------------

BOOL CStatic::Create(LPCSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
  return CWnd::Create("STATIC", lpszText, dwStyle, rect, pParentWnd, nID);
}

// STM_SETICON answers with the icon that was there before, or null.
HICON CStatic::SetIcon(HICON hIcon)
{
  return reinterpret_cast<HICON>(
      ::SendMessage(m_hWnd, STM_SETICON, static_cast<WPARAM>(reinterpret_cast<uintptr_t>(hIcon)), 0));
}

HICON CStatic::GetIcon() const { return reinterpret_cast<HICON>(::SendMessage(m_hWnd, STM_GETICON, 0, 0)); }

// ---- CListBox ---------------------------------------------------------------------------------------------

namespace {

LPARAM TextParam(LPCSTR text) { return reinterpret_cast<LPARAM>(text); }

// LB_ERR (-1) survives the narrowing, so callers can test for -1.
int IntResult(LRESULT r) { return static_cast<int>(r); }

}  // namespace

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
  return CWnd::Create("LISTBOX", nullptr, dwStyle, rect, pParentWnd, nID);
}

int CListBox::GetCount() const { return IntResult(::SendMessage(m_hWnd, LB_GETCOUNT, 0, 0)); }
// The result is -1 when nothing is selected.
int CListBox::GetCurSel() const { return IntResult(::SendMessage(m_hWnd, LB_GETCURSEL, 0, 0)); }
// An index of -1 clears the selection, and the call then returns LB_ERR.
int CListBox::SetCurSel(int nSelect)
{
  return IntResult(::SendMessage(m_hWnd, LB_SETCURSEL, static_cast<WPARAM>(nSelect), 0));
}
// The result is the zero-based position of the new item; in a sorted list box this is where
// sorting placed it.
int CListBox::AddString(LPCSTR lpszItem) { return IntResult(::SendMessage(m_hWnd, LB_ADDSTRING, 0, TextParam(lpszItem))); }
int CListBox::InsertString(int nIndex, LPCSTR lpszItem)
{
  return IntResult(::SendMessage(m_hWnd, LB_INSERTSTRING, static_cast<WPARAM>(nIndex), TextParam(lpszItem)));
}
int CListBox::DeleteString(UINT nIndex) { return IntResult(::SendMessage(m_hWnd, LB_DELETESTRING, nIndex, 0)); }
void CListBox::ResetContent() { ::SendMessage(m_hWnd, LB_RESETCONTENT, 0, 0); }
// The buffer must hold GetTextLen(nIndex) + 1 characters, because the terminator is written too.
int CListBox::GetText(int nIndex, LPSTR lpszBuffer) const
{
  return IntResult(::SendMessage(m_hWnd, LB_GETTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszBuffer)));
}
int CListBox::GetTextLen(int nIndex) const
{
  return IntResult(::SendMessage(m_hWnd, LB_GETTEXTLEN, static_cast<WPARAM>(nIndex), 0));
}
int CListBox::SetTopIndex(int nIndex)
{
  return IntResult(::SendMessage(m_hWnd, LB_SETTOPINDEX, static_cast<WPARAM>(nIndex), 0));
}
// The stops are given in dialog units.
BOOL CListBox::SetTabStops(int nTabStops, const int16_t* rgTabStops)
{
  return static_cast<BOOL>(::SendMessage(m_hWnd, LB_SETTABSTOPS, static_cast<WPARAM>(nTabStops),
                                         reinterpret_cast<LPARAM>(rgTabStops)));
}
BOOL CListBox::SetTabStops(int cxEachStop)
{
  // One stop means a stop every cxEachStop units: 32 gives stops at 32, 64, 96 and so on. The
  // value is cut to 16 bits.
  const int16_t stop = static_cast<int16_t>(cxEachStop);
  return SetTabStops(1, &stop);
}

// ---- CEdit ------------------------------------------------------------------------------------------------

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
  return CWnd::Create("EDIT", nullptr, dwStyle, rect, pParentWnd, nID);
}

// Each position is cut to 16 bits, so only 0 to 65535 can be expressed.
void CEdit::SetSel(int nStartChar, int nEndChar, BOOL bNoScroll)
{
  // Win16 layout: the scroll flag in wParam, start and end in the words of lParam.
  ::SendMessage(m_hWnd, EM_SETSEL, static_cast<WPARAM>(bNoScroll),
                MAKELPARAM(static_cast<WORD>(nStartChar), static_cast<WORD>(nEndChar)));
}
// The start of the selection is in the low word of the result and its end in the high word.
DWORD CEdit::GetSel() const { return static_cast<DWORD>(::SendMessage(m_hWnd, EM_GETSEL, 0, 0)); }
void CEdit::ReplaceSel(LPCSTR lpszNewText) { ::SendMessage(m_hWnd, EM_REPLACESEL, 0, TextParam(lpszNewText)); }
int CEdit::GetLineCount() const { return IntResult(::SendMessage(m_hWnd, EM_GETLINECOUNT, 0, 0)); }
void CEdit::LimitText(int nChars) { ::SendMessage(m_hWnd, EM_LIMITTEXT, static_cast<WPARAM>(nChars), 0); }
