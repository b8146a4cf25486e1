// Menus: menus from MENU templates, the menu functions, the menu bar and dropped popups, the system
// menu, and the menu loop driven by keyboard (Alt, F10, arrows, Enter, Esc, mnemonics) and mouse.
#include <cstring>

#include "plat/module.h"
#include "user_internal.h"

namespace user {

LRESULT MenuPopupProc(HWND, UINT, WPARAM, LPARAM);

namespace {

constexpr int kBarPad = 7;        // space left and right of a menu bar item's text
constexpr int kPopupLeft = 16;    // room for the check mark
constexpr int kPopupRight = 16;
constexpr int kSeparatorHeight = 8;

HMENU HM(WORD h) { return reinterpret_cast<HMENU>(static_cast<uintptr_t>(h)); }

Menu* M(HMENU h)
{
  const auto v = reinterpret_cast<uintptr_t>(h);
  if (v == 0 || v > 0xFFFF) return nullptr;
  auto& menus = S().menus;
  auto it = menus.find(static_cast<WORD>(v));
  return it == menus.end() ? nullptr : it->second.get();
}

Menu* NewMenu(bool popup)
{
  auto& s = S();
  while (s.menus.count(s.nextMenu) || s.nextMenu < 0x10) ++s.nextMenu;
  auto m = std::make_unique<Menu>();
  m->handle = s.nextMenu++;
  m->popup = popup;
  Menu* raw = m.get();
  s.menus.emplace(raw->handle, std::move(m));
  return raw;
}

void Destroy(Menu* m)
{
  if (!m) return;
  std::vector<WORD> subs;
  for (auto& it : m->items)
    if (it.flags & MF_POPUP) subs.push_back(static_cast<WORD>(it.id));
  const WORD h = m->handle;
  S().menus.erase(h);
  for (WORD sub : subs) Destroy(M(HM(sub)));
}

// The item a command id or position names; searched through the popups for a command id.
MenuItem* FindItem(Menu* m, UINT what, UINT flags, Menu** owner = nullptr, size_t* index = nullptr)
{
  if (!m) return nullptr;
  if (flags & MF_BYPOSITION) {
    if (what >= m->items.size()) return nullptr;
    if (owner) *owner = m;
    if (index) *index = what;
    return &m->items[what];
  }
  for (size_t i = 0; i < m->items.size(); ++i) {
    MenuItem& it = m->items[i];
    if (it.flags & MF_POPUP) {
      if (MenuItem* found = FindItem(M(HM(static_cast<WORD>(it.id))), what, flags, owner, index)) return found;
    } else if (it.id == what && !(it.flags & MF_SEPARATOR)) {
      if (owner) *owner = m;
      if (index) *index = i;
      return &it;
    }
  }
  return nullptr;
}

// Parses one level of a MENU template; returns false on a malformed template.
bool ParseLevel(const uint8_t* p, size_t size, size_t& pos, Menu* menu, int depth)
{
  if (depth > 8) return false;
  for (;;) {
    auto word = [&](WORD& out) {
      if (pos + 2 > size) return false;
      out = static_cast<WORD>(p[pos] | (p[pos + 1] << 8));
      pos += 2;
      return true;
    };
    WORD flags = 0;
    if (!word(flags)) return false;
    WORD id = 0;
    if (!(flags & MF_POPUP) && !word(id)) return false;
    std::string text;
    for (;;) {
      WORD c = 0;
      if (!word(c)) return false;
      if (c == 0) break;
      if (text.size() < 255) text.push_back(c < 256 ? static_cast<char>(c) : '?');
    }
    MenuItem item;
    item.flags = static_cast<UINT>(flags & static_cast<UINT>(~MF_END));
    item.text = text;
    if (flags & MF_POPUP) {
      Menu* sub = NewMenu(true);
      item.id = sub->handle;
      if (!ParseLevel(p, size, pos, sub, depth + 1)) return false;
    } else {
      item.id = id;
      if (id == 0 && text.empty() && !(flags & ~MF_END)) item.flags |= MF_SEPARATOR;
    }
    menu->items.push_back(std::move(item));
    if (flags & MF_END) return true;
  }
}

HMENU FromTemplate(const uint8_t* p, size_t size)
{
  if (!p || size < 4) return nullptr;
  const WORD version = static_cast<WORD>(p[0] | (p[1] << 8));
  const WORD offset = static_cast<WORD>(p[2] | (p[3] << 8));
  if (version != 0) return nullptr;
  size_t pos = 4 + offset;
  Menu* m = NewMenu(false);
  if (!ParseLevel(p, size, pos, m, 0)) {
    Destroy(m);
    return nullptr;
  }
  return HM(m->handle);
}

HFONT MenuFont() { return SystemFont(false); }

int TextWidth(HDC dc, std::string_view text)
{
  const std::string t = StripMnemonic(text);
  SIZE sz{};
  GetTextExtentPoint(dc, t.c_str(), static_cast<int>(t.size()), &sz);
  return sz.cx;
}

struct BarItem {
  RECT rect;     // window coordinates
  size_t index;
};

std::vector<BarItem> BarLayout(Window* w)
{
  std::vector<BarItem> out;
  Menu* m = M(w->menu);
  if (!m) return out;
  const RECT bar = CaptionLayout(w).menuBar;
  HDC dc = GetDC(nullptr);
  if (!dc) return out;
  SelectObject(dc, reinterpret_cast<HGDIOBJ>(MenuFont()));
  int x = bar.left;
  for (size_t i = 0; i < m->items.size(); ++i) {
    const int width = TextWidth(dc, m->items[i].text) + 2 * kBarPad;
    out.push_back(BarItem{MakeRect(x, bar.top, x + width, bar.top + GetSystemMetrics(SM_CYMENU)), i});
    x += width;
  }
  ReleaseDC(nullptr, dc);
  return out;
}

struct PopupLayout {
  std::vector<RECT> items;   // client coordinates
  int width = 0;
  int height = 0;
};

PopupLayout LayoutPopup(Menu* m)
{
  PopupLayout l;
  HDC dc = GetDC(nullptr);
  if (!dc) return l;
  SelectObject(dc, reinterpret_cast<HGDIOBJ>(MenuFont()));
  int left = 0, right = 0;
  for (auto& it : m->items) {
    const auto tab = it.text.find('\t');
    left = std::max(left, TextWidth(dc, it.text.substr(0, tab)));
    if (tab != std::string::npos) right = std::max(right, TextWidth(dc, it.text.substr(tab + 1)) + 16);
  }
  ReleaseDC(nullptr, dc);
  l.width = kPopupLeft + left + right + kPopupRight;
  const int h = GetSystemMetrics(SM_CYMENU);
  int y = 0;
  for (auto& it : m->items) {
    const int ih = (it.flags & MF_SEPARATOR) ? kSeparatorHeight : h;
    l.items.push_back(MakeRect(0, y, l.width, y + ih));
    y += ih;
  }
  l.height = y;
  return l;
}

bool Selectable(const MenuItem& it) { return !(it.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED)); }

void DrawItemText(HDC dc, const MenuItem& it, RECT r, bool hilite, bool bar)
{
  FillSolid(dc, r, GetSysColor(hilite ? COLOR_HIGHLIGHT : COLOR_MENU));
  if (it.flags & MF_SEPARATOR) {
    const int y = (r.top + r.bottom) / 2;
    FillSolid(dc, MakeRect(r.left, y, r.right, y + 1), GetSysColor(COLOR_MENUTEXT));
    return;
  }
  SetBkMode(dc, TRANSPARENT);
  const bool gray = (it.flags & MF_GRAYED) != 0;
  SetTextColor(dc, GetSysColor(gray ? COLOR_GRAYTEXT : hilite ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
  const auto tab = it.text.find('\t');
  const std::string left = it.text.substr(0, tab);
  if (bar) {
    DrawText(dc, left.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    return;
  }
  RECT tr = MakeRect(r.left + kPopupLeft, r.top, r.right - kPopupRight, r.bottom);
  DrawText(dc, left.c_str(), -1, &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  if (tab != std::string::npos) {
    const std::string accel = it.text.substr(tab + 1);
    DrawText(dc, accel.c_str(), -1, &tr, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
  }
  if (it.flags & MF_CHECKED) {
    // A check mark in the left margin.
    const COLORREF ink = GetSysColor(hilite ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    const int cx = r.left + 4, cy = (r.top + r.bottom) / 2;
    for (int i = 0; i < 3; ++i) FillSolid(dc, MakeRect(cx + i, cy + i - 1, cx + i + 1, cy + i + 1), ink);
    for (int i = 0; i < 5; ++i) FillSolid(dc, MakeRect(cx + 3 + i, cy + 1 - i, cx + 4 + i, cy + 3 - i), ink);
  }
}

// The state of the menu loop.
struct Tracker {
  Window* owner = nullptr;
  WORD ownerHandle = 0;
  Menu* bar = nullptr;           // the menu bar, or null when only a popup (the system menu) is tracked
  int barHilite = -1;
  Menu* popup = nullptr;         // the dropped popup
  WORD popupWindow = 0;
  int popupHilite = -1;
  bool systemMenu = false;
  POINT systemAt{};
  bool done = false;
  UINT chosen = 0;
  bool chosenSystem = false;
  bool initSent = false;         // WM_INITMENU went out already
};

Tracker* g_tracker = nullptr;

void RedrawBar(Tracker& t)
{
  if (t.bar && W(HWND_FROM_WORD(t.ownerHandle))) DrawMenuBar(t.owner);
}

void ClosePopup(Tracker& t)
{
  if (t.popupWindow) {
    if (W(HWND_FROM_WORD(t.popupWindow))) DestroyWindow(HWND_FROM_WORD(t.popupWindow));
    t.popupWindow = 0;
  }
  t.popup = nullptr;
  t.popupHilite = -1;
}

int FirstSelectable(Menu* m, int from, int dir)
{
  const int n = static_cast<int>(m->items.size());
  for (int k = 0; k < n; ++k) {
    const int i = ((from + dir * k) % n + n) % n;
    if (!(m->items[static_cast<size_t>(i)].flags & MF_SEPARATOR)) return i;
  }
  return -1;
}

void OpenPopup(Tracker& t, Menu* popup, POINT screen, bool system, int barIndex)
{
  ClosePopup(t);
  if (!popup) return;
  SendMsg(t.owner, WM_INITMENUPOPUP, static_cast<WPARAM>(popup->handle),
          MAKELPARAM(static_cast<WORD>(barIndex < 0 ? 0 : barIndex), static_cast<WORD>(system ? 1 : 0)));
  if (!W(HWND_FROM_WORD(t.ownerHandle)) || !M(HM(popup->handle))) return;
  const PopupLayout l = LayoutPopup(popup);
  const int w = l.width + 2, h = l.height + 2;
  int x = screen.x, y = screen.y;
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  if (x + w > sw) x = std::max(0, sw - w);
  if (y + h > sh) y = std::max(0, sh - h);
  t.popup = popup;
  t.popupHilite = -1;
  HWND pw = CreateWindowEx(WS_EX_TOPMOST, "#32768", "", WS_POPUP | WS_BORDER, x, y, w, h, nullptr, nullptr, nullptr,
                           nullptr);
  if (!pw) return;
  t.popupWindow = WORD_FROM_HWND(pw);
  // A popup shows without taking the activation from the window whose menu it is.
  Window* pwnd = W(pw);
  pwnd->style |= WS_VISIBLE;
  BringWindowToTop(pw);
  InvalidateWindowAll(pwnd, true);
  UpdateWindow(pw);
}

void OpenBarPopup(Tracker& t, int index)
{
  if (!t.bar || index < 0 || index >= static_cast<int>(t.bar->items.size())) return;
  t.barHilite = index;
  RedrawBar(t);
  MenuItem& it = t.bar->items[static_cast<size_t>(index)];
  if (!(it.flags & MF_POPUP) || (it.flags & (MF_GRAYED | MF_DISABLED))) {
    ClosePopup(t);
    return;
  }
  auto layout = BarLayout(t.owner);
  const RECT sr = ScreenRect(t.owner);
  const RECT r = layout[static_cast<size_t>(index)].rect;
  OpenPopup(t, M(HM(static_cast<WORD>(it.id))), POINT{static_cast<int16_t>(sr.left + r.left), static_cast<int16_t>(sr.top + r.bottom)}, false, index);
}

void HilitePopup(Tracker& t, int index)
{
  t.popupHilite = index;
  if (Window* pw = W(HWND_FROM_WORD(t.popupWindow))) {
    InvalidateRect(H(pw), nullptr, TRUE);
    UpdateWindow(H(pw));
    if (index >= 0 && t.popup)
      SendMsg(t.owner, WM_MENUSELECT, static_cast<WPARAM>(t.popup->items[static_cast<size_t>(index)].id),
              MAKELPARAM(static_cast<WORD>(t.popup->items[static_cast<size_t>(index)].flags), t.popup->handle));
  }
}

void Choose(Tracker& t, const MenuItem& it, bool system)
{
  if (!Selectable(it)) {
    MessageBeep(0);
    return;
  }
  if (it.flags & MF_POPUP) return;
  t.chosen = it.id;
  t.chosenSystem = system;
  t.done = true;
}

int MnemonicIndex(Menu* m, int ch)
{
  const int up = (ch >= 'a' && ch <= 'z') ? ch - 32 : ch;
  for (size_t i = 0; i < m->items.size(); ++i)
    if (MnemonicOf(m->items[i].text) == up) return static_cast<int>(i);
  return -1;
}

void OpenSystemPopup(Tracker& t)
{
  Menu* sys = M(GetSystemMenu(H(t.owner), FALSE));
  const RECT sr = ScreenRect(t.owner);
  const CaptionParts p = CaptionLayout(t.owner);
  POINT at{static_cast<int16_t>(sr.left + p.sysMenu.left), static_cast<int16_t>(sr.top + p.sysMenu.bottom)};
  if (t.owner->style & WS_MINIMIZE) at = POINT{sr.left, static_cast<int16_t>(sr.top - 100)};
  t.systemMenu = true;
  OpenPopup(t, sys, at, true, 0);
}

void KeyDown(Tracker& t, int vk)
{
  const bool inSystem = t.systemMenu;
  switch (vk) {
  case VK_ESCAPE:
    if (t.popup && t.bar && !inSystem) {
      ClosePopup(t);
    } else {
      t.done = true;
    }
    return;
  case VK_MENU:
  case VK_F10: t.done = true; return;
  case VK_LEFT:
  case VK_RIGHT:
    if (t.bar) {
      const int n = static_cast<int>(t.bar->items.size());
      const int next = ((t.barHilite < 0 ? 0 : t.barHilite) + (vk == VK_RIGHT ? 1 : -1) + n) % n;
      const bool wasOpen = t.popup != nullptr;
      t.systemMenu = false;
      if (wasOpen) OpenBarPopup(t, next);
      else {
        t.barHilite = next;
        RedrawBar(t);
      }
    }
    return;
  case VK_UP:
  case VK_DOWN:
    if (!t.popup && t.bar && t.barHilite >= 0) {
      OpenBarPopup(t, t.barHilite);
      if (t.popup) HilitePopup(t, FirstSelectable(t.popup, 0, 1));
      return;
    }
    if (t.popup && !t.popup->items.empty()) {
      const int dir = vk == VK_DOWN ? 1 : -1;
      const int from = t.popupHilite < 0 ? (dir > 0 ? 0 : static_cast<int>(t.popup->items.size()) - 1) : t.popupHilite + dir;
      HilitePopup(t, FirstSelectable(t.popup, from, dir));
    }
    return;
  case VK_RETURN:
    if (t.popup && t.popupHilite >= 0) {
      Choose(t, t.popup->items[static_cast<size_t>(t.popupHilite)], inSystem);
    } else if (t.bar && t.barHilite >= 0) {
      MenuItem& it = t.bar->items[static_cast<size_t>(t.barHilite)];
      if (it.flags & MF_POPUP) {
        OpenBarPopup(t, t.barHilite);
        if (t.popup) HilitePopup(t, FirstSelectable(t.popup, 0, 1));
      } else {
        Choose(t, it, false);
      }
    }
    return;
  default: return;
  }
}

void Char(Tracker& t, int ch)
{
  if (t.popup) {
    const int i = MnemonicIndex(t.popup, ch);
    if (i >= 0) {
      HilitePopup(t, i);
      Choose(t, t.popup->items[static_cast<size_t>(i)], t.systemMenu);
    } else {
      MessageBeep(0);
    }
    return;
  }
  if (t.bar) {
    const int i = MnemonicIndex(t.bar, ch);
    if (i < 0) {
      MessageBeep(0);
      return;
    }
    MenuItem& it = t.bar->items[static_cast<size_t>(i)];
    if (it.flags & MF_POPUP) {
      OpenBarPopup(t, i);
      if (t.popup) HilitePopup(t, FirstSelectable(t.popup, 0, 1));
    } else {
      Choose(t, it, false);
    }
  }
}

// Where a screen point falls: a bar item, a popup item, or neither.
void Mouse(Tracker& t, POINT pt, bool down)
{
  if (Window* pw = W(HWND_FROM_WORD(t.popupWindow)); pw && Contains(ScreenRect(pw), pt.x, pt.y)) {
    const RECT cs = ClientScreenRect(pw);
    const PopupLayout l = LayoutPopup(t.popup);
    for (size_t i = 0; i < l.items.size(); ++i) {
      if (!Contains(Offset(l.items[i], cs.left, cs.top), pt.x, pt.y)) continue;
      if (static_cast<int>(i) != t.popupHilite) HilitePopup(t, static_cast<int>(i));
      if (!down) Choose(t, t.popup->items[i], t.systemMenu);
      return;
    }
    return;
  }
  if (t.bar && W(HWND_FROM_WORD(t.ownerHandle))) {
    const RECT sr = ScreenRect(t.owner);
    auto layout = BarLayout(t.owner);
    for (auto& b : layout) {
      if (!Contains(Offset(b.rect, sr.left, sr.top), pt.x, pt.y)) continue;
      if (down && (static_cast<int>(b.index) != t.barHilite || !t.popup)) {
        t.systemMenu = false;
        OpenBarPopup(t, static_cast<int>(b.index));
      } else if (!down && !(t.bar->items[b.index].flags & MF_POPUP)) {
        Choose(t, t.bar->items[b.index], false);
      }
      return;
    }
  }
  if (down) t.done = true;   // a click elsewhere ends the menu
}

void Run(Tracker& t)
{
  Tracker* outer = g_tracker;
  g_tracker = &t;
  auto& s = S();
  Window* oldCapture = s.capture;
  if (!t.initSent) SendMsg(t.owner, WM_INITMENU, t.bar ? static_cast<WPARAM>(t.bar->handle) : 0, 0);
  t.initSent = true;
  struct Restore {
    Tracker& t;
    Tracker* outer;
    ~Restore()
    {
      ClosePopup(t);
      const int hilite = t.barHilite;
      t.barHilite = -1;
      if (hilite >= 0) RedrawBar(t);
      g_tracker = outer;
    }
  } restore{t, outer};
  MSG msg{};
  while (!t.done) {
    if (!W(HWND_FROM_WORD(t.ownerHandle))) return;
    if (!GetMessage(&msg, nullptr, 0, 0)) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: KeyDown(t, msg.wParam); break;
    case WM_CHAR:
    case WM_SYSCHAR: Char(t, msg.wParam); break;
    case WM_KEYUP:
    case WM_SYSKEYUP: break;
    case WM_LBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDBLCLK: Mouse(t, msg.pt, true); break;
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP: Mouse(t, msg.pt, false); break;
    case WM_MOUSEMOVE:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: break;
    default:
      TranslateMessage(&msg);
      DispatchMessage(&msg);
      break;
    }
    if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
      // Keys give characters for mnemonics.
      if (!t.done && msg.wParam != VK_RETURN && msg.wParam != VK_ESCAPE) TranslateMessage(&msg);
    }
  }
  s.capture = (oldCapture && W(H(oldCapture))) ? oldCapture : nullptr;
  s.altAlone = false;
}

void Finish(Tracker& t)
{
  if (!t.chosen || !W(HWND_FROM_WORD(t.ownerHandle))) return;
  if (t.chosenSystem)
    PostMessage(HWND_FROM_WORD(t.ownerHandle), WM_SYSCOMMAND, static_cast<WPARAM>(t.chosen), 0);
  else
    PostMessage(HWND_FROM_WORD(t.ownerHandle), WM_COMMAND, static_cast<WPARAM>(t.chosen), 0);
}

struct PopupData : ControlData {};

}  // namespace

LRESULT MenuPopupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  Window* w = W(hwnd);
  if (!w) return 0;
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc && g_tracker && g_tracker->popupWindow == w->handle && g_tracker->popup) {
      SelectObject(dc, reinterpret_cast<HGDIOBJ>(MenuFont()));
      const PopupLayout l = LayoutPopup(g_tracker->popup);
      for (size_t i = 0; i < l.items.size(); ++i)
        DrawItemText(dc, g_tracker->popup->items[i], l.items[i], static_cast<int>(i) == g_tracker->popupHilite, false);
    }
    EndPaint(hwnd, &ps);
    return 0;
  }
  if (message == WM_ERASEBKGND) {
    RECT r{};
    GetClientRect(hwnd, &r);
    FillRect(reinterpret_cast<HDC>(static_cast<uintptr_t>(wParam)), &r, SysBrush(COLOR_MENU));
    return 1;
  }
  if (message == WM_MOUSEACTIVATE) return 3;   // MA_NOACTIVATE
  return DefWindowProc(hwnd, message, wParam, lParam);
}

bool MenuTracking() { return g_tracker != nullptr; }

int MenuBarHeight(const Window* w)
{
  return M(w->menu) ? GetSystemMetrics(SM_CYMENU) + 1 : 0;
}

void DrawMenuBar(Window* w)
{
  Menu* m = M(w->menu);
  if (!m || !Visible(w) || (w->style & WS_MINIMIZE)) return;
  HDC dc = GetWindowDC(H(w));
  if (!dc) return;
  const RECT bar = CaptionLayout(w).menuBar;
  FillSolid(dc, bar, GetSysColor(COLOR_MENU));
  FillSolid(dc, MakeRect(bar.left, bar.bottom - 1, bar.right, bar.bottom), GetSysColor(COLOR_WINDOWFRAME));
  SelectObject(dc, reinterpret_cast<HGDIOBJ>(MenuFont()));
  const int hilite = (g_tracker && g_tracker->owner == w && g_tracker->bar == m) ? g_tracker->barHilite : -1;
  for (auto& b : BarLayout(w)) DrawItemText(dc, m->items[b.index], b.rect, static_cast<int>(b.index) == hilite, true);
  ReleaseDC(H(w), dc);
}

bool MenuKeyboard(Window* w, int vk, int ch)
{
  w = TopLevelOf(w);
  if (!w || g_tracker) return false;
  Tracker t;
  t.owner = w;
  t.ownerHandle = w->handle;
  t.bar = (w->style & WS_MINIMIZE) ? nullptr : M(w->menu);
  if (ch) {
    if (!t.bar) return false;
    const int i = MnemonicIndex(t.bar, ch);
    if (i < 0) return false;
    SendMsg(w, WM_INITMENU, t.bar->handle, 0);
    t.initSent = true;
    t.barHilite = i;
    MenuItem it = t.bar->items[static_cast<size_t>(i)];
    if (!(it.flags & MF_POPUP)) {
      Choose(t, it, false);
      Finish(t);
      return true;
    }
    Tracker* outer = g_tracker;
    g_tracker = &t;
    OpenBarPopup(t, i);
    if (t.popup) HilitePopup(t, FirstSelectable(t.popup, 0, 1));
    g_tracker = outer;
    Run(t);
    Finish(t);
    return true;
  }
  if (vk && !t.bar) {
    // No menu bar: Alt alone opens the system menu, when there is one.
    if (!(w->style & WS_SYSMENU)) return true;
    Tracker* outer = g_tracker;
    g_tracker = &t;
    OpenSystemPopup(t);
    g_tracker = outer;
    Run(t);
    Finish(t);
    return true;
  }
  t.barHilite = 0;
  Tracker* outer = g_tracker;
  g_tracker = &t;
  RedrawBar(t);
  g_tracker = outer;
  Run(t);
  Finish(t);
  return true;
}

void MenuClickBar(Window* w, POINT screen)
{
  w = TopLevelOf(w);
  if (!w || g_tracker) return;
  Tracker t;
  t.owner = w;
  t.ownerHandle = w->handle;
  t.bar = M(w->menu);
  if (!t.bar) return;
  Tracker* outer = g_tracker;
  g_tracker = &t;
  SendMsg(w, WM_INITMENU, t.bar->handle, 0);
  t.initSent = true;
  Mouse(t, screen, true);
  t.done = false;
  g_tracker = outer;
  if (t.barHilite >= 0 && !(t.bar->items[static_cast<size_t>(t.barHilite)].flags & MF_POPUP)) {
    // An item without popup is a command at once: the menu ends there, and the bar is drawn without the
    // highlight the click gave the item.
    Choose(t, t.bar->items[static_cast<size_t>(t.barHilite)], false);
    t.barHilite = -1;
    RedrawBar(t);
    Finish(t);
    return;
  }
  Run(t);
  Finish(t);
}

void TrackSystemMenu(Window* w, bool byKeyboard)
{
  w = TopLevelOf(w);
  if (!w || g_tracker || !(w->style & WS_SYSMENU)) return;
  Tracker t;
  t.owner = w;
  t.ownerHandle = w->handle;
  Tracker* outer = g_tracker;
  g_tracker = &t;
  SendMsg(w, WM_INITMENU, WORD_FROM_HWND(reinterpret_cast<HWND>(GetSystemMenu(H(w), FALSE))), 0);
  t.initSent = true;
  OpenSystemPopup(t);
  if (byKeyboard && t.popup) HilitePopup(t, FirstSelectable(t.popup, 0, 1));
  g_tracker = outer;
  Run(t);
  Finish(t);
}

std::optional<RECT> MenuBarItemScreenRect(Window* w, std::string_view text)
{
  w = TopLevelOf(w);
  Menu* m = w ? M(w->menu) : nullptr;
  if (!m) return std::nullopt;
  const RECT sr = ScreenRect(w);
  for (auto& b : BarLayout(w))
    if (lstrcmpi(StripMnemonic(m->items[b.index].text).c_str(), StripMnemonic(text).c_str()) == 0)
      return Offset(b.rect, sr.left, sr.top);
  return std::nullopt;
}

std::optional<RECT> PopupItemScreenRect(std::string_view text)
{
  if (!g_tracker || !g_tracker->popup) return std::nullopt;
  Window* pw = W(HWND_FROM_WORD(g_tracker->popupWindow));
  if (!pw) return std::nullopt;
  const RECT cs = ClientScreenRect(pw);
  const PopupLayout l = LayoutPopup(g_tracker->popup);
  for (size_t i = 0; i < l.items.size(); ++i) {
    std::string label = g_tracker->popup->items[i].text;
    label = label.substr(0, label.find('\t'));
    if (lstrcmpi(StripMnemonic(label).c_str(), StripMnemonic(text).c_str()) == 0) return Offset(l.items[i], cs.left, cs.top);
  }
  return std::nullopt;
}

std::vector<std::string> OpenMenuItems()
{
  std::vector<std::string> out;
  if (g_tracker && g_tracker->popup)
    for (auto& it : g_tracker->popup->items) out.push_back(it.text);
  return out;
}

void DestroyMenusOf(Window* w)
{
  if (IsTopLevel(w) && w->menu) Destroy(M(w->menu));
  if (w->sysMenu) Destroy(M(w->sysMenu));
  w->menu = nullptr;
  w->sysMenu = nullptr;
}

}  // namespace user

