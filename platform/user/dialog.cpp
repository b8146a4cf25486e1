// The dialog manager: dialogs built from DIALOG templates in dialog units, modeless and modal dialogs, the
// default dialog procedure and the dialog item functions. Templates are read in dlgtemplate.cpp, keyboard
// navigation is in dlgnav.cpp.
#include <cstring>
#include <strings.h>

#include "dialog.h"
#include "user_controls.h"
#include "user_message.h"
#include "user_paint.h"
#include "user_rect.h"
#include "user_window.h"

namespace user {

namespace {

// Extra bytes of the dialog class: DWL_MSGRESULT, DWL_DLGPROC, DWL_USER.
constexpr int kDlgProcOffset = DWL_DLGPROC;

BaseUnits UnitsOfFont(HFONT font)
{
  BaseUnits u;
  HDC dc = GetDC(nullptr);
  if (!dc) return u;
  HGDIOBJ old = font ? SelectObject(dc, reinterpret_cast<HGDIOBJ>(font)) : nullptr;
  TEXTMETRIC tm{};
  if (GetTextMetrics(dc, &tm) && tm.tmHeight > 0) {
    if (const int cx = DialogCharWidth(dc); cx > 0) u.x = cx;
    u.y = tm.tmHeight;
  }
  if (old) SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return u;
}

// Window size for a client area of the given size with the dialog's frame and caption.
SIZE WindowSizeFor(DWORD style, DWORD exStyle, int cx, int cy, bool hasMenu)
{
  Window probe;
  probe.style = style;
  probe.exStyle = exStyle;
  probe.rect = MakeRect(0, 0, 1000, 1000);
  const RECT c = ClientInWindow(&probe);
  int extraTop = hasMenu ? GetSystemMetrics(SM_CYMENU) + 1 : 0;
  return SIZE{static_cast<int16_t>(cx + 1000 - Width(c)), static_cast<int16_t>(cy + 1000 - Height(c) + extraTop)};
}

struct PendingDialog {
  DLGPROC proc = nullptr;
  HFONT font = nullptr;
  bool ownFont = false;
  BaseUnits units;
  bool modal = false;
  bool set = false;
} g_pending;

void SetPendingDialog(DLGPROC proc, HFONT font, bool ownFont, BaseUnits units, bool modal)
{
  g_pending = PendingDialog{proc, font, ownFont, units, modal, true};
}

void ClearPendingDialog() { g_pending = PendingDialog{}; }

HWND CreateFromTemplate(HINSTANCE instance, const DialogTemplate& t, HWND ownerHandle, DLGPROC proc, LPARAM param,
                        bool modal)
{
  Window* owner = W(ownerHandle);
  // The font first: it sets the dialog units.
  HFONT font = nullptr;
  bool ownFont = false;
  if ((t.style & DS_SETFONT) && !t.face.empty()) {
    HDC dc = GetDC(nullptr);
    const int logY = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc) ReleaseDC(nullptr, dc);
    font = CreateFont(-MulDiv(t.pointSize, logY > 0 ? logY : 96, 72), 0, 0, 0, t.weight ? t.weight : FW_BOLD, t.italic, 0, 0,
                      ANSI_CHARSET, 0, 0, 0, VARIABLE_PITCH | FF_SWISS, t.face.c_str());
    ownFont = font != nullptr;
  }
  const BaseUnits u = UnitsOfFont(font);
  auto px = [&](int v) { return MulDiv(v, u.x, 4); };
  auto py = [&](int v) { return MulDiv(v, u.y, 8); };

  HMENU menu = nullptr;
  if (!t.menu.empty()) menu = LoadMenu(instance, t.menu.c_str());
  else if (t.menuOrdinal) menu = LoadMenu(instance, MAKEINTRESOURCE(t.menuOrdinal));

