// Keyboard navigation in dialogs: Tab and Shift+Tab through the tab stops, arrows through a group,
// mnemonics, Enter and Esc (IsDialogMessage and its helpers).
#include "dialog.h"
#include "user_controls.h"
#include "user_message.h"
#include "user_window.h"

namespace user {

bool Navigable(const Window* c) { return (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED); }

Window* FirstTabStop(Window* dlg)
{
  for (Window* c : dlg->children)
    if ((c->style & WS_TABSTOP) && Navigable(c)) return c;
  return nullptr;
}

void SetDlgFocus(Window* dlg, Window* c)
{
  if (!c) return;
  // Edit controls select their whole text when tabbed into, without scrolling it: a multi-line box keeps
  // showing its first line.
  const WORD code = GetDialogCode(c, nullptr);
  SetFocusTo(c);
  if (code & DLGC_HASSETSEL) SendMsg(c, EM_SETSEL, TRUE, MAKELPARAM(0, 0xFFFF));
  if (auto* d = Dialog(dlg)) d->savedFocus = c->handle;
}

namespace {

// The control a mnemonic letter names: the first control after the focus whose text has "&letter"; a
// static text's mnemonic moves to the control after it.
Window* MnemonicTarget(Window* dlg, Window* from, int ch)
{
  const int up = (ch >= 'a' && ch <= 'z') ? ch - 32 : ch;
  auto& kids = dlg->children;
  if (kids.empty()) return nullptr;
  size_t start = 0;
  if (from) {
    auto it = std::find(kids.begin(), kids.end(), from);
    if (it != kids.end()) start = static_cast<size_t>(it - kids.begin()) + 1;
  }
  for (size_t n = 0; n < kids.size(); ++n) {
    Window* c = kids[(start + n) % kids.size()];
    if (!Navigable(c)) continue;
    const WORD code = GetDialogCode(c, nullptr);
    if ((code & DLGC_STATIC) && (c->style & SS_NOPREFIX) && !(code & DLGC_BUTTON)) continue;
    if (MnemonicOf(c->text) != up) continue;
    if (code & DLGC_STATIC) {
      // The next control that can take the focus.
      auto it = std::find(kids.begin(), kids.end(), c);
      for (++it; it != kids.end(); ++it)
        if (Navigable(*it) && !(GetDialogCode(*it, nullptr) & DLGC_STATIC)) return *it;
      return nullptr;
    }
    return c;
  }
  return nullptr;
}

}  // namespace

bool HandleMnemonic(Window* dlg, Window* focus, int ch)
{
  Window* c = MnemonicTarget(dlg, focus, ch);
  if (!c) return false;
  const WORD code = GetDialogCode(c, nullptr);
  if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
    ClickButton(c);
  } else if (code & DLGC_BUTTON) {
    SetDlgFocus(dlg, c);
    ClickButton(c);
  } else {
    SetDlgFocus(dlg, c);
  }
  return true;
}

}  // namespace user

using namespace user;

