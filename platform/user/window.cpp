// Windows: creation and destruction, and the window tree (parents, owners, z-order, the searches through
// it). Positions and show states are in winpos.cpp, activation and focus in winfocus.cpp, text and window
// words in windata.cpp.
#include <cstring>
#include <functional>

#include "wintree.h"
#include "user_menu.h"
#include "user_message.h"
#include "user_paint.h"
#include "user_rect.h"
#include "user_window.h"

namespace user {

// Appends w and then rotates it back to the requested place, so any index past the end (clamped to
// size - 1) just appends. For example, {a,b,c} with index 1 becomes {a,b,c,w} and then {a,w,b,c}.
void InsertAt(std::vector<Window*>& v, size_t index, Window* w)
{
  v.push_back(w);
  std::rotate(v.begin() + static_cast<std::ptrdiff_t>(std::min(index, v.size() - 1)), v.end() - 1, v.end());
}

// The front of children is the top of the z-order, since GW_CHILD, GW_HWNDFIRST and
// BringWindowToTop all use the front. So atTop puts w above its siblings, and otherwise w goes to
// the bottom.
void LinkChild(Window* parent, Window* w, bool atTop)
{
  if (atTop)
    InsertAt(parent->children, 0, w);
  else
    parent->children.push_back(w);
}

// Only takes w out of its parent's list; w->parent keeps pointing at the old parent, so callers
// must reassign it or destroy w.
void Unlink(Window* w)
{
  if (!w->parent) return;
  auto& c = w->parent->children;
  c.erase(std::remove(c.begin(), c.end(), w), c.end());
}

bool IsTopLevel(const Window* w) { return w && w->parent == S().desktop; }

// A window counts as shown only when every window up the parent chain has WS_VISIBLE.
bool Visible(const Window* w)
{
  for (; w; w = w->parent)
    if (!(w->style & WS_VISIBLE)) return false;
  return true;
}

// Climbs until the parent is the desktop. A window with no parent comes back as itself, and null
// gives null.
Window* TopLevelOf(Window* w)
{
  while (w && w->parent && w->parent != S().desktop) w = w->parent;
  return w;
}

// w counts as its own descendant, which lets the focus and capture checks below match the dying
// window itself.
bool IsDescendant(const Window* ancestor, const Window* w)
{
  for (; w; w = w->parent)
    if (w == ancestor) return true;
  return false;
}

// Any procedure reached by the messages below may destroy windows, so the handle is kept. Alive(h)
// is checked before w is touched again, and the destroying flag stops a second, nested destruction
// of the same window.
void DestroyWindowTree(Window* w)
{
  auto& s = S();
  if (w->destroying) return;
  w->destroying = true;
  const WORD h = w->handle;

  // Owned top-level windows go first.
  if (IsTopLevel(w)) {
    // Handles are collected first because each nested destruction unlinks a window from the
    // desktop's list being walked.
    std::vector<WORD> owned;
    for (Window* t : s.desktop->children)
      if (t->owner == w) owned.push_back(t->handle);
    for (WORD o : owned)
      if (Window* ow = W(HWND_FROM_WORD(o))) DestroyWindowTree(ow);
  }

  // Taken before anything is hidden, so the screen the window covered (for a minimized top-level
  // window, its icon title too) can be repainted.
  const bool wasVisible = Visible(w);
  const RECT area = OccupiedArea(w);
  // lParam carries the handle in the low word and the control id in the high word.
  if (!IsTopLevel(w) && w->parent && !(w->exStyle & WS_EX_NOPARENTNOTIFY))
    SendMsg(w->parent, WM_PARENTNOTIFY, WM_DESTROY, MAKELPARAM(h, w->id));
  if (!Alive(h)) return;

  if (wasVisible) {
    w->style &= ~WS_VISIBLE;
    InvalidateScreenArea(area);
  }
  // Capture and focus are cleared when they sit on w or anywhere inside it.
  if (s.capture && IsDescendant(w, s.capture)) s.capture = nullptr;
  if (s.focus && IsDescendant(w, s.focus)) {
    // The focus leaves the dying window: its parent gets it when it is a child, nobody otherwise.
    Window* next = (!IsTopLevel(w) && w->parent && !w->parent->destroying) ? w->parent : nullptr;
    if (next && TopLevelOf(next) == s.active) SetFocusTo(next); else SetFocusTo(nullptr);
  }
  // Activation moves on before WM_DESTROY. NextActivation passes over any window marked as
  // destroying.
  if (s.active == w) ActivateWindow(NextActivation(w), WA_ACTIVE);
  if (!Alive(h)) return;
  if (s.sysModal == w) s.sysModal = nullptr;

  // WM_DESTROY reaches this window before its children. Each child then runs the whole sequence,
  // so its WM_NCDESTROY arrives before this window's.
  SendMsg(w, WM_DESTROY, 0, 0);
  if (!Alive(h)) return;
  // Snapshotted as handles because each child's destruction removes it from w->children.
  std::vector<WORD> kids;
  for (Window* c : w->children) kids.push_back(c->handle);
  for (WORD k : kids)
    if (Window* c = W(HWND_FROM_WORD(k))) DestroyWindowTree(c);
  if (!Alive(h)) return;
  SendMsg(w, WM_NCDESTROY, 0, 0);
  if (!Alive(h)) return;

  // Timers, focus and capture records, menus, then the window itself.
  std::erase_if(s.timers, [w](const Timer& t) { return t.window == w; });
  // These are cleared again because the messages above may have set focus, activation or capture
  // back to w.
  if (s.focus == w) s.focus = nullptr;
  if (s.active == w) s.active = nullptr;
  if (s.capture == w) s.capture = nullptr;
  // Any top-level window still naming w as its owner is left with no owner, so no pointer to the
  // freed window remains.
  for (Window* t : s.desktop->children)
    if (t->owner == w) t->owner = nullptr;
  DestroyMenusOf(w);
  Unlink(w);
  // s.windows holds the unique_ptr that owns the Window, so erasing it frees w. Nothing may use w
  // after this line.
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
  // Only string class names are accepted; a name in integer-resource form fails.
  if (!className || IS_INTRESOURCE(className)) return nullptr;
  auto cls = FindClass(className, instance);
  if (!cls) return nullptr;
  Window* parentArg = W(parentHandle);
  // A child window needs a real parent, and the desktop does not count.
  if ((style & WS_CHILD) && (!parentArg || parentArg == s.desktop)) return nullptr;
  if (parentHandle && !parentArg) return nullptr;

  // Held by the unique_ptr until it moves into s.windows, so the early returns before that free
  // it.
  auto owned = std::make_unique<Window>();
  Window* w = owned.get();
  while (s.windows.count(s.nextHandle) || s.nextHandle < 0x20) ++s.nextHandle;
  w->handle = s.nextHandle++;
  w->cls = cls;
  w->proc = cls->proc;
  w->style = style;
  w->exStyle = exStyle;
  // Gives the dialog class this extended style, so FrameSize picks the dialog frame for it.
  if (style & DS_MODALFRAME && cls->name == "#32770") w->exStyle |= WS_EX_DLGMODALFRAME;
  w->text = windowName ? windowName : "";
  w->instance = instance;
  w->task = CurrentTask();
  // The extra bytes are sized from the class and zeroed. GetWindowLong and GetWindowWord bound
  // their indexes by this size.
  w->extra.assign(static_cast<size_t>(cls->wndExtra), 0);
  w->icon = cls->icon;

  if (style & WS_CHILD) {
    w->parent = parentArg;
    // For a child window the menu argument carries the control id, cut to 16 bits.
    w->id = static_cast<WORD>(reinterpret_cast<uintptr_t>(menu));
  } else {
    w->parent = s.desktop;
    // For a non-child window the parent argument becomes the owner, raised to its top-level
    // window, and the desktop is never an owner.
    w->owner = parentArg ? TopLevelOf(parentArg) : nullptr;
    if (w->owner == s.desktop) w->owner = nullptr;
    w->menu = menu;
    if (!menu && !cls->menuName.empty()) {
      const std::string& n = cls->menuName;
      // A class menu name "#123" loads resource number 123; any other name loads by name.
      w->menu = (n[0] == '#') ? LoadMenu(instance, MAKEINTRESOURCE(static_cast<WORD>(std::stoi(n.substr(1)))))
                              : LoadMenu(instance, n.c_str());
    }
    // Overlapped windows always have a caption.
    if (!(style & WS_POPUP)) w->style |= WS_CAPTION | WS_CLIPSIBLINGS;
  }

  // Default position and size of an overlapped window: cascaded, three quarters of the screen.
  const int screenW = s.desktop->rect.right;
  const int screenH = s.desktop->rect.bottom;
  // Only overlapped windows (neither child nor popup) get the cascade and the three-quarter size.
  if (!(style & (WS_CHILD | WS_POPUP))) {
    // Compared as 16-bit values, so CW_USEDEFAULT matches in its 16-bit form.
    if (static_cast<int16_t>(x) == CW_USEDEFAULT) {
      int n = 0;
      for (Window* t : s.desktop->children)
        if (!(t->style & WS_POPUP)) ++n;
      // n counts the non-popup top-level windows already there; this window is not linked yet.
      // Offsets step by 20 and wrap after 8, so with 9 such windows, n % 8 = 1 puts it at (20,
      // 20).
      x = y = 20 * (n % 8);
    }
    if (static_cast<int16_t>(width) == CW_USEDEFAULT) {
      // For example, a 640 x 480 screen gives a 480 x 360 window.
      width = screenW * 3 / 4;
      height = screenH * 3 / 4;
    }
  } else {
    if (static_cast<int16_t>(x) == CW_USEDEFAULT) x = y = 0;
    if (static_cast<int16_t>(width) == CW_USEDEFAULT) width = height = 0;
  }
  // A negative width or height becomes zero.
  w->rect = MakeRect(x, y, x + std::max(0, width), y + std::max(0, height));
  // normalRect is the rectangle ShowWindow restores from a minimized or maximized state.
  w->normalRect = w->rect;

  // Top-level windows start above their siblings, and child windows start below theirs.
  LinkChild(w->parent, w, IsTopLevel(w));
  const WORD h = w->handle;
  // From here on, W(h) finds the window, and the local unique_ptr no longer owns it.
  s.windows.emplace(h, std::move(owned));

  // Coordinates are cut to 16 bits. The style includes any caption bits added above. hMenu is the
  // argument, not a class menu loaded here.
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

  // The creation messages run on a hidden window. The held-back bit is applied through ShowWindow
  // at the end.
  const DWORD visibleBit = w->style & WS_VISIBLE;
  w->style &= ~WS_VISIBLE;
  // The creation messages in their order. Any procedure may destroy the window on the way, so after each
  // the window must still exist; a refusal (WM_NCCREATE answering 0, WM_CREATE answering -1) destroys it.
  enum class Answer { Go, Refused };
  const std::function<Answer()> creation[] = {
      [&] {
        // Sent only for thick-frame or overlapped windows, with the maximum size and the tracking
        // size set to the screen.
        if ((w->style & WS_THICKFRAME) || !(w->style & (WS_POPUP | WS_CHILD))) {
          MINMAXINFO mmi{};
          mmi.ptMaxSize = POINT{static_cast<int16_t>(screenW), static_cast<int16_t>(screenH)};
          mmi.ptMaxTrackSize = mmi.ptMaxSize;
          SendMsg(w, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
        }
        return Answer::Go;
      },
      [&] { return SendMsg(w, WM_NCCREATE, 0, csParam) ? Answer::Go : Answer::Refused; },
      [&] {
        SendMsg(w, WM_NCCALCSIZE, 0, 0);
        return Answer::Go;
      },
      [&] {
        // Set just before WM_CREATE, so the flag is already on while WM_CREATE is handled.
        w->created = true;
        return SendMsg(w, WM_CREATE, 0, csParam) == -1 ? Answer::Refused : Answer::Go;
      },
      [&] {
        // The first WM_SIZE and WM_MOVE come after WM_CREATE succeeds.
        SendSizeMove(w, SIZE_RESTORED);
        return Answer::Go;
      },
      [&] {
        if ((w->style & WS_CHILD) && !(w->exStyle & WS_EX_NOPARENTNOTIFY))
          SendMsg(w->parent, WM_PARENTNOTIFY, WM_CREATE, MAKELPARAM(h, w->id));
        return Answer::Go;
      },
  };
  // If a step leaves the window dead, creation returns null. If a step refuses, the half-built
  // window goes through the full destruction sequence first.
  for (const auto& send : creation) {
    const Answer answer = send();
    if (!Alive(h)) return nullptr;
    if (answer == Answer::Refused) {
      DestroyWindowTree(w);
      return nullptr;
    }
  }
  // The show state comes from the style as passed in. A child uses SW_SHOWNA so that showing it
  // never activates.
  if (visibleBit) {
    if (style & WS_MINIMIZE)
      ShowWindow(H(w), SW_SHOWMINIMIZED);
    else if (style & WS_MAXIMIZE)
      ShowWindow(H(w), SW_SHOWMAXIMIZED);
    else
      ShowWindow(H(w), (style & WS_CHILD) ? SW_SHOWNA : SW_SHOW);
  }
  // ShowWindow sends messages that may destroy the window.
  return Alive(h) ? H(w) : nullptr;
}

// DestroyWindow (USER): WM_DESTROY to the window, then its children; WM_NCDESTROY to the children, then
// the window. Owned windows are destroyed before their owner.
BOOL DestroyWindow(HWND hwnd)
{
  Window* w = W(hwnd);
  // The desktop cannot be destroyed.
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

BOOL IsChild(HWND parent, HWND hwnd)
{
  Window* p = W(parent);
  Window* w = W(hwnd);
  if (!p || !w || p == w) return FALSE;
  // Ancestors are compared up to and including the first one without WS_CHILD; the walk never goes
  // past it.
  for (Window* a = w->parent; a && (a->style & WS_CHILD || a->parent); a = a->parent) {
    if (a == p) return TRUE;
    if (!(a->style & WS_CHILD)) break;
  }
  return w->parent == p && (w->style & WS_CHILD) ? TRUE : FALSE;
}

// GetParent (USER): the parent of a child, the owner of a top-level window.
HWND GetParent(HWND hwnd)
{
  Window* w = W(hwnd);
  if (!w) return nullptr;
  // A child reports its parent, and a non-child window reports its owner, which may be null.
  if (w->style & WS_CHILD) return H(w->parent);
  return H(w->owner);
}

HWND SetParent(HWND child, HWND newParent)
{
  Window* w = W(child);
  Window* p = newParent ? W(newParent) : S().desktop;
  // A null new parent means the desktop. Moving w under itself or one of its own descendants is
  // refused, which keeps the tree free of cycles.
  if (!w || !p || IsDescendant(w, p)) return nullptr;
  Window* old = w->parent;
  const bool vis = Visible(w);
  const RECT before = ScreenRect(w);
  Unlink(w);
  w->parent = p;
  LinkChild(p, w, true);
  // w->rect stays relative to the new parent's client area, so the old screen place and the new
  // window are both repainted. The style, including WS_CHILD, is left as it was.
  if (vis) InvalidateScreenArea(before);
  if (vis) InvalidateWindowAll(w, true);
  return H(old);
}

// GetWindow (USER)
HWND GetWindow(HWND hwnd, UINT cmd)
{
  Window* w = W(hwnd);
  if (!w) return nullptr;
  // GW_CHILD gives the topmost child.
  if (cmd == GW_CHILD) return w->children.empty() ? nullptr : H(w->children.front());
  if (cmd == GW_OWNER) return H(w->owner);
  // A window with no parent has no sibling list, so the sibling commands give null.
  if (!w->parent) return nullptr;
  auto& sib = w->parent->children;
  auto it = std::find(sib.begin(), sib.end(), w);
  switch (cmd) {
  case GW_HWNDFIRST: return H(sib.front());
  case GW_HWNDLAST: return H(sib.back());
  // Next means one step lower in the z-order, and previous one step higher.
  case GW_HWNDNEXT: return (it == sib.end() || it + 1 == sib.end()) ? nullptr : H(*(it + 1));
  case GW_HWNDPREV: return (it == sib.begin() || it == sib.end()) ? nullptr : H(*(it - 1));
  default: return nullptr;
  }
}

HWND GetDesktopWindow() { return H(S().desktop); }

HWND GetTopWindow(HWND hwnd)
{
  // A null handle asks for the desktop's topmost top-level window.
  Window* w = hwnd ? W(hwnd) : S().desktop;
  if (!w || w->children.empty()) return nullptr;
  return H(w->children.front());
}

HWND GetNextWindow(HWND hwnd, UINT cmd) { return GetWindow(hwnd, cmd); }

// FindWindow (USER): a top-level window by class and caption (either may be null).
HWND FindWindow(LPCSTR className, LPCSTR windowName)
{
  for (Window* t : S().desktop->children) {
    // A class name in integer-resource form is not used as a filter. Otherwise the class must
    // resolve for the window's instance and match its name case-insensitively, while the caption
    // must match exactly.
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
  // The list is snapshotted, so windows destroyed during the callbacks are skipped and windows
  // created during them are not visited. A callback answering 0 stops the walk with FALSE.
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
  // Depth-first: each child is followed by all of its descendants, topmost first.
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
    // At each level the topmost visible child whose window rectangle holds the point wins. The
    // descent goes on only while the point lies in that window's client area, so a point on a
    // frame or caption gives that window.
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
  // pt is in the parent's client coordinates. Hidden children count, the topmost match wins, and
  // the parent comes back when no child holds the point.
  POINT s = pt;
  ClientToScreen(parent, &s);
  if (!Contains(ScreenRect(p), s.x, s.y)) return nullptr;
  for (Window* c : p->children)
    if (Contains(ScreenRect(c), s.x, s.y)) return H(c);
  return parent;
}
