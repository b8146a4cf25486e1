// Static controls: left, centred and right text, icons, filled rectangles and frames.
#include <strings.h>

#include "plat/gdi.h"
#include "user_controls.h"
#include "user_paint.h"
#include "user_state.h"
#include "user_window.h"

namespace user {

namespace {

// The icon an SS_ICON control shows, or null; WM_CREATE and WM_SETTEXT load it from the text, and
// STM_SETICON replaces it without deleting the old one.
struct StaticData : ControlData {
  HICON icon = nullptr;
};

// Made on first call, so every message, even one before WM_CREATE, finds the data in place.
StaticData* Data(Window* w)
{
  if (!w->data) w->data = std::make_unique<StaticData>();
  return dynamic_cast<StaticData*>(w->data.get());
}

// The low four bits of the style choose the kind; flags such as SS_NOPREFIX sit above them and do
// not change it.
DWORD Kind(const Window* w) { return w->style & 0x0F; }

void Paint(Window* w, HDC dc)
{
  RECT r{};
  GetClientRect(H(w), &r);
  const DWORD kind = Kind(w);
  // Filled rectangles and frames use fixed system colours and never send WM_CTLCOLOR; icon and
  // text kinds let the parent pick the background brush.
  switch (kind) {
  case SS_BLACKRECT: FillSolid(dc, r, GetSysColor(COLOR_WINDOWFRAME)); return;
  case SS_GRAYRECT: FillSolid(dc, r, GetSysColor(COLOR_BACKGROUND)); return;
  case SS_WHITERECT: FillSolid(dc, r, GetSysColor(COLOR_WINDOW)); return;
  case SS_BLACKFRAME:
  case SS_GRAYFRAME:
  case SS_WHITEFRAME: {
    const int c = kind == SS_BLACKFRAME ? COLOR_WINDOWFRAME : kind == SS_GRAYFRAME ? COLOR_BACKGROUND : COLOR_WINDOW;
    // A brush is made and deleted on each paint.
    HBRUSH b = CreateSolidBrush(GetSysColor(c));
    FrameRect(dc, &r, b);
    DeleteObject(reinterpret_cast<HGDIOBJ>(b));
    return;
  }
  case SS_ICON: {
    HBRUSH bg = ControlColor(w, dc, CTLCOLOR_STATIC);
    FillRect(dc, &r, bg);
    // Drawn at the client origin at its own size, which matches the control because WM_CREATE
    // sized it to SM_CXICON by SM_CYICON.
    if (HICON icon = Data(w)->icon) DrawIcon(dc, 0, 0, icon);
    return;
  }
  default: break;
  }
  HBRUSH bg = ControlColor(w, dc, CTLCOLOR_STATIC);
  FillRect(dc, &r, bg);
  SelectObject(dc, reinterpret_cast<HGDIOBJ>(w->font ? w->font : SystemFont(false)));
  SetBkMode(dc, TRANSPARENT);
  if (w->style & WS_DISABLED) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  UINT format = DT_EXPANDTABS;
  // Centred and right text wrap at words; SS_SIMPLE and SS_LEFTNOWORDWRAP stay on one line; every
  // other kind, such as SS_LEFT, wraps.
  if (kind == SS_CENTER) format |= DT_CENTER | DT_WORDBREAK;
  else if (kind == SS_RIGHT) format |= DT_RIGHT | DT_WORDBREAK;
  else if (kind == SS_SIMPLE || kind == SS_LEFTNOWORDWRAP) format |= DT_SINGLELINE;
  else format |= DT_WORDBREAK;
  if (w->style & SS_NOPREFIX) format |= DT_NOPREFIX;
  DrawText(dc, w->text.c_str(), -1, &r, format);
}

void Redraw(Window* w)
{
  // Paints at once through GetDC, not by invalidating; a hidden control is left alone.
  if (!Visible(w)) return;
  HDC dc = GetDC(H(w));
  if (!dc) return;
  Paint(w, dc);
  ReleaseDC(H(w), dc);
}

// The icon a static icon control names in its text: a name, or "#n" for a numbered icon of its module.
HICON IconOfText(Window* w)
{
  const std::string& t = w->text;
  if (t.empty()) return nullptr;
  // For "#32512", the module is searched first, and the system's icon of that number is used only
  // when the module has none; numbers outside 1 to 65535 give no icon.
  if (t[0] == '#') {
    const long id = std::strtol(t.c_str() + 1, nullptr, 10);
    if (id <= 0 || id >= 0x10000) return nullptr;
    HICON icon = LoadIcon(w->instance, MAKEINTRESOURCE(static_cast<WORD>(id)));
    // The system's icons (IDI_) when the module has none of that number.
    if (!icon && id >= 32512 && id <= 32516) icon = LoadIcon(nullptr, MAKEINTRESOURCE(static_cast<WORD>(id)));
    return icon;
  }
  return LoadIcon(w->instance, t.c_str());
}

}  // namespace

LRESULT StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  Window* w = W(hwnd);
  if (!w) return 0;
  StaticData* d = Data(w);
  switch (message) {
  case WM_CREATE:
    if (Kind(w) == SS_ICON) {
      d->icon = IconOfText(w);
      // An icon control takes the icon's size.
      SetWindowPos(hwnd, nullptr, 0, 0, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return 0;
  case WM_GETDLGCODE: return DLGC_STATIC;
  case WM_PAINT: {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc) Paint(w, dc);
    EndPaint(hwnd, &ps);
    return 0;
  }
  // Nothing is erased here, because Paint fills the whole client area itself.
  case WM_ERASEBKGND: return 1;
  case STM_SETICON: {
    HICON old = d->icon;
    d->icon = reinterpret_cast<HICON>(static_cast<uintptr_t>(wParam));
    Redraw(w);
    return reinterpret_cast<LRESULT>(old);
  }
  case STM_GETICON: return reinterpret_cast<LRESULT>(d->icon);
  case WM_SETTEXT:
    DefWindowProc(hwnd, message, wParam, lParam);
    // The default handling stores the new text first, so IconOfText reads the new name.
    if (Kind(w) == SS_ICON) d->icon = IconOfText(w);
    Redraw(w);
    return TRUE;
  case WM_ENABLE: Redraw(w); return 0;
  case WM_SETFONT:
    w->font = reinterpret_cast<HFONT>(static_cast<uintptr_t>(wParam));
    // The font is always stored; a nonzero lParam also repaints at once.
    if (lParam) Redraw(w);
    return 0;
  case WM_GETFONT: return reinterpret_cast<LRESULT>(w->font);
  default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace user
