// Edit controls: single-line and multi-line text with word wrapping, selection and scrolling; read-only
// multi-line boxes scroll from the keyboard.
#include <cstring>

#include "user_controls.h"
#include "user_message.h"
#include "user_paint.h"
#include "user_rect.h"
#include "user_state.h"
#include "user_window.h"

namespace user {

namespace {

// One shown line: an offset into the window text and its length. The length excludes the CR LF or
// LF that ended it and the blanks dropped at a wrap.
struct Line {
  size_t start;
  size_t length;
};

// State kept in the window's data slot. Wrap rebuilds lines after each text, size or font change.
// top is the first shown line. selStart is the anchor and selEnd the caret, and either may be the
// larger. limit caps the length ReplaceSel allows.
struct EditData : ControlData {
  std::vector<Line> lines;
  int top = 0;
  int selStart = 0;
  int selEnd = 0;
  bool focus = false;
  bool modified = false;
  size_t limit = 30000;
};

EditData* Data(Window* w)
{
  // The state is created on first use, so any message may arrive before WM_CREATE.
  if (!w->data) w->data = std::make_unique<EditData>();
  return dynamic_cast<EditData*>(w->data.get());
}

bool Multi(const Window* w) { return (w->style & ES_MULTILINE) != 0; }
bool ReadOnly(const Window* w) { return (w->style & ES_READONLY) != 0; }

HFONT Font(Window* w) { return w->font ? w->font : SystemFont(false); }

int LineHeight(Window* w)
{
  const int h = ControlFontMetrics(w).tmHeight;
  // Falls back to 13 pixels when the font gives no height, so the divisions by the line height
  // never see zero.
  return h > 0 ? h : 13;
}

RECT TextArea(Window* w)
{
  RECT r{};
  GetClientRect(H(w), &r);
  // Keeps a margin of two pixels at the left and right and one at the top. right is held at least
  // at left, so a narrow control gives a width of zero, not a negative one.
  return MakeRect(r.left + 2, r.top + 1, std::max(r.left + 2, r.right - 2), r.bottom);
}

// Never less than one line, even in a box shorter than a line; for example, a 40-pixel area with
// 13-pixel lines shows 3.
int VisibleLines(Window* w) { return std::max(1, Height(TextArea(w)) / LineHeight(w)); }

// Splits the text into lines: at CR LF (or LF), and, in a multi-line box without horizontal scrolling,
// at the last blank that keeps a line inside the box.
void Wrap(Window* w)
{
  EditData* d = Data(w);
  d->lines.clear();
  const std::string& t = w->text;
  if (!Multi(w)) {
    d->lines.push_back(Line{0, t.size()});
    return;
  }
  // Only a multi-line box with neither WS_HSCROLL nor ES_AUTOHSCROLL wraps. Otherwise no DC is
  // taken and fits always says yes.
  const bool wrap = !(w->style & (WS_HSCROLL | ES_AUTOHSCROLL));
  const int width = Width(TextArea(w));
  HDC dc = wrap ? GetDC(nullptr) : nullptr;
  if (dc) SelectObject(dc, reinterpret_cast<HGDIOBJ>(Font(w)));
  auto fits = [&](size_t start, size_t len) {
    if (!dc) return true;
    const DWORD ext = GetTabbedTextExtent(dc, t.c_str() + start, static_cast<int>(len), 0, nullptr);
    // The low word of the tabbed extent is the width in pixels.
    return static_cast<int>(LOWORD(static_cast<LPARAM>(ext))) <= width;
  };
  size_t pos = 0;
  // Looping while pos is at most the size means empty text, or text ending in a newline, still
  // gives a final empty line; next is size plus one at the end and stops the loop. For example,
  // "a\r\nb" gives lines {0,1} and {3,1}.
  while (pos <= t.size()) {
    size_t end = t.find('\n', pos);
    const size_t next = end == std::string::npos ? t.size() + 1 : end + 1;
    if (end == std::string::npos) end = t.size();
    size_t lineEnd = end;
    if (lineEnd > pos && t[lineEnd - 1] == '\r') --lineEnd;
    size_t s = pos;
    while (wrap && dc && s < lineEnd && !fits(s, lineEnd - s)) {
      size_t cut = lineEnd;
      // Moves cut back to the last blank before it. If there is no blank after s, cut steps back
      // one character at a time, breaking inside the word.
      while (cut > s && !fits(s, cut - s)) {
        const size_t blank = t.rfind(' ', cut - 1);
        cut = (blank == std::string::npos || blank <= s) ? cut - 1 : blank;
      }
      // A single character wider than the box still makes a line of one, so s always moves
      // forward.
      if (cut <= s) cut = s + 1;
      // Blanks at the break are skipped and belong to no line.
      size_t after = cut;
      while (after < lineEnd && t[after] == ' ') ++after;
      d->lines.push_back(Line{s, cut - s});
      s = after;
    }
    d->lines.push_back(Line{s, lineEnd - s});
    pos = next;
  }
  if (dc) ReleaseDC(nullptr, dc);
}

// The highest first line that still fills the box; for example, 10 lines with 4 visible gives 6.
int MaxTop(Window* w) { return std::max(0, static_cast<int>(Data(w)->lines.size()) - VisibleLines(w)); }

void UpdateScroll(Window* w)
{
  EditData* d = Data(w);
  // Clamping here keeps top valid after the text shrinks or the box grows.
  d->top = std::clamp(d->top, 0, MaxTop(w));
  if (w->style & WS_VSCROLL) {
    w->vMin = 0;
    // vMax never falls below 1, even when all lines fit.
    w->vMax = std::max(1, MaxTop(w));
    w->vPos = d->top;
    w->frameDirty = true;
  }
  InvalidateRect(H(w), nullptr, TRUE);
}

int LineOf(Window* w, int index)
{
  EditData* d = Data(w);
  for (size_t i = 0; i < d->lines.size(); ++i)
    if (static_cast<size_t>(index) < d->lines[i].start + d->lines[i].length + 1 || i + 1 == d->lines.size())
      if (static_cast<size_t>(index) >= d->lines[i].start) {
        if (i + 1 < d->lines.size() && static_cast<size_t>(index) >= d->lines[i + 1].start) continue;
        return static_cast<int>(i);
      }
  return 0;
}

void ScrollTo(Window* w, int top)
{
  EditData* d = Data(w);
  const int t = std::clamp(top, 0, MaxTop(w));
  // An unchanged top causes no repaint.
  if (t == d->top) return;
  d->top = t;
  UpdateScroll(w);
}

void Paint(Window* w, HDC dc)
{
  EditData* d = Data(w);
  RECT r{};
  GetClientRect(H(w), &r);
  HBRUSH bg = ControlColor(w, dc, CTLCOLOR_EDIT);
  // The DC's text colour after ControlColor is the normal colour. Each line sets it again, because
  // drawing the selected part changes it.
  const COLORREF text = GetTextColor(dc);
  FillRect(dc, &r, bg);
  SelectObject(dc, reinterpret_cast<HGDIOBJ>(Font(w)));
  // Transparent, because the background and the selection fill are painted before the text.
  SetBkMode(dc, TRANSPARENT);
  const RECT area = TextArea(w);
  const int h = LineHeight(w);
  const int a = std::min(d->selStart, d->selEnd), b = std::max(d->selStart, d->selEnd);
  // The selection shows only while the box has the focus or has ES_NOHIDESEL, and only when it is
  // not empty.
  const bool showSel = (d->focus || (w->style & ES_NOHIDESEL)) && a != b;
  for (int i = d->top, y = area.top; i < static_cast<int>(d->lines.size()) && y < area.bottom; ++i, y += h) {
    const Line& ln = d->lines[static_cast<size_t>(i)];
    const char* p = w->text.c_str() + ln.start;
    SetTextColor(dc, (w->style & WS_DISABLED) ? GetSysColor(COLOR_GRAYTEXT) : text);
    const int len = static_cast<int>(ln.length);
    if (showSel) {
      // The selection is clipped to the line: a selection of 3 to 9 on a line starting at 5 with
      // length 10 gives s 0 and e 4.
      const int s = std::clamp(a - static_cast<int>(ln.start), 0, len);
      const int e = std::clamp(b - static_cast<int>(ln.start), 0, len);
      if (e > s) {
        const int x0 = LOWORD(static_cast<LPARAM>(GetTabbedTextExtent(dc, p, s, 0, nullptr)));
        const int x1 = LOWORD(static_cast<LPARAM>(GetTabbedTextExtent(dc, p, e, 0, nullptr)));
        FillSolid(dc, MakeRect(area.left + x0, y, area.left + x1, y + h), GetSysColor(COLOR_HIGHLIGHT));
      }
    }
    // The whole line is drawn in the normal colour first; the tab origin is area.left in both
    // passes, so tabs line up.
    TabbedTextOut(dc, area.left, y, p, len, 0, nullptr, area.left);
    // The selected characters are drawn again in the highlight text colour over the first pass;
    // with the transparent background the highlight fill stays visible.
    if (showSel) {
      const int s = std::clamp(a - static_cast<int>(ln.start), 0, len);
      const int e = std::clamp(b - static_cast<int>(ln.start), 0, len);
      if (e > s) {
        const int x0 = LOWORD(static_cast<LPARAM>(GetTabbedTextExtent(dc, p, s, 0, nullptr)));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        TabbedTextOut(dc, area.left + x0, y, p + s, e - s, 0, nullptr, area.left);
      }
    }
  }
}

// The text position nearest to a point of the client area: the line under it, and the character boundary
// nearest to its x.
int IndexAtPoint(Window* w, int x, int y)
{
  EditData* d = Data(w);
  if (d->lines.empty()) return 0;
  const RECT area = TextArea(w);
  // The row comes from the pixel offset below the text area plus top, clamped to the existing
  // lines. With 13-pixel lines, top 2 and y 30 at area.top 1, the row is 2 + 29/13 = 4.
  const int row = std::clamp(d->top + (y - area.top) / LineHeight(w), 0, static_cast<int>(d->lines.size()) - 1);
  const Line& ln = d->lines[static_cast<size_t>(row)];
  const char* p = w->text.c_str() + ln.start;
  HDC dc = GetDC(nullptr);
  // Without a DC, the position is the start of the line.
  if (!dc) return static_cast<int>(ln.start);
  SelectObject(dc, reinterpret_cast<HGDIOBJ>(Font(w)));
  size_t column = 0;
  int before = 0;
  while (column < ln.length) {
    const int after =
        LOWORD(static_cast<LPARAM>(GetTabbedTextExtent(dc, p, static_cast<int>(column + 1), 0, nullptr)));
    // Stops at the first character whose midpoint lies right of x, so a click on a character's
    // left half puts the caret before it. With extents 8 and 16, an x of 5 passes the first
    // midpoint 4 but not 12, giving column 1.
    if (x - area.left < (before + after) / 2) break;
    before = after;
    ++column;
  }
  ReleaseDC(nullptr, dc);
  return static_cast<int>(ln.start + column);
}

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The word around a position, as a double click selects it: the run of non-blank characters there. On a
// blank there is no word: the caret goes there and nothing is selected.
std::pair<int, int> WordAt(const std::string& t, int index)
{
  const int n = static_cast<int>(t.size());
  const int at = std::clamp(index, 0, n);
  // A position at the end of the text also selects nothing.
  if (at == n || Blank(t[static_cast<size_t>(at)])) return {at, at};
  int a = at, b = at;
  while (a > 0 && !Blank(t[static_cast<size_t>(a - 1)])) --a;
  while (b < n && !Blank(t[static_cast<size_t>(b)])) ++b;
  return {a, b};
}

void SetText(Window* w, const char* text)
{
  EditData* d = Data(w);
  std::string t = text ? text : "";
  // Text is cut to 0xFFFE characters. Setting text clears the selection and the modified flag and
  // sends no EN_CHANGE; the limit is not applied here.
  if (t.size() > 0xFFFE) t.resize(0xFFFE);
  w->text = t;
  d->top = 0;
  d->selStart = d->selEnd = 0;
  d->modified = false;
  Wrap(w);
  UpdateScroll(w);
}

void ReplaceSel(Window* w, std::string_view with)
{
  EditData* d = Data(w);
  const int a = std::min(d->selStart, d->selEnd), b = std::max(d->selStart, d->selEnd);
  std::string t = w->text;
  t.replace(static_cast<size_t>(a), static_cast<size_t>(b - a), with);
  // A replacement that would pass the limit is dropped whole, not cut. The text and selection stay
  // as they were, and the parent gets EN_MAXTEXT.
  if (t.size() > d->limit) {
    NotifyParent(w, EN_MAXTEXT);
    return;
  }
  w->text = t;
  // The caret lands after the inserted text, with nothing selected.
  d->selStart = d->selEnd = a + static_cast<int>(with.size());
  d->modified = true;
  Wrap(w);
  UpdateScroll(w);
  // EN_CHANGE goes out only after the lines are rebuilt and the repaint is requested, so the
  // parent sees a consistent control.
  NotifyParent(w, EN_CHANGE);
}

}  // namespace

LRESULT EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  Window* w = W(hwnd);
  if (!w) return 0;
  EditData* d = Data(w);
  // The length before this message changes anything; the selection cases clamp against it.
  const int length = static_cast<int>(w->text.size());
  switch (message) {
  case WM_CREATE:
    Wrap(w);
    UpdateScroll(w);
    return 0;
  case WM_GETDLGCODE: {
    LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    // A multi-line box takes Enter; a read-only one leaves Enter and Esc to the dialog.
    if (Multi(w) && !ReadOnly(w)) code |= DLGC_WANTALLKEYS;
    return code;
  }
  case WM_PAINT: {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc) Paint(w, dc);
    EndPaint(hwnd, &ps);
    return 0;
  }
  // Nothing is erased, because Paint fills the whole client area itself.
  case WM_ERASEBKGND: return 1;
  case WM_SIZE:
    Wrap(w);
    UpdateScroll(w);
    return 0;
  case WM_SETTEXT: SetText(w, reinterpret_cast<const char*>(lParam)); return TRUE;
  case WM_SETFONT:
    w->font = reinterpret_cast<HFONT>(static_cast<uintptr_t>(wParam));
    // Widths change with the font, so the lines are rebuilt.
    Wrap(w);
    UpdateScroll(w);
    return 0;
  case WM_GETFONT: return reinterpret_cast<LRESULT>(w->font);
  case WM_SETFOCUS:
    d->focus = true;
    InvalidateRect(hwnd, nullptr, TRUE);
    NotifyParent(w, EN_SETFOCUS);
    return 0;
  case WM_KILLFOCUS:
    d->focus = false;
    InvalidateRect(hwnd, nullptr, TRUE);
    NotifyParent(w, EN_KILLFOCUS);
    return 0;
  // EM_SETSEL (Win16 layout): wParam non-zero keeps the caret from scrolling into view; lParam holds the
  // start and the end. A start of -1 removes the selection; an end of -1 means the end of the text.
  case EM_SETSEL: {
    int a = static_cast<int16_t>(LOWORD(lParam));
    int b = static_cast<int16_t>(HIWORD(lParam));
    // A start of 0xFFFF collapses the selection onto the caret, clamped into the text.
    if (LOWORD(lParam) == 0xFFFF) {
      d->selStart = d->selEnd = std::clamp(d->selEnd, 0, length);
    } else {
      // For example, start 0 and end 0xFFFF select the whole text.
      if (HIWORD(lParam) == 0xFFFF || b > length || b < 0) b = length;
      a = std::clamp(a, 0, length);
      d->selStart = a;
      d->selEnd = b;
      if (!wParam && Multi(w)) {
        const int line = LineOf(w, b);
        if (line < d->top) ScrollTo(w, line);
        else if (line >= d->top + VisibleLines(w)) ScrollTo(w, line - VisibleLines(w) + 1);
      }
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
  }
  // Both positions come back as 16-bit words, start low and end high, in stored order, so the
  // start may be the larger.
  case EM_GETSEL: return MAKELPARAM(static_cast<WORD>(d->selStart), static_cast<WORD>(d->selEnd));
  case EM_LINESCROLL:
    // Win16: the low word of lParam counts lines down (negative: up).
    if (Multi(w)) ScrollTo(w, d->top + static_cast<int16_t>(LOWORD(lParam)));
    return TRUE;
  case EM_GETLINECOUNT: return static_cast<LRESULT>(d->lines.size());
  case EM_GETFIRSTVISIBLELINE: return d->top;
  case EM_LINEINDEX: {
    // A negative line number means the caret's line; a line past the last gives -1.
    int line = static_cast<int16_t>(wParam);
    if (line < 0) line = LineOf(w, d->selEnd);
    if (line >= static_cast<int>(d->lines.size())) return -1;
    return static_cast<LRESULT>(d->lines[static_cast<size_t>(line)].start);
  }
  case EM_LINELENGTH: {
    const int index = static_cast<int16_t>(wParam);
    // The argument is a character position, not a line number, and the result is the length of the
    // line holding it.
    const int line = index < 0 ? LineOf(w, d->selEnd) : LineOf(w, index);
    return static_cast<LRESULT>(d->lines[static_cast<size_t>(line)].length);
  }
  case EM_LINEFROMCHAR: {
    const int index = static_cast<int16_t>(wParam);
    // Positions past the end are clamped to the text length.
    return LineOf(w, index < 0 ? d->selEnd : std::min(index, length));
  }
  case EM_GETLINE: {
    const int line = static_cast<int16_t>(wParam);
    auto* buffer = reinterpret_cast<char*>(lParam);
    if (!buffer || line < 0 || line >= static_cast<int>(d->lines.size())) return 0;
    // The first word of the buffer holds its size; the line is not terminated.
    WORD size = 0;
    // The size word is read before the copy overwrites it; at most that many bytes are copied.
    std::memcpy(&size, buffer, 2);
    const Line& ln = d->lines[static_cast<size_t>(line)];
    const size_t n = std::min<size_t>(ln.length, size);
    std::memcpy(buffer, w->text.data() + ln.start, n);
    return static_cast<LRESULT>(n);
  }
  case EM_SETREADONLY:
    if (wParam) w->style |= ES_READONLY; else w->style &= ~ES_READONLY;
    return TRUE;
  // A limit of 0 sets the largest limit, 0xFFFE.
  case EM_LIMITTEXT: d->limit = wParam ? wParam : 0xFFFE; return 0;
  case EM_GETMODIFY: return d->modified ? 1 : 0;
  case EM_SETMODIFY: d->modified = wParam != 0; return 0;
  case EM_REPLACESEL:
    // A null string inserts nothing but still removes the selection.
    ReplaceSel(w, reinterpret_cast<const char*>(lParam) ? reinterpret_cast<const char*>(lParam) : "");
    return 0;
  case WM_VSCROLL: {
    // A page is one line less than the visible lines, so one line stays on screen; never less than
    // one.
    const int page = std::max(1, VisibleLines(w) - 1);
    switch (wParam) {
    case SB_LINEUP: ScrollTo(w, d->top - 1); break;
    case SB_LINEDOWN: ScrollTo(w, d->top + 1); break;
    case SB_PAGEUP: ScrollTo(w, d->top - page); break;
    case SB_PAGEDOWN: ScrollTo(w, d->top + page); break;
    case SB_TOP: ScrollTo(w, 0); break;
    case SB_BOTTOM: ScrollTo(w, MaxTop(w)); break;
    case SB_THUMBPOSITION:
    // The thumb position is the signed low word of lParam.
    case SB_THUMBTRACK: ScrollTo(w, static_cast<int16_t>(LOWORD(lParam))); break;
    default: break;
    }
    return 0;
  }
  case WM_KEYDOWN: {
    const bool ctrl = GetKeyState(VK_CONTROL) & 0x8000;
    if (ReadOnly(w) && Multi(w)) {
      // Read-only: the keys scroll the text.
      const int page = std::max(1, VisibleLines(w) - 1);
      switch (wParam) {
      case VK_UP: ScrollTo(w, d->top - 1); break;
      case VK_DOWN: ScrollTo(w, d->top + 1); break;
      case VK_PRIOR: ScrollTo(w, d->top - page); break;
      case VK_NEXT: ScrollTo(w, d->top + page); break;
      case VK_HOME: if (ctrl) ScrollTo(w, 0); break;
      case VK_END: if (ctrl) ScrollTo(w, MaxTop(w)); break;
      default: break;
      }
      return 0;
    }
    // The caret moves from selEnd and the selection collapses. Shift is not read, so these keys
    // never extend the selection.
    int caret = d->selEnd;
    switch (wParam) {
    case VK_LEFT: caret = std::max(0, caret - 1); break;
    case VK_RIGHT: caret = std::min(length, caret + 1); break;
    case VK_HOME: caret = ctrl ? 0 : static_cast<int>(d->lines[static_cast<size_t>(LineOf(w, caret))].start); break;
    case VK_END: {
      const Line& ln = d->lines[static_cast<size_t>(LineOf(w, caret))];
      caret = ctrl ? length : static_cast<int>(ln.start + ln.length);
      break;
    }
    case VK_DELETE:
      if (!ReadOnly(w)) {
        // With no selection, the character after the caret is selected first, so Delete removes
        // it.
        if (d->selStart == d->selEnd && d->selEnd < length) d->selEnd = d->selEnd + 1;
        ReplaceSel(w, "");
      }
      return 0;
    // Other keys do nothing and are not passed to DefWindowProc.
    default: return 0;
    }
    d->selStart = d->selEnd = caret;
    InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
  }
  case WM_CHAR: {
    if (ReadOnly(w)) return 0;
    if (wParam == VK_BACK) {
      // With no selection, the character before the caret is selected first, so Backspace removes
      // it.
      if (d->selStart == d->selEnd && d->selStart > 0) d->selStart = d->selStart - 1;
      ReplaceSel(w, "");
      return 0;
    }
    if (wParam == '\r') {
      // Enter inserts CR LF only in a multi-line box; a single-line box ignores it.
      if (Multi(w)) ReplaceSel(w, "\r\n");
      return 0;
    }
    // Control characters other than Tab are dropped.
    if (wParam < ' ' && wParam != '\t') return 0;
    const char c[2] = {static_cast<char>(wParam), '\0'};
    ReplaceSel(w, c);
    return 0;
  }
  // A click puts the caret at the point, a double click selects the word there.
  case WM_LBUTTONDOWN:
  case WM_LBUTTONDBLCLK: {
    // The box takes the focus unless it already has it, before the caret moves.
    if (S().focus != w) SetFocusTo(w);
    const int index = IndexAtPoint(w, static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)));
    if (message == WM_LBUTTONDOWN) {
      d->selStart = d->selEnd = index;
    } else {
      const auto [a, b] = WordAt(w->text, index);
      d->selStart = a;
      d->selEnd = b;
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
  }
  default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace user
