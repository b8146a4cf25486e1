// Positions, sizes and show states of windows: the client area inside the frame, minimized windows in their
// icon slots, ShowWindow, SetWindowPos and the coordinate mappings.
#include "wintree.h"
#include "user_menu.h"
#include "user_message.h"
#include "user_paint.h"
#include "user_rect.h"
#include "user_window.h"

namespace user {

// The order is thick frame, then dialog frame, then border, then none. The dialog frame applies
// when the caption bits equal WS_DLGFRAME alone. The horizontal metric serves for every side.
int FrameSize(const Window* w)
{
  if (w->style & WS_THICKFRAME) return GetSystemMetrics(SM_CXFRAME);
  if ((w->exStyle & WS_EX_DLGMODALFRAME) || (w->style & WS_CAPTION) == WS_DLGFRAME)
    return GetSystemMetrics(SM_CXDLGFRAME);
  if (w->style & WS_BORDER) return GetSystemMetrics(SM_CXBORDER);
  return 0;
}

// Slots run left to right along the bottom of the screen, each icon centered in its spacing and
// lifted 30 above the bottom edge. With a spacing of 64 and icons of 32, slot 2 starts at x = 128
// + 16 = 144.
RECT IconSlotRect(int slot)
{
  const int spacing = GetSystemMetrics(SM_CXICONSPACING);
  const int screenH = S().desktop->rect.bottom;
  const int x = slot * spacing + (spacing - GetSystemMetrics(SM_CXICON)) / 2;
  const int y = screenH - GetSystemMetrics(SM_CYICON) - 30;
  return MakeRect(x, y, x + GetSystemMetrics(SM_CXICON), y + GetSystemMetrics(SM_CYICON));
}

// Slots are compared only by their left edge, and only visible minimized top-level windows other
// than except occupy one. The loop ends because only finitely many windows can fill slots.
int FreeIconSlot(const Window* except)
{
  for (int slot = 0;; ++slot) {
    const RECT r = IconSlotRect(slot);
    bool used = false;
    for (Window* t : S().desktop->children)
      if (t != except && (t->style & WS_MINIMIZE) && (t->style & WS_VISIBLE) && t->rect.left == r.left) used = true;
    if (!used) return slot;
  }
}

RECT OccupiedArea(const Window* w)
{
  const RECT r = ScreenRect(w);
  if (!IsTopLevel(w) || !(w->style & WS_MINIMIZE)) return r;
  // Adds the band below a minimized top-level icon: 20 wider on each side and 30 high. An icon
  // spanning x 144 to 176 adds 124 to 196.
  return Union(r, MakeRect(w->rect.left - 20, w->rect.bottom, w->rect.right + 20, w->rect.bottom + 30));
}

// WM_SIZE carries the client size. WM_MOVE carries the client origin in the parent's client
// coordinates, or in screen coordinates for a top-level window. Both are cut to 16 bits.
void SendSizeMove(Window* w, WPARAM sizeType)
{
  const WORD h = w->handle;
  RECT c{};
  GetClientRect(H(w), &c);
  SendMsg(w, WM_SIZE, sizeType, MAKELPARAM(static_cast<WORD>(c.right), static_cast<WORD>(c.bottom)));
  if (!Alive(h)) return;
  const RECT cs = ClientScreenRect(w);
  POINT origin{cs.left, cs.top};
  if (w->parent && w->parent != S().desktop) ScreenToClient(H(w->parent), &origin);
  SendMsg(w, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(origin.x), static_cast<WORD>(origin.y)));
}

RECT ClientInWindow(const Window* w)
{
  const int f = FrameSize(w);
  int top = f;
  // With a frame of 4 and a caption of 20, the client area starts at 23.
  if ((w->style & WS_CAPTION) == WS_CAPTION) top += GetSystemMetrics(SM_CYCAPTION) - 1;
  // Only a top-level window that is not minimized makes room for its menu bar.
  if (IsTopLevel(w) && w->menu && !(w->style & WS_MINIMIZE)) top += MenuBarHeight(w);
  int right = Width(w->rect) - f;
  int bottom = Height(w->rect) - f;
  // A scroll bar gives up one pixel of its width when a frame is present.
  if (w->style & WS_VSCROLL) right -= GetSystemMetrics(SM_CXVSCROLL) - (f > 0 ? 1 : 0);
  if (w->style & WS_HSCROLL) bottom -= GetSystemMetrics(SM_CYHSCROLL) - (f > 0 ? 1 : 0);
  // A minimized window's whole rectangle counts as its client area.
  if (w->style & WS_MINIMIZE) return MakeRect(0, 0, Width(w->rect), Height(w->rect));
  // std::max keeps the right and bottom edges from falling before the left and top, so the size is
  // never negative.
  return MakeRect(f, top, std::max(f, right), std::max(top, bottom));
}