using namespace user;

// LoadMenu (USER): a MENU resource of the module.
HMENU LoadMenu(HINSTANCE instance, LPCSTR menuName)
{
  auto bytes = plat::ResourceBytes(instance, menuName, RT_MENU);
  if (bytes.empty()) return nullptr;
  return FromTemplate(bytes.data(), bytes.size());
}

HMENU LoadMenuIndirect(const void* menuTemplate)
{
  return FromTemplate(static_cast<const uint8_t*>(menuTemplate), 0x10000);
}

HMENU CreateMenu() { return HM(NewMenu(false)->handle); }
HMENU CreatePopupMenu() { return HM(NewMenu(true)->handle); }

BOOL DestroyMenu(HMENU menu)
{
  Menu* m = M(menu);
  if (!m) return FALSE;
  for (auto& [h, w] : S().windows) {
    if (w->menu == menu && IsTopLevel(w.get())) w->menu = nullptr;
    if (w->sysMenu == menu) w->sysMenu = nullptr;
  }
  Destroy(m);
  return TRUE;
}

BOOL IsMenu(HMENU menu) { return M(menu) ? TRUE : FALSE; }

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT idNewItem, LPCSTR newItem)
{
  Menu* m = M(menu);
  if (!m) return FALSE;
  MenuItem it;
  it.flags = flags & static_cast<UINT>(~(MF_BYPOSITION | MF_APPEND | MF_DELETE | MF_CHANGE | MF_REMOVE));
  it.id = idNewItem;
  if (!(flags & MF_SEPARATOR) && newItem && !(flags & (MF_BITMAP | MF_OWNERDRAW))) it.text = newItem;
  if ((flags & MF_POPUP) && !M(HM(static_cast<WORD>(idNewItem)))) return FALSE;
  size_t index = m->items.size();
  if (position != 0xFFFF) {
    if (flags & MF_BYPOSITION) {
      index = std::min<size_t>(position, m->items.size());
    } else {
      Menu* owner = nullptr;
      size_t at = 0;
      if (FindItem(m, position, MF_BYCOMMAND, &owner, &at)) {
        owner->items.insert(owner->items.begin() + static_cast<std::ptrdiff_t>(at), it);
        return TRUE;
      }
    }
  }
  m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(index), it);
  return TRUE;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT idNewItem, LPCSTR newItem)
{
  return InsertMenu(menu, 0xFFFF, flags | MF_BYPOSITION, idNewItem, newItem);
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags)
{
  Menu* owner = nullptr;
  size_t at = 0;
  if (!FindItem(M(menu), position, flags, &owner, &at)) return FALSE;
  owner->items.erase(owner->items.begin() + static_cast<std::ptrdiff_t>(at));
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags)
{
  Menu* owner = nullptr;
  size_t at = 0;
  MenuItem* it = FindItem(M(menu), position, flags, &owner, &at);
  if (!it) return FALSE;
  if (it->flags & MF_POPUP) Destroy(M(HM(static_cast<WORD>(it->id))));
  owner->items.erase(owner->items.begin() + static_cast<std::ptrdiff_t>(at));
  return TRUE;
}