  DWORD style = t.style & ~WS_VISIBLE;
  DWORD exStyle = t.exStyle;
  if (t.style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
  const SIZE size = WindowSizeFor(style, exStyle, px(t.cx), py(t.cy), menu != nullptr);
  int x = px(t.x), y = py(t.y);
  if (owner && !(t.style & DS_ABSALIGN) && !(t.style & WS_CHILD)) {
    POINT o{0, 0};
    ClientToScreen(H(owner), &o);
    x += o.x;
    y += o.y;
  }
  const std::string cls = t.className.empty() ? std::string("#32770") : t.className;
  // The dialog class procedure takes these at WM_NCCREATE, so the data is in place before the first
  // message reaches the dialog procedure.
  SetPendingDialog(proc, font, ownFont, u, modal);
  HWND dlg = CreateWindowEx(exStyle, cls.c_str(), t.caption.c_str(), style, x, y, size.cx, size.cy,
                            (t.style & WS_CHILD) ? ownerHandle : (owner ? H(TopLevelOf(owner)) : nullptr),
                            (t.style & WS_CHILD) ? nullptr : menu, instance, nullptr);
  ClearPendingDialog();
  if (!dlg) {
    if (ownFont) DeleteObject(reinterpret_cast<HGDIOBJ>(font));
    return nullptr;
  }
  const WORD dh = WORD_FROM_HWND(dlg);
  if (font) SendMessage(dlg, WM_SETFONT, static_cast<WPARAM>(reinterpret_cast<uintptr_t>(font)), FALSE);

  for (const auto& it : t.items) {
    if (!W(dlg)) return nullptr;
    std::string text = it.text;
    if (it.textIsOrdinal) text = "#" + std::to_string(it.textOrdinal);
    DWORD cstyle = (it.style | WS_CHILD) & ~WS_POPUP;
    const void* cdata = it.data.empty() ? nullptr : it.data.data();
    HWND c = CreateWindowEx(it.exStyle | WS_EX_NOPARENTNOTIFY, it.className.c_str(), text.c_str(), cstyle, px(it.x),
                            py(it.y), px(it.cx), py(it.cy), dlg,
                            reinterpret_cast<HMENU>(static_cast<uintptr_t>(it.id)), instance,
                            const_cast<void*>(cdata));
    if (!c) continue;   // a control of an unknown class is left out, as Windows does for a failed control
    if (font) SendMessage(c, WM_SETFONT, static_cast<WPARAM>(reinterpret_cast<uintptr_t>(font)), FALSE);
    if ((cstyle & 0x0F) == BS_DEFPUSHBUTTON && lstrcmpi(it.className.c_str(), "BUTTON") == 0) {
      if (auto* d = Dialog(W(dlg)); d && !d->defId) d->defId = it.id;
    }
  }
  Window* dw = W(dlg);
  if (!dw) return nullptr;
  HWND first = GetNextDlgTabItem(dlg, nullptr, FALSE);
  if (SendMessage(dlg, WM_INITDIALOG, WORD_FROM_HWND(first), param)) {
    // TRUE: the focus goes to the first control with a tab stop.
    if (first && W(first)) {
      if (auto* d = Dialog(dw)) d->savedFocus = WORD_FROM_HWND(first);
      if (t.style & WS_VISIBLE) SetFocusTo(W(first));
    }
  }
  if (!W(HWND_FROM_WORD(dh))) return nullptr;
  if ((t.style & WS_VISIBLE) && !modal) {
    ShowWindow(dlg, SW_SHOWNORMAL);
    UpdateWindow(dlg);
  }
  return W(HWND_FROM_WORD(dh)) ? dlg : nullptr;
}

LRESULT DefaultDialog(Window* w, UINT message, WPARAM wParam, LPARAM lParam)
{
  HWND hwnd = H(w);
  DialogData* d = Dialog(w);
  switch (message) {
  case WM_ERASEBKGND: {
    HDC dc = reinterpret_cast<HDC>(static_cast<uintptr_t>(wParam));
    // A message box asks for its colours as one.
    const WORD kind = (d && d->messageBox) ? CTLCOLOR_MSGBOX : CTLCOLOR_DLG;
    auto brush = reinterpret_cast<HBRUSH>(SendMsg(w, WM_CTLCOLOR, wParam, MAKELPARAM(w->handle, kind)));
    if (!brush) brush = SysBrush(COLOR_WINDOW);
    RECT r{};
    GetClientRect(hwnd, &r);
    FillRect(dc, &r, brush);
    return 1;
  }
  case WM_ACTIVATE:
    if (LOWORD(wParam) == WA_INACTIVE) {
      if (d && S().focus && IsDescendant(w, S().focus) && S().focus != w) d->savedFocus = S().focus->handle;
    } else if (!(w->style & WS_MINIMIZE)) {
      Window* f = d ? W(HWND_FROM_WORD(d->savedFocus)) : nullptr;
      if (!f || !IsDescendant(w, f)) f = FirstTabStop(w);
      if (f) SetDlgFocus(w, f); else SetFocusTo(w);
    }
    return 0;
  case WM_SETFOCUS: {
    Window* f = d ? W(HWND_FROM_WORD(d->savedFocus)) : nullptr;
    if (!f || !IsDescendant(w, f) || !Navigable(f)) f = FirstTabStop(w);
    if (f) SetDlgFocus(w, f);
    return 0;
  }
  case WM_CLOSE: {
    HWND cancel = GetDlgItem(hwnd, IDCANCEL);
    if (cancel && !IsWindowEnabled(cancel)) {
      MessageBeep(0);
      return 0;
    }
    PostMessage(hwnd, WM_COMMAND, IDCANCEL, MAKELPARAM(WORD_FROM_HWND(cancel), BN_CLICKED));
    return 0;
  }
  case DM_GETDEFID:
    if (d && d->defId) return MAKELPARAM(d->defId, DC_HASDEFID);
    return 0;
  case DM_SETDEFID: {
    if (!d) return FALSE;
    const WORD old = d->defId;
    d->defId = wParam;
    if (Window* ob = W(GetDlgItem(hwnd, old)); ob && IsPushButton(ob)) SendMsg(ob, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    if (Window* nb = W(GetDlgItem(hwnd, wParam)); nb && IsPushButton(nb)) SendMsg(nb, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    return TRUE;
  }
  case WM_NEXTDLGCTL: {
    Window* target = nullptr;
    if (LOWORD(lParam)) {
      target = W(HWND_FROM_WORD(wParam));
    } else {
      Window* f = S().focus && IsDescendant(w, S().focus) ? S().focus : nullptr;
      target = W(GetNextDlgTabItem(hwnd, H(f), wParam ? TRUE : FALSE));
    }
    if (target && IsDescendant(w, target)) SetDlgFocus(w, target);
    return 0;
  }
  case WM_GETFONT: return d ? reinterpret_cast<LRESULT>(d->font) : 0;
  case WM_SETFONT:
    if (d) d->font = reinterpret_cast<HFONT>(static_cast<uintptr_t>(wParam));
    return 0;
  case WM_NCDESTROY:
    if (d && d->ownFont && d->font) {
      DeleteObject(reinterpret_cast<HGDIOBJ>(d->font));
      d->font = nullptr;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
  case WM_SHOWWINDOW:
  case WM_INITDIALOG:
  case WM_COMMAND:
    return 0;
  default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace

DialogData* Dialog(Window* w) { return w ? dynamic_cast<DialogData*>(w->data.get()) : nullptr; }

// The average character width of the font selected into `dc` as dialog units count it: for a
// variable-pitch font the mean advance of the 52 letters, rounded; for a fixed-pitch one its average width.
int DialogCharWidth(HDC dc)
{
  TEXTMETRIC tm{};
  if (!GetTextMetrics(dc, &tm)) return 0;
  if (!(tm.tmPitchAndFamily & TMPF_FIXED_PITCH)) return tm.tmAveCharWidth;
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  const int width = LOWORD(GetTextExtent(dc, kLetters, 52));
  return (width / 26 + 1) / 2;
}

BaseUnits DialogUnits(Window* dialog)
{
  if (auto* d = Dialog(dialog)) return d->units;
  return UnitsOfFont(nullptr);
}

bool IsDialog(const Window* w) { return w && dynamic_cast<DialogData*>(w->data.get()) != nullptr; }

void DialogFocusChanged(Window* control)
{
  if (!control) return;
  Window* dlg = control->parent;
  DialogData* d = Dialog(dlg);
  if (!d) return;
  d->savedFocus = control->handle;
  // A push button with the focus looks like the default; elsewhere the dialog's default button does.
  const bool focusIsPush = IsPushButton(control);
  for (Window* c : dlg->children) {
    if (!IsPushButton(c)) continue;
    const bool shouldBeDefault = focusIsPush ? c == control : c->id == d->defId && d->defId != 0;
    const bool isDefault = (c->style & 0x0F) == BS_DEFPUSHBUTTON;
    if (shouldBeDefault != isDefault)
      SendMsg(c, BM_SETSTYLE, shouldBeDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  }
}

// The procedure of the dialog class: the dialog procedure first, the default dialog behaviour after.
LRESULT DialogClassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  Window* w = W(hwnd);
  if (!w) return 0;
  if (message == WM_NCCREATE && !w->data) {
    auto d = std::make_unique<DialogData>();
    if (g_pending.set) {
      d->font = g_pending.font;
      d->ownFont = g_pending.ownFont;
      d->units = g_pending.units;
      d->modal = g_pending.modal;
      w->ptrExtra[kDlgProcOffset] = reinterpret_cast<LPARAM>(g_pending.proc);
      g_pending = PendingDialog{};
    } else {
      d->units = UnitsOfFont(nullptr);
    }
    w->data = std::move(d);
  }
  return DefDlgProc(hwnd, message, wParam, lParam);
}

}  // namespace user

using namespace user;

// DefDlgProc (USER): calls the dialog procedure; what it does not handle gets the default behaviour. For
// most messages the answer of a handled message is DWL_MSGRESULT; WM_CTLCOLOR, WM_INITDIALOG and a few
// others answer with the procedure's own return value.
LRESULT DefDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  Window* w = W(hwnd);
  if (!w) return 0;
  const WORD h = w->handle;
  auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtr(hwnd, kDlgProcOffset));
  if (proc) {
    SetWindowLong(hwnd, DWL_MSGRESULT, 0);
    const BOOL handled = proc(hwnd, message, wParam, lParam);
    if (!W(HWND_FROM_WORD(h))) return 0;
    if (handled) {
      switch (message) {
      case WM_CTLCOLOR:
      case WM_INITDIALOG:
      case WM_QUERYDRAGICON:
        return handled;
      default:
        return GetWindowLong(hwnd, DWL_MSGRESULT) ? GetWindowLong(hwnd, DWL_MSGRESULT) : handled;
      }
    }
    if (message == WM_INITDIALOG) return FALSE;
  } else if (message == WM_INITDIALOG) {
    return TRUE;
  }
  return DefaultDialog(w, message, wParam, lParam);
}

// CreateDialog (USER)
HWND CreateDialog(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC dialogFunc)
{
  return CreateDialogParam(instance, templateName, owner, dialogFunc, 0);
}

// CreateDialogParam (USER): a modeless dialog from a DIALOG resource; the owner may be null.
HWND CreateDialogParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC dialogFunc, LPARAM initParam)
{
  auto t = TemplateFromResource(instance, templateName);
  if (!t) return nullptr;
  return CreateFromTemplate(instance, *t, owner, dialogFunc, initParam, false);
}

HWND CreateDialogIndirect(HINSTANCE instance, const void* dialogTemplate, HWND owner, DLGPROC dialogFunc)
{
  return CreateDialogIndirectParam(instance, dialogTemplate, owner, dialogFunc, 0);
}

// The indirect forms take a template in memory; it is read only up to the end of its last item (64 KB at
// most, as a segment holds).
HWND CreateDialogIndirectParam(HINSTANCE instance, const void* dialogTemplate, HWND owner, DLGPROC dialogFunc,
                               LPARAM initParam)
{
  if (!dialogTemplate) return nullptr;
  auto t = ParseTemplate(std::span<const uint8_t>(static_cast<const uint8_t*>(dialogTemplate), 0x10000));
  if (!t) return nullptr;
  return CreateFromTemplate(instance, *t, owner, dialogFunc, initParam, false);
}

namespace {

int RunModal(HINSTANCE instance, const std::optional<DialogTemplate>& t, HWND ownerHandle, DLGPROC proc, LPARAM param)
{
  if (!t) return -1;
  Window* owner = W(ownerHandle);
  if (owner) owner = TopLevelOf(owner);
  const WORD ownerH = owner ? owner->handle : 0;
  const bool ownerWasEnabled = owner && !(owner->style & WS_DISABLED);
  auto& s = S();
  Window* prevSysModal = s.sysModal;
  // The window active before the dialog, and its control with the focus, get both back at the end.
  const WORD activeBefore = s.active ? s.active->handle : 0;
  const WORD focusBefore = s.focus ? s.focus->handle : 0;
  HWND dlg = CreateFromTemplate(instance, *t, H(owner), proc, param, true);
  if (!dlg) return -1;
  const WORD dh = WORD_FROM_HWND(dlg);
  W(dlg)->activateOnClose = activeBefore;
  // The owner is disabled while the dialog runs; a system-modal dialog takes all input.
  if (owner && ownerWasEnabled) EnableWindow(H(owner), FALSE);
  if (t->style & DS_SYSMODAL) s.sysModal = W(dlg);
  auto ended = [&] {
    Window* w = W(HWND_FROM_WORD(dh));
    return !w || !Dialog(w) || Dialog(w)->ended;
  };
  if (!ended()) {
    ShowWindow(dlg, SW_SHOWNORMAL);
    if (Window* w = W(dlg); w && Dialog(w)) {
      Window* f = W(HWND_FROM_WORD(Dialog(w)->savedFocus));
      if (f && IsDescendant(w, f)) SetDlgFocus(w, f);
    }
    UpdateWindow(dlg);
  }
  bool quit = false;
  try {
    ModalLoop(ended, [&](MSG& m) { return IsDialogMessage(HWND_FROM_WORD(dh), &m) != FALSE; });
  } catch (...) {
    if (W(HWND_FROM_WORD(ownerH)) && ownerWasEnabled) EnableWindow(HWND_FROM_WORD(ownerH), TRUE);
    if (s.sysModal && s.sysModal->handle == dh) s.sysModal = prevSysModal;
    throw;
  }
  quit = !ended();
  int result = -1;
  if (Window* w = W(HWND_FROM_WORD(dh)); w && Dialog(w)) result = quit ? 0 : Dialog(w)->result;
  if (s.sysModal && s.sysModal->handle == dh) s.sysModal = W(H(prevSysModal));
  if (W(HWND_FROM_WORD(ownerH)) && ownerWasEnabled) EnableWindow(HWND_FROM_WORD(ownerH), TRUE);
  if (Window* w = W(HWND_FROM_WORD(dh))) {
    if (s.active == w) ActivateWindow(NextActivation(w), WA_ACTIVE);
    DestroyWindow(H(w));
  }
  // A window activated again puts the focus on itself (a dialog on its saved control): the control that
  // had it before the dialog gets it back.
  Window* f = W(HWND_FROM_WORD(focusBefore));
  if (f && s.active && s.active->handle == activeBefore && TopLevelOf(f) == s.active && (!s.focus || s.focus == s.active) &&
      Visible(f) && !(f->style & WS_DISABLED))
    SetFocusTo(f);
  return result;
}

}  // namespace

// DialogBox (USER)
int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC dialogFunc)
{
  return DialogBoxParam(instance, templateName, owner, dialogFunc, 0);
}

// DialogBoxParam (USER): a modal dialog; returns EndDialog's result, -1 when it cannot be created.
int DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC dialogFunc, LPARAM initParam)
{
  return RunModal(instance, TemplateFromResource(instance, templateName), owner, dialogFunc, initParam);
}

int DialogBoxIndirectParam(HINSTANCE instance, const void* dialogTemplate, HWND owner, DLGPROC dialogFunc,
                           LPARAM initParam)
{
  if (!dialogTemplate) return -1;
  return RunModal(instance, ParseTemplate(std::span<const uint8_t>(static_cast<const uint8_t*>(dialogTemplate), 0x10000)),
                  owner, dialogFunc, initParam);
}

// EndDialog (USER): a modal dialog's loop ends with the result; the owner is enabled again at once, so
// that it takes the activation when the dialog disappears.
void EndDialog(HWND dialog, int result)
{
  Window* w = W(dialog);
  DialogData* d = Dialog(w);
  if (!d) return;
  d->ended = true;
  d->result = result;
  if (d->modal) {
    if (w->owner && (w->owner->style & WS_DISABLED)) EnableWindow(H(w->owner), TRUE);
    ShowWindow(dialog, SW_HIDE);
    // The modal loop looks at the end after each message; when the end came by a message another task
    // sent, the loop is still waiting in GetMessage, and this WM_NULL wakes it. (A WM_NULL still queued
    // when the dialog is destroyed is dropped with it.)
    PostMsg(w, WM_NULL, 0, 0);
  } else {
    ShowWindow(dialog, SW_HIDE);
  }
}

HWND GetDlgItem(HWND dialog, int id)
{
  Window* d = W(dialog);
  if (!d) return nullptr;
  for (Window* c : d->children)
    if (c->id == static_cast<WORD>(id)) return H(c);
  return nullptr;
}

int GetDlgCtrlID(HWND hwnd)
{
  Window* w = W(hwnd);
  return w && (w->style & WS_CHILD) ? w->id : 0;
}

void SetDlgItemText(HWND dialog, int id, LPCSTR text) { SetWindowText(GetDlgItem(dialog, id), text); }

int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int maxCount)
{
  return GetWindowText(GetDlgItem(dialog, id), buffer, maxCount);
}

void SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned)
{
  char text[16];
  if (isSigned) wsprintf(text, "%d", static_cast<int16_t>(value));
  else wsprintf(text, "%u", value);
  SetDlgItemText(dialog, id, text);
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned)
{
  char text[32];
  if (translated) *translated = FALSE;
  if (!GetDlgItemText(dialog, id, text, sizeof text)) return 0;
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0') return 0;
  if (isSigned ? (v < -32768 || v > 32767) : (v < 0 || v > 65535)) return 0;
  if (translated) *translated = TRUE;
  return static_cast<UINT>(v);
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
  HWND c = GetDlgItem(dialog, id);
  return c ? SendMessage(c, message, wParam, lParam) : 0;
}

void CheckDlgButton(HWND dialog, int id, UINT check) { SendDlgItemMessage(dialog, id, BM_SETCHECK, check, 0); }

UINT IsDlgButtonChecked(HWND dialog, int id)
{
  return static_cast<UINT>(SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0));
}

void CheckRadioButton(HWND dialog, int idFirst, int idLast, int idCheck)
{
  for (int id = idFirst; id <= idLast; ++id) CheckDlgButton(dialog, id, id == idCheck ? BST_CHECKED : BST_UNCHECKED);
}

void MapDialogRect(HWND dialog, LPRECT rect)
{
  if (!rect) return;
  const BaseUnits u = DialogUnits(W(dialog));
  rect->left = static_cast<int16_t>(MulDiv(rect->left, u.x, 4));
  rect->right = static_cast<int16_t>(MulDiv(rect->right, u.x, 4));
  rect->top = static_cast<int16_t>(MulDiv(rect->top, u.y, 8));
  rect->bottom = static_cast<int16_t>(MulDiv(rect->bottom, u.y, 8));
}

LONG GetDialogBaseUnits()
{
  const BaseUnits u = UnitsOfFont(nullptr);
  return MAKELONG(static_cast<WORD>(u.x), static_cast<WORD>(u.y));
}