RECT ScreenRect(const Window* w)
{
  // rect is relative to the parent's client area, so the screen position is built up recursively
  // through every ancestor. A window with no parent already holds screen coordinates.
  if (!w->parent) return w->rect;
  const RECT pc = ClientScreenRect(w->parent);
  return Offset(w->rect, pc.left, pc.top);
}

RECT ClientScreenRect(const Window* w)
{
  if (!w->parent) return w->rect;
  const RECT sr = ScreenRect(w);
  const RECT c = ClientInWindow(w);
  return Offset(c, sr.left, sr.top);
}

}  // namespace user

using namespace user;

BOOL IsIconic(HWND hwnd)
{
  Window* w = W(hwnd);
  return w && (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd)
{
  Window* w = W(hwnd);
  return w && (w->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

// ShowWindow (USER)
BOOL ShowWindow(HWND hwnd, int cmdShow)
{
  Window* w = W(hwnd);
  if (!w || w == S().desktop) return FALSE;
  auto& s = S();
  const WORD h = w->handle;
  const BOOL wasVisible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
  const bool top = IsTopLevel(w);
  // Taken before any state changes, so hiding or resizing repaints what the window covered before
  // this call.
  const RECT before = OccupiedArea(w);

  // Does nothing when the window is already in the wanted state. WM_SHOWWINDOW goes out before the
  // bit changes, and the lambda returns false only when that message destroyed the window.
  auto showBit = [&](bool show) {
    if (show == static_cast<bool>(w->style & WS_VISIBLE)) return true;
    SendMsg(w, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    if (!Alive(h)) return false;
    if (show) {
      w->style |= WS_VISIBLE;
      InvalidateWindowAll(w, true);
    } else {
      w->style &= ~WS_VISIBLE;
      InvalidateScreenArea(before);
    }
    return true;
  };

  switch (cmdShow) {
  case SW_HIDE: {
    // Hiding a window that is already hidden sends nothing and returns FALSE.
    if (!wasVisible) return FALSE;
    if (!showBit(false)) return wasVisible;
    // The focus moves to the parent of a child window and nowhere for a top-level window.
    if (s.focus && IsDescendant(w, s.focus)) SetFocusTo(top ? nullptr : w->parent);
    if (top && s.active == w) ActivateWindow(NextActivation(w), WA_ACTIVE);
    return wasVisible;
  }
  case SW_SHOWMINIMIZED:
  case SW_MINIMIZE:
  case SW_SHOWMINNOACTIVE: {
    if (!(w->style & WS_MINIMIZE)) {
      // The restore rectangle is saved only on the first minimize. A minimized child shrinks to 32
      // x 32 in its own place.
      w->normalRect = w->rect;
      const int slot = FreeIconSlot(w);
      w->style |= WS_MINIMIZE;
      w->style &= ~WS_MAXIMIZE;
      w->rect = top ? IconSlotRect(slot) : MakeRect(w->rect.left, w->rect.top, w->rect.left + 32, w->rect.top + 32);
      // What the window covered is uncovered now, and the icon's title is drawn on the desktop.
      if (wasVisible) InvalidateScreenArea(before);
      // Focus inside the window is dropped, but the minimized window itself may keep it.
      if (s.focus && IsDescendant(w, s.focus) && s.focus != w) SetFocusTo(nullptr);
      InvalidateWindowAll(w, true);
      if (!showBit(true)) return wasVisible;
      InvalidateScreenArea(OccupiedArea(w));
      SendSizeMove(w, SIZE_MINIMIZED);
      if (!Alive(h)) return wasVisible;
    } else if (!showBit(true)) {
      return wasVisible;
    }
    if (top) {
      // SW_SHOWMINIMIZED activates the window; the other two commands pass the activation on if
      // the window held it.
      if (cmdShow == SW_SHOWMINIMIZED)
        ActivateWindow(w, WA_ACTIVE);
      else if (s.active == w)
        ActivateWindow(NextActivation(w), WA_ACTIVE);
    }
    return wasVisible;
  }
  case SW_SHOWMAXIMIZED: {
    if (!(w->style & WS_MAXIMIZE)) {
      // Coming from a minimized state keeps the restore rectangle saved before the minimize.
      if (!(w->style & WS_MINIMIZE)) w->normalRect = w->rect;
      w->style |= WS_MAXIMIZE;
      w->style &= ~WS_MINIMIZE;
      const int f = (w->style & WS_THICKFRAME) ? GetSystemMetrics(SM_CXFRAME) : 0;
      const RECT screen = s.desktop->rect;
      // A maximized top-level window pushes its thick frame past the screen edges. With a frame of
      // 4 and a 640 x 480 screen it becomes (-4, -4, 644, 484).
      w->rect = top ? MakeRect(-f, -f, screen.right + f, screen.bottom + f) : ClientInWindow(w->parent);
      if (wasVisible) InvalidateScreenArea(before);
      InvalidateWindowAll(w, true);
      if (!showBit(true)) return wasVisible;
      SendSizeMove(w, SIZE_MAXIMIZED);
      if (!Alive(h)) return wasVisible;
    } else if (!showBit(true)) {
      return wasVisible;
    }
    if (top) ActivateWindow(w, WA_ACTIVE);
    return wasVisible;
  }
  case SW_SHOWNORMAL:
  case SW_RESTORE:
  case SW_SHOW:
  case SW_SHOWNA:
  case SW_SHOWNOACTIVATE:
  default: {
    // Only these three commands restore, and only from a minimized or maximized state. SW_SHOW,
    // SW_SHOWNA and unknown commands just show the window.
    const bool restore = (cmdShow == SW_SHOWNORMAL || cmdShow == SW_RESTORE || cmdShow == SW_SHOWNOACTIVATE) &&
                         (w->style & (WS_MINIMIZE | WS_MAXIMIZE));
    if (restore) {
      w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
      w->rect = w->normalRect;
      // The icon and its title, or the maximized window, leave the desktop and the windows beneath to paint.
      if (wasVisible) InvalidateScreenArea(before);
      InvalidateWindowAll(w, true);
      if (!showBit(true)) return wasVisible;
      SendSizeMove(w, SIZE_RESTORED);
      if (!Alive(h)) return wasVisible;
    } else if (!showBit(true)) {
      return wasVisible;
    }
    // SW_SHOWNA neither activates nor raises the window, and SW_SHOWNOACTIVATE raises it without
    // activating it.
    if (top && cmdShow != SW_SHOWNA && cmdShow != SW_SHOWNOACTIVATE)
      ActivateWindow(w, WA_ACTIVE);
    else if (top && cmdShow != SW_SHOWNA)
      BringWindowToTop(H(w));
    return wasVisible;
  }
  }
}

// SetWindowPos (USER)
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
  Window* w = W(hwnd);
  if (!w || w == S().desktop) return FALSE;
  const WORD h = w->handle;
  WINDOWPOS pos{hwnd, insertAfter, static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(cx),
                static_cast<int16_t>(cy), flags};
  // Current values fill in the ignored fields, so WM_WINDOWPOSCHANGING sees a full rectangle.
  // Whatever the handler writes into pos is what gets applied.
  if (flags & SWP_NOMOVE) {
    pos.x = w->rect.left;
    pos.y = w->rect.top;
  }
  if (flags & SWP_NOSIZE) {
    pos.cx = static_cast<int16_t>(Width(w->rect));
    pos.cy = static_cast<int16_t>(Height(w->rect));
  }
  SendMsg(w, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  if (!Alive(h)) return FALSE;
  const RECT oldRect = w->rect;
  const RECT before = OccupiedArea(w);
  const RECT next = MakeRect(pos.x, pos.y, pos.x + std::max<int>(0, pos.cx), pos.y + std::max<int>(0, pos.cy));
  const bool moved = next.left != oldRect.left || next.top != oldRect.top;
  const bool sized = Width(next) != Width(oldRect) || Height(next) != Height(oldRect);
  if (moved || sized) {
    w->rect = next;
    // normalRect follows only while the window is neither minimized nor maximized, so a restore
    // returns to the place it had before.
    if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) w->normalRect = next;
    // Painted after the move: the part of the old place the window left is uncovered now.
    if (Visible(w)) InvalidateScreenArea(before);
    InvalidateWindowAll(w, true);
  }
  if (!(flags & SWP_NOZORDER)) {
    auto& sib = w->parent->children;
    // The old index is taken before the unlink. HWND_BOTTOM appends, a valid sibling puts w just
    // below it, and anything else puts w on top.
    const auto oldIndex = std::find(sib.begin(), sib.end(), w) - sib.begin();
    Unlink(w);
    Window* after = W(pos.hwndInsertAfter);
    if (pos.hwndInsertAfter == HWND_BOTTOM) {
      sib.push_back(w);
    } else if (after && after->parent == w->parent && after != w) {
      auto it = std::find(sib.begin(), sib.end(), after);
      InsertAt(sib, static_cast<size_t>(it - sib.begin()) + 1, w);
    } else {
      InsertAt(sib, 0, w);
    }
    InvalidateWindowAll(w, true);
    // A window sent down uncovers the windows it was above.
    if (std::find(sib.begin(), sib.end(), w) - sib.begin() > oldIndex && Visible(w)) InvalidateScreenArea(OccupiedArea(w));
  }
  // Showing and hiding go through ShowWindow, so they get its messages and its activation rules.
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  if (!Alive(h)) return FALSE;
  if (!(flags & SWP_NOACTIVATE) && IsTopLevel(w) && Visible(w) && !(flags & SWP_HIDEWINDOW))
    ActivateWindow(w, WA_ACTIVE);
  if (!Alive(h)) return FALSE;
  // WM_WINDOWPOSCHANGED reports where the window ended up.
  pos.x = w->rect.left;
  pos.y = w->rect.top;
  SendMsg(w, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  if (Alive(h) && (moved || sized)) SendSizeMove(w, (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED);
  return TRUE;
}

// MoveWindow (USER)
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
  (void)repaint;   // the moved window is always repainted
  // MoveWindow never changes the z-order or the activation.
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// BringWindowToTop (USER): the window (its top-level window for a child) goes to the top of its siblings.
void BringWindowToTop(HWND hwnd)
{
  Window* w = W(hwnd);
  if (!w || w == S().desktop) return;
  auto& sib = w->parent->children;
  // A window already on top returns at once, so its owned windows are not raised again.
  if (!sib.empty() && sib.front() == w) return;
  Unlink(w);
  InsertAt(sib, 0, w);
  if (Visible(w)) InvalidateWindowAll(w, true);
  // Owned windows stay above their owner.
  if (IsTopLevel(w)) {
    std::vector<WORD> owned;
    for (Window* t : S().desktop->children)
      if (t->owner == w) owned.push_back(t->handle);
    // Each owned window is raised after its owner, so owned windows end up above it. The recursion
    // raises windows owned by those in turn.
    for (WORD o : owned) BringWindowToTop(HWND_FROM_WORD(o));
  }
}

void GetWindowRect(HWND hwnd, LPRECT rect)
{
  Window* w = W(hwnd);
  if (!rect) return;
  *rect = w ? ScreenRect(w) : RECT{};
}

void GetClientRect(HWND hwnd, LPRECT rect)
{
  Window* w = W(hwnd);
  if (!rect) return;
  if (!w) {
    *rect = RECT{};
    return;
  }
  // A client rectangle always starts at (0, 0).
  const RECT c = ClientInWindow(w);
  *rect = MakeRect(0, 0, Width(c), Height(c));
}

void ClientToScreen(HWND hwnd, LPPOINT point)
{
  Window* w = W(hwnd);
  if (!w || !point) return;
  const RECT c = ClientScreenRect(w);
  // Results are cut to 16 bits.
  point->x = static_cast<int16_t>(point->x + c.left);
  point->y = static_cast<int16_t>(point->y + c.top);
}

void ScreenToClient(HWND hwnd, LPPOINT point)
{
  Window* w = W(hwnd);
  if (!w || !point) return;
  const RECT c = ClientScreenRect(w);
  point->x = static_cast<int16_t>(point->x - c.left);
  point->y = static_cast<int16_t>(point->y - c.top);
}

void MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count)
{
  if (!points) return;
  for (UINT i = 0; i < count; ++i) {
    // A null source means the points are already in screen coordinates, and a null target leaves
    // them in screen coordinates.
    if (from) ClientToScreen(from, &points[i]);
    if (to) ScreenToClient(to, &points[i]);
  }
}
