// Windows: creation and destruction, the window tree and z-order, show states, positions, text and the
// window words.
#include <cstring>

#include "user_internal.h"

namespace user {

namespace {

// Window procedures handed out as 32-bit values by GetWindowLong(GWL_WNDPROC): a LONG cannot hold a host
// pointer, so the procedure travels as a cookie that SetWindowLong and CallWindowProc turn back.
constexpr uint32_t kProcCookieBase = 0x7FFE0000;
std::vector<WNDPROC>& ProcTable()
{
  static std::vector<WNDPROC> table;
  return table;
}

bool Alive(WORD handle) { return S().windows.count(handle) != 0; }

int FrameSize(const Window* w)
{
  if (w->style & WS_THICKFRAME) return GetSystemMetrics(SM_CXFRAME);
  if ((w->exStyle & WS_EX_DLGMODALFRAME) || (w->style & WS_CAPTION) == WS_DLGFRAME)
    return GetSystemMetrics(SM_CXDLGFRAME);
  if (w->style & WS_BORDER) return GetSystemMetrics(SM_CXBORDER);
  return 0;
}

// Inserts at a position by appending and rotating (vector::insert trips a false null warning of GCC).
void InsertAt(std::vector<Window*>& v, size_t index, Window* w)
{
  v.push_back(w);
  std::rotate(v.begin() + static_cast<std::ptrdiff_t>(std::min(index, v.size() - 1)), v.end() - 1, v.end());
}

void LinkChild(Window* parent, Window* w, bool atTop)
{
  if (atTop)
    InsertAt(parent->children, 0, w);
  else
    parent->children.push_back(w);
}

void Unlink(Window* w)
{
  if (!w->parent) return;
  auto& c = w->parent->children;
  c.erase(std::remove(c.begin(), c.end(), w), c.end());
}

RECT IconSlotRect(int slot)
{
  const int spacing = GetSystemMetrics(SM_CXICONSPACING);
  const int screenH = S().desktop->rect.bottom;
  const int x = slot * spacing + (spacing - GetSystemMetrics(SM_CXICON)) / 2;
  const int y = screenH - GetSystemMetrics(SM_CYICON) - 30;
  return MakeRect(x, y, x + GetSystemMetrics(SM_CXICON), y + GetSystemMetrics(SM_CYICON));
}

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

// The screen area a window covers: its rectangle, and for an icon the title below it (drawn on the desktop).
RECT OccupiedArea(const Window* w)
{
  const RECT r = ScreenRect(w);
  if (!IsTopLevel(w) || !(w->style & WS_MINIMIZE)) return r;
  return Union(r, MakeRect(w->rect.left - 20, w->rect.bottom, w->rect.right + 20, w->rect.bottom + 30));
}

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

}  // namespace

bool IsTopLevel(const Window* w) { return w && w->parent == S().desktop; }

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

bool Visible(const Window* w)
{
  for (; w; w = w->parent)
    if (!(w->style & WS_VISIBLE)) return false;
  return true;
}

Window* TopLevelOf(Window* w)
{
  while (w && w->parent && w->parent != S().desktop) w = w->parent;
  return w;
}

bool IsDescendant(const Window* ancestor, const Window* w)
{
  for (; w; w = w->parent)
    if (w == ancestor) return true;
  return false;
}

RECT ClientInWindow(const Window* w)
{
  const int f = FrameSize(w);
  int top = f;
  if ((w->style & WS_CAPTION) == WS_CAPTION) top += GetSystemMetrics(SM_CYCAPTION) - 1;
  if (IsTopLevel(w) && w->menu && !(w->style & WS_MINIMIZE)) top += MenuBarHeight(w);
  int right = Width(w->rect) - f;
  int bottom = Height(w->rect) - f;
  if (w->style & WS_VSCROLL) right -= GetSystemMetrics(SM_CXVSCROLL) - (f > 0 ? 1 : 0);
  if (w->style & WS_HSCROLL) bottom -= GetSystemMetrics(SM_CYHSCROLL) - (f > 0 ? 1 : 0);
  if (w->style & WS_MINIMIZE) return MakeRect(0, 0, Width(w->rect), Height(w->rect));
  return MakeRect(f, top, std::max(f, right), std::max(top, bottom));
}

RECT ScreenRect(const Window* w)
{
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

void DestroyWindowTree(Window* w)
{
  auto& s = S();
  if (w->destroying) return;
  w->destroying = true;
  const WORD h = w->handle;

  // Owned top-level windows go first.
  if (IsTopLevel(w)) {
    std::vector<WORD> owned;
    for (Window* t : s.desktop->children)
      if (t->owner == w) owned.push_back(t->handle);
    for (WORD o : owned)
      if (Window* ow = W(HWND_FROM_WORD(o))) DestroyWindowTree(ow);
  }

  const bool wasVisible = Visible(w);
  const RECT area = OccupiedArea(w);
  if (!IsTopLevel(w) && w->parent && !(w->exStyle & WS_EX_NOPARENTNOTIFY))
    SendMsg(w->parent, WM_PARENTNOTIFY, WM_DESTROY, MAKELPARAM(h, w->id));
  if (!Alive(h)) return;

  if (wasVisible) {
    w->style &= ~WS_VISIBLE;
    InvalidateScreenArea(area);
  }
  if (s.capture && IsDescendant(w, s.capture)) s.capture = nullptr;
  if (s.focus && IsDescendant(w, s.focus)) {
    // The focus leaves the dying window: its parent gets it when it is a child, nobody otherwise.
    Window* next = (!IsTopLevel(w) && w->parent && !w->parent->destroying) ? w->parent : nullptr;
    if (next && TopLevelOf(next) == s.active) SetFocusTo(next); else SetFocusTo(nullptr);
  }
  if (s.active == w) ActivateWindow(NextActivation(w), WA_ACTIVE);
  if (!Alive(h)) return;
  if (s.sysModal == w) s.sysModal = nullptr;

  SendMsg(w, WM_DESTROY, 0, 0);
  if (!Alive(h)) return;
  std::vector<WORD> kids;
  for (Window* c : w->children) kids.push_back(c->handle);
  for (WORD k : kids)
    if (Window* c = W(HWND_FROM_WORD(k))) DestroyWindowTree(c);
  if (!Alive(h)) return;
  SendMsg(w, WM_NCDESTROY, 0, 0);
  if (!Alive(h)) return;

  // Timers, focus and capture records, menus, then the window itself.
  std::erase_if(s.timers, [w](const Timer& t) { return t.window == w; });
  if (s.focus == w) s.focus = nullptr;
  if (s.active == w) s.active = nullptr;
  if (s.capture == w) s.capture = nullptr;
  for (Window* t : s.desktop->children)
    if (t->owner == w) t->owner = nullptr;
  DestroyMenusOf(w);
  Unlink(w);
  s.windows.erase(h);
}

}  // namespace user

using namespace user;

// CreateWindow (USER)
HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height,
                  HWND parent, HMENU menu, HINSTANCE instance, void* param)
{
  return CreateWindowEx(0, className, windowName, style, x, y, width, height, parent, menu, instance, param);
}

