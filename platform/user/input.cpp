// Input: the system queue of keyboard and mouse events and how they become messages, the key state, the
// input sources (the display, playback) and the translation of keys into characters.
#include "plat/display.h"
#include "plat/input.h"
#include "user_message.h"
#include "user_state.h"
#include "user_window.h"

namespace user {

namespace {

struct SourceEntry {
  int id;
  plat::InputSource source;
};
std::vector<SourceEntry>& Sources()
{
  static std::vector<SourceEntry> sources;
  return sources;
}
int g_nextSource = 1;

// The ANSI character a key gives with the current shift state (US keyboard layout), 0 for none.
int CharOfKey(int vk, bool shift)
{
  if (vk >= 'A' && vk <= 'Z') return shift ? vk : vk + ('a' - 'A');
  if (vk >= '0' && vk <= '9') return shift ? ")!@#$%^&*("[vk - '0'] : vk;
  switch (vk) {
  case VK_SPACE: return ' ';
  case VK_RETURN: return '\r';
  case VK_ESCAPE: return 0x1B;
  case VK_BACK: return 0x08;
  case VK_TAB: return '\t';
  case 0xBA: return shift ? ':' : ';';
  case 0xBB: return shift ? '+' : '=';
  case 0xBC: return shift ? '<' : ',';
  case 0xBD: return shift ? '_' : '-';
  case 0xBE: return shift ? '>' : '.';
  case 0xBF: return shift ? '?' : '/';
  case 0xC0: return shift ? '~' : '`';
  case 0xDB: return shift ? '{' : '[';
  case 0xDC: return shift ? '|' : '\\';
  case 0xDD: return shift ? '}' : ']';
  case 0xDE: return shift ? '"' : '\'';
  default: break;
  }
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return '0' + (vk - VK_NUMPAD0);
  return 0;
}

bool KeyDown(int vk) { return (S().keyState[vk & 0xFF] & 0x80) != 0; }

// Where keyboard input goes: the focus, else the active window; only into the system-modal window when
// one is up.
Window* KeyTarget()
{
  auto& s = S();
  Window* target = s.focus ? s.focus : s.active;
  if (s.sysModal && target && !IsDescendant(s.sysModal, target)) target = s.sysModal;
  return target;
}

}  // namespace

// Turns the next event of the system queue into a message; false when the event is dropped.
bool ConvertInput(MSG& out)
{
  auto& s = S();
  const InputEvent e = s.systemQueue.front();
  s.systemQueue.pop_front();
  switch (e.kind) {
  case InputEvent::Kind::KeyDown:
  case InputEvent::Kind::KeyUp: {
    const bool down = e.kind == InputEvent::Kind::KeyDown;
    const int vk = e.vk & 0xFF;
    const bool repeat = down && KeyDown(vk);
    if (down) {
      if (!repeat) s.keyState[vk] ^= 0x01;
      s.keyState[vk] |= 0x80;
      s.altAlone = vk == VK_MENU ? true : false;
    } else {
      s.keyState[vk] &= 0x7F;
    }
    if (vk == VK_SHIFT || vk == VK_CONTROL) {
      // Shift and Control do not end Alt's "pressed alone" state on their own.
    }
    const bool alt = KeyDown(VK_MENU) || (vk == VK_MENU);
    Window* target = KeyTarget();
    if (!target) return false;
    const bool sys = (alt && !KeyDown(VK_CONTROL)) || vk == VK_F10 || (!s.focus);
    UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    // Bit 29, the context code: Alt is held (so the Alt key's own release has it clear).
    uint32_t lp = 1u;
    if (KeyDown(VK_MENU)) lp |= 1u << 29;
    if (repeat) lp |= 1u << 30;
    if (!down) lp |= (1u << 30) | (1u << 31);
    out = MakeMsg(target, msg, static_cast<WPARAM>(vk), static_cast<LPARAM>(static_cast<int32_t>(lp)));
    return true;
  }
  case InputEvent::Kind::MouseMove:
  case InputEvent::Kind::MouseDown:
  case InputEvent::Kind::MouseUp:
  case InputEvent::Kind::RightDown:
  case InputEvent::Kind::RightUp: {
    s.cursorPos = POINT{static_cast<int16_t>(e.x), static_cast<int16_t>(e.y)};
    const bool left = e.kind == InputEvent::Kind::MouseDown || e.kind == InputEvent::Kind::MouseUp;
    const bool down = e.kind == InputEvent::Kind::MouseDown || e.kind == InputEvent::Kind::RightDown;
    if (e.kind != InputEvent::Kind::MouseMove) {
      const int vk = left ? VK_LBUTTON : VK_RBUTTON;
      if (down) s.keyState[vk] |= 0x80; else s.keyState[vk] &= 0x7F;
    }
    Window* w = s.capture ? s.capture : W(WindowFromPoint(s.cursorPos));
    if (!w || w == s.desktop) return false;
    if (s.sysModal && !IsDescendant(s.sysModal, w)) {
      if (down) MessageBeep(0);
      return false;
    }
    // A disabled window takes no mouse input.
    for (Window* a = w; a && a != s.desktop; a = a->parent)
      if (a->style & WS_DISABLED) {
        if (down && IsTopLevel(a)) MessageBeep(0);
        return false;
      }
    const WORD h = w->handle;
    int hit = HTCLIENT;
    if (!s.capture) hit = static_cast<int>(SendMsg(w, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(e.x), static_cast<WORD>(e.y))));
    if (!W(HWND_FROM_WORD(h))) return false;
    if (down && left) {
      Window* top = TopLevelOf(w);
      if (top != s.active) {
        const WORD before = s.active ? s.active->handle : 0;
        const bool fromOwned = s.active && s.active->owner == top;
        ActivateWindow(top, WA_CLICKACTIVE);
        if (!W(HWND_FROM_WORD(h))) return false;
        // A click on the menu bar of the owner of the active window is a detour to that menu: the owned
        // window gets the activation back when the menu and its command are done.
        s.menuClickOwner = hit == HTMENU && fromOwned ? top->handle : 0;
        s.menuClickReturn = hit == HTMENU && fromOwned ? before : 0;
      }
    }
    WPARAM keys = 0;
    if (KeyDown(VK_LBUTTON)) keys |= MK_LBUTTON;
    if (KeyDown(VK_RBUTTON)) keys |= MK_RBUTTON;
    if (KeyDown(VK_SHIFT)) keys |= MK_SHIFT;
    if (KeyDown(VK_CONTROL)) keys |= MK_CONTROL;
    UINT msg = WM_MOUSEMOVE;
    if (e.kind == InputEvent::Kind::MouseDown) msg = WM_LBUTTONDOWN;
    if (e.kind == InputEvent::Kind::MouseUp) msg = WM_LBUTTONUP;
    if (e.kind == InputEvent::Kind::RightDown) msg = WM_RBUTTONDOWN;
    if (e.kind == InputEvent::Kind::RightUp) msg = WM_RBUTTONUP;
    if (msg == WM_LBUTTONDOWN) {
      // A second press soon after the first, near it, on the same window is a double click.
      const uint32_t now = Now();
      const bool dbl = s.lastClickWindow == h && now - s.lastClickTime <= 500 &&
                       std::abs(s.lastClickPos.x - e.x) <= 4 && std::abs(s.lastClickPos.y - e.y) <= 4;
      if (dbl) {
        s.lastClickWindow = 0;
        if ((w->cls->style & CS_DBLCLKS) || hit != HTCLIENT) msg = WM_LBUTTONDBLCLK;
      } else {
        s.lastClickWindow = h;
        s.lastClickTime = now;
        s.lastClickPos = s.cursorPos;
      }
    }
    if (hit != HTCLIENT && !s.capture) {
      if (hit == HTNOWHERE) return false;
      // Non-client messages: the hit-test code in wParam, the point in screen coordinates.
      out = MakeMsg(w, static_cast<UINT>(msg - WM_MOUSEMOVE + 0x00A0), static_cast<WPARAM>(hit),
                 MAKELPARAM(static_cast<WORD>(e.x), static_cast<WORD>(e.y)));
      return true;
    }
    POINT p = s.cursorPos;
    ScreenToClient(H(w), &p);
    out = MakeMsg(w, msg, keys, MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
    return true;
  }
  }
  return false;
}

// Asks every input source once; the best answer wins.
plat::SourceResult AskSources(uint32_t maxWaitMs)
{
  bool waiting = false;
  auto copy = Sources();
  for (auto& e : copy) {
    const auto r = e.source(maxWaitMs);
    if (r == plat::SourceResult::Queued) return r;
    if (r == plat::SourceResult::Waiting) waiting = true;
  }
  return waiting ? plat::SourceResult::Waiting : plat::SourceResult::Done;
}

namespace {

void DisplayInput(const plat::display::InputEvent& e)
{
  using K = plat::display::InputKind;
  switch (e.kind) {
  case K::KeyDown: plat::PostKeyEvent(e.virtualKey, true); break;
  case K::KeyUp: plat::PostKeyEvent(e.virtualKey, false); break;
  case K::MouseMove: plat::PostMouseMove(e.point.x, e.point.y); break;
  case K::ButtonDown:
  case K::DoubleClick:
    plat::PostMouseButton(e.point.x, e.point.y, true, e.button == plat::display::MouseButton::Right);
    break;
  case K::ButtonUp: plat::PostMouseButton(e.point.x, e.point.y, false, e.button == plat::display::MouseButton::Right); break;
  case K::Char:   // characters come from the key events through TranslateMessage
  case K::Quit: break;
  }
}

// The display as an input source: SDL delivers a person's input; headless never does.
plat::SourceResult DisplaySource(uint32_t maxWaitMs)
{
  if (plat::display::Current() != plat::display::Backend::Sdl) return plat::SourceResult::Done;
  plat::display::SetInputCallback(DisplayInput);
  plat::display::PumpEvents(static_cast<int>(maxWaitMs));
  return plat::SystemQueueEmpty() ? plat::SourceResult::Waiting : plat::SourceResult::Queued;
}

struct DisplaySourceInstaller {
  DisplaySourceInstaller() { plat::AddInputSource(DisplaySource); }
} g_displaySource;

}  // namespace

}  // namespace user

