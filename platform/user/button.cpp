// Buttons: push and default push buttons, check boxes, radio buttons, group boxes and owner-drawn buttons.
#include <algorithm>

#include "plat/gdi.h"
#include "user_controls.h"
#include "user_message.h"
#include "user_paint.h"
#include "user_rect.h"
#include "user_state.h"
#include "user_window.h"

namespace user {

namespace {

// Per-window button state. check holds 0, 1 or 2 (unchecked, checked, indeterminate), clamped by
// BM_SETCHECK. pushed is the pressed look that is drawn. focus follows WM_SETFOCUS and
// WM_KILLFOCUS. tracking is set only by a mouse press on this button, so mouse moves and releases
// act only on a press that began here.
struct ButtonData : ControlData {
  UINT check = BST_UNCHECKED;
  bool pushed = false;
  bool focus = false;
  bool tracking = false;
};

// Creates the ButtonData on first use; if w->data already holds another kind of ControlData,
// dynamic_cast yields nullptr.
ButtonData* Data(Window* w)
{
  if (!w->data) w->data = std::make_unique<ButtonData>();
  return dynamic_cast<ButtonData*>(w->data.get());
}

// The button type is the low four bits of the style, so for example BS_AUTOCHECKBOX | BS_LEFTTEXT
// still gives BS_AUTOCHECKBOX.
DWORD Kind(const Window* w) { return w->style & 0x0F; }

bool IsCheck(DWORD k)
{
  return k == BS_CHECKBOX || k == BS_AUTOCHECKBOX || k == BS_3STATE || k == BS_AUTO3STATE;
}
bool IsRadio(DWORD k) { return k == BS_RADIOBUTTON || k == BS_AUTORADIOBUTTON; }

// Owner-drawn buttons are painted by the parent through WM_DRAWITEM. itemState is built from
// pushed, focus and WS_DISABLED, and rcItem is the client rectangle. The structure lives on the
// stack only for the duration of the send.
void SendDrawItem(Window* w, HDC dc, UINT action)
{
  ButtonData* d = Data(w);
  DRAWITEMSTRUCT di{};
  di.CtlType = ODT_BUTTON;
  di.CtlID = w->id;
  di.itemID = 0;
  di.itemAction = action;
  di.itemState = static_cast<UINT>((d->pushed ? ODS_SELECTED : 0) | (d->focus ? ODS_FOCUS : 0) |
                                   ((w->style & WS_DISABLED) ? ODS_DISABLED : 0));
  di.hwndItem = H(w);
  di.hDC = dc;
  GetClientRect(H(w), &di.rcItem);
  SendMsg(w->parent, WM_DRAWITEM, w->id, reinterpret_cast<LPARAM>(&di));
}

// Has three painting paths: push-like buttons (push, default push, user), group boxes, and all
// other kinds, which are drawn as check boxes or radio buttons. BS_OWNERDRAW is handed to the
// parent.
void Paint(Window* w, HDC dc, UINT action)
{
  ButtonData* d = Data(w);
  const DWORD kind = Kind(w);
  if (kind == BS_OWNERDRAW) {
    SendDrawItem(w, dc, action);
    return;
  }
  RECT r{};
  GetClientRect(H(w), &r);
  HBRUSH bg = ControlColor(w, dc, CTLCOLOR_BTN);
  SelectObject(dc, reinterpret_cast<HGDIOBJ>(w->font ? w->font : SystemFont(false)));
  const bool disabled = (w->style & WS_DISABLED) != 0;
  if (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON || kind == BS_USERBUTTON) {
    FillRect(dc, &r, bg);
    const bool def = kind == BS_DEFPUSHBUTTON;
    using F = plat::gdi::Frame;
    const F frame = d->pushed ? (def ? F::DefaultPressed : F::ButtonPressed) : (def ? F::DefaultButton : F::Button);
    RECT inner = plat::gdi::DrawFrame(dc, r, frame, true);
    // A pressed button moves its label one pixel down and right, on top of the pressed frame.
    if (d->pushed) inner = Offset(inner, 1, 1);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    // A label wider than the space inside the bevel runs over the bevel, from a pixel inside the black border
    // on the left to the button's right edge (a raster character leaves its cell's last column blank, so the
    // ink of a label that fits keeps off the border): centred there when it fits, otherwise from its first
    // letter on and cut at the right, so a long label in a narrow button keeps its first letters.
    RECT label = inner;
    UINT align = DT_CENTER;
    RECT extent = inner;
    DrawText(dc, w->text.c_str(), -1, &extent, DT_CALCRECT | DT_SINGLELINE);
    // For example, with r spanning 0..60, inner 3..57 and a 58-pixel label: left becomes min(3, 2)
    // = 2 and right becomes 60. That width of 58 fits, so the label stays centred. A 70-pixel
    // label switches to DT_LEFT with the right edge at 59.
    if (Width(extent) > Width(inner)) {
      label.left = static_cast<int16_t>(std::min<int>(inner.left, r.left + 2 + (d->pushed ? 1 : 0)));
      label.right = static_cast<int16_t>(std::max<int>(inner.right, r.right));
      if (Width(extent) > Width(label)) {
        align = DT_LEFT;
        label.right = static_cast<int16_t>(std::max<int>(inner.right, r.right - 1));
      }
    }
    DrawText(dc, w->text.c_str(), -1, &label, align | DT_VCENTER | DT_SINGLELINE);
    // The focus rectangle is the text extent centred in inner, padded 2 pixels sideways and 1
    // vertically, then clipped to inner. It is skipped if clipping leaves nothing.
    if (d->focus) {
      RECT t = inner;
      DrawText(dc, w->text.c_str(), -1, &t, DT_CALCRECT | DT_SINGLELINE);
      const int tw = Width(t), th = Height(t);
      const int cx = (inner.left + inner.right) / 2, cy = (inner.top + inner.bottom) / 2;
      RECT f = MakeRect(cx - tw / 2 - 2, cy - th / 2 - 1, cx - tw / 2 + tw + 2, cy - th / 2 + th + 1);
      f = Intersect(f, inner);
      if (!RectEmpty(f)) DrawFocusRect(dc, &f);
    }
    return;
  }
  // Other kinds fill the whole client area with the WM_CTLCOLOR brush and keep the text colour
  // ControlColor left, unless the button is disabled.
  FillRect(dc, &r, bg);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, disabled ? GetSysColor(COLOR_GRAYTEXT) : GetTextColor(dc));
  if (kind == BS_GROUPBOX) {
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    // The frame starts half a text height down so the caption straddles its top edge. The gap,
    // filled 2 pixels wider than the caption on each side, erases the frame line under it.
    const int top = tm.tmHeight / 2;
    HBRUSH black = reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    RECT frame = MakeRect(r.left, r.top + top, r.right, r.bottom);
    FrameRect(dc, &frame, black);
    if (!w->text.empty()) {
      RECT t = MakeRect(r.left + 8, r.top, r.right - 8, r.top + tm.tmHeight);
      DrawText(dc, w->text.c_str(), -1, &t, DT_CALCRECT | DT_SINGLELINE);
      RECT gap = MakeRect(t.left - 2, t.top, t.right + 2, t.bottom);
      FillRect(dc, &gap, bg);
      DrawText(dc, w->text.c_str(), -1, &t, DT_SINGLELINE);
    }
    return;
  }
  // Check boxes and radio buttons: a 13-pixel box with the text beside it.
  const int box = 13;
  // The 13-pixel box is centred vertically, at the right edge with BS_LEFTTEXT and at the left
  // edge otherwise.
  const int by = (r.top + r.bottom - box) / 2;
  const bool leftText = (w->style & BS_LEFTTEXT) != 0;
  RECT b = leftText ? MakeRect(r.right - box, by, r.right, by + box) : MakeRect(r.left, by, r.left + box, by + box);
  // The box interior shows the button face colour while pressed and white otherwise.
  FillSolid(dc, b, d->pushed ? GetSysColor(COLOR_BTNFACE) : RGB(255, 255, 255));
  HBRUSH black = reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  if (IsRadio(kind)) {
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Ellipse(dc, b.left, b.top, b.right, b.bottom);
    // Any nonzero check fills a dot inset 3 pixels. Check boxes instead draw an X when checked and
    // a shadow-coloured square when indeterminate.
    if (d->check) {
      SelectObject(dc, GetStockObject(BLACK_BRUSH));
      Ellipse(dc, b.left + 3, b.top + 3, b.right - 3, b.bottom - 3);
    }
  } else {
    FrameRect(dc, &b, black);
    if (d->check == BST_CHECKED) {
      MoveTo(dc, b.left + 1, b.top + 1);
      LineTo(dc, b.right - 1, b.bottom - 1);
      MoveTo(dc, b.right - 2, b.top + 1);
      LineTo(dc, b.left, b.bottom - 1);
    } else if (d->check == BST_INDETERMINATE) {
      RECT g = MakeRect(b.left + 2, b.top + 2, b.right - 2, b.bottom - 2);
      FillSolid(dc, g, GetSysColor(COLOR_BTNSHADOW));
    }
  }
  // The text area excludes the box plus a 4-pixel gap.
  RECT t = leftText ? MakeRect(r.left, r.top, r.right - box - 4, r.bottom) : MakeRect(r.left + box + 4, r.top, r.right, r.bottom);
  DrawText(dc, w->text.c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER);
  if (d->focus) {
    RECT f = t;
    DrawText(dc, w->text.c_str(), -1, &f, DT_CALCRECT | DT_SINGLELINE);
    const int h = Height(f);
    // The focus rectangle has the measured text width and is centred vertically the way DT_VCENTER
    // places the text, with 1 pixel of padding.
    f = MakeRect(f.left - 1, (t.top + t.bottom - h) / 2 - 1, f.right + 1, (t.top + t.bottom - h) / 2 + h + 1);
    DrawFocusRect(dc, &f);
  }
}

// Paints at once through GetDC, outside WM_PAINT. Hidden buttons are skipped. The action matters
// only to owner-drawn buttons.
void Redraw(Window* w, UINT action)
{
  if (!Visible(w)) return;
  HDC dc = GetDC(H(w));
  if (!dc) return;
  Paint(w, dc, action);
  ReleaseDC(H(w), dc);
}

}  // namespace