HMENU GetMenu(HWND hwnd)
{
  Window* w = W(hwnd);
  return w && IsTopLevel(w) ? w->menu : nullptr;
}

// SetMenu (USER): the client area shrinks or grows by the menu bar.
BOOL SetMenu(HWND hwnd, HMENU menu)
{
  Window* w = W(hwnd);
  if (!w || !IsTopLevel(w) || (menu && !M(menu))) return FALSE;
  w->menu = menu;
  InvalidateWindowAll(w, true);
  RECT c{};
  GetClientRect(hwnd, &c);
  SendMsg(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(c.right), static_cast<WORD>(c.bottom)));
  return TRUE;
}

HMENU GetSubMenu(HMENU menu, int position)
{
  Menu* m = M(menu);
  if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return nullptr;
  const MenuItem& it = m->items[static_cast<size_t>(position)];
  return (it.flags & MF_POPUP) ? HM(static_cast<WORD>(it.id)) : nullptr;
}

// GetSystemMenu (USER): made on first use; revert = TRUE puts back the standard one.
HMENU GetSystemMenu(HWND hwnd, BOOL revert)
{
  Window* w = W(hwnd);
  if (!w || !(w->style & WS_SYSMENU)) return nullptr;
  if (revert && w->sysMenu) {
    Destroy(M(w->sysMenu));
    w->sysMenu = nullptr;
  }
  if (!w->sysMenu) {
    Menu* m = NewMenu(true);
    m->systemOf = w;
    w->sysMenu = HM(m->handle);
    const bool dialogLike = !(w->style & WS_THICKFRAME) && !(w->style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    if (!dialogLike) AppendMenu(w->sysMenu, MF_STRING, SC_RESTORE, "&Restore");
    AppendMenu(w->sysMenu, MF_STRING, SC_MOVE, "&Move");
    if (!dialogLike) {
      AppendMenu(w->sysMenu, MF_STRING, SC_SIZE, "&Size");
      AppendMenu(w->sysMenu, MF_STRING, SC_MINIMIZE, "Mi&nimize");
      AppendMenu(w->sysMenu, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
    }
    AppendMenu(w->sysMenu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(w->sysMenu, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
    if (!dialogLike) {
      AppendMenu(w->sysMenu, MF_SEPARATOR, 0, nullptr);
      AppendMenu(w->sysMenu, MF_STRING, SC_TASKLIST, "S&witch To...\tCtrl+Esc");
    }
  }
  // The items follow the window's state.
  const bool iconic = (w->style & WS_MINIMIZE) != 0, zoomed = (w->style & WS_MAXIMIZE) != 0;
  EnableMenuItem(w->sysMenu, SC_RESTORE, (iconic || zoomed) ? MF_ENABLED : MF_GRAYED);
  EnableMenuItem(w->sysMenu, SC_MINIMIZE, (!iconic && (w->style & WS_MINIMIZEBOX)) ? MF_ENABLED : MF_GRAYED);
  EnableMenuItem(w->sysMenu, SC_MAXIMIZE, (!zoomed && (w->style & WS_MAXIMIZEBOX)) ? MF_ENABLED : MF_GRAYED);
  EnableMenuItem(w->sysMenu, SC_SIZE, (!iconic && !zoomed && (w->style & WS_THICKFRAME)) ? MF_ENABLED : MF_GRAYED);
  EnableMenuItem(w->sysMenu, SC_MOVE, zoomed ? MF_GRAYED : MF_ENABLED);
  return w->sysMenu;
}

int GetMenuItemCount(HMENU menu)
{
  Menu* m = M(menu);
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position)
{
  Menu* m = M(menu);
  if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return 0xFFFF;
  const MenuItem& it = m->items[static_cast<size_t>(position)];
  return (it.flags & MF_POPUP) ? 0xFFFF : it.id;
}

UINT GetMenuState(HMENU menu, UINT id, UINT flags)
{
  MenuItem* it = FindItem(M(menu), id, flags);
  if (!it) return 0xFFFF;
  if (it->flags & MF_POPUP) {
    Menu* sub = M(HM(static_cast<WORD>(it->id)));
    return static_cast<UINT>(((sub ? sub->items.size() : 0) << 8) | (it->flags & 0xFF));
  }
  return it->flags;
}

int GetMenuString(HMENU menu, UINT id, LPSTR buffer, int maxCount, UINT flags)
{
  MenuItem* it = FindItem(M(menu), id, flags);
  if (!it || !buffer || maxCount <= 0) return 0;
  const size_t n = std::min(it->text.size(), static_cast<size_t>(maxCount - 1));
  std::memcpy(buffer, it->text.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

BOOL EnableMenuItem(HMENU menu, UINT id, UINT enable)
{
  MenuItem* it = FindItem(M(menu), id, enable & MF_BYPOSITION);
  if (!it) return -1;
  const BOOL old = static_cast<BOOL>(it->flags & (MF_GRAYED | MF_DISABLED));
  it->flags = (it->flags & static_cast<UINT>(~(MF_GRAYED | MF_DISABLED))) | (enable & (MF_GRAYED | MF_DISABLED));
  return old;
}

BOOL CheckMenuItem(HMENU menu, UINT id, UINT check)
{
  MenuItem* it = FindItem(M(menu), id, check & MF_BYPOSITION);
  if (!it) return -1;
  const BOOL old = static_cast<BOOL>(it->flags & MF_CHECKED);
  it->flags = (it->flags & static_cast<UINT>(~MF_CHECKED)) | (check & MF_CHECKED);
  return old;
}

void DrawMenuBar(HWND hwnd)
{
  if (Window* w = W(hwnd)) DrawMenuBar(w);
}