// IsDialogMessage (USER): keyboard navigation for the dialog; every message for the dialog or its
// controls is handled (translated and dispatched) and TRUE comes back; others give FALSE.
BOOL IsDialogMessage(HWND dialog, LPMSG msg)
{
  Window* dlg = W(dialog);
  if (!dlg || !msg) return FALSE;
  Window* target = W(msg->hwnd);
  if (!target || !IsDescendant(dlg, target)) return FALSE;
  const WORD dh = dlg->handle;
  auto dispatch = [&]() -> BOOL {
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
  };
  switch (msg->message) {
  case WM_KEYDOWN: {
    const WORD code = GetDialogCode(target, msg);
    if (code & DLGC_WANTALLKEYS) return dispatch();
    switch (msg->wParam) {
    case VK_TAB:
      if (code & DLGC_WANTTAB) return dispatch();
      SendMsg(dlg, WM_NEXTDLGCTL, (GetKeyState(VK_SHIFT) & 0x8000) ? 1 : 0, 0);
      return TRUE;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
      if (code & DLGC_WANTARROWS) return dispatch();
      const bool prev = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
      Window* next = W(GetNextDlgGroupItem(dialog, msg->hwnd, prev ? TRUE : FALSE));
      if (next && next != target) {
        SetDlgFocus(dlg, next);
        if (GetDialogCode(next, nullptr) & DLGC_RADIOBUTTON) ClickButton(next);
      }
      return TRUE;
    }
    case VK_RETURN: {
      WORD id = IDOK;
      Window* button = nullptr;
      if (code & DLGC_DEFPUSHBUTTON) {
        button = target;
      } else {
        const LRESULT def = SendMsg(dlg, DM_GETDEFID, 0, 0);
        if (HIWORD(def) == DC_HASDEFID) id = LOWORD(def);
        button = W(GetDlgItem(dialog, id));
      }
      if (button) {
        if (!(button->style & WS_DISABLED) && (button->style & WS_VISIBLE)) ClickButton(button);
        else MessageBeep(0);
      } else {
        SendMsg(dlg, WM_COMMAND, id, MAKELPARAM(0, BN_CLICKED));
      }
      return TRUE;
    }
    case VK_ESCAPE: {
      HWND cancel = GetDlgItem(dialog, IDCANCEL);
      if (cancel && !IsWindowEnabled(cancel)) {
        MessageBeep(0);
        return TRUE;
      }
      SendMsg(dlg, WM_COMMAND, IDCANCEL, MAKELPARAM(WORD_FROM_HWND(cancel), BN_CLICKED));
      return TRUE;
    }
    default: return dispatch();
    }
  }
  case WM_CHAR: {
    const WORD code = GetDialogCode(target, msg);
    if (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) return dispatch();
    if (msg->wParam == '\t' || msg->wParam == '\r' || msg->wParam == 0x1B) return TRUE;
    if (HandleMnemonic(dlg, target, msg->wParam)) return TRUE;
    return dispatch();
  }
  case WM_SYSCHAR:
    if (HandleMnemonic(dlg, target, msg->wParam)) {
      S().altAlone = false;
      return TRUE;
    }
    return dispatch();
  default: break;
  }
  (void)dh;
  return dispatch();
}

// GetNextDlgTabItem (USER): the next (or previous) visible, enabled control with WS_TABSTOP, wrapping.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
  Window* d = W(dialog);
  if (!d || d->children.empty()) return nullptr;
  auto& kids = d->children;
  const size_t n = kids.size();
  Window* from = W(control);
  size_t start = 0;
  if (from) {
    while (from && from->parent != d) from = from->parent;
    auto it = std::find(kids.begin(), kids.end(), from);
    start = it == kids.end() ? 0 : static_cast<size_t>(it - kids.begin());
  } else {
    start = previous ? 0 : n - 1;
  }
  for (size_t k = 1; k <= n; ++k) {
    const size_t i = previous ? (start + n - k) % n : (start + k) % n;
    Window* c = kids[i];
    if ((c->style & WS_TABSTOP) && Navigable(c)) return H(c);
  }
  return from ? H(from) : nullptr;
}

// GetNextDlgGroupItem (USER): the next (or previous) visible, enabled control of the group (a group
// starts at a control with WS_GROUP), wrapping inside the group.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous)
{
  Window* d = W(dialog);
  Window* c = W(control);
  if (!d || !c) return nullptr;
  while (c && c->parent != d) c = c->parent;
  if (!c) return nullptr;
  auto& kids = d->children;
  const auto pos = static_cast<size_t>(std::find(kids.begin(), kids.end(), c) - kids.begin());
  size_t first = pos;
  while (first > 0 && !(kids[first]->style & WS_GROUP)) --first;
  size_t last = pos;
  while (last + 1 < kids.size() && !(kids[last + 1]->style & WS_GROUP)) ++last;
  const size_t n = last - first + 1;
  for (size_t k = 1; k <= n; ++k) {
    const size_t i = first + (previous ? (pos - first + n - k) % n : (pos - first + k) % n);
    if (Navigable(kids[i])) return H(kids[i]);
  }
  return control;
}