// The class name is compared without regard to case. BS_USERBUTTON does not count as a push button
// here.
bool IsPushButton(Window* w)
{
  if (!w || lstrcmpi(w->cls->name.c_str(), "BUTTON") != 0) return false;
  const DWORD k = Kind(w);
  return k == BS_PUSHBUTTON || k == BS_DEFPUSHBUTTON;
}

// Windows of other classes only notify BN_CLICKED. Automatic kinds change their check before
// notifying, while manual check boxes and radio buttons leave the check to the parent.
void ClickButton(Window* w)
{
  if (!w) return;
  if (lstrcmpi(w->cls->name.c_str(), "BUTTON") != 0) {
    NotifyParent(w, BN_CLICKED);
    return;
  }
  ButtonData* d = Data(w);
  const DWORD k = Kind(w);
  if (k == BS_AUTOCHECKBOX) {
    d->check = d->check ? BST_UNCHECKED : BST_CHECKED;
    Redraw(w, ODA_DRAWENTIRE);
  } else if (k == BS_AUTO3STATE) {
    // Cycles 0 → 1 → 2 → 0.
    d->check = static_cast<UINT>((d->check + 1) % 3);
    Redraw(w, ODA_DRAWENTIRE);
  } else if (k == BS_AUTORADIOBUTTON) {
    // The other automatic radio buttons of the group are cleared.
    if (w->parent) {
      HWND first = H(w);
      // Walks the dialog group from w until the walk returns to w or yields null. Only other
      // automatic radio buttons are unchecked.
      for (HWND c = GetNextDlgGroupItem(H(w->parent), H(w), FALSE); c && c != first;
           c = GetNextDlgGroupItem(H(w->parent), c, FALSE)) {
        Window* o = W(c);
        if (o && lstrcmpi(o->cls->name.c_str(), "BUTTON") == 0 && Kind(o) == BS_AUTORADIOBUTTON)
          SendMsg(o, BM_SETCHECK, BST_UNCHECKED, 0);
      }
    }
    // Going through BM_SETCHECK also repaints the button and gives it the group's tab stop.
    SendMsg(w, BM_SETCHECK, BST_CHECKED, 0);
  }
  NotifyParent(w, BN_CLICKED);
}

LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  Window* w = W(hwnd);
  if (!w) return 0;
  ButtonData* d = Data(w);
  const DWORD kind = Kind(w);
  auto& s = S();
  switch (message) {
  case WM_GETDLGCODE:
    if (kind == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    if (kind == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    if (IsRadio(kind)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
    if (kind == BS_GROUPBOX) return DLGC_STATIC;
    return DLGC_BUTTON;
  case WM_PAINT: {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc) Paint(w, dc, ODA_DRAWENTIRE);
    EndPaint(hwnd, &ps);
    return 0;
  }
  // Returns 1 without erasing, because Paint fills the whole client area itself.
  case WM_ERASEBKGND: return 1;
  case WM_SETFOCUS:
    d->focus = true;
    Redraw(w, ODA_FOCUS);
    return 0;
  // Losing focus during a press drops the pressed look and the capture, so the press ends without
  // a click.
  case WM_KILLFOCUS:
    d->focus = false;
    if (d->pushed) {
      d->pushed = false;
      if (s.capture == w) s.capture = nullptr;
      Redraw(w, ODA_SELECT);
    }
    Redraw(w, ODA_FOCUS);
    return 0;
  // The window is looked up again after SetFocusTo, because moving the focus runs other window
  // procedures that may have destroyed it.
  case WM_LBUTTONDOWN:
  case WM_LBUTTONDBLCLK:
    if (kind == BS_GROUPBOX) return 0;
    s.capture = w;
    d->tracking = true;
    if (s.focus != w) SetFocusTo(w);
    if (!W(hwnd)) return 0;
    if (!d->pushed) {
      d->pushed = true;
      Redraw(w, ODA_SELECT);
    }
    return 0;
  // While tracking, pushed follows whether the cursor is inside the client area. Coordinates are
  // read as signed 16-bit values, so positions left of or above the button count as outside.
  case WM_MOUSEMOVE:
    if (d->tracking) {
      RECT r{};
      GetClientRect(hwnd, &r);
      const bool inside = Contains(r, static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)));
      if (inside != d->pushed) {
        d->pushed = inside;
        Redraw(w, ODA_SELECT);
      }
    }
    return 0;
  // A click needs both pushed at release, meaning the last move was inside, and the release point
  // itself inside.
  case WM_LBUTTONUP: {
    if (!d->tracking) return 0;
    d->tracking = false;
    if (s.capture == w) s.capture = nullptr;
    RECT r{};
    GetClientRect(hwnd, &r);
    const bool inside = Contains(r, static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)));
    const bool was = d->pushed;
    d->pushed = false;
    if (was) Redraw(w, ODA_SELECT);
    if (was && inside) ClickButton(w);
    return 0;
  }
  // Space presses the button and its release clicks it only if the button is still pushed, so
  // losing focus in between cancels the click.
  case WM_KEYDOWN:
    if (wParam == VK_SPACE && !d->pushed) {
      d->pushed = true;
      Redraw(w, ODA_SELECT);
    }
    return 0;
  case WM_KEYUP:
    if (wParam == VK_SPACE && d->pushed) {
      d->pushed = false;
      Redraw(w, ODA_SELECT);
      ClickButton(w);
    }
    return 0;
  case WM_CHAR:
    return 0;
  case BM_GETCHECK: return static_cast<LRESULT>(d->check);
  case BM_SETCHECK:
    if (IsCheck(kind) || IsRadio(kind)) {
      // For example, wParam 5 gives 1 on a two-state box and 2 on a three-state box. The button is
      // repainted only when the value changes.
      const UINT c = std::min<UINT>(wParam, (kind == BS_3STATE || kind == BS_AUTO3STATE) ? 2 : 1);
      if (c != d->check) {
        d->check = c;
        Redraw(w, ODA_DRAWENTIRE);
      }
      // A checked radio button takes the tab stop of its group.
      if (IsRadio(kind)) {
        if (c) w->style |= WS_TABSTOP; else w->style &= ~WS_TABSTOP;
      }
    }
    return 0;
  case BM_GETSTATE:
    // Combines the check value with the BST_PUSHED and BST_FOCUS bits.
    return static_cast<LRESULT>(d->check | (d->pushed ? BST_PUSHED : 0) | (d->focus ? BST_FOCUS : 0));
  case BM_SETSTATE:
    if (static_cast<bool>(wParam) != d->pushed) {
      d->pushed = wParam != 0;
      Redraw(w, ODA_SELECT);
    }
    return 0;
  case BM_SETSTYLE:
    if (kind == BS_OWNERDRAW) return 0;
    // Replaces only the low 16 style bits, keeping the WS_ bits. A nonzero lParam repaints.
    // Owner-drawn buttons ignore the message.
    w->style = (w->style & ~0xFFFFu) | (wParam & 0xFFFF);
    if (lParam) Redraw(w, ODA_DRAWENTIRE);
    return 0;
  case WM_SETTEXT:
    // DefWindowProc stores the text; the button is then repainted with it.
    DefWindowProc(hwnd, message, wParam, lParam);
    Redraw(w, ODA_DRAWENTIRE);
    return TRUE;
  case WM_ENABLE:
    Redraw(w, ODA_DRAWENTIRE);
    return 0;
  case WM_SETFONT:
    w->font = reinterpret_cast<HFONT>(static_cast<uintptr_t>(wParam));
    if (lParam) Redraw(w, ODA_DRAWENTIRE);
    return 0;
  case WM_GETFONT: return reinterpret_cast<LRESULT>(w->font);
  default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

