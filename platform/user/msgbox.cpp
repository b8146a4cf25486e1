// MessageBox: a modal dialog with an icon, the text wrapped to fit, and the buttons of its type.
#include <cstring>

#include "dlgbuild.h"
#include "user_controls.h"
#include "user_message.h"
#include "user_paint.h"
#include "user_rect.h"
#include "user_state.h"
#include "user_window.h"

namespace user {

// Writes the dialog header as little-endian words: the style, a zero double word, a placeholder
// for the item count, x, y, cx and cy, a zero word for the menu and one for the class, and then
// the caption. The point size and face follow only when a point size is given.
DialogTemplateBuilder::DialogTemplateBuilder(DWORD style, int x, int y, int cx, int cy, std::string_view caption,
                                             int pointSize, std::string_view face)
{
  // DS_SETFONT is forced to agree with whether the point size and face follow the caption, so that
  // a reader of the template parses the right fields.
  if (pointSize) style |= DS_SETFONT;
  else style &= ~DS_SETFONT;
  Dword(style);
  Dword(0);
  // Records the offset of the item-count word before writing it, so that AddItem can raise the
  // count in place.
  m_countAt = m_bytes.size();
  Word(0);
  Word(static_cast<WORD>(x));
  Word(static_cast<WORD>(y));
  Word(static_cast<WORD>(cx));
  Word(static_cast<WORD>(cy));
  Word(0);   // no menu
  Word(0);   // the dialog class
  String(caption);
  if (pointSize) {
    Word(static_cast<WORD>(pointSize));
    String(face);
  }
}

// Low byte first: 0x1234 becomes 0x34, 0x12.
void DialogTemplateBuilder::Word(WORD w)
{
  m_bytes.push_back(LOBYTE(w));
  m_bytes.push_back(HIBYTE(w));
}

// Low word, then high word: four bytes, least significant first.
void DialogTemplateBuilder::Dword(DWORD d)
{
  Word(LOWORD(static_cast<LPARAM>(d)));
  Word(HIWORD(static_cast<LPARAM>(d)));
}

// Each char becomes one 16-bit unit, widened through unsigned char so that bytes above 0x7F give
// 0x00xx and not 0xFFxx. A zero unit ends the string, so an empty string is a single zero word.
void DialogTemplateBuilder::String(std::string_view s)
{
  for (char c : s) Word(static_cast<unsigned char>(c));
  Word(0);
}

// Pads with zero bytes up to a multiple of four, for example from a size of 22 to 24.
void DialogTemplateBuilder::Align()
{
  while (m_bytes.size() % 4) m_bytes.push_back(0);
}

// Writes only the fixed part of an item, starting on a four-byte boundary, and bumps the header
// count. Each caller appends the class, the text and the closing word.
DialogTemplateBuilder& DialogTemplateBuilder::AddItem(DWORD style, int x, int y, int cx, int cy, WORD id)
{
  Align();
  Dword(style);
  Dword(0);
  Word(static_cast<WORD>(x));
  Word(static_cast<WORD>(y));
  Word(static_cast<WORD>(cx));
  Word(static_cast<WORD>(cy));
  Word(id);
  // Reads back the two count bytes, adds one and stores them again; the count is a WORD, so it
  // wraps past 65535.
  const WORD count = static_cast<WORD>(m_bytes[m_countAt] | (m_bytes[m_countAt + 1] << 8));
  m_bytes[m_countAt] = LOBYTE(static_cast<WORD>(count + 1));
  m_bytes[m_countAt + 1] = HIBYTE(static_cast<WORD>(count + 1));
  return *this;
}

// 0xFFFF followed by the atom names the class by number. Text of "#" plus characters becomes
// 0xFFFF and the atoi value, so "#32513" is written as 0xFFFF, 32513. Non-digits give 0, and a
// lone "#" stays plain text.
DialogTemplateBuilder& DialogTemplateBuilder::Add(WORD classAtom, std::string_view text, WORD id, DWORD style, int x,
                                                  int y, int cx, int cy)
{
  AddItem(style, x, y, cx, cy, id);
  Word(0xFFFF);
  Word(classAtom);
  if (text.size() > 1 && text[0] == '#') {
    Word(0xFFFF);
    Word(static_cast<WORD>(std::atoi(std::string(text.substr(1)).c_str())));
  } else {
    String(text);
  }
  // The closing zero word is the size of the item's extra data, which is none.
  Word(0);
  return *this;
}

// Both the class and the text are written as strings; a leading '#' is not treated specially here.
DialogTemplateBuilder& DialogTemplateBuilder::Add(std::string_view className, std::string_view text, WORD id,
                                                  DWORD style, int x, int y, int cx, int cy)
{
  AddItem(style, x, y, cx, cy, id);
  String(className);
  String(text);
  Word(0);
  return *this;
}

namespace {

// Item ids of the text and icon statics. MsgBoxProc ends the box only on the ids of its buttons,
// so these never end it.
constexpr WORD kTextId = 0xFFFF;
constexpr WORD kIconId = 0xFFFE;

// `id` is what EndDialog returns, and so what MessageBox returns, when this button is chosen.
struct BoxButton {
  const char* text;
  int id;
};

// Buttons in their order from left to right; the default-button bits of the type index this list.
// MB_OK and any unknown type give OK alone.
std::vector<BoxButton> ButtonsOf(UINT type)
{
  switch (type & MB_TYPEMASK) {
  case MB_OKCANCEL: return {{"OK", IDOK}, {"Cancel", IDCANCEL}};
  case MB_ABORTRETRYIGNORE: return {{"&Abort", IDABORT}, {"&Retry", IDRETRY}, {"&Ignore", IDIGNORE}};
  case MB_YESNOCANCEL: return {{"&Yes", IDYES}, {"&No", IDNO}, {"Cancel", IDCANCEL}};
  case MB_YESNO: return {{"&Yes", IDYES}, {"&No", IDNO}};
  case MB_RETRYCANCEL: return {{"&Retry", IDRETRY}, {"Cancel", IDCANCEL}};
  default: return {{"OK", IDOK}};
  }
}

// The "#number" strings become ordinal references through DialogTemplateBuilder::Add. Null means
// no icon item, and the text then starts at the left margin.
const char* IconOf(UINT type)
{
  switch (type & MB_ICONMASK) {
  case MB_ICONHAND: return "#32513";
  case MB_ICONQUESTION: return "#32514";
  case MB_ICONEXCLAMATION: return "#32515";
  case MB_ICONASTERISK: return "#32516";
  default: return nullptr;
  }
}

// Lives on MessageBox's stack for the whole of DialogBoxIndirectParam; MsgBoxProc reaches it
// through DWL_USER.
struct BoxParams {
  UINT type;
  std::vector<BoxButton> buttons;
};

BOOL MsgBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  Window* w = W(hwnd);
  if (!w) return FALSE;
  if (message == WM_INITDIALOG) {
    auto* p = reinterpret_cast<BoxParams*>(lParam);
    // Lets IsMessageBox recognise this dialog.
    if (auto* d = Dialog(w)) d->messageBox = true;
    // Kept so that WM_COMMAND, which carries no pointer, can find the buttons.
    w->ptrExtra[DWL_USER] = lParam;
    // The MB_DEFMASK bits shifted right by 8 give the index, clamped to the last button. A value
    // of 2 on a two-button box becomes index 1. ButtonsOf never returns an empty list, so size() -
    // 1 cannot wrap.
    const size_t def = std::min<size_t>((p->type & MB_DEFMASK) >> 8, p->buttons.size() - 1);
    const int defId = p->buttons[def].id;
    SendMsg(w, DM_SETDEFID, static_cast<WPARAM>(defId), 0);
    if (HWND b = GetDlgItem(hwnd, defId)) SetFocus(b);
    // Focus was set here, so FALSE is returned to keep the dialog manager from moving it.
    return FALSE;
  }
  if (message == WM_COMMAND) {
    auto* p = reinterpret_cast<BoxParams*>(w->ptrExtra[DWL_USER]);
    if (!p) return FALSE;
    // wParam carries the command id, which is compared with the ids of the buttons below.
    int id = wParam;
    const bool hasCancel = std::any_of(p->buttons.begin(), p->buttons.end(), [](auto& b) { return b.id == IDCANCEL; });
    // IDCANCEL arrives without a Cancel button when the box is escaped or closed.
    if (id == IDCANCEL && !hasCancel) {
      // Esc and Close end a box with only OK as OK; a Yes/No or Abort/Retry/Ignore box cannot be escaped.
      if (p->buttons.size() == 1 && p->buttons[0].id == IDOK) id = IDOK;
      else {
        // TRUE marks the command as handled, so the box stays up.
        MessageBeep(0);
        return TRUE;
      }
    }
    // Only the ids of this box's own buttons end it, with that id as the result.
    for (auto& b : p->buttons)
      if (b.id == id) {
        EndDialog(hwnd, id);
        return TRUE;
      }
    return FALSE;
  }
  return FALSE;
}

}  // namespace

