// Activation and focus: which top-level window is active, which window has the keyboard, the mouse capture
// and the system-modal window.
#include "wintree.h"
#include "user_controls.h"
#include "user_message.h"
#include "user_paint.h"
#include "user_window.h"

namespace user {

// The next top-level window to activate when `gone` stops being active: the window that was active before
// a modal dialog when `gone` is that dialog, else its owner when it can take the activation, else the
// topmost visible enabled top-level window.
Window* NextActivation(Window* gone)
{
  auto& s = S();
  auto canTake = [gone](const Window* t) {
    return t && t != gone && IsTopLevel(t) && Visible(t) && !(t->style & WS_DISABLED) && !t->destroying;
  };
  if (gone && gone->activateOnClose) {
    if (Window* back = W(HWND_FROM_WORD(gone->activateOnClose)); canTake(back)) return back;
  }
  if (gone && gone->owner && gone->owner != s.desktop && canTake(gone->owner)) return gone->owner;
  for (Window* t : s.desktop->children)
    if (canTake(t) && !(t->style & WS_MINIMIZE)) return t;
  return nullptr;
}

void ActivateWindow(Window* w, WORD how)
{
  auto& s = S();
  if (w) w = TopLevelOf(w);
  if (w == s.active) return;
  Window* old = s.active;
  const WORD oldH = old ? old->handle : 0;
  const WORD newH = w ? w->handle : 0;
  if (old) {
    SendMsg(old, WM_NCACTIVATE, FALSE, 0);
    if (Alive(oldH))
      SendMsg(old, WM_ACTIVATE, WA_INACTIVE, MAKELPARAM(newH, static_cast<WORD>((old->style & WS_MINIMIZE) ? 1 : 0)));
    // The old window activated another one while it heard of its end: that activation stands.
    if (s.active != old) return;
  }
  if (w && !Alive(newH)) w = nullptr;
  s.active = w;
  // One frame at a time is drawn active.
  std::vector<WORD> stale;
  for (Window* t : s.desktop->children)
    if (t != w && t->frameActive) stale.push_back(t->handle);
  for (WORD t : stale)
    if (Window* o = W(HWND_FROM_WORD(t))) SendMsg(o, WM_NCACTIVATE, FALSE, 0);
  if (w && !Alive(newH)) w = s.active = nullptr;
  if (!w) {
    if (s.focus && !Alive(s.focus->handle)) s.focus = nullptr;
    if (s.focus) SetFocusTo(nullptr);
    return;
  }
  BringWindowToTop(H(w));
  SendMsg(w, WM_NCACTIVATE, TRUE, 0);
  if (Alive(newH))
    SendMsg(w, WM_ACTIVATE, how, MAKELPARAM(Alive(oldH) ? oldH : 0, static_cast<WORD>((w->style & WS_MINIMIZE) ? 1 : 0)));
}

void SetFocusTo(Window* w)
{
  auto& s = S();
  if (w == s.focus) return;
  if (w) {
    Window* top = TopLevelOf(w);
    if (top != s.active) {
      // A disabled window (the owner of a modal box) is not activated by a focus change: the box keeps the
      // keyboard. A dialog remembers the control as its focus for when it is active again.
      if (top->style & WS_DISABLED) return;
      const WORD h = w->handle;
      ActivateWindow(top, WA_ACTIVE);
      if (!Alive(h)) return;
      if (s.focus == w) return;
    }
  }
  Window* old = s.focus;
  const WORD oldH = old ? old->handle : 0;
  const WORD newH = w ? w->handle : 0;
  s.focus = w;
  if (old && Alive(oldH)) SendMsg(old, WM_KILLFOCUS, newH, 0);
  if (w && Alive(newH) && s.focus == w) SendMsg(w, WM_SETFOCUS, oldH, 0);
  if (w && Alive(newH) && s.focus == w) DialogFocusChanged(w);
}

}  // namespace user

using namespace user;

BOOL IsWindowEnabled(HWND hwnd)
{
  Window* w = W(hwnd);
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

// EnableWindow (USER): WM_ENABLE on a change; a disabled window loses the focus.
BOOL EnableWindow(HWND hwnd, BOOL enable)
{
  Window* w = W(hwnd);
  if (!w) return FALSE;
  const BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
  if (enable && wasDisabled) {
    w->style &= ~WS_DISABLED;
    SendMsg(w, WM_ENABLE, TRUE, 0);
  } else if (!enable && !wasDisabled) {
    w->style |= WS_DISABLED;
    auto& s = S();
    if (s.focus && IsDescendant(w, s.focus)) SetFocusTo(IsTopLevel(w) ? nullptr : nullptr);
    if (W(hwnd)) SendMsg(w, WM_ENABLE, FALSE, 0);
  }
  if (W(hwnd)) InvalidateWindowAll(w, true);
  return wasDisabled;
}

HWND SetActiveWindow(HWND hwnd)
{
  auto& s = S();
  HWND old = H(s.active);
  Window* w = W(hwnd);
  if (w && (!IsTopLevel(w) || (w->style & WS_DISABLED))) return old;
  ActivateWindow(w, WA_ACTIVE);
  return old;
}

HWND GetActiveWindow() { return H(S().active); }

// SetFocus (USER): a null handle takes the focus away; a window of another top-level window activates it.
HWND SetFocus(HWND hwnd)
{
  auto& s = S();
  HWND old = H(s.focus);
  if (!hwnd) {
    SetFocusTo(nullptr);
    return old;
  }
  Window* w = W(hwnd);
  if (!w || w == s.desktop) return nullptr;
  SetFocusTo(w);
  return old;
}

HWND GetFocus() { return H(S().focus); }

HWND SetCapture(HWND hwnd)
{
  auto& s = S();
  HWND old = H(s.capture);
  s.capture = W(hwnd);
  return old;
}

void ReleaseCapture() { S().capture = nullptr; }
HWND GetCapture() { return H(S().capture); }

BOOL SetForegroundWindow(HWND hwnd)
{
  Window* w = W(hwnd);
  if (!w) return FALSE;
  ActivateWindow(w, WA_ACTIVE);
  return TRUE;
}

HWND GetLastActivePopup(HWND hwnd)
{
  Window* w = W(hwnd);
  if (!w) return nullptr;
  for (Window* t : S().desktop->children)
    if (t->owner == w && Visible(t)) return H(t);
  return hwnd;
}

HWND GetSysModalWindow() { return H(S().sysModal); }

HWND SetSysModalWindow(HWND hwnd)
{
  auto& s = S();
  HWND old = H(s.sysModal);
  s.sysModal = W(hwnd);
  return old;
}