// WM_CTLCOLOR (Win16 form) to the control's parent: the brush it answers paints the background; the
// parent sets the text and background colours on the context.
HBRUSH ControlColor(Window* control, HDC dc, WORD kind)
{
  // Default colours are set before the parent is asked, so a parent that answers without setting
  // colours leaves these. With no parent, or the desktop as parent, DefWindowProc answers. A null
  // brush falls back to the window system brush.
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  Window* parent = control->parent;
  HBRUSH b = nullptr;
  if (parent && parent != S().desktop)
    b = reinterpret_cast<HBRUSH>(SendMsg(parent, WM_CTLCOLOR, static_cast<WPARAM>(reinterpret_cast<uintptr_t>(dc)),
                                         MAKELPARAM(control->handle, kind)));
  else
    b = reinterpret_cast<HBRUSH>(DefWindowProc(H(control), WM_CTLCOLOR, static_cast<WPARAM>(reinterpret_cast<uintptr_t>(dc)),
                                               MAKELPARAM(control->handle, kind)));
  return b ? b : SysBrush(COLOR_WINDOW);
}

WORD GetDialogCode(Window* w, const MSG* msg)
{
  // lParam carries the message being examined, for controls whose code depends on it.
  return static_cast<WORD>(SendMsg(w, WM_GETDLGCODE, 0, reinterpret_cast<LPARAM>(msg)));
}

// Returns the character after the first '&' that is not doubled, with ASCII lowercase letters
// raised to uppercase. For example, "&&File &open" gives 'O'. A trailing '&' or no mnemonic gives
// 0.
int MnemonicOf(std::string_view text)
{
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    const auto c = static_cast<unsigned char>(text[i + 1]);
    return (c >= 'a' && c <= 'z') ? c - 32 : c;
  }
  return 0;
}

// "&&" becomes '&' and a single '&' is dropped, including a trailing one. For example, "Save &As
// && Exit" becomes "Save As & Exit".
std::string StripMnemonic(std::string_view text)
{
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') out.push_back('&'), ++i;
      continue;
    }
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace user