namespace plat {

void PostKeyEvent(int virtualKey, bool down)
{
  user::InputEvent e;
  e.kind = down ? user::InputEvent::Kind::KeyDown : user::InputEvent::Kind::KeyUp;
  e.vk = virtualKey;
  user::S().systemQueue.push_back(e);
}

void PostMouseButton(int x, int y, bool down, bool rightButton)
{
  using K = user::InputEvent::Kind;
  user::InputEvent e;
  e.kind = rightButton ? (down ? K::RightDown : K::RightUp) : (down ? K::MouseDown : K::MouseUp);
  e.x = x;
  e.y = y;
  user::S().systemQueue.push_back(e);
}

void PostMouseMove(int x, int y)
{
  user::InputEvent e;
  e.kind = user::InputEvent::Kind::MouseMove;
  e.x = x;
  e.y = y;
  user::S().systemQueue.push_back(e);
}

bool SystemQueueEmpty() { return user::S().systemQueue.empty(); }

int AddInputSource(InputSource source)
{
  const int id = user::g_nextSource++;
  user::Sources().push_back({id, std::move(source)});
  return id;
}

void RemoveInputSource(int id) { std::erase_if(user::Sources(), [id](const auto& e) { return e.id == id; }); }

}  // namespace plat

using namespace user;

