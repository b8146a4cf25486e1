// Menus on the screen: where the items of the bar and of a popup lie, how an item is drawn, the menu bar
// itself and the window class of dropped popups.
#include "menu.h"
#include "user_controls.h"
#include "user_menu.h"
#include "user_paint.h"
#include "user_rect.h"
#include "user_window.h"

namespace user {

// Every routine here that measures or draws menu text selects this font first, so measured widths
// match what is drawn.
HFONT MenuFont() { return SystemFont(false); }

// Measures the text after StripMnemonic, so mnemonic marker characters add no width.
int MenuTextWidth(HDC dc, std::string_view text)
{
  const std::string t = StripMnemonic(text);
  SIZE sz{};
  GetTextExtentPoint(dc, t.c_str(), static_cast<int>(t.size()), &sz);
  return sz.cx;
}

// Lays the bar items out in one row from the left edge of the caption's menu bar rectangle;
// nothing wraps. Each item is its text width plus kBarPad on both sides, and SM_CYMENU tall. For
// example, with bar.left 0 and text widths 30 and 40, the rects span x 0–44 and 44–98. The result
// is empty when the window has no menu or no DC is available.
std::vector<BarItem> BarLayout(Window* w)
{
  std::vector<BarItem> out;
  Menu* m = M(w->menu);
  if (!m) return out;
  const RECT bar = CaptionLayout(w).menuBar;
  // A screen DC is used only to measure text and is released before returning.
  HDC dc = GetDC(nullptr);
  if (!dc) return out;
  SelectObject(dc, reinterpret_cast<HGDIOBJ>(MenuFont()));
  int x = bar.left;
  for (size_t i = 0; i < m->items.size(); ++i) {
    const int width = MenuTextWidth(dc, m->items[i].text) + 2 * kBarPad;
    out.push_back(BarItem{MakeRect(x, bar.top, x + width, bar.top + GetSystemMetrics(SM_CYMENU)), i});
    x += width;
  }
  ReleaseDC(nullptr, dc);
  return out;
}

// Takes two passes. The first finds the widest label before the tab and the widest accelerator
// after it, plus a 16-pixel gap. The second stacks the items: separators are kSeparatorHeight
// tall, the others SM_CYMENU. For example, a 60-wide label and a 40-wide accelerator give right 56
// and width 16+60+56+16 = 148. Without a DC the layout is empty: no items and zero size.
PopupLayout LayoutPopup(Menu* m)
{
  PopupLayout l;
  HDC dc = GetDC(nullptr);
  if (!dc) return l;
  SelectObject(dc, reinterpret_cast<HGDIOBJ>(MenuFont()));
  int left = 0, right = 0;
  for (auto& it : m->items) {
    // With no tab, find gives npos and substr(0, npos) is the whole text, so the accelerator
    // column stays zero.
    const auto tab = it.text.find('\t');
    left = std::max(left, MenuTextWidth(dc, it.text.substr(0, tab)));
    if (tab != std::string::npos) right = std::max(right, MenuTextWidth(dc, it.text.substr(tab + 1)) + 16);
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

// Grayed and disabled items can still be highlighted by the loop, but Choose rejects any item this
// returns false for.
bool Selectable(const MenuItem& it) { return !(it.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED)); }

// The background is filled first, so a highlight always covers the whole item rect. A separator is
// drawn as a one-pixel line across the vertical middle. Gray text takes precedence over the
// highlight text colour. Bar items are centred, while popup items are inset by the check-mark and
// right margins.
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
  // The accelerator is drawn right-aligned in the same inset rect that holds the left-aligned
  // label.
  if (tab != std::string::npos) {
    const std::string accel = it.text.substr(tab + 1);
    DrawText(dc, accel.c_str(), -1, &tr, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
  }
  if (it.flags & MF_CHECKED) {
    // A check mark in the left margin.
    const COLORREF ink = GetSysColor(hilite ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    // The mark starts 4 pixels into the left margin. It is a 3-step stroke going down and right,
    // then a 5-step stroke going up and right, each step 1 pixel wide and 2 pixels tall.
    const int cx = r.left + 4, cy = (r.top + r.bottom) / 2;
    for (int i = 0; i < 3; ++i) FillSolid(dc, MakeRect(cx + i, cy + i - 1, cx + i + 1, cy + i + 1), ink);
    for (int i = 0; i < 5; ++i) FillSolid(dc, MakeRect(cx + 3 + i, cy + 1 - i, cx + 4 + i, cy + 3 - i), ink);
  }
}

// Paints only while the current tracker's popup window is this window. It reads the menu and the
// highlight from the tracker and recomputes the layout on every paint. Any other window of this
// class paints nothing.
LRESULT MenuPopupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  Window* w = W(hwnd);
  if (!w) return 0;
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc && CurrentTracker() && CurrentTracker()->popupWindow == w->handle && CurrentTracker()->popup) {
      SelectObject(dc, reinterpret_cast<HGDIOBJ>(MenuFont()));
      const PopupLayout l = LayoutPopup(CurrentTracker()->popup);
      for (size_t i = 0; i < l.items.size(); ++i)
        DrawItemText(dc, CurrentTracker()->popup->items[i], l.items[i], static_cast<int>(i) == CurrentTracker()->popupHilite, false);
    }
    EndPaint(hwnd, &ps);
    return 0;
  }
  if (message == WM_ERASEBKGND) {
    RECT r{};
    GetClientRect(hwnd, &r);
    // For WM_ERASEBKGND, wParam carries the DC to fill.
    FillRect(reinterpret_cast<HDC>(static_cast<uintptr_t>(wParam)), &r, SysBrush(COLOR_MENU));
    return 1;
  }
  // 3 is MA_NOACTIVATE: a click on the popup leaves activation where it is.
  if (message == WM_MOUSEACTIVATE) return 3;   // MA_NOACTIVATE
  return DefWindowProc(hwnd, message, wParam, lParam);
}

int MenuBarHeight(const Window* w)
{
  // The extra pixel is the frame line that DrawMenuBar draws along the bar's bottom edge.
  return M(w->menu) ? GetSystemMetrics(SM_CYMENU) + 1 : 0;
}

void DrawMenuBar(Window* w)
{
  Menu* m = M(w->menu);
  // Hidden or minimized windows get no bar drawing.
  if (!m || !Visible(w) || (w->style & WS_MINIMIZE)) return;
  HDC dc = GetWindowDC(H(w));
  if (!dc) return;
  const RECT bar = CaptionLayout(w).menuBar;
  FillSolid(dc, bar, GetSysColor(COLOR_MENU));
  FillSolid(dc, MakeRect(bar.left, bar.bottom - 1, bar.right, bar.bottom), GetSysColor(COLOR_WINDOWFRAME));
  SelectObject(dc, reinterpret_cast<HGDIOBJ>(MenuFont()));
  // An item is highlighted only when the running loop belongs to this window and tracks this very
  // menu as its bar.
  const int hilite = (CurrentTracker() && CurrentTracker()->owner == w && CurrentTracker()->bar == m) ? CurrentTracker()->barHilite : -1;
  for (auto& b : BarLayout(w)) DrawItemText(dc, m->items[b.index], b.rect, static_cast<int>(b.index) == hilite, true);
  ReleaseDC(H(w), dc);
}

}  // namespace user