// CreateWindowEx (USER)
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parentHandle, HMENU menu, HINSTANCE instance, void* param)
{
  auto& s = S();
  if (!className || IS_INTRESOURCE(className)) return nullptr;
  auto cls = FindClass(className, instance);
  if (!cls) return nullptr;
  Window* parentArg = W(parentHandle);
  if ((style & WS_CHILD) && (!parentArg || parentArg == s.desktop)) return nullptr;
  if (parentHandle && !parentArg) return nullptr;

  auto owned = std::make_unique<Window>();
  Window* w = owned.get();
  while (s.windows.count(s.nextHandle) || s.nextHandle < 0x20) ++s.nextHandle;
  w->handle = s.nextHandle++;
  w->cls = cls;
  w->proc = cls->proc;
  w->style = style;
  w->exStyle = exStyle;
  if (style & DS_MODALFRAME && cls->name == "#32770") w->exStyle |= WS_EX_DLGMODALFRAME;
  w->text = windowName ? windowName : "";
  w->instance = instance;
  w->task = CurrentTask();
  w->extra.assign(static_cast<size_t>(cls->wndExtra), 0);
  w->icon = cls->icon;

  if (style & WS_CHILD) {
    w->parent = parentArg;
    w->id = static_cast<WORD>(reinterpret_cast<uintptr_t>(menu));
  } else {
    w->parent = s.desktop;
    w->owner = parentArg ? TopLevelOf(parentArg) : nullptr;
    if (w->owner == s.desktop) w->owner = nullptr;
    w->menu = menu;
    if (!menu && !cls->menuName.empty()) {
      const std::string& n = cls->menuName;
      w->menu = (n[0] == '#') ? LoadMenu(instance, MAKEINTRESOURCE(static_cast<WORD>(std::stoi(n.substr(1)))))
                              : LoadMenu(instance, n.c_str());
    }
    // Overlapped windows always have a caption.
    if (!(style & WS_POPUP)) w->style |= WS_CAPTION | WS_CLIPSIBLINGS;
  }

  // Default position and size of an overlapped window: cascaded, three quarters of the screen.
  const int screenW = s.desktop->rect.right;
  const int screenH = s.desktop->rect.bottom;
  if (!(style & (WS_CHILD | WS_POPUP))) {
    if (static_cast<int16_t>(x) == CW_USEDEFAULT) {
      int n = 0;
      for (Window* t : s.desktop->children)
        if (!(t->style & WS_POPUP)) ++n;
      x = y = 20 * (n % 8);
    }
    if (static_cast<int16_t>(width) == CW_USEDEFAULT) {
      width = screenW * 3 / 4;
      height = screenH * 3 / 4;
    }
  } else {
    if (static_cast<int16_t>(x) == CW_USEDEFAULT) x = y = 0;
    if (static_cast<int16_t>(width) == CW_USEDEFAULT) width = height = 0;
  }
  w->rect = MakeRect(x, y, x + std::max(0, width), y + std::max(0, height));
  w->normalRect = w->rect;

  LinkChild(w->parent, w, IsTopLevel(w));
  const WORD h = w->handle;
  s.windows.emplace(h, std::move(owned));

  CREATESTRUCT cs{};
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menu;
  cs.hwndParent = parentHandle;
  cs.x = static_cast<int16_t>(x);
  cs.y = static_cast<int16_t>(y);
  cs.cx = static_cast<int16_t>(width);
  cs.cy = static_cast<int16_t>(height);
  cs.style = static_cast<LONG>(w->style);
  cs.lpszName = windowName;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;
  const LPARAM csParam = reinterpret_cast<LPARAM>(&cs);

  const DWORD visibleBit = w->style & WS_VISIBLE;
  w->style &= ~WS_VISIBLE;
  auto fail = [&]() -> HWND {
    if (Window* dead = W(HWND_FROM_WORD(h))) DestroyWindowTree(dead);
    return nullptr;
  };
  if ((w->style & WS_THICKFRAME) || !(w->style & (WS_POPUP | WS_CHILD))) {
    MINMAXINFO mmi{};
    mmi.ptMaxSize = POINT{static_cast<int16_t>(screenW), static_cast<int16_t>(screenH)};
    mmi.ptMaxTrackSize = mmi.ptMaxSize;
    SendMsg(w, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    if (!Alive(h)) return nullptr;
  }
  if (!SendMsg(w, WM_NCCREATE, 0, csParam)) return fail();
  if (!Alive(h)) return nullptr;
  SendMsg(w, WM_NCCALCSIZE, 0, 0);
  if (!Alive(h)) return nullptr;
  w->created = true;
  if (SendMsg(w, WM_CREATE, 0, csParam) == -1) return fail();
  if (!Alive(h)) return nullptr;
  SendSizeMove(w, SIZE_RESTORED);
  if (!Alive(h)) return nullptr;
  if ((w->style & WS_CHILD) && !(w->exStyle & WS_EX_NOPARENTNOTIFY)) {
    SendMsg(w->parent, WM_PARENTNOTIFY, WM_CREATE, MAKELPARAM(h, w->id));
    if (!Alive(h)) return nullptr;
  }
  if (visibleBit) {
    if (style & WS_MINIMIZE)
      ShowWindow(H(w), SW_SHOWMINIMIZED);
    else if (style & WS_MAXIMIZE)
      ShowWindow(H(w), SW_SHOWMAXIMIZED);
    else
      ShowWindow(H(w), (style & WS_CHILD) ? SW_SHOWNA : SW_SHOW);
  }
  return Alive(h) ? H(w) : nullptr;
}

// DestroyWindow (USER): WM_DESTROY to the window, then its children; WM_NCDESTROY to the children, then
// the window. Owned windows are destroyed before their owner.
BOOL DestroyWindow(HWND hwnd)
{
  Window* w = W(hwnd);
  if (!w || w == S().desktop) return FALSE;
  DestroyWindowTree(w);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return W(hwnd) ? TRUE : FALSE; }

BOOL IsWindowVisible(HWND hwnd)
{
  Window* w = W(hwnd);
  return w && Visible(w) ? TRUE : FALSE;
}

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

BOOL IsChild(HWND parent, HWND hwnd)
{
  Window* p = W(parent);
  Window* w = W(hwnd);
  if (!p || !w || p == w) return FALSE;
  for (Window* a = w->parent; a && (a->style & WS_CHILD || a->parent); a = a->parent) {
    if (a == p) return TRUE;
    if (!(a->style & WS_CHILD)) break;
  }
  return w->parent == p && (w->style & WS_CHILD) ? TRUE : FALSE;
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
  const RECT before = OccupiedArea(w);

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
    if (!wasVisible) return FALSE;
    if (!showBit(false)) return wasVisible;
    if (s.focus && IsDescendant(w, s.focus)) SetFocusTo(top ? nullptr : w->parent);
    if (top && s.active == w) ActivateWindow(NextActivation(w), WA_ACTIVE);
    return wasVisible;
  }
  case SW_SHOWMINIMIZED:
  case SW_MINIMIZE:
  case SW_SHOWMINNOACTIVE: {
    if (!(w->style & WS_MINIMIZE)) {
      w->normalRect = w->rect;
      const int slot = FreeIconSlot(w);
      w->style |= WS_MINIMIZE;
      w->style &= ~WS_MAXIMIZE;
      w->rect = top ? IconSlotRect(slot) : MakeRect(w->rect.left, w->rect.top, w->rect.left + 32, w->rect.top + 32);
      // What the window covered is uncovered now, and the icon's title is drawn on the desktop.
      if (wasVisible) InvalidateScreenArea(before);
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
      if (cmdShow == SW_SHOWMINIMIZED)
        ActivateWindow(w, WA_ACTIVE);
      else if (s.active == w)
        ActivateWindow(NextActivation(w), WA_ACTIVE);
    }
    return wasVisible;
  }
  case SW_SHOWMAXIMIZED: {
    if (!(w->style & WS_MAXIMIZE)) {
      if (!(w->style & WS_MINIMIZE)) w->normalRect = w->rect;
      w->style |= WS_MAXIMIZE;
      w->style &= ~WS_MINIMIZE;
      const int f = (w->style & WS_THICKFRAME) ? GetSystemMetrics(SM_CXFRAME) : 0;
      const RECT screen = s.desktop->rect;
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
    if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) w->normalRect = next;
    // Painted after the move: the part of the old place the window left is uncovered now.
    if (Visible(w)) InvalidateScreenArea(before);
    InvalidateWindowAll(w, true);
  }
  if (!(flags & SWP_NOZORDER)) {
    auto& sib = w->parent->children;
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
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  if (!Alive(h)) return FALSE;
  if (!(flags & SWP_NOACTIVATE) && IsTopLevel(w) && Visible(w) && !(flags & SWP_HIDEWINDOW))
    ActivateWindow(w, WA_ACTIVE);
  if (!Alive(h)) return FALSE;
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
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// BringWindowToTop (USER): the window (its top-level window for a child) goes to the top of its siblings.
void BringWindowToTop(HWND hwnd)
{
  Window* w = W(hwnd);
  if (!w || w == S().desktop) return;
  auto& sib = w->parent->children;
  if (!sib.empty() && sib.front() == w) return;
  Unlink(w);
  InsertAt(sib, 0, w);
  if (Visible(w)) InvalidateWindowAll(w, true);
  // Owned windows stay above their owner.
  if (IsTopLevel(w)) {
    std::vector<WORD> owned;
    for (Window* t : S().desktop->children)
      if (t->owner == w) owned.push_back(t->handle);
    for (WORD o : owned) BringWindowToTop(HWND_FROM_WORD(o));
  }
}

// GetParent (USER): the parent of a child, the owner of a top-level window.
HWND GetParent(HWND hwnd)
{
  Window* w = W(hwnd);
  if (!w) return nullptr;
  if (w->style & WS_CHILD) return H(w->parent);
  return H(w->owner);
}

HWND SetParent(HWND child, HWND newParent)
{
  Window* w = W(child);
  Window* p = newParent ? W(newParent) : S().desktop;
  if (!w || !p || IsDescendant(w, p)) return nullptr;
  Window* old = w->parent;
  const bool vis = Visible(w);
  const RECT before = ScreenRect(w);
  Unlink(w);
  w->parent = p;
  LinkChild(p, w, true);
  if (vis) InvalidateScreenArea(before);
  if (vis) InvalidateWindowAll(w, true);
  return H(old);
}

// GetWindow (USER)
HWND GetWindow(HWND hwnd, UINT cmd)
{
  Window* w = W(hwnd);
  if (!w) return nullptr;
  if (cmd == GW_CHILD) return w->children.empty() ? nullptr : H(w->children.front());
  if (cmd == GW_OWNER) return H(w->owner);
  if (!w->parent) return nullptr;
  auto& sib = w->parent->children;
  auto it = std::find(sib.begin(), sib.end(), w);
  switch (cmd) {
  case GW_HWNDFIRST: return H(sib.front());
  case GW_HWNDLAST: return H(sib.back());
  case GW_HWNDNEXT: return (it == sib.end() || it + 1 == sib.end()) ? nullptr : H(*(it + 1));
  case GW_HWNDPREV: return (it == sib.begin() || it == sib.end()) ? nullptr : H(*(it - 1));
  default: return nullptr;
  }
}

HWND GetDesktopWindow() { return H(S().desktop); }

HWND GetTopWindow(HWND hwnd)
{
  Window* w = hwnd ? W(hwnd) : S().desktop;
  if (!w || w->children.empty()) return nullptr;
  return H(w->children.front());
}

HWND GetNextWindow(HWND hwnd, UINT cmd) { return GetWindow(hwnd, cmd); }

// FindWindow (USER): a top-level window by class and caption (either may be null).
HWND FindWindow(LPCSTR className, LPCSTR windowName)
{
  for (Window* t : S().desktop->children) {
    if (className && !IS_INTRESOURCE(className) && !FindClass(className, t->instance)) continue;
    if (className && !IS_INTRESOURCE(className) && lstrcmpi(t->cls->name.c_str(), className) != 0) continue;
    if (windowName && t->text != windowName) continue;
    return H(t);
  }
  return nullptr;
}

BOOL EnumWindows(WNDENUMPROC enumFunc, LPARAM lParam)
{
  if (!enumFunc) return FALSE;
  std::vector<WORD> hs;
  for (Window* t : S().desktop->children) hs.push_back(t->handle);
  for (WORD h : hs)
    if (W(HWND_FROM_WORD(h)) && !enumFunc(HWND_FROM_WORD(h), lParam)) return FALSE;
  return TRUE;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC enumFunc, LPARAM lParam)
{
  Window* p = W(parent);
  if (!p || !enumFunc) return FALSE;
  std::vector<WORD> hs;
  std::function<void(Window*)> walk = [&](Window* w) {
    for (Window* c : w->children) {
      hs.push_back(c->handle);
      walk(c);
    }
  };
  walk(p);
  for (WORD h : hs)
    if (W(HWND_FROM_WORD(h)) && !enumFunc(HWND_FROM_WORD(h), lParam)) return FALSE;
  return TRUE;
}

// WindowFromPoint (USER): the deepest visible window under a screen point, disabled children included.
HWND WindowFromPoint(POINT pt)
{
  Window* w = S().desktop;
  for (;;) {
    Window* hit = nullptr;
    for (Window* c : w->children) {
      if (!(c->style & WS_VISIBLE)) continue;
      if (Contains(ScreenRect(c), pt.x, pt.y)) {
        hit = c;
        break;
      }
    }
    if (!hit) break;
    w = hit;
    if (!Contains(ClientScreenRect(w), pt.x, pt.y)) break;
  }
  return w == S().desktop ? H(w) : H(w);
}

HWND ChildWindowFromPoint(HWND parent, POINT pt)
{
  Window* p = W(parent);
  if (!p) return nullptr;
  POINT s = pt;
  ClientToScreen(parent, &s);
  if (!Contains(ScreenRect(p), s.x, s.y)) return nullptr;
  for (Window* c : p->children)
    if (Contains(ScreenRect(c), s.x, s.y)) return H(c);
  return parent;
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
  const RECT c = ClientInWindow(w);
  *rect = MakeRect(0, 0, Width(c), Height(c));
}

void ClientToScreen(HWND hwnd, LPPOINT point)
{
  Window* w = W(hwnd);
  if (!w || !point) return;
  const RECT c = ClientScreenRect(w);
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
    if (from) ClientToScreen(from, &points[i]);
    if (to) ScreenToClient(to, &points[i]);
  }
}

// SetWindowText (USER): WM_SETTEXT to the window.
void SetWindowText(HWND hwnd, LPCSTR text)
{
  if (Window* w = W(hwnd)) SendMsg(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

// GetWindowText (USER): WM_GETTEXT; at most maxCount - 1 characters and the terminator.
int GetWindowText(HWND hwnd, LPSTR buffer, int maxCount)
{
  Window* w = W(hwnd);
  if (!buffer || maxCount <= 0) return 0;
  buffer[0] = '\0';
  if (!w) return 0;
  return static_cast<int>(SendMsg(w, WM_GETTEXT, static_cast<WPARAM>(std::min(maxCount, 0xFFFF)),
                                  reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd)
{
  Window* w = W(hwnd);
  return w ? static_cast<int>(SendMsg(w, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

namespace user {
WNDPROC ProcFromCookie(LPARAM value)
{
  const auto v = static_cast<uint32_t>(value);
  if (v >= kProcCookieBase && v < kProcCookieBase + ProcTable().size()) return ProcTable()[v - kProcCookieBase];
  return reinterpret_cast<WNDPROC>(value);
}

LONG CookieFromProc(WNDPROC proc)
{
  if (!proc) return 0;
  auto& t = ProcTable();
  auto it = std::find(t.begin(), t.end(), proc);
  if (it == t.end()) {
    t.push_back(proc);
    it = t.end() - 1;
  }
  return static_cast<LONG>(kProcCookieBase + static_cast<uint32_t>(it - t.begin()));
}
}  // namespace user

// GetWindowLong (USER)
LONG GetWindowLong(HWND hwnd, int index)
{
  Window* w = W(hwnd);
  if (!w) return 0;
  switch (index) {
  case GWL_STYLE: return static_cast<LONG>(w->style);
  case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
  case GWL_WNDPROC: return CookieFromProc(w->proc);
  default: break;
  }
  if (index >= 0 && static_cast<size_t>(index) + 4 <= w->extra.size()) {
    auto pit = w->ptrExtra.find(index);
    if (pit != w->ptrExtra.end()) return static_cast<LONG>(pit->second);
    uint32_t v = 0;
    std::memcpy(&v, &w->extra[static_cast<size_t>(index)], 4);
    return static_cast<LONG>(v);
  }
  return 0;
}

// SetWindowLong (USER): GWL_WNDPROC takes what GetWindowLong gave (subclassing) or a procedure pointer.
LONG SetWindowLong(HWND hwnd, int index, LONG value)
{
  Window* w = W(hwnd);
  if (!w) return 0;
  const LONG old = GetWindowLong(hwnd, index);
  switch (index) {
  case GWL_STYLE: w->style = static_cast<DWORD>(value); InvalidateWindowAll(w, false); return old;
  case GWL_EXSTYLE: w->exStyle = static_cast<DWORD>(value); return old;
  case GWL_WNDPROC: w->proc = ProcFromCookie(value); return old;
  default: break;
  }
  if (index >= 0 && static_cast<size_t>(index) + 4 <= w->extra.size()) {
    w->ptrExtra.erase(index);
    const auto v = static_cast<uint32_t>(value);
    std::memcpy(&w->extra[static_cast<size_t>(index)], &v, 4);
  }
  return old;
}

LPARAM GetWindowLongPtr(HWND hwnd, int index)
{
  Window* w = W(hwnd);
  if (!w) return 0;
  if (index == GWL_WNDPROC) return reinterpret_cast<LPARAM>(w->proc);
  if (index >= 0) {
    auto it = w->ptrExtra.find(index);
    if (it != w->ptrExtra.end()) return it->second;
  }
  return GetWindowLong(hwnd, index);
}

LPARAM SetWindowLongPtr(HWND hwnd, int index, LPARAM value)
{
  Window* w = W(hwnd);
  if (!w) return 0;
  const LPARAM old = GetWindowLongPtr(hwnd, index);
  if (index == GWL_WNDPROC) {
    w->proc = ProcFromCookie(value);
    return old;
  }
  if (index >= 0 && static_cast<size_t>(index) + 4 <= w->extra.size()) {
    w->ptrExtra[index] = value;
    return old;
  }
  SetWindowLong(hwnd, index, static_cast<LONG>(value));
  return old;
}

// GetWindowWord (USER): GWW_ID, GWW_HWNDPARENT, GWW_HINSTANCE and the extra bytes.
WORD GetWindowWord(HWND hwnd, int index)
{
  Window* w = W(hwnd);
  if (!w) return 0;
  switch (index) {
  case GWW_ID: return w->id;
  case GWW_HWNDPARENT: return WORD_FROM_HWND(GetParent(hwnd));
  case GWW_HINSTANCE: return static_cast<WORD>(reinterpret_cast<uintptr_t>(w->instance));
  default: break;
  }
  if (index >= 0 && static_cast<size_t>(index) + 2 <= w->extra.size())
    return static_cast<WORD>(w->extra[static_cast<size_t>(index)] | (w->extra[static_cast<size_t>(index) + 1] << 8));
  return 0;
}

WORD SetWindowWord(HWND hwnd, int index, WORD value)
{
  Window* w = W(hwnd);
  if (!w) return 0;
  const WORD old = GetWindowWord(hwnd, index);
  if (index == GWW_ID) {
    w->id = value;
  } else if (index >= 0 && static_cast<size_t>(index) + 2 <= w->extra.size()) {
    w->extra[static_cast<size_t>(index)] = LOBYTE(value);
    w->extra[static_cast<size_t>(index) + 1] = HIBYTE(value);
  }
  return old;
}

HINSTANCE GetWindowInstance(HWND hwnd)
{
  Window* w = W(hwnd);
  return w ? w->instance : nullptr;
}

HTASK GetWindowTask(HWND hwnd)
{
  Window* w = W(hwnd);
  if (!w) return nullptr;
  return w->task ? reinterpret_cast<HTASK>(static_cast<uintptr_t>(w->task->kernelId)) : nullptr;
}

// CallWindowProc (USER): also takes the 32-bit values GetWindowLong(GWL_WNDPROC) hands out.
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  WNDPROC real = ProcFromCookie(reinterpret_cast<LPARAM>(proc));
  if (!real) return 0;
  return real(hwnd, message, wParam, lParam);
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
