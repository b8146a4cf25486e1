// The menu loop: Alt, F10, arrows, Enter, Esc and mnemonics, and the mouse on the bar and in popups. Its
// state lives in the session (State::menuTracker) for as long as the loop runs.
#include "menu.h"
#include "user_controls.h"
#include "user_menu.h"
#include "user_message.h"
#include "user_paint.h"
#include "user_rect.h"
#include "user_window.h"

namespace user {

// Null when there is no session state, so callers without a session see no loop running.
MenuTracker* CurrentTracker() { return HaveState() ? S().menuTracker : nullptr; }
void SetCurrentTracker(MenuTracker* t)
{
  if (HaveState()) S().menuTracker = t;
}

namespace {

void RedrawBar(MenuTracker& t)
{
  // The owner pointer is used only after its handle is confirmed to still name a live window.
  if (t.bar && W(HWND_FROM_WORD(t.ownerHandle))) DrawMenuBar(t.owner);
}

void ClosePopup(MenuTracker& t)
{
  if (t.popupWindow) {
    if (W(HWND_FROM_WORD(t.popupWindow))) DestroyWindow(HWND_FROM_WORD(t.popupWindow));
    t.popupWindow = 0;
  }
  t.popup = nullptr;
  t.popupHilite = -1;
}

// Searches circularly from 'from' in direction dir (1 or -1) and skips only separators. For
// example, with n=4, from=-1 and dir=-1, the first index tried is ((-1%4)+4)%4 = 3. Returns -1 for
// an empty menu or one made only of separators.
int FirstSelectable(Menu* m, int from, int dir)
{
  const int n = static_cast<int>(m->items.size());
  for (int k = 0; k < n; ++k) {
    const int i = ((from + dir * k) % n + n) % n;
    if (!(m->items[static_cast<size_t>(i)].flags & MF_SEPARATOR)) return i;
  }
  return -1;
}

void OpenPopup(MenuTracker& t, Menu* popup, POINT screen, bool system, int barIndex)
{
  // Any earlier popup is closed first, so at most one popup window exists.
  ClosePopup(t);
  if (!popup) return;
  SendMsg(t.owner, WM_INITMENUPOPUP, static_cast<WPARAM>(popup->handle),
          MAKELPARAM(static_cast<WORD>(barIndex < 0 ? 0 : barIndex), static_cast<WORD>(system ? 1 : 0)));
  // The WM_INITMENUPOPUP handler runs before layout and may destroy the owner or the menu, so both
  // are checked again.
  if (!W(HWND_FROM_WORD(t.ownerHandle)) || !M(HM(popup->handle))) return;
  const PopupLayout l = LayoutPopup(popup);
  // The two extra pixels on each axis make room for WS_BORDER.
  const int w = l.width + 2, h = l.height + 2;
  int x = screen.x, y = screen.y;
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  // The popup is pushed back onto the screen. For example, with a screen width of 640, x 600 and w
  // 148, x becomes 492.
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

// The bar item gets the highlight even when it has no popup or is disabled. In that case only the
// open popup closes. Otherwise the popup drops from the item's bottom-left corner in screen
// coordinates.
void OpenBarPopup(MenuTracker& t, int index)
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

// The popup is repainted at once because MenuPopupProc reads popupHilite from the tracker. An
// index of -1 clears the highlight and sends no WM_MENUSELECT.
void HilitePopup(MenuTracker& t, int index)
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

void Choose(MenuTracker& t, const MenuItem& it, bool system)
{
  // Items that are separators, grayed or disabled only beep and leave the loop running.
  if (!Selectable(it)) {
    MessageBeep(0);
    return;
  }
  // A popup item is not a command, so choosing one does not end the loop.
  if (it.flags & MF_POPUP) return;
  t.chosen = it.id;
  t.chosenSystem = system;
  t.done = true;
}

int MnemonicIndex(Menu* m, int ch)
{
  // Lowercase ASCII letters are raised to uppercase before comparing. The first matching item
  // wins.
  const int up = (ch >= 'a' && ch <= 'z') ? ch - 32 : ch;
  for (size_t i = 0; i < m->items.size(); ++i)
    if (MnemonicOf(m->items[i].text) == up) return static_cast<int>(i);
  return -1;
}

void OpenSystemPopup(MenuTracker& t)
{
  Menu* sys = M(GetSystemMenu(H(t.owner), FALSE));
  const RECT sr = ScreenRect(t.owner);
  const CaptionParts p = CaptionLayout(t.owner);
  POINT at{static_cast<int16_t>(sr.left + p.sysMenu.left), static_cast<int16_t>(sr.top + p.sysMenu.bottom)};
  // A minimized window's popup is placed 100 pixels above the window's top-left corner instead of
  // under the system-menu box.
  if (t.owner->style & WS_MINIMIZE) at = POINT{sr.left, static_cast<int16_t>(sr.top - 100)};
  // This is set before OpenPopup, so the WM_INITMENUPOPUP sent there marks the popup as the system
  // menu.
  t.systemMenu = true;
  OpenPopup(t, sys, at, true, 0);
}

void KeyDown(MenuTracker& t, int vk)
{
  const bool inSystem = t.systemMenu;
  switch (vk) {
  case VK_ESCAPE:
    // Esc steps back from a bar popup to the bar. In the system menu, or with no popup open, it
    // ends the loop.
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
      // Moves through the bar with wraparound; no highlight counts as item 0. For example, with 5
      // items, Right from item 4 gives (4+1+5)%5 = 0. When a popup is open, it moves to the new
      // item's popup.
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
    // With only the bar highlighted, Up or Down drops that item's popup and highlights its first
    // non-separator.
    if (!t.popup && t.bar && t.barHilite >= 0) {
      OpenBarPopup(t, t.barHilite);
      if (t.popup) HilitePopup(t, FirstSelectable(t.popup, 0, 1));
      return;
    }
    if (t.popup && !t.popup->items.empty()) {
      const int dir = vk == VK_DOWN ? 1 : -1;
      // Without a highlight, Down starts at the first item and Up at the last. Otherwise the
      // search starts one step past the current item, and FirstSelectable wraps around.
      const int from = t.popupHilite < 0 ? (dir > 0 ? 0 : static_cast<int>(t.popup->items.size()) - 1) : t.popupHilite + dir;
      HilitePopup(t, FirstSelectable(t.popup, from, dir));
    }
    return;
  case VK_RETURN:
    // Enter on a popup item chooses it. On a bar item it drops the popup, or chooses the item when
    // it has none.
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

void Char(MenuTracker& t, int ch)
{
  // While a popup is open, mnemonics search only that popup. A match is highlighted and chosen in
  // one step.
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
void Mouse(MenuTracker& t, POINT pt, bool down)
{
  // The popup is hit-tested before the bar. A press only highlights an item; the release over an
  // item chooses it.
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
      // Pressing the item whose popup is already open changes nothing. Releasing over a bar item
      // without a popup chooses it.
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

void Run(MenuTracker& t)
{
  // Nested loops are supported by saving the outer tracker. Restore puts it back on every exit
  // path from the loop.
  MenuTracker* outer = CurrentTracker();
  SetCurrentTracker(&t);
  auto& s = S();
  Window* oldCapture = s.capture;
  // initSent keeps WM_INITMENU to one message per loop, even when the entry point already sent it.
  if (!t.initSent) SendMsg(t.owner, WM_INITMENU, t.bar ? static_cast<WPARAM>(t.bar->handle) : 0, 0);
  t.initSent = true;
  struct Restore {
    MenuTracker& t;
    MenuTracker* outer;
    ~Restore()
    {
      // On any exit, the popup closes and the bar loses its highlight. The bar is redrawn only
      // when an item was highlighted.
      ClosePopup(t);
      const int hilite = t.barHilite;
      t.barHilite = -1;
      if (hilite >= 0) RedrawBar(t);
      SetCurrentTracker(outer);
    }
  } restore{t, outer};
  MSG msg{};
  while (!t.done) {
    // The loop ends without a command when the owner window is destroyed.
    if (!W(HWND_FROM_WORD(t.ownerHandle))) return;
    if (!GetMessage(&msg, nullptr, 0, 0)) {
      // WM_QUIT is posted again so the outer message loop still sees it and exits.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    // Keyboard and left-button messages are consumed by the menu. Mouse moves and right-button
    // messages are dropped. Everything else is dispatched normally.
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
  // Capture is restored only if the window that held it still exists.
  s.capture = (oldCapture && W(H(oldCapture))) ? oldCapture : nullptr;
  s.altAlone = false;
}

void Finish(MenuTracker& t)
{
  // Nothing is sent when no command was chosen, since 0 means no choice, or when the owner is
  // gone.
  if (!t.chosen || !W(HWND_FROM_WORD(t.ownerHandle))) return;
  // The command is posted rather than sent, so it runs after the menu loop has fully unwound.
  if (t.chosenSystem)
    PostMessage(HWND_FROM_WORD(t.ownerHandle), WM_SYSCOMMAND, static_cast<WPARAM>(t.chosen), 0);
  else
    PostMessage(HWND_FROM_WORD(t.ownerHandle), WM_COMMAND, static_cast<WPARAM>(t.chosen), 0);
}

}  // namespace

bool MenuTracking() { return CurrentTracker() != nullptr; }

// Works on the top-level window; a minimized window counts as having no bar. A character opens the
// bar item it names. A key without a bar opens the system menu. Otherwise the first bar item is
// highlighted with no popup. Returns false only when no loop can start or the character matches no
// bar item.
bool MenuKeyboard(Window* w, int vk, int ch)
{
  w = TopLevelOf(w);
  if (!w || CurrentTracker()) return false;
  MenuTracker t;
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
    // The item is copied before Choose.
    MenuItem it = t.bar->items[static_cast<size_t>(i)];
    if (!(it.flags & MF_POPUP)) {
      Choose(t, it, false);
      Finish(t);
      return true;
    }
    // The tracker is installed during the opening so that the popup window's first paint finds it.
    MenuTracker* outer = CurrentTracker();
    SetCurrentTracker(&t);
    OpenBarPopup(t, i);
    if (t.popup) HilitePopup(t, FirstSelectable(t.popup, 0, 1));
    SetCurrentTracker(outer);
    Run(t);
    Finish(t);
    return true;
  }
  if (vk && !t.bar) {
    // No menu bar: Alt alone opens the system menu, when there is one.
    if (!(w->style & WS_SYSMENU)) return true;
    MenuTracker* outer = CurrentTracker();
    SetCurrentTracker(&t);
    OpenSystemPopup(t);
    SetCurrentTracker(outer);
    Run(t);
    Finish(t);
    return true;
  }
  t.barHilite = 0;
  MenuTracker* outer = CurrentTracker();
  SetCurrentTracker(&t);
  RedrawBar(t);
  SetCurrentTracker(outer);
  Run(t);
  Finish(t);
  return true;
}

void MenuClickBar(Window* w, POINT screen)
{
  w = TopLevelOf(w);
  if (!w || CurrentTracker()) return;
  MenuTracker t;
  t.owner = w;
  t.ownerHandle = w->handle;
  t.bar = M(w->menu);
  if (!t.bar) return;
  MenuTracker* outer = CurrentTracker();
  SetCurrentTracker(&t);
  SendMsg(w, WM_INITMENU, t.bar->handle, 0);
  t.initSent = true;
  // The press goes through Mouse as if inside the loop. A press outside the bar sets done, which
  // is undone here so the loop can start.
  Mouse(t, screen, true);
  t.done = false;
  SetCurrentTracker(outer);
  // Mouse leaves barHilite at -1 when the press missed every bar item. In that case the check is
  // skipped and the loop runs.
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
  if (!w || CurrentTracker() || !(w->style & WS_SYSMENU)) return;
  MenuTracker t;
  t.owner = w;
  t.ownerHandle = w->handle;
  MenuTracker* outer = CurrentTracker();
  SetCurrentTracker(&t);
  // For the system menu, WM_INITMENU carries the system menu's handle.
  SendMsg(w, WM_INITMENU, WORD_FROM_HWND(reinterpret_cast<HWND>(GetSystemMenu(H(w), FALSE))), 0);
  t.initSent = true;
  OpenSystemPopup(t);
  // Only keyboard opening highlights an item at once; a mouse opening starts with none.
  if (byKeyboard && t.popup) HilitePopup(t, FirstSelectable(t.popup, 0, 1));
  SetCurrentTracker(outer);
  Run(t);
  Finish(t);
}

std::optional<RECT> MenuBarItemScreenRect(Window* w, std::string_view text)
{
  w = TopLevelOf(w);
  Menu* m = w ? M(w->menu) : nullptr;
  if (!m) return std::nullopt;
  const RECT sr = ScreenRect(w);
  // Compares labels case-insensitively with mnemonic markers removed on both sides; the first
  // match wins.
  for (auto& b : BarLayout(w))
    if (lstrcmpi(StripMnemonic(m->items[b.index].text).c_str(), StripMnemonic(text).c_str()) == 0)
      return Offset(b.rect, sr.left, sr.top);
  return std::nullopt;
}

std::optional<RECT> PopupItemScreenRect(std::string_view text)
{
  if (!CurrentTracker() || !CurrentTracker()->popup) return std::nullopt;
  Window* pw = W(HWND_FROM_WORD(CurrentTracker()->popupWindow));
  if (!pw) return std::nullopt;
  const RECT cs = ClientScreenRect(pw);
  const PopupLayout l = LayoutPopup(CurrentTracker()->popup);
  for (size_t i = 0; i < l.items.size(); ++i) {
    // Only the label before the tab is compared, so accelerator text does not have to match.
    std::string label = CurrentTracker()->popup->items[i].text;
    label = label.substr(0, label.find('\t'));
    if (lstrcmpi(StripMnemonic(label).c_str(), StripMnemonic(text).c_str()) == 0) return Offset(l.items[i], cs.left, cs.top);
  }
  return std::nullopt;
}

// Returns the full item texts, accelerator part included. The list is empty when no popup is open.
std::vector<std::string> OpenMenuItems()
{
  std::vector<std::string> out;
  if (CurrentTracker() && CurrentTracker()->popup)
    for (auto& it : CurrentTracker()->popup->items) out.push_back(it.text);
  return out;
}

}  // namespace user
