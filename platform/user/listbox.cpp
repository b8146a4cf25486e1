// List boxes: single-selection lists of text rows with tab stops, sorting, keyboard and mouse selection,
// notifications to the parent and a vertical scroll bar.
#include <cstring>
#include <strings.h>

#include "user_controls.h"
#include "user_message.h"
#include "user_paint.h"
#include "user_rect.h"
#include "user_state.h"
#include "user_window.h"

namespace user {

namespace {

// The list box's text storage is limited as its 64 KB local heap was.
constexpr size_t kTextLimit = 0xFFFF;

// One row of the list: its text and the 32-bit value that LB_SETITEMDATA stores and LB_GETITEMDATA
// returns, 0 until set.
struct Item {
  std::string text;
  DWORD data = 0;
};

struct ListData : ControlData {
  std::vector<Item> items;
  // Index of the selected row, or -1 when nothing is selected; deletions and insertions keep it on
  // the same row.
  int sel = -1;
  int top = 0;
  // The row that gets the focus rectangle and starts keyboard and character searches when there is
  // no selection.
  int caret = 0;
  bool focus = false;
  // Set between WM_LBUTTONDOWN and WM_LBUTTONUP while the list holds the capture; selAtDown keeps
  // the selection from the press so one LBN_SELCHANGE covers the whole drag.
  bool tracking = false;
  int selAtDown = -1;
  // Latched from WS_VSCROLL at WM_CREATE, because UpdateScroll later clears that style when no
  // scrolling is needed.
  bool wantsScroll = false;
  // 0 means not yet measured; ItemHeight fills it from the font, and WM_SETFONT resets it.
  int itemHeight = 0;
  std::vector<int16_t> tabs;   // dialog units; empty: every 32
  // Sum of every row's length plus one per row, checked against kTextLimit before each insertion.
  size_t textBytes = 0;
};

// Attaches the list state on first use; a window whose data is another ControlData type gets null
// from the cast.
ListData* Data(Window* w)
{
  if (!w->data) w->data = std::make_unique<ListData>();
  return dynamic_cast<ListData*>(w->data.get());
}

bool Notifies(const Window* w) { return (w->style & LBS_NOTIFY) != 0; }

// Cached after the first call; a font reporting no height falls back to 13 pixels.
int ItemHeight(Window* w)
{
  ListData* d = Data(w);
  if (d->itemHeight > 0) return d->itemHeight;
  const int h = ControlFontMetrics(w).tmHeight;
  d->itemHeight = h > 0 ? h : 13;
  return d->itemHeight;
}

// The width of a horizontal dialog unit's four: the list box font's average width as dialog units count it.
int DialogCharWidthOf(Window* w)
{
  // Measured through a screen DC with the list box font selected; with no DC or a zero width it
  // falls back to 6.
  int cx = 0;
  if (HDC dc = GetDC(nullptr)) {
    SelectObject(dc, reinterpret_cast<HGDIOBJ>(w->font ? w->font : SystemFont(false)));
    cx = DialogCharWidth(dc);
    ReleaseDC(nullptr, dc);
  }
  return cx > 0 ? cx : 6;
}

// Whole rows that fit the client height, never less than 1: a 10-pixel client with 13-pixel rows
// still counts as one row.
int Rows(Window* w)
{
  RECT r{};
  GetClientRect(H(w), &r);
  return std::max(1, Height(r) / ItemHeight(w));
}

// The largest top index that still fills the view: 20 rows in an 8-row box gives 12; a list
// shorter than the box gives 0.
int MaxTop(Window* w) { return std::max(0, static_cast<int>(Data(w)->items.size()) - Rows(w)); }

// Only list boxes created with a scroll bar get one; the bar shows when rows overflow, or always
// with LBS_DISABLENOSCROLL, and its range is 0 to MaxTop with the thumb at top. The frame is
// marked dirty so the non-client bar redraws.
void UpdateScroll(Window* w)
{
  ListData* d = Data(w);
  if (!d->wantsScroll) return;
  const int maxTop = MaxTop(w);
  const bool need = maxTop > 0 || (w->style & LBS_DISABLENOSCROLL);
  const bool has = (w->style & WS_VSCROLL) != 0;
  if (need != has) {
    if (need) w->style |= WS_VSCROLL; else w->style &= ~WS_VSCROLL;
  }
  w->vMin = 0;
  w->vMax = maxTop;
  w->vPos = std::clamp(d->top, 0, std::max(0, maxTop));
  w->frameDirty = true;
  InvalidateRect(H(w), nullptr, TRUE);
}

// Each content change goes through here so the scroll bar keeps up with the row count.
void Repaint(Window* w)
{
  UpdateScroll(w);
  InvalidateRect(H(w), nullptr, TRUE);
}

// Scrolls as little as needed: with top 0 and 5 rows, index 7 makes top 3; an index above top
// becomes top. Only top changes; callers repaint.
void EnsureVisible(Window* w, int index)
{
  ListData* d = Data(w);
  if (index < 0) return;
  const int rows = Rows(w);
  if (index < d->top) d->top = index;
  else if (index >= d->top + rows) d->top = index - rows + 1;
  d->top = std::clamp(d->top, 0, MaxTop(w));
}

// LBN_ERRSPACE reaches the parent even without LBS_NOTIFY; every other code needs that style.
void Notify(Window* w, WORD code)
{
  if (code == LBN_ERRSPACE || Notifies(w)) NotifyParent(w, code);
}

// Selects a row as the user does: shows it and tells the parent when the selection changed.
void UserSelect(Window* w, int index, bool notify)
{
  ListData* d = Data(w);
  const int count = static_cast<int>(d->items.size());
  if (count == 0) return;
  // Clamping makes moves past either end stop there: Down on the last row asks for count, gets
  // count-1, and sends no notification because nothing changed.
  index = std::clamp(index, 0, count - 1);
  const bool changed = index != d->sel;
  d->sel = index;
  d->caret = index;
  EnsureVisible(w, index);
  Repaint(w);
  if (changed && notify) Notify(w, LBN_SELCHANGE);
}

// A row costs its length plus one; when the total would pass the limit nothing is inserted, the
// parent gets LBN_ERRSPACE and LB_ERRSPACE is returned. An index of -1 or past the end appends.
int InsertAt(Window* w, int index, const char* text)
{
  ListData* d = Data(w);
  const std::string t = text ? text : "";
  if (d->textBytes + t.size() + 1 > kTextLimit) {
    Notify(w, LBN_ERRSPACE);
    return LB_ERRSPACE;
  }
  const int count = static_cast<int>(d->items.size());
  if (index < 0 || index > count) index = count;
  d->items.insert(d->items.begin() + index, Item{t, 0});
  d->textBytes += t.size() + 1;
  // A selection at or after the new row moves down one so it stays on the same text.
  if (d->sel >= index) ++d->sel;
  Repaint(w);
  return index;
}

// The first row that compares greater, ignoring case, so equal texts go after existing ones:
// inserting "B" into a, b, b, c gives index 3.
int SortedIndex(Window* w, const char* text)
{
  ListData* d = Data(w);
  int i = 0;
  for (; i < static_cast<int>(d->items.size()); ++i)
    if (lstrcmpi(d->items[static_cast<size_t>(i)].text.c_str(), text ? text : "") > 0) break;
  return i;
}

// Searches round the list starting at the row after `after` and wrapping, so each row is tried
// once and `after` itself comes last: with 5 rows and after 3 the order is 4, 0, 1, 2, 3. A
// negative `after` starts at row 0. Exact mode compares whole texts, otherwise a case-insensitive
// prefix; an empty prefix matches the first row tried.
int Find(Window* w, int after, const char* prefix, bool exact)
{
  ListData* d = Data(w);
  const int count = static_cast<int>(d->items.size());
  if (!prefix || count == 0) return LB_ERR;
  const size_t n = std::strlen(prefix);
  for (int k = 1; k <= count; ++k) {
    const int i = ((after < 0 ? -1 : after) + k) % count;
    const std::string& t = d->items[static_cast<size_t>(i)].text;
    if (exact ? lstrcmpi(t.c_str(), prefix) == 0 : (t.size() >= n && strncasecmp(t.c_str(), prefix, n) == 0)) return i;
  }
  return LB_ERR;
}

void Paint(Window* w, HDC dc)
{
  ListData* d = Data(w);
  RECT r{};
  GetClientRect(H(w), &r);
  // ControlColor may set the DC's text colour, so the colour for unselected rows is read after it.
  HBRUSH bg = ControlColor(w, dc, CTLCOLOR_LISTBOX);
  const COLORREF text = GetTextColor(dc);
  FillRect(dc, &r, bg);
  SelectObject(dc, reinterpret_cast<HGDIOBJ>(w->font ? w->font : SystemFont(false)));
  SetBkMode(dc, TRANSPARENT);
  const int h = ItemHeight(w);
  // Tab stops in pixels from dialog units of the list box's font.
  const int cx = DialogCharWidthOf(w);
  std::vector<int16_t> stops;
  for (int16_t t : d->tabs) stops.push_back(static_cast<int16_t>(t * cx / 4));
  if (stops.empty()) stops.push_back(static_cast<int16_t>(32 * cx / 4));
  const bool useTabs = (w->style & LBS_USETABSTOPS) != 0;
  // Rows are drawn from top downward until they pass the client bottom.
  for (int i = d->top, y = 0; i < static_cast<int>(d->items.size()) && y < r.bottom; ++i, y += h) {
    const RECT row = MakeRect(0, y, r.right, y + h);
    const bool selected = i == d->sel;
    if (selected) FillSolid(dc, row, GetSysColor(COLOR_HIGHLIGHT));
    SetTextColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
    const std::string& t = d->items[static_cast<size_t>(i)].text;
    if (useTabs)
      TabbedTextOut(dc, 2, y, t.c_str(), static_cast<int>(t.size()), static_cast<int>(stops.size()), stops.data(), 2);
    else
      TextOut(dc, 2, y, t.c_str(), static_cast<int>(t.size()));
    // The focus rectangle marks the selection, or the caret row when nothing is selected.
    if (d->focus && i == (d->sel >= 0 ? d->sel : d->caret)) DrawFocusRect(dc, &row);
  }
  // An empty list still shows focus, as a rectangle where the first row would be.
  if (d->focus && d->items.empty()) {
    const RECT row = MakeRect(0, 0, r.right, h);
    DrawFocusRect(dc, &row);
  }
}

// Integer division picks the row: top 4, y 27 and 13-pixel rows give 6. A y above the box gives
// the row just above top, so dragging upward scrolls one row at a time through EnsureVisible; a y
// below the rows can pass the end, and callers clamp or range-check it.
int RowAt(Window* w, int y)
{
  ListData* d = Data(w);
  if (y < 0) return d->top - 1;
  return d->top + y / ItemHeight(w);
}

// Moves only the view, never the selection, and skips the repaint when the clamped top is
// unchanged.
void Scroll(Window* w, int newTop)
{
  ListData* d = Data(w);
  newTop = std::clamp(newTop, 0, MaxTop(w));
  if (newTop == d->top) return;
  d->top = newTop;
  Repaint(w);
}

}  // namespace

// The class check comes before Data, which would otherwise attach list state to a window of
// another class; null or another class gives an empty result.
std::vector<std::string> ListBoxRows(Window* w)
{
  std::vector<std::string> rows;
  if (!w || lstrcmpi(w->cls->name.c_str(), "LISTBOX") != 0) return rows;
  for (auto& i : Data(w)->items) rows.push_back(i.text);
  return rows;
}

int ListBoxSelection(Window* w)
{
  if (!w || lstrcmpi(w->cls->name.c_str(), "LISTBOX") != 0) return -1;
  return Data(w)->sel;
}

// count is read once before the switch, so handlers that change the rows still see the old count,
// as LB_DELETESTRING's count - 1 relies on.
LRESULT ListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  Window* w = W(hwnd);
  if (!w) return 0;
  ListData* d = Data(w);
  const int count = static_cast<int>(d->items.size());
  switch (message) {
  case WM_CREATE:
    d->wantsScroll = (w->style & WS_VSCROLL) != 0;
    UpdateScroll(w);
    return 0;
  // Arrow keys and characters come to the list box instead of moving the dialog focus.
  case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
  case WM_PAINT: {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc) Paint(w, dc);
    EndPaint(hwnd, &ps);
    return 0;
  }
  // Paint fills the whole background itself, so erasing is reported as done.
  case WM_ERASEBKGND: return 1;
  case WM_SIZE: UpdateScroll(w); return 0;
  case WM_SETFONT:
    w->font = reinterpret_cast<HFONT>(static_cast<uintptr_t>(wParam));
    d->itemHeight = 0;
    // With a 100-pixel client and 13-pixel rows, 9 pixels are left over and the window shrinks by
    // 9 so seven whole rows fit; a box no taller than one row is left alone.
    if (!(w->style & LBS_NOINTEGRALHEIGHT)) {
      // The height shrinks to whole rows.
      RECT c{};
      GetClientRect(hwnd, &c);
      const int h = ItemHeight(w);
      const int extra = Height(c) % h;
      if (extra && Height(c) > h)
        SetWindowPos(hwnd, nullptr, 0, 0, Width(w->rect), Height(w->rect) - extra, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    Repaint(w);
    return 0;
  case WM_GETFONT: return reinterpret_cast<LRESULT>(w->font);
  case WM_SETFOCUS:
    d->focus = true;
    InvalidateRect(hwnd, nullptr, TRUE);
    if (Notifies(w)) NotifyParent(w, LBN_SETFOCUS);
    return 0;
  case WM_KILLFOCUS:
    d->focus = false;
    InvalidateRect(hwnd, nullptr, TRUE);
    if (Notifies(w)) NotifyParent(w, LBN_KILLFOCUS);
    return 0;
  case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;

  // Sorted lists place the text by SortedIndex, others append; the result is the new index or
  // LB_ERRSPACE.
  case LB_ADDSTRING: {
    const char* text = reinterpret_cast<const char*>(lParam);
    return InsertAt(w, (w->style & LBS_SORT) ? SortedIndex(w, text) : count, text);
  }
  case LB_INSERTSTRING: {
    // wParam is read as a signed 16-bit value, so 0xFFFF becomes -1, which InsertAt turns into an
    // append.
    const int index = static_cast<int16_t>(wParam);
    if (index > count) return LB_ERR;
    return InsertAt(w, index, reinterpret_cast<const char*>(lParam));
  }
  case LB_DELETESTRING: {
    const int index = static_cast<int16_t>(wParam);
    if (index < 0 || index >= count) return LB_ERR;
    d->textBytes -= d->items[static_cast<size_t>(index)].text.size() + 1;
    d->items.erase(d->items.begin() + index);
    // Deleting the selected row leaves no selection; a later selection moves up one. top is
    // clamped again because fewer rows can lower MaxTop.
    if (d->sel == index) d->sel = -1;
    else if (d->sel > index) --d->sel;
    d->top = std::clamp(d->top, 0, MaxTop(w));
    Repaint(w);
    // The number of rows left.
    return count - 1;
  }
  // Clears everything without telling the parent.
  case LB_RESETCONTENT:
    d->items.clear();
    d->textBytes = 0;
    d->sel = -1;
    d->top = 0;
    d->caret = 0;
    Repaint(w);
    return 0;
  case LB_SETCURSEL: {
    const int index = static_cast<int16_t>(wParam);
    // -1 clears the selection and returns -1; any other out-of-range index also clears it but
    // returns LB_ERR. Selecting this way sends no LBN_SELCHANGE.
    if (index < -1 || index >= count) {
      d->sel = -1;
      Repaint(w);
      return LB_ERR;
    }
    d->sel = index;
    if (index >= 0) {
      d->caret = index;
      EnsureVisible(w, index);
    }
    Repaint(w);
    return index;
  }
  case LB_GETCURSEL: return d->sel;
  case LB_GETSEL: {
    const int index = static_cast<int16_t>(wParam);
    if (index < 0 || index >= count) return LB_ERR;
    return index == d->sel ? 1 : 0;
  }
  case LB_GETTEXT: {
    const int index = static_cast<int16_t>(wParam);
    char* buffer = reinterpret_cast<char*>(lParam);
    if (index < 0 || index >= count || !buffer) return LB_ERR;
    const std::string& t = d->items[static_cast<size_t>(index)].text;
    // Copies the text and its terminator with no size limit, so the buffer must hold LB_GETTEXTLEN
    // plus one bytes; the result excludes the terminator.
    std::memcpy(buffer, t.c_str(), t.size() + 1);
    return static_cast<LRESULT>(t.size());
  }
  case LB_GETTEXTLEN: {
    const int index = static_cast<int16_t>(wParam);
    if (index < 0 || index >= count) return LB_ERR;
    return static_cast<LRESULT>(d->items[static_cast<size_t>(index)].text.size());
  }
  case LB_GETCOUNT: return count;
  case LB_FINDSTRING: return Find(w, static_cast<int16_t>(wParam), reinterpret_cast<const char*>(lParam), false);
  case LB_SELECTSTRING: {
    const int i = Find(w, static_cast<int16_t>(wParam), reinterpret_cast<const char*>(lParam), false);
    if (i == LB_ERR) return LB_ERR;
    // Selecting through LB_SETCURSEL returns the found index and sends no notification.
    return ListBoxProc(hwnd, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
  }
  case LB_SETTABSTOPS: {
    const int n = static_cast<int16_t>(wParam);
    const auto* values = reinterpret_cast<const int16_t*>(lParam);
    // Stops are cleared first, so a count of 0, a negative count, or a null array with a positive
    // count leaves the default spacing.
    d->tabs.clear();
    if (n > 0 && !values) return FALSE;
    // One value: stops repeat at that distance; several: each where it says.
    if (n == 1) {
      // One value becomes 32 stops at its multiples, 20 giving 20, 40 up to 640; zero or a
      // negative value adds none.
      for (int k = 1; k <= 32 && values[0] > 0; ++k) d->tabs.push_back(static_cast<int16_t>(values[0] * k));
    } else {
      for (int i = 0; i < n; ++i) d->tabs.push_back(values[i]);
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
  }
  case LB_SETTOPINDEX: {
    const int index = static_cast<int16_t>(wParam);
    // Index 0 is accepted even on an empty list; the clamp keeps the last page full.
    if (index < 0 || index >= std::max(count, 1)) return LB_ERR;
    d->top = std::clamp(index, 0, MaxTop(w));
    Repaint(w);
    return 0;
  }
  case LB_GETTOPINDEX: return d->top;
  case LB_GETITEMDATA: {
    const int index = static_cast<int16_t>(wParam);
    if (index < 0 || index >= count) return LB_ERR;
    return static_cast<LRESULT>(static_cast<int32_t>(d->items[static_cast<size_t>(index)].data));
  }
  case LB_SETITEMDATA: {
    const int index = static_cast<int16_t>(wParam);
    if (index < 0 || index >= count) return LB_ERR;
    d->items[static_cast<size_t>(index)].data = static_cast<DWORD>(lParam);
    return 0;
  }
  case LB_GETITEMRECT: {
    const int index = static_cast<int16_t>(wParam);
    auto* r = reinterpret_cast<RECT*>(lParam);
    if (index < 0 || index >= count || !r) return LB_ERR;
    RECT c{};
    GetClientRect(hwnd, &c);
    const int h = ItemHeight(w);
    *r = MakeRect(0, (index - d->top) * h, c.right, (index - d->top + 1) * h);
    return 0;
  }
  case LB_GETITEMHEIGHT: return ItemHeight(w);
  case LB_SETITEMHEIGHT:
    // The height comes from the low word of lParam and must be 1 to 255.
    if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255) return LB_ERR;
    d->itemHeight = LOWORD(lParam);
    Repaint(w);
    return 0;
  case LB_GETCARETINDEX: return d->caret;
  case LB_SETCARETINDEX: {
    const int index = static_cast<int16_t>(wParam);
    if (index < 0 || index >= count) return LB_ERR;
    d->caret = index;
    EnsureVisible(w, index);
    Repaint(w);
    return 0;
  }

  case WM_KEYDOWN: {
    if (count == 0) return 0;
    // Moves start from the selection, or the caret when there is none; with no selection any arrow
    // picks row 0. Paging moves rows - 1 so one row stays in view: row 10 with 8 rows and Page
    // Down gives 17, and UserSelect clamps past the ends.
    const int cur = d->sel >= 0 ? d->sel : d->caret;
    const int rows = Rows(w);
    int next = cur;
    switch (wParam) {
    case VK_UP:
    case VK_LEFT: next = d->sel < 0 ? 0 : cur - 1; break;
    case VK_DOWN:
    case VK_RIGHT: next = d->sel < 0 ? 0 : cur + 1; break;
    case VK_HOME: next = 0; break;
    case VK_END: next = count - 1; break;
    case VK_PRIOR: next = cur - (rows - 1); break;
    case VK_NEXT: next = cur + (rows - 1); break;
    default: return 0;
    }
    UserSelect(w, next, true);
    return 0;
  }
  case WM_CHAR: {
    // A letter selects the next row that starts with it.
    if (wParam < ' ' || count == 0) return 0;
    const char prefix[2] = {static_cast<char>(wParam), '\0'};
    // Without a selection the search starts at the caret row itself; pressing the same letter
    // again moves to the next row starting with it.
    const int i = Find(w, d->sel >= 0 ? d->sel : d->caret - 1, prefix, false);
    if (i != LB_ERR) UserSelect(w, i, true);
    return 0;
  }
  case WM_LBUTTONDOWN: {
    if (S().focus != w) SetFocusTo(w);
    // Taking the focus can send messages that destroy the list, so the handle is checked again
    // before the state is used.
    if (!W(hwnd)) return 0;
    // The capture keeps moves and the release coming here when the mouse leaves the box; the
    // parent is told only at release.
    S().capture = w;
    d->tracking = true;
    d->selAtDown = d->sel;
    const int row = RowAt(w, static_cast<int16_t>(HIWORD(lParam)));
    if (row >= 0 && row < count) {
      d->sel = row;
      d->caret = row;
      EnsureVisible(w, row);
      Repaint(w);
    }
    return 0;
  }
  case WM_MOUSEMOVE:
    if (d->tracking && count > 0) {
      // Clamping lets a drag past either end select the first or last row, and EnsureVisible
      // scrolls toward it.
      const int row = std::clamp(RowAt(w, static_cast<int16_t>(HIWORD(lParam))), 0, count - 1);
      if (row != d->sel) {
        d->sel = row;
        d->caret = row;
        EnsureVisible(w, row);
        Repaint(w);
      }
    }
    return 0;
  case WM_LBUTTONUP:
    if (!d->tracking) return 0;
    d->tracking = false;
    if (S().capture == w) S().capture = nullptr;
    // One LBN_SELCHANGE for the whole press and drag, and only if the row differs from the one
    // selected at the press.
    if (d->sel != d->selAtDown) Notify(w, LBN_SELCHANGE);
    return 0;
  case WM_LBUTTONDBLCLK: {
    const int row = RowAt(w, static_cast<int16_t>(HIWORD(lParam)));
    if (row >= 0 && row < count) {
      // A selection change is reported before LBN_DBLCLK.
      if (row != d->sel) UserSelect(w, row, true);
      Notify(w, LBN_DBLCLK);
    }
    return 0;
  }
  case WM_VSCROLL: {
    const int rows = Rows(w);
    switch (wParam) {
    case SB_LINEUP: Scroll(w, d->top - 1); break;
    case SB_LINEDOWN: Scroll(w, d->top + 1); break;
    // Pages move rows - 1, at least one row; the thumb position comes from the low word of lParam.
    case SB_PAGEUP: Scroll(w, d->top - std::max(1, rows - 1)); break;
    case SB_PAGEDOWN: Scroll(w, d->top + std::max(1, rows - 1)); break;
    case SB_TOP: Scroll(w, 0); break;
    case SB_BOTTOM: Scroll(w, MaxTop(w)); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: Scroll(w, static_cast<int16_t>(LOWORD(lParam))); break;
    default: break;
    }
    return 0;
  }
  default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace user