// True only for a dialog window whose DialogData was marked in WM_INITDIALOG; null or non-dialog
// windows give false.
bool IsMessageBox(const Window* w)
{
  auto* d = w ? dynamic_cast<DialogData*>(w->data.get()) : nullptr;
  return d && d->messageBox;
}

}  // namespace user

using namespace user;

// MessageBox (USER): caption null means "Error". The text wraps to at most five eighths of the screen's
// width; the box is centred on the screen. Returns the id of the button chosen.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
  // A null text is shown as empty.
  const std::string body = text ? text : "";
  const std::string title = caption ? caption : "Error";
  BoxParams params{type, ButtonsOf(type)};
  const BaseUnits u = DialogUnits(nullptr);
  const char* icon = IconOf(type);

  // Measure the text in pixels with the system font.
  const int screenW = GetSystemMetrics(SM_CXSCREEN);
  const int screenH = GetSystemMetrics(SM_CYSCREEN);
  // The width limit with zero height: for a 640-pixel screen the text may be 400 pixels wide.
  // DT_CALCRECT then sets the height, and may narrow the width to the text.
  RECT tr = MakeRect(0, 0, screenW * 5 / 8, 0);
  // Without a DC, tr stays 400 by 0 and the height falls back to the minimum below.
  if (HDC dc = GetDC(nullptr)) {
    SelectObject(dc, reinterpret_cast<HGDIOBJ>(SystemFont(false)));
    DrawText(dc, body.c_str(), -1, &tr, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    ReleaseDC(nullptr, dc);
  }
  // Pixels to dialog units, rounding up. With a base width of 8, 100 px gives (400 + 7) / 8 = 50.
  // With a base height of 16, 20 px gives (160 + 15) / 16 = 10.
  auto toDuX = [&](int px) { return (px * 4 + u.x - 1) / u.x; };
  auto toDuY = [&](int px) { return (px * 8 + u.y - 1) / u.y; };
  const int textW = toDuX(Width(tr)) + 2;
  // At least 8 vertical units, the height of one base unit, even for empty text.
  const int textH = std::max(toDuY(Height(tr)), 8);
  // The icon is taken as 32 by 32 pixels.
  const int iconW = icon ? toDuX(32) : 0;
  const int iconH = icon ? toDuY(32) : 0;
  const int margin = 8;
  const int buttonW = 40, buttonH = 14, gap = 8;
  const int nb = static_cast<int>(params.buttons.size());
  // Three buttons give 3 * 40 + 2 * 8 = 136 units.
  const int buttonsW = nb * buttonW + (nb - 1) * gap;
  const int textX = margin + (icon ? iconW + margin : 0);
  const int contentH = std::max(textH, iconH);
  // Wide enough for either the text row or the button row, each with its margins.
  const int cx = std::max(textX + textW + margin, buttonsW + 2 * margin);
  // Top margin, content, margin, button row, bottom margin.
  const int cy = margin + contentH + margin + buttonH + margin;
  // The text is centred against the icon when the icon is taller.
  const int textY = margin + (contentH - textH) / 2;

  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;
  if (type & MB_SYSTEMMODAL) style |= DS_SYSMODAL;
  // Centred on the screen; dialog units from the screen's origin.
  const int pxW = cx * u.x / 4, pxH = cy * u.y / 8;
  // Clamped at 0 so a box wider than the screen starts at its left edge; y sits 20 pixels above
  // the centre.
  const int x = toDuX(std::max(0, (screenW - pxW) / 2));
  const int y = toDuY(std::max(0, (screenH - pxH) / 2 - 20));
  DialogTemplateBuilder b(style | DS_ABSALIGN, x, y, cx, cy, title);
  // Atom 0x82 is the static class; the size is left as 0 by 0 for SS_ICON.
  if (icon) b.Add(0x82, icon, kIconId, WS_CHILD | WS_VISIBLE | SS_ICON, margin, margin, 0, 0);
  b.Add(0x82, body, kTextId, WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX | WS_GROUP, textX, textY, textW, textH);
  // Starts the row so that it is centred. Only the first button has bx equal to this start, since
  // bx then grows by 48 each time, so only it gets WS_GROUP.
  int bx = (cx - buttonsW) / 2;
  for (auto& bt : params.buttons) {
    b.Add(0x80, bt.text, static_cast<WORD>(bt.id), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | (bx == (cx - buttonsW) / 2 ? WS_GROUP : 0),
          bx, cy - margin - buttonH, buttonW, buttonH);
    bx += buttonW + gap;
  }

  // A task-modal box without owner disables every top-level window of the task while it is up.
  std::vector<WORD> disabled;
  // Kept as a handle so that a window destroyed while the box is up is found gone later.
  const WORD activeBefore = S().active ? S().active->handle : 0;
  // Only the task's enabled top-level windows are disabled, so the loop after the box re-enables
  // just those.
  if (!owner && (type & MB_TASKMODAL)) {
    for (Window* t : S().desktop->children)
      if (!(t->style & WS_DISABLED) && t->task == CurrentTask()) disabled.push_back(t->handle);
    for (WORD h : disabled) EnableWindow(HWND_FROM_WORD(h), FALSE);
  }
  // Blocks in the modal loop until EndDialog; &params stays valid for the whole call.
  const int r = DialogBoxIndirectParam(nullptr, b.data(), owner, MsgBoxProc, reinterpret_cast<LPARAM>(&params));
  // Windows destroyed meanwhile are skipped.
  for (WORD h : disabled)
    if (W(HWND_FROM_WORD(h))) EnableWindow(HWND_FROM_WORD(h), TRUE);
  // The windows of the task were disabled while the box was up, so none could take the activation when it
  // went: the one that had it before takes it now.
  if (!disabled.empty() && !S().active) {
    // Only a window that still exists, is visible and is enabled gets the activation back.
    Window* back = W(HWND_FROM_WORD(activeBefore));
    if (back && Visible(back) && !(back->style & WS_DISABLED)) ActivateWindow(back, WA_ACTIVE);
  }
  // The id given to EndDialog by MsgBoxProc.
  return r;
}
