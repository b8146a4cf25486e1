// Painting: update regions, WM_PAINT with BeginPaint and EndPaint, device contexts clipped to what a
// window may touch, the frame, caption and scroll bars of windows, and the desktop.
#include "plat/gdi.h"
#include "user_menu.h"
#include "user_message.h"
#include "user_paint.h"
#include "user_rect.h"
#include "user_state.h"
#include "user_window.h"

namespace user {

namespace {

// An empty rectangle gives an empty list, so later subtractions start from nothing.
std::vector<RECT> ToRects(const RECT& r) { return RectEmpty(r) ? std::vector<RECT>{} : std::vector<RECT>{r}; }

// The screen area of `w` (window rectangle) not hidden by its ancestors' edges or by windows above it.
std::vector<RECT> Uncovered(const Window* w, RECT area)
{
  // A window that Visible rejects has no uncovered area.
  if (!Visible(w)) return {};
  // Each ancestor's client area clips the area, so a child never shows outside it. Once the area
  // is empty, nothing further can add to it.
  for (const Window* a = w->parent; a; a = a->parent) {
    area = Intersect(area, ClientScreenRect(a));
    if (RectEmpty(area)) return {};
  }
  std::vector<RECT> rs = ToRects(area);
  // Siblings above, at every level up to the desktop.
  for (const Window* c = w; c->parent; c = c->parent) {
    for (const Window* sib : c->parent->children) {
      if (sib == c) break;
      if (sib->style & WS_VISIBLE) rs = Subtract(rs, ScreenRect(sib));
    }
  }
  return rs;
}

// Draws `width` nested one-pixel outlines, each inset one pixel more; a width of 0 draws nothing.
// For (0,0,10,10) with width 2 the outlines are (0,0,10,10) and (1,1,9,9).
void DrawEdgeLines(HDC dc, const RECT& r, COLORREF color, int width)
{
  for (int i = 0; i < width; ++i) {
    const RECT o = MakeRect(r.left + i, r.top + i, r.right - i, r.bottom - i);
    FillSolid(dc, MakeRect(o.left, o.top, o.right, o.top + 1), color);
    FillSolid(dc, MakeRect(o.left, o.bottom - 1, o.right, o.bottom), color);
    FillSolid(dc, MakeRect(o.left, o.top, o.left + 1, o.bottom), color);
    FillSolid(dc, MakeRect(o.right - 1, o.top, o.right, o.bottom), color);
  }
}

// A small box of the caption (minimize, maximize, restore): a raised button with arrows.
void DrawCaptionBox(HDC dc, const RECT& r, int kind)
{
  // A button-face square with a raised frame; the triangles are drawn on it.
  FillSolid(dc, r, GetSysColor(COLOR_BTNFACE));
  plat::gdi::DrawFrame(dc, r, plat::gdi::Frame::Button, true);
  const int cx = (r.left + r.right) / 2;
  const int cy = (r.top + r.bottom) / 2;
  // Row i is 2i+1 pixels wide and lies i rows from tipY in direction dir. With dir -1 the rows
  // widen upward, so the tip points down: for tipY cy+2 the rows are at cy+2, cy+1, cy and cy-1.
  auto tri = [&](int tipY, int dir) {
    for (int i = 0; i < 4; ++i)
      FillSolid(dc, MakeRect(cx - i, tipY + dir * i, cx + i + 1, tipY + dir * i + 1), RGB(0, 0, 0));
  };
  if (kind == 0) tri(cy + 2, -1);                                      // minimize: a triangle pointing down
  if (kind == 1) tri(cy - 2, 1);                                       // maximize: pointing up
  if (kind == 2) {                                                     // restore: up and down
    // Restore: an up triangle from cy-5 down to cy-2 and a down triangle from cy+5 up to cy+2.
    tri(cy - 5, 1);
    tri(cy + 5, -1);
  }
}

}  // namespace

// A brush is made and deleted for each fill; an empty rectangle makes none.
void FillSolid(HDC dc, const RECT& r, COLORREF color)
{
  if (RectEmpty(r)) return;
  HBRUSH b = CreateSolidBrush(color);
  FillRect(dc, &r, b);
  DeleteObject(reinterpret_cast<HGDIOBJ>(b));
}

// Brushes are made on first use and kept in the session state. An index outside 0 to
// COLOR_BTNHIGHLIGHT gives null.
HBRUSH SysBrush(int index)
{
  if (index < 0 || index > COLOR_BTNHIGHLIGHT) return nullptr;
  auto& s = S();
  if (!s.sysBrush[index]) s.sysBrush[index] = CreateSolidBrush(GetSysColor(index));
  return s.sysBrush[index];
}

// A class background of COLOR_xxx + 1 means the system colour's brush.
HBRUSH BackgroundBrush(HBRUSH classBrush)
{
  // Values 1 to COLOR_BTNHIGHLIGHT+1 are colour indexes plus one, so COLOR_WINDOW+1 gives
  // SysBrush(COLOR_WINDOW). Any other value is used as a brush as it is.
  const auto v = reinterpret_cast<uintptr_t>(classBrush);
  if (v >= 1 && v <= static_cast<uintptr_t>(COLOR_BTNHIGHLIGHT) + 1) return SysBrush(static_cast<int>(v - 1));
  return classBrush;
}

HFONT SystemFont(bool bold)
{
  // The plain system font is the stock object and needs no cache.
  if (!bold) return reinterpret_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  // Made once per session and kept in its USER state: a handle kept from an earlier session could name
  // another font of the session that follows.
  HFONT& font = S().boldSystemFont;
  // A height of -13 asks GDI for a character height of 13 pixels.
  if (!font)
    font = CreateFont(-13, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, VARIABLE_PITCH | FF_SWISS, "System");
  return font;
}

// Uses the control's font, or else the system font; `w` must not be null. When the DC or the
// metrics fail, the result is all zero.
TEXTMETRIC ControlFontMetrics(const Window* w)
{
  TEXTMETRIC tm{};
  if (HDC dc = GetDC(nullptr)) {
    SelectObject(dc, reinterpret_cast<HGDIOBJ>(w->font ? w->font : SystemFont(false)));
    if (!GetTextMetrics(dc, &tm)) tm = TEXTMETRIC{};
    ReleaseDC(nullptr, dc);
  }
  return tm;
}

void DrawScrollBar(HDC dc, const RECT& r, bool vertical, int minPos, int maxPos, int pos, bool enabled)
{
  FillSolid(dc, r, GetSysColor(COLOR_SCROLLBAR));
  DrawEdgeLines(dc, r, RGB(0, 0, 0), 1);
  const int len = vertical ? Height(r) : Width(r);
  const int thick = vertical ? Width(r) : Height(r);
  // Too short for the two arrow squares: only the background and border are drawn.
  if (len < 2 * thick) return;
  // Arrow squares as deep as the bar is thick, one at each end.
  RECT a1 = vertical ? MakeRect(r.left, r.top, r.right, r.top + thick) : MakeRect(r.left, r.top, r.left + thick, r.bottom);
  RECT a2 = vertical ? MakeRect(r.left, r.bottom - thick, r.right, r.bottom) : MakeRect(r.right - thick, r.top, r.right, r.bottom);
  for (const RECT& a : {a1, a2}) plat::gdi::DrawFrame(dc, a, plat::gdi::Frame::Button, true);
  // Arrows.
  const COLORREF ink = enabled ? RGB(0, 0, 0) : GetSysColor(COLOR_GRAYTEXT);
  for (int k = 0; k < 2; ++k) {
    const RECT a = k == 0 ? a1 : a2;
    const int cx = (a.left + a.right) / 2, cy = (a.top + a.bottom) / 2;
    // For the first arrow the rows widen away from cy-2, so it points up or left; for the second
    // they widen back from cy+1, so it points down or right.
    for (int i = 0; i < 4; ++i) {
      if (vertical) {
        const int y = k == 0 ? cy - 2 + i : cy + 1 - i;
        FillSolid(dc, MakeRect(cx - i, y, cx + i + 1, y + 1), ink);
      } else {
        const int x = k == 0 ? cx - 2 + i : cx + 1 - i;
        FillSolid(dc, MakeRect(x, cy - i, x + 1, cy + i + 1), ink);
      }
    }
  }
  // A disabled bar or an empty range shows no thumb.
  if (!enabled || maxPos <= minPos) return;
  // The track is what the two arrows and the thumb leave. For a length of 100 and a thickness of
  // 16 the track is 52; position 5 of 0 to 10 puts the thumb at 16 + 26 = 42, spanning 42 to 58.
  const int track = len - 3 * thick;
  const int at = thick + (track > 0 ? (pos - minPos) * track / (maxPos - minPos) : 0);
  RECT thumb = vertical ? MakeRect(r.left, r.top + at, r.right, r.top + at + thick)
                        : MakeRect(r.left + at, r.top, r.left + at + thick, r.bottom);
  plat::gdi::DrawFrame(dc, thumb, plat::gdi::Frame::Button, true);
}

// The whole window rectangle, frame included, less what ancestors and windows above hide.
std::vector<RECT> VisibleWindowRects(const Window* w) { return Uncovered(w, ScreenRect(w)); }

// With clipChildren, the visible children's window rectangles are cut out as well.
std::vector<RECT> VisibleClientRects(const Window* w, bool clipChildren)
{
  auto rs = Uncovered(w, ClientScreenRect(w));
  if (clipChildren)
    for (const Window* c : w->children)
      if (c->style & WS_VISIBLE) rs = Subtract(rs, ScreenRect(c));
  return rs;
}

// Client coordinates: the update rectangle covers the whole client area, with erase and the frame
// marked; optionally the same for the whole subtree.
void InvalidateWindowAll(Window* w, bool withChildren)
{
  const RECT c = ClientInWindow(w);
  w->update = MakeRect(0, 0, Width(c), Height(c));
  w->erase = true;
  w->frameDirty = true;
  if (withChildren)
    for (Window* k : w->children) InvalidateWindowAll(k, true);
}

// Marks the frame of each visible window the area touches and adds the touched client part to its
// update rectangle; hidden windows and their subtrees are skipped. The windows get WM_PAINT later,
// when FindPaint finds them, while the desktop is painted at once.
void InvalidateScreenArea(const RECT& screen)
{
  auto& s = S();
  std::function<void(Window*)> walk = [&](Window* w) {
    for (Window* c : w->children) {
      if (!(c->style & WS_VISIBLE)) continue;
      const RECT sr = ScreenRect(c);
      if (RectEmpty(Intersect(sr, screen))) continue;
      c->frameDirty = true;
      const RECT cs = ClientScreenRect(c);
      const RECT part = Intersect(cs, screen);
      if (!RectEmpty(part)) {
        // Client at screen (100,50) and area (120,60,200,80) give (20,10,100,30), unioned into the
        // bounding rectangle.
        c->update = Union(c->update, Offset(part, -cs.left, -cs.top));
        c->erase = true;
      }
      walk(c);
    }
  };
  walk(s.desktop);
  PaintDesktop(screen);
}

void PaintDesktop(const RECT& screen)
{
  auto& s = S();
  // The desktop less every visible top-level window; when nothing is left, no DC is made.
  auto rs = Uncovered(s.desktop, Intersect(screen, s.desktop->rect));
  for (Window* t : s.desktop->children)
    if (t->style & WS_VISIBLE) rs = Subtract(rs, ScreenRect(t));
  if (rs.empty()) return;
  HDC dc = plat::gdi::CreateScreenDC(POINT{0, 0}, rs);
  if (!dc) return;
  // Fills the whole desktop rectangle; the DC's clip keeps the fill off the windows.
  FillRect(dc, &s.desktop->rect, SysBrush(COLOR_BACKGROUND));
  // Titles of the icons of minimized windows, below each icon.
  SelectObject(dc, reinterpret_cast<HGDIOBJ>(SystemFont(false)));
  SetBkMode(dc, TRANSPARENT);
  for (Window* t : s.desktop->children) {
    if (!(t->style & WS_VISIBLE) || !(t->style & WS_MINIMIZE)) continue;
    // The title may run 20 pixels past each side of the icon, in a band from 2 to 28 pixels below
    // it.
    RECT tr = MakeRect(t->rect.left - 20, t->rect.bottom + 2, t->rect.right + 20, t->rect.bottom + 28);
    SetTextColor(dc, RGB(0, 0, 0));
    DrawText(dc, t->text.c_str(), -1, &tr, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
  }
  plat::gdi::ReleaseScreenDC(dc);
}

// The frame, caption, menu bar and scroll bars of a window.
void PaintNonClient(Window* w)
{
  // Cleared first, so a hidden or minimized window is not reported as needing paint again.
  w->frameDirty = false;
  if (!Visible(w)) return;
  if (w->style & WS_MINIMIZE) return;   // an icon has no frame
  HDC dc = GetWindowDC(H(w));
  if (!dc) return;
  const RECT r = MakeRect(0, 0, Width(w->rect), Height(w->rect));
  const RECT client = ClientInWindow(w);
  // The top-level window's state decides the active or inactive colours for all its children.
  const bool active = TopLevelOf(w)->frameActive;
  const bool thick = (w->style & WS_THICKFRAME) != 0;
  // WS_CAPTION includes WS_DLGFRAME and WS_BORDER, so this test takes WS_DLGFRAME without
  // WS_BORDER.
  const bool modal = !thick && ((w->exStyle & WS_EX_DLGMODALFRAME) || (w->style & WS_CAPTION) == WS_DLGFRAME);
  // The frame width; the caption and scroll bars below are placed inside it.
  int f = 0;
  // Thick frame: an outer line, a band f-2 wide, and an inner line at f-1. With f = 4 the band is
  // rows 1 and 2 and the inner line is row 3.
  if (thick) {
    f = GetSystemMetrics(SM_CXFRAME);
    DrawEdgeLines(dc, r, GetSysColor(COLOR_WINDOWFRAME), 1);
    DrawEdgeLines(dc, MakeRect(1, 1, r.right - 1, r.bottom - 1),
                  GetSysColor(active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER), f - 2);
    DrawEdgeLines(dc, MakeRect(f - 1, f - 1, r.right - f + 1, r.bottom - f + 1), GetSysColor(COLOR_WINDOWFRAME), 1);
  } else if (modal) {
    // A dialog frame: a black line, a band of the caption colour, a black line.
    f = GetSystemMetrics(SM_CXDLGFRAME);
    DrawEdgeLines(dc, r, GetSysColor(COLOR_WINDOWFRAME), 1);
    DrawEdgeLines(dc, MakeRect(1, 1, r.right - 1, r.bottom - 1),
                  GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION), f - 2);
    DrawEdgeLines(dc, MakeRect(f - 1, f - 1, r.right - f + 1, r.bottom - f + 1), GetSysColor(COLOR_WINDOWFRAME), 1);
  } else if (w->style & WS_BORDER) {
    f = 1;
    DrawEdgeLines(dc, r, GetSysColor(COLOR_WINDOWFRAME), 1);
  }
  int y = f;
  if ((w->style & WS_CAPTION) == WS_CAPTION) {
    // The caption is ch-1 rows of colour followed by one row of frame colour.
    const int ch = GetSystemMetrics(SM_CYCAPTION) - 1;
    RECT cap = MakeRect(f, f, r.right - f, f + ch - 1);
    FillSolid(dc, cap, GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    FillSolid(dc, MakeRect(f, f + ch - 1, r.right - f, f + ch), GetSysColor(COLOR_WINDOWFRAME));
    // The caption boxes are squares as tall as the coloured caption.
    const int box = ch - 1;
    if (w->style & WS_SYSMENU) {
      RECT sm = MakeRect(cap.left, cap.top, cap.left + box, cap.bottom);
      FillSolid(dc, sm, GetSysColor(COLOR_BTNFACE));
      // The system menu box: a bar like a space bar, with its shadow.
      const int by = (sm.top + sm.bottom) / 2 - 1;
      FillSolid(dc, MakeRect(sm.left + 4, by + 1, sm.right - 3, by + 4), GetSysColor(COLOR_BTNSHADOW));
      FillSolid(dc, MakeRect(sm.left + 3, by, sm.right - 4, by + 3), RGB(255, 255, 255));
      DrawEdgeLines(dc, MakeRect(sm.left + 3, by, sm.right - 4, by + 3), RGB(0, 0, 0), 1);
      FillSolid(dc, MakeRect(sm.right, sm.top, sm.right + 1, sm.bottom), GetSysColor(COLOR_WINDOWFRAME));
      // The title then starts after the box and its separator line.
      cap.left = static_cast<int16_t>(sm.right + 1);
    }
    // Child windows get no maximize or minimize box. Maximize takes the far right, and minimize
    // sits left of it.
    if (w->style & WS_MAXIMIZEBOX && !(w->style & WS_CHILD)) {
      RECT mx = MakeRect(cap.right - box, cap.top, cap.right, cap.bottom);
      // Kind 2 (restore) is drawn when the window is maximized.
      DrawCaptionBox(dc, mx, (w->style & WS_MAXIMIZE) ? 2 : 1);
      FillSolid(dc, MakeRect(mx.left - 1, mx.top, mx.left, mx.bottom), GetSysColor(COLOR_WINDOWFRAME));
      cap.right = static_cast<int16_t>(mx.left - 1);
    }
    if (w->style & WS_MINIMIZEBOX && !(w->style & WS_CHILD)) {
      RECT mn = MakeRect(cap.right - box, cap.top, cap.right, cap.bottom);
      DrawCaptionBox(dc, mn, 0);
      FillSolid(dc, MakeRect(mn.left - 1, mn.top, mn.left, mn.bottom), GetSysColor(COLOR_WINDOWFRAME));
      cap.right = static_cast<int16_t>(mn.left - 1);
    }
    SelectObject(dc, reinterpret_cast<HGDIOBJ>(SystemFont(true)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    // The title is centred in what the boxes leave of the caption.
    DrawText(dc, w->text.c_str(), -1, &cap, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    y += ch;
  }
  // This DC is released before DrawMenuBar runs, and a new one is taken after it for the scroll
  // bars.
  plat::gdi::ReleaseScreenDC(dc);
  // The menu bar is drawn only for a top-level window with a menu and with room between the
  // caption and the client area.
  if (IsTopLevel(w) && w->menu && y < client.top) DrawMenuBar(w);
  dc = GetWindowDC(H(w));
  if (!dc) return;
  // Both bars use SM_CXVSCROLL as their thickness.
  const int sb = GetSystemMetrics(SM_CXVSCROLL);
  const bool enabled = !(w->style & WS_DISABLED);
  // With a frame, the bar moves out by one pixel so that its border lies on the frame line. With
  // client.right at 200 and sb at 17, it spans 199 to 216.
  if (w->style & WS_VSCROLL)
    DrawScrollBar(dc, MakeRect(client.right - (f > 0 ? 1 : 0), client.top - (f > 0 ? 1 : 0), client.right + sb - (f > 0 ? 1 : 0), client.bottom + (f > 0 ? 1 : 0)),
                  true, w->vMin, w->vMax, w->vPos, enabled);
  if (w->style & WS_HSCROLL)
    DrawScrollBar(dc, MakeRect(client.left - (f > 0 ? 1 : 0), client.bottom - (f > 0 ? 1 : 0), client.right + (f > 0 ? 1 : 0), client.bottom + sb - (f > 0 ? 1 : 0)),
                  false, w->hMin, w->hMax, w->hPos, enabled);
  plat::gdi::ReleaseScreenDC(dc);
}

}  // namespace user

using namespace user;

// InvalidateRect (USER): a null rectangle means the whole client area.
void InvalidateRect(HWND hwnd, LPCRECT rect, BOOL erase)
{
  // A null handle means the desktop.
  Window* w = hwnd ? W(hwnd) : S().desktop;
  if (!w) return;
  // Screen invalidation marks the windows over the area and paints the desktop at once.
  if (w == S().desktop) {
    InvalidateScreenArea(rect ? *rect : w->rect);
    return;
  }
  RECT c{};
  GetClientRect(hwnd, &c);
  // Clipped to the client area; an empty result changes nothing, so no WM_PAINT follows.
  const RECT r = rect ? Intersect(*rect, c) : c;
  if (RectEmpty(r)) return;
  // The union is a bounding rectangle: (0,0,10,10) and (50,50,60,60) give (0,0,60,60).
  w->update = Union(w->update, r);
  // The erase flag is only ever set here, never cleared.
  if (erase) w->erase = true;
}

void ValidateRect(HWND hwnd, LPCRECT rect)
{
  Window* w = W(hwnd);
  if (!w) return;
  // A null rectangle validates everything and clears the erase flag.
  if (!rect) {
    w->update = RECT{};
    w->erase = false;
    return;
  }
  // A partial validation keeps the bounding rectangle of what is left.
  auto left = Subtract(w->update, *rect);
  // Update (0,0,100,100) less (0,0,100,50) leaves (0,50,100,100). Removing a middle strip leaves
  // two pieces whose bound is the whole original; the erase flag is kept.
  RECT u{};
  for (auto& r : left) u = Union(u, r);
  w->update = u;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase)
{
  Window* w = W(hwnd);
  if (!w) return FALSE;
  // The `erase` argument is not used. A dirty frame alone gives FALSE.
  if (rect) *rect = w->update;
  (void)erase;
  return RectEmpty(w->update) ? FALSE : TRUE;
}

// UpdateWindow (USER): WM_PAINT is sent at once when the window has something to paint.
void UpdateWindow(HWND hwnd)
{
  Window* w = W(hwnd);
  if (!w || !Visible(w)) return;
  // The handle is kept because the WM_PAINT handler may destroy the window, so the window is
  // looked up again after it.
  const WORD h = w->handle;
  if (!RectEmpty(w->update) || w->frameDirty) {
    SendMsg(w, WM_PAINT, 0, 0);
    // If the procedure left the window unvalidated, the frame is drawn and the update rectangle
    // cleared, so the window is not painted for ever.
    if (Window* still = W(HWND_FROM_WORD(h)); still && (!RectEmpty(still->update) || still->frameDirty)) {
      PaintNonClient(still);
      still->update = RECT{};
    }
  }
  if (!W(HWND_FROM_WORD(h))) return;
  // Children are copied as handles first, since painting may change the list or destroy windows;
  // each is looked up again on the recursive call.
  std::vector<WORD> kids;
  for (Window* c : w->children) kids.push_back(c->handle);
  for (WORD k : kids) UpdateWindow(HWND_FROM_WORD(k));
}

// BeginPaint (USER): paints the frame when it needs it, erases the background with WM_ERASEBKGND when the
// update region asks for it, and validates the update region.
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps)
{
  Window* w = W(hwnd);
  if (!w || !ps) return nullptr;
  *ps = PAINTSTRUCT{};
  const WORD h = w->handle;
  // WM_NCPAINT comes first. If it destroys the window, the result is null and ps stays zeroed.
  if (w->frameDirty) {
    SendMsg(w, WM_NCPAINT, 0, 0);
    if (!W(HWND_FROM_WORD(h))) return nullptr;
    w->frameDirty = false;
  }
  // Validation happens here, so invalidations made while painting lead to a later WM_PAINT.
  const RECT update = w->update;
  const bool erase = w->erase;
  w->update = RECT{};
  w->erase = false;
  const RECT cs = ClientScreenRect(w);
  // The visible client pieces less the children, each cut by the update rectangle in screen terms.
  // With the client at (100,50), update (0,0,20,20) becomes (100,50,120,70).
  auto clip = VisibleClientRects(w, true);
  std::vector<RECT> inside;
  for (auto& r : clip) {
    const RECT x = Intersect(r, Offset(update, cs.left, cs.top));
    if (!RectEmpty(x)) inside.push_back(x);
  }
  HDC dc = plat::gdi::CreateScreenDC(POINT{cs.left, cs.top}, inside);
  ps->hdc = dc;
  ps->rcPaint = update;
  // fErase is TRUE when the background still needs erasing: FALSE after a nonzero WM_ERASEBKGND
  // reply or when no erase was asked for.
  ps->fErase = TRUE;
  if (erase && dc) {
    // For a minimized window fErase stays TRUE. wParam carries the DC only when its low 16 bits
    // are nonzero.
    if (w->style & WS_MINIMIZE)
      SendMsg(w, WM_ICONERASEBKGND, reinterpret_cast<uintptr_t>(dc) & 0xFFFF ? static_cast<WPARAM>(reinterpret_cast<uintptr_t>(dc)) : 0, 0);
    else
      ps->fErase = SendMsg(w, WM_ERASEBKGND, static_cast<WPARAM>(reinterpret_cast<uintptr_t>(dc)), 0) ? FALSE : TRUE;
  } else {
    ps->fErase = FALSE;
  }
  // Stays set until EndPaint.
  w->painting = true;
  return dc;
}

void EndPaint(HWND hwnd, const PAINTSTRUCT* ps)
{
  // The DC is released even when the window has gone.
  if (Window* w = W(hwnd)) w->painting = false;
  if (ps && ps->hdc) plat::gdi::ReleaseScreenDC(ps->hdc);
}

// GetDC (USER): a context for the client area, clipped to its visible part; null gives the screen.
HDC GetDC(HWND hwnd)
{
  auto& s = S();
  Window* w = hwnd ? W(hwnd) : s.desktop;
  if (!w) return nullptr;
  // The desktop's DC covers the whole screen, windows included.
  if (w == s.desktop) {
    const RECT full = s.desktop->rect;
    return plat::gdi::CreateScreenDC(POINT{0, 0}, std::vector<RECT>{full});
  }
  const RECT cs = ClientScreenRect(w);
  // Children are always clipped out, whatever WS_CLIPCHILDREN says; the origin is the client's
  // top-left.
  return plat::gdi::CreateScreenDC(POINT{cs.left, cs.top}, VisibleClientRects(w, (w->style & WS_CLIPCHILDREN) != 0 || true));
}

HDC GetWindowDC(HWND hwnd)
{
  Window* w = hwnd ? W(hwnd) : S().desktop;
  if (!w) return nullptr;
  const RECT sr = ScreenRect(w);
  auto rs = VisibleWindowRects(w);
  // The frame is drawn around the children, never over them.
  for (const Window* c : w->children)
    if (c->style & WS_VISIBLE) rs = Subtract(rs, ScreenRect(c));
  return plat::gdi::CreateScreenDC(POINT{sr.left, sr.top}, rs);
}

// The window argument is not used; 1 means the DC was released.
int ReleaseDC(HWND, HDC hdc) { return hdc && plat::gdi::ReleaseScreenDC(hdc) ? 1 : 0; }

// `invert` is not used. The frame is only marked for repainting; the result tells whether the
// window is active.
BOOL FlashWindow(HWND hwnd, BOOL invert)
{
  Window* w = W(hwnd);
  if (!w) return FALSE;
  (void)invert;
  w->frameDirty = true;
  return S().active == w ? TRUE : FALSE;
}

// Scroll bars of a window (WS_VSCROLL, WS_HSCROLL).
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw)
{
  Window* w = W(hwnd);
  if (!w) return 0;
  // Any bar other than SB_HORZ takes the vertical fields.
  int& p = bar == SB_HORZ ? w->hPos : w->vPos;
  const int lo = bar == SB_HORZ ? w->hMin : w->vMin;
  const int hi = bar == SB_HORZ ? w->hMax : w->vMax;
  const int old = p;
  // When the maximum is below the minimum the range collapses to the minimum: range 10 to 5 with
  // pos 7 gives 10. The old position is returned.
  p = std::clamp(pos, lo, std::max(lo, hi));
  // Redraw only marks the frame; it is painted on the next WM_PAINT.
  if (redraw) w->frameDirty = true;
  return old;
}

int GetScrollPos(HWND hwnd, int bar)
{
  Window* w = W(hwnd);
  if (!w) return 0;
  return bar == SB_HORZ ? w->hPos : w->vPos;
}

void SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw)
{
  Window* w = W(hwnd);
  if (!w) return;
  // The range is stored as given, even reversed; the position is clamped as in SetScrollPos.
  if (bar == SB_HORZ) {
    w->hMin = minPos;
    w->hMax = maxPos;
    w->hPos = std::clamp(w->hPos, minPos, std::max(minPos, maxPos));
  } else {
    w->vMin = minPos;
    w->vMax = maxPos;
    w->vPos = std::clamp(w->vPos, minPos, std::max(minPos, maxPos));
  }
  if (redraw) w->frameDirty = true;
}

void GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos)
{
  Window* w = W(hwnd);
  if (!w) return;
  if (minPos) *minPos = bar == SB_HORZ ? w->hMin : w->vMin;
  if (maxPos) *maxPos = bar == SB_HORZ ? w->hMax : w->vMax;
}

void ShowScrollBar(HWND hwnd, int bar, BOOL show)
{
  Window* w = W(hwnd);
  if (!w) return;
  // A bar that is neither SB_HORZ nor SB_VERT means both.
  DWORD bits = bar == SB_HORZ ? WS_HSCROLL : bar == SB_VERT ? WS_VSCROLL : (WS_HSCROLL | WS_VSCROLL);
  const DWORD before = w->style;
  if (show) w->style |= bits; else w->style &= ~bits;
  // Only a real change of style invalidates the whole window, since the client area may have
  // changed.
  if (before != w->style) InvalidateWindowAll(w, false);
}
