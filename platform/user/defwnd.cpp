// DefWindowProc: the default behaviour of every window (frame painting, hit testing, the system commands,
// text, background), and the desktop's procedure.
#include <cstring>

#include "plat/gdi.h"
#include "user_controls.h"
#include "user_menu.h"
#include "user_message.h"
#include "user_paint.h"
#include "user_rect.h"
#include "user_state.h"
#include "user_window.h"

namespace user {

// Returns the frame parts in window coordinates, relative to the window's top-left corner; a
// minimized window gets all parts empty. f, the client's left offset, serves as the frame
// thickness on every side. For example, with SM_CYCAPTION 20, f 4 and width 200: ch is 19, box 18,
// the caption is (4,4,196,22), the maximize box (178,4,196,22), and the minimize box
// (159,4,177,22).
CaptionParts CaptionLayout(const Window* w)
{
  CaptionParts p;
  if (w->style & WS_MINIMIZE) return p;
  const RECT client = ClientInWindow(w);
  int f = client.left;
  if (w->style & WS_VSCROLL) f = client.left;
  int y = f;
  // WS_CAPTION is two style bits, so only a window with both of them gets a caption.
  if ((w->style & WS_CAPTION) == WS_CAPTION) {
    const int ch = GetSystemMetrics(SM_CYCAPTION) - 1;
    const int right = Width(w->rect) - f;
    p.caption = MakeRect(f, f, right, f + ch - 1);
    const int box = ch - 1;
    int r = right;
    if (w->style & WS_SYSMENU) p.sysMenu = MakeRect(f, f, f + box, f + ch - 1);
    if ((w->style & WS_MAXIMIZEBOX) && !(w->style & WS_CHILD)) {
      p.maxBox = MakeRect(r - box, f, r, f + ch - 1);
      // The minimize box goes left of the maximize box, one pixel apart.
      r -= box + 1;
    }
    if ((w->style & WS_MINIMIZEBOX) && !(w->style & WS_CHILD)) p.minBox = MakeRect(r - box, f, r, f + ch - 1);
    y += ch;
  }
  // The menu bar fills the space from below the caption down to the client's top.
  if (IsTopLevel(w) && w->menu) p.menuBar = MakeRect(f, y, Width(w->rect) - f, client.top);
  return p;
}

namespace {

// sx, sy are screen coordinates. The order matters: the boxes lie inside the caption rectangle, so
// they are tested before it. The corner where both scroll bars meet matches neither scroll test
// and falls through to HTBORDER.
int HitTest(Window* w, int sx, int sy)
{
  const RECT sr = ScreenRect(w);
  if (!Contains(sr, sx, sy)) return HTNOWHERE;
  if (w->style & WS_MINIMIZE) return HTCAPTION;
  if (Contains(ClientScreenRect(w), sx, sy)) return HTCLIENT;
  const int x = sx - sr.left, y = sy - sr.top;
  const CaptionParts p = CaptionLayout(w);
  if (Contains(p.sysMenu, x, y)) return HTSYSMENU;
  if (Contains(p.minBox, x, y)) return HTMINBUTTON;
  if (Contains(p.maxBox, x, y)) return HTMAXBUTTON;
  if (Contains(p.caption, x, y)) return HTCAPTION;
  if (Contains(p.menuBar, x, y)) return HTMENU;
  const RECT c = ClientInWindow(w);
  if ((w->style & WS_VSCROLL) && x >= c.right && y >= c.top && y < c.bottom) return HTVSCROLL;
  if ((w->style & WS_HSCROLL) && y >= c.bottom && x >= c.left && x < c.right) return HTHSCROLL;
  return HTBORDER;
}

// A click on a window's own scroll bar: the part hit becomes WM_VSCROLL or WM_HSCROLL.
void ScrollBarClick(Window* w, bool vertical, int sx, int sy)
{
  const RECT sr = ScreenRect(w);
  const RECT c = ClientInWindow(w);
  const int thick = GetSystemMetrics(SM_CXVSCROLL);
  // at is the distance along the bar from the client's top or left edge. The arrows at both ends
  // are each thick long.
  const int at = vertical ? sy - sr.top - c.top : sx - sr.left - c.left;
  const int len = vertical ? Height(c) : Width(c);
  const int minPos = vertical ? w->vMin : w->hMin;
  const int maxPos = vertical ? w->vMax : w->hMax;
  const int pos = vertical ? w->vPos : w->hPos;
  WPARAM code = SB_LINEUP;
  if (at < thick) {
    code = SB_LINEUP;
  } else if (at >= len - thick) {
    code = SB_LINEDOWN;
  } else {
    const int track = len - 3 * thick;
    // The thumb sits in proportion to the position within the range. For example, with len 200,
    // thick 16, range 0..100 and pos 50: track is 152 and thumb is 16+76=92, so a click at 60
    // pages up and one at 120 pages down.
    const int thumb = thick + (maxPos > minPos && track > 0 ? (pos - minPos) * track / (maxPos - minPos) : 0);
    code = at < thumb ? SB_PAGEUP : SB_PAGEDOWN;
  }
  const UINT msg = vertical ? WM_VSCROLL : WM_HSCROLL;
  // The scroll handler may destroy the window, so SB_ENDSCROLL is sent only if the saved handle
  // still names a window.
  const WORD h = w->handle;
  SendMsg(w, msg, code, 0);
  if (Window* still = W(HWND_FROM_WORD(h))) SendMsg(still, msg, SB_ENDSCROLL, 0);
}

}  // namespace

LRESULT DesktopProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == WM_ERASEBKGND || message == WM_PAINT) {
    // The whole desktop is painted for both messages; returning 1 marks the background as erased.
    PaintDesktop(S().desktop->rect);
    return 1;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace user

using namespace user;

// DefWindowProc (USER)
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  Window* w = W(hwnd);
  if (!w) return 0;
  auto& s = S();
  switch (message) {
  case WM_NCCREATE: return TRUE;
  case WM_NCCALCSIZE: return 0;
  // lParam packs the screen point as two signed 16-bit values, so negative coordinates survive the
  // casts.
  case WM_NCHITTEST: return HitTest(w, static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)));
  case WM_NCPAINT: PaintNonClient(w); return 0;
  case WM_NCACTIVATE:
    // The frame is drawn by what the message says, not by the active window: the window losing the
    // activation hears of it while it is still the active one.
    w->frameActive = wParam != 0;
    if (Visible(w)) PaintNonClient(w);
    return TRUE;
  case WM_ACTIVATE:
    // A window being activated takes the focus itself, unless it is minimized.
    if (LOWORD(wParam) != WA_INACTIVE && !(w->style & WS_MINIMIZE)) SetFocusTo(w);
    return 0;
  case WM_MOUSEACTIVATE: return 1;   // MA_ACTIVATE
  case WM_SETTEXT: {
    const char* text = reinterpret_cast<const char*>(lParam);
    // A null text is stored as an empty string.
    w->text = text ? text : "";
    if ((w->style & WS_CAPTION) == WS_CAPTION && Visible(w)) PaintNonClient(w);
    // A minimized window has this strip below its icon, 20 pixels wider on each side and 30 tall,
    // invalidated so it is repainted.
    if (w->style & WS_MINIMIZE) InvalidateScreenArea(MakeRect(w->rect.left - 20, w->rect.bottom, w->rect.right + 20, w->rect.bottom + 30));
    return TRUE;
  }
  case WM_GETTEXT: {
    char* buffer = reinterpret_cast<char*>(lParam);
    if (!buffer || wParam == 0) return 0;
    // wParam is the buffer size including the terminator. With "Hello" and wParam 4, "Hel" is
    // copied and 3 returned; a zero size writes nothing.
    const size_t n = std::min(w->text.size(), static_cast<size_t>(wParam) - 1);
    std::memcpy(buffer, w->text.data(), n);
    buffer[n] = '\0';
    return static_cast<LRESULT>(n);
  }
  case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
  case WM_PAINT: {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc && (w->style & WS_MINIMIZE)) {
      // The window's own icon is preferred over the class icon.
      HICON icon = w->icon ? w->icon : w->cls->icon;
      if (icon) DrawIcon(dc, 0, 0, icon);
    }
    EndPaint(hwnd, &ps);
    return 0;
  }
  case WM_ERASEBKGND: {
    HBRUSH b = BackgroundBrush(w->cls->background);
    // Without a class brush the answer 0 leaves the background unerased.
    if (!b) return 0;
    RECT r{};
    GetClientRect(hwnd, &r);
    FillRect(reinterpret_cast<HDC>(static_cast<uintptr_t>(wParam)), &r, b);
    return 1;
  }
  case WM_ICONERASEBKGND: {
    RECT r{};
    GetClientRect(hwnd, &r);
    FillRect(reinterpret_cast<HDC>(static_cast<uintptr_t>(wParam)), &r, SysBrush(COLOR_BACKGROUND));
    return 1;
  }
  case WM_CTLCOLOR: {
    HDC dc = reinterpret_cast<HDC>(static_cast<uintptr_t>(wParam));
    // Scroll bars get white on black text and the scroll bar brush; every other control gets the
    // window colours.
    if (HIWORD(lParam) == CTLCOLOR_SCROLLBAR) {
      SetBkColor(dc, RGB(255, 255, 255));
      SetTextColor(dc, RGB(0, 0, 0));
      return reinterpret_cast<LRESULT>(SysBrush(COLOR_SCROLLBAR));
    }
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    return reinterpret_cast<LRESULT>(SysBrush(COLOR_WINDOW));
  }
  case WM_CLOSE: DestroyWindow(hwnd); return 0;
  case WM_QUERYENDSESSION:
  case WM_QUERYOPEN: return TRUE;
  case WM_SYSCOMMAND: {
    // The low four bits of a system command are masked off before matching.
    switch (wParam & 0xFFF0) {
    case SC_CLOSE: SendMsg(w, WM_CLOSE, 0, 0); return 0;
    case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); return 0;
    case SC_MAXIMIZE: ShowWindow(hwnd, SW_SHOWMAXIMIZED); return 0;
    case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); return 0;
    case SC_KEYMENU: {
      const int ch = static_cast<int>(LOWORD(lParam));
      // A space opens the system menu. Any other character is passed as a menu mnemonic; a zero
      // character (Alt or F10 alone) is passed as VK_MENU. A key that matches nothing beeps.
      if (ch == ' ') {
        TrackSystemMenu(w, true);
        return 0;
      }
      if (!MenuKeyboard(w, ch ? 0 : VK_MENU, ch)) MessageBeep(0);
      return 0;
    }
    case SC_MOUSEMENU: MenuClickBar(w, POINT{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))}); return 0;
    default: return 0;
    }
  }
  case WM_NCLBUTTONDOWN: {
    const int sx = static_cast<int16_t>(LOWORD(lParam)), sy = static_cast<int16_t>(HIWORD(lParam));
    switch (static_cast<int>(wParam)) {
    case HTSYSMENU: TrackSystemMenu(w, false); return 0;
    case HTMENU: SendMsg(w, WM_SYSCOMMAND, SC_MOUSEMENU, lParam); return 0;
    case HTMINBUTTON: SendMsg(w, WM_SYSCOMMAND, SC_MINIMIZE, lParam); return 0;
    // The maximize box toggles: a maximized window is restored instead.
    case HTMAXBUTTON: SendMsg(w, WM_SYSCOMMAND, (w->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE, lParam); return 0;
    case HTVSCROLL: ScrollBarClick(w, true, sx, sy); return 0;
    case HTHSCROLL: ScrollBarClick(w, false, sx, sy); return 0;
    default: return 0;
    }
  }
  case WM_NCLBUTTONDBLCLK:
    // A double-click restores a minimized window from its caption, closes the window from the
    // system menu box, and counts as one more click on a scroll bar.
    if (wParam == HTCAPTION && (w->style & WS_MINIMIZE)) SendMsg(w, WM_SYSCOMMAND, SC_RESTORE, lParam);
    else if (wParam == HTSYSMENU) SendMsg(w, WM_SYSCOMMAND, SC_CLOSE, lParam);
    else if (wParam == HTVSCROLL || wParam == HTHSCROLL) DefWindowProc(hwnd, WM_NCLBUTTONDOWN, wParam, lParam);
    return 0;
  case WM_SYSKEYDOWN: {
    Window* top = TopLevelOf(w);
    // Bit 0x2000 of the high word is the context code, set while Alt is held.
    if (wParam == VK_F4 && (HIWORD(lParam) & 0x2000)) {
      // Alt+F4 closes the top-level window.
      SendMsg(top, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    }
    // Any other key pressed with Alt clears altAlone, so releasing Alt after a chord does not open
    // the menu.
    if (wParam != VK_MENU && wParam != VK_F10) s.altAlone = false;
    return 0;
  }
  case WM_SYSKEYUP: {
    // Alt pressed and released alone, or F10, opens the menu bar.
    if ((wParam == VK_MENU && s.altAlone) || wParam == VK_F10) {
      s.altAlone = false;
      SendMsg(TopLevelOf(w), WM_SYSCOMMAND, SC_KEYMENU, 0);
    }
    return 0;
  }
  case WM_SYSCHAR: {
    s.altAlone = false;
    // Alt with Escape or Tab is not treated as a menu mnemonic.
    if (wParam == VK_ESCAPE || wParam == '\t') return 0;
    SendMsg(TopLevelOf(w), WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
    return 0;
  }
  case WM_KEYDOWN:
    s.altAlone = false;
    if (wParam == VK_F10) SendMsg(TopLevelOf(w), WM_SYSCOMMAND, SC_KEYMENU, 0);
    return 0;
  case WM_SETCURSOR:
    // The class cursor is set only over the client area; elsewhere FALSE leaves the cursor
    // unchanged.
    if (LOWORD(lParam) == HTCLIENT && w->cls->cursor) {
      SetCursor(w->cls->cursor);
      return TRUE;
    }
    return FALSE;
  // The font is only stored here; WM_GETFONT returns it.
  case WM_SETFONT: w->font = reinterpret_cast<HFONT>(static_cast<uintptr_t>(wParam)); return 0;
  case WM_GETFONT: return reinterpret_cast<LRESULT>(w->font);
  default: return 0;
  }
}