// TranslateMessage (USER): WM_KEYDOWN posts WM_CHAR, WM_SYSKEYDOWN posts WM_SYSCHAR, for keys that give a
// character.
BOOL TranslateMessage(const MSG* msg)
{
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  auto& s = S();
  const bool shift = (s.keyState[VK_SHIFT] & 0x80) != 0;
  const bool ctrl = (s.keyState[VK_CONTROL] & 0x80) != 0;
  int ch = CharOfKey(msg->wParam, shift != ((s.keyState[VK_CAPITAL] & 1) && msg->wParam >= 'A' && msg->wParam <= 'Z'));
  if (ctrl && msg->wParam >= 'A' && msg->wParam <= 'Z') ch = msg->wParam - 'A' + 1;
  if (!ch) return FALSE;
  Window* w = W(msg->hwnd);
  if (!w) return FALSE;
  MSG m = *msg;
  m.message = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  m.wParam = static_cast<WPARAM>(ch);
  (w->task ? w->task : CurrentTask())->posted.push_front(m);
  return TRUE;
}

int GetKeyState(int virtKey)
{
  const uint8_t v = S().keyState[virtKey & 0xFF];
  return static_cast<int16_t>(((v & 0x80) ? 0xFF80 : 0) | (v & 1));
}

int GetAsyncKeyState(int virtKey) { return (S().keyState[virtKey & 0xFF] & 0x80) ? static_cast<int16_t>(0x8000) : 0; }
