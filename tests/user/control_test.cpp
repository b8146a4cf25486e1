// Controls outside the sample dialog: WM_CTLCOLOR for every kind, static icons and rectangles, list box
// limits and messages, the edit control, the hourglass cursor and system-modal dialogs.
#include <cstring>
#include <cstdlib>
#include <vector>

#include "user/dlgbuild.h"
#include "plat/display.h"
#include "user_fixture.h"

namespace usertest {
namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);

std::vector<WORD> g_kinds;
HBRUSH g_red = nullptr;

BOOL ColourProc(HWND, UINT msg, WPARAM wParam, LPARAM lParam)
{
  if (msg == WM_CTLCOLOR) {
    g_kinds.push_back(HIWORD(lParam));
    SetBkColor(reinterpret_cast<HDC>(static_cast<uintptr_t>(wParam)), kRed);
    return static_cast<BOOL>(reinterpret_cast<uintptr_t>(g_red));
  }
  return msg == WM_INITDIALOG;
}

// A dialog with one control of each kind, made from a template in memory.
user::DialogTemplateBuilder ColourTemplate()
{
  user::DialogTemplateBuilder b(WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_MODALFRAME, 10, 10, 180, 100, "Colours", 8, "Helv");
  b.Add(0x82, "Text", 10, WS_CHILD | WS_VISIBLE | SS_LEFT, 4, 4, 60, 10);
  b.Add(0x83, "", 11, WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_NOTIFY, 4, 16, 60, 40);
  b.Add(0x81, "edit", 12, WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE | ES_READONLY, 70, 4, 60, 30);
  b.Add(0x80, "Box", 13, WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP, 70, 40, 60, 10);
  b.Add(0x80, "OK", IDOK, WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 70, 60, 40, 14);
  return b;
}

using ControlTest = UserTest;

TEST_F(ControlTest, EveryControlKindAsksForItsColoursAndUsesTheBrush)
{
  g_kinds.clear();
  g_red = CreateSolidBrush(kRed);
  auto tmpl = ColourTemplate();
  HWND dlg = CreateDialogIndirect(Instance(), tmpl.data(), nullptr, ColourProc);
  ASSERT_TRUE(dlg);
  UpdateWindow(dlg);
  for (WORD kind : {CTLCOLOR_DLG, CTLCOLOR_STATIC, CTLCOLOR_LISTBOX, CTLCOLOR_EDIT, CTLCOLOR_BTN}) {
    SCOPED_TRACE(kind);
    EXPECT_NE(std::find(g_kinds.begin(), g_kinds.end(), kind), g_kinds.end());
  }
  // The background of the static, the list and the edit box is the brush's colour.
  for (int id : {10, 11, 12}) {
    SCOPED_TRACE(id);
    RECT r{};
    GetWindowRect(GetDlgItem(dlg, id), &r);
    EXPECT_EQ(plat::display::ReadPixel(r.right - 3, r.bottom - 3), kRed);
  }
  DestroyWindow(dlg);
  DeleteObject(reinterpret_cast<HGDIOBJ>(g_red));
}

TEST_F(ControlTest, StaticIconTakesTheIconSizeAndSetIconReplacesIt)
{
  user::DialogTemplateBuilder b(WS_POPUP | WS_VISIBLE, 0, 0, 100, 60, "Icon");
  b.Add(0x82, "#32516", 20, WS_CHILD | WS_VISIBLE | SS_ICON, 4, 4, 0, 0);
  b.Add(0x82, "", 21, WS_CHILD | WS_VISIBLE | SS_BLACKRECT, 50, 4, 20, 10);
  HWND dlg = CreateDialogIndirect(Instance(), b.data(), nullptr, nullptr);
  ASSERT_TRUE(dlg);
  HWND icon = GetDlgItem(dlg, 20);
  RECT r{};
  GetClientRect(icon, &r);
  EXPECT_EQ(r.right, 32);
  EXPECT_EQ(r.bottom, 32);
  EXPECT_EQ(SendMessage(icon, STM_GETICON, 0, 0), reinterpret_cast<LRESULT>(LoadIcon(nullptr, IDI_ASTERISK)));
  HICON hand = LoadIcon(nullptr, IDI_HAND);
  EXPECT_EQ(SendMessage(icon, STM_SETICON, static_cast<WPARAM>(reinterpret_cast<uintptr_t>(hand)), 0),
            reinterpret_cast<LRESULT>(LoadIcon(nullptr, IDI_ASTERISK)));
  EXPECT_EQ(SendMessage(icon, STM_GETICON, 0, 0), reinterpret_cast<LRESULT>(hand));
  UpdateWindow(dlg);
  RECT br{};
  GetWindowRect(GetDlgItem(dlg, 21), &br);
  EXPECT_EQ(plat::display::ReadPixel(br.left + 2, br.top + 2), RGB(0, 0, 0));
  DestroyWindow(dlg);
}

TEST_F(ControlTest, IconsOfTheModuleAndOfTheSystem)
{
  HICON square = LoadIcon(Instance(), "SQUARE");
  ASSERT_TRUE(square);
  EXPECT_EQ(LoadIcon(Instance(), "NOSUCHICON"), nullptr);
  EXPECT_TRUE(LoadIcon(nullptr, IDI_QUESTION));
  user::DialogTemplateBuilder b(WS_POPUP | WS_VISIBLE, 0, 0, 100, 60, "Icons");
  b.Add(0x82, "SQUARE", 20, WS_CHILD | WS_VISIBLE | SS_ICON, 4, 4, 0, 0);
  HWND dlg = CreateDialogIndirect(Instance(), b.data(), nullptr, nullptr);
  ASSERT_TRUE(dlg);
  EXPECT_NE(SendDlgItemMessage(dlg, 20, STM_GETICON, 0, 0), 0);
  DestroyWindow(dlg);
}

TEST_F(ControlTest, ListBoxMessagesAndTheTextLimit)
{
  HWND w = MakeWindow("Lists", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  std::vector<WORD> notes;
  Handlers()[WM_COMMAND] = [&notes](HWND, UINT, WPARAM, LPARAM l) -> LRESULT {
    notes.push_back(HIWORD(l));
    return 0;
  };
  HWND list = CreateWindow("LISTBOX", "", WS_CHILD | WS_VISIBLE | LBS_NOTIFY | LBS_SORT | WS_VSCROLL, 0, 0, 100, 60, w,
                           reinterpret_cast<HMENU>(7), Instance(), nullptr);
  ASSERT_TRUE(list);
  for (const char* s : {"pear", "Apple", "fig"}) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  char text[16];
  EXPECT_EQ(SendMessage(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text)), 5);
  EXPECT_STREQ(text, "Apple");   // sorted without regard to case
  EXPECT_EQ(SendMessage(list, LB_GETTEXTLEN, 2, 0), 4);
  EXPECT_EQ(SendMessage(list, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("kiwi")), 1);
  EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 4);
  EXPECT_EQ(SendMessage(list, LB_SETCURSEL, 3, 0), 3);
  EXPECT_EQ(SendMessage(list, LB_DELETESTRING, 1, 0), 3);
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 2);   // the selection moved up with its row
  EXPECT_EQ(SendMessage(list, LB_GETTEXT, 9, reinterpret_cast<LPARAM>(text)), LB_ERR);
  EXPECT_EQ(SendMessage(list, LB_SETCURSEL, 9, 0), LB_ERR);
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_TRUE(notes.empty());   // changes by messages are not notified
  // The text storage is limited as the 64 KB heap was: past it, LB_ERRSPACE and LBN_ERRSPACE.
  const std::string big(20000, 'x');
  LRESULT r = 0;
  for (int i = 0; i < 5 && r >= 0; ++i) r = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(big.c_str()));
  EXPECT_EQ(r, LB_ERRSPACE);
  EXPECT_EQ(notes, std::vector<WORD>{LBN_ERRSPACE});
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 0);
  EXPECT_GE(SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(big.c_str())), 0);
}

TEST_F(ControlTest, ListBoxScrollsWithTheScrollBarAndTopIndex)
{
  HWND w = MakeWindow("Scroll", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND list = CreateWindow("LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_BORDER, 0, 0, 120, 80, w,
                           reinterpret_cast<HMENU>(7), Instance(), nullptr);
  for (int i = 0; i < 30; ++i) {
    char row[16];
    wsprintf(row, "row %d", i);
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
  }
  EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 0);
  SendMessage(list, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 1);
  SendMessage(list, LB_SETTOPINDEX, 10, 0);
  EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 10);
  EXPECT_EQ(GetScrollPos(list, SB_VERT), 10);
  SendMessage(list, WM_VSCROLL, SB_BOTTOM, 0);
  const auto top = SendMessage(list, LB_GETTOPINDEX, 0, 0);
  RECT c{};
  GetClientRect(list, &c);
  const auto rows = c.bottom / SendMessage(list, LB_GETITEMHEIGHT, 0, 0);
  EXPECT_EQ(top, 30 - rows);
  // Selecting a row out of view brings it into view.
  SendMessage(list, LB_SETCURSEL, 0, 0);
  EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 0);
}

TEST_F(ControlTest, EditSelectionAndLineScrolling)
{
  HWND w = MakeWindow("Edit", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND edit = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE | ES_READONLY | WS_VSCROLL, 0, 0,
                           150, 60, w, reinterpret_cast<HMENU>(9), Instance(), nullptr);
  std::string text;
  for (int i = 0; i < 12; ++i) text += "Line " + std::to_string(i) + "\r\n";
  SetWindowText(edit, text.c_str());
  char back[256];
  GetWindowText(edit, back, sizeof back);
  EXPECT_EQ(std::string(back), text);
  EXPECT_EQ(SendMessage(edit, EM_GETLINECOUNT, 0, 0), 13);
  SendMessage(edit, EM_LINESCROLL, 0, MAKELPARAM(4, 0));
  EXPECT_EQ(SendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 4);
  SendMessage(edit, EM_LINESCROLL, 0, MAKELPARAM(static_cast<WORD>(-10), 0));
  EXPECT_EQ(SendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  // EM_SETSEL with start -1 removes the selection; a start and end select.
  SendMessage(edit, EM_SETSEL, 1, MAKELPARAM(2, 6));
  EXPECT_EQ(SendMessage(edit, EM_GETSEL, 0, 0), MAKELPARAM(2, 6));
  SendMessage(edit, EM_SETSEL, 1, MAKELPARAM(0xFFFF, 0));
  EXPECT_EQ(LOWORD(SendMessage(edit, EM_GETSEL, 0, 0)), HIWORD(SendMessage(edit, EM_GETSEL, 0, 0)));
  // Read-only: typing changes nothing.
  SetFocus(edit);
  SendMessage(edit, WM_CHAR, 'x', 0);
  GetWindowText(edit, back, sizeof back);
  EXPECT_EQ(std::string(back), text);
  // Long lines wrap at blanks inside the box.
  SetWindowText(edit, "a few words that will certainly not fit on one line of this narrow box");
  EXPECT_GT(SendMessage(edit, EM_GETLINECOUNT, 0, 0), 2);
}

TEST_F(ControlTest, EditClickPlacesTheCaretAndDoubleClickSelectsTheWord)
{
  HWND w = MakeWindow("Edit", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND edit = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE | ES_READONLY, 0, 0, 200, 60, w,
                           reinterpret_cast<HMENU>(9), Instance(), nullptr);
  SetWindowText(edit, "   Heading\r\nsecond line");
  SetFocus(edit);
  SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));   // all selected, as a dialog leaves it on focus
  const int lineHeight = static_cast<int>(HIWORD(GetDialogBaseUnits()));
  struct Case {
    const char* what;
    UINT message;
    int x, y;
    WORD start, end;
  };
  const Case kCases[] = {
      {"double click on the leading blanks: caret only", WM_LBUTTONDBLCLK, 0, 0, 0, 0},
      {"double click inside the word selects it", WM_LBUTTONDBLCLK, 40, 2, 3, 10},
      {"click places the caret, nothing selected", WM_LBUTTONDOWN, 0, 0, 0, 0},
      {"double click on the second line selects its first word", WM_LBUTTONDBLCLK, 4, lineHeight + 3, 12, 18},
      {"click far right of a line: its end", WM_LBUTTONDOWN, 190, 2, 10, 10},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    SendMessage(edit, c.message, 0, MAKELPARAM(static_cast<WORD>(c.x), static_cast<WORD>(c.y)));
    EXPECT_EQ(SendMessage(edit, EM_GETSEL, 0, 0), MAKELPARAM(c.start, c.end));
  }
}

TEST_F(ControlTest, HourglassCursorIsVisibleToTests)
{
  HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
  ASSERT_TRUE(wait);
  HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
  SetCursor(arrow);
  EXPECT_EQ(SetCursor(wait), arrow);
  EXPECT_EQ(plat::CurrentCursor(), plat::StandardCursor(32514));
  SetCursor(arrow);
  EXPECT_NE(plat::CurrentCursor(), plat::StandardCursor(32514));
}

// The columns of a push button's window, left to right, that hold ink of its label (black pixels between the
// top and bottom borders, the border columns excluded).
std::vector<int> InkColumns(HWND button)
{
  RECT r{};
  GetWindowRect(button, &r);
  std::vector<int> columns;
  for (int x = r.left + 1; x < r.right - 1; ++x)
    for (int y = r.top + 3; y < r.bottom - 3; ++y)
      if (plat::display::ReadPixel(x, y) == RGB(0, 0, 0)) {
        columns.push_back(x - r.left);
        break;
      }
  return columns;
}

TEST_F(ControlTest, APushButtonLabelWiderThanItsBevelKeepsItsFirstLettersAndStaysOffTheBorder)
{
  // The same small bold face as the help dialog's topic buttons; "Mmmm" is wider than a 12-unit button.
  user::DialogTemplateBuilder b(WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_MODALFRAME, 10, 10, 120, 60, "Labels", 6, "Helv");
  b.Add(0x80, "OK", 20, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 4, 4, 40, 14);
  b.Add(0x80, "Mmmmmmmm", 21, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 4, 24, 24, 14);
  auto tmpl = b;
  HWND dlg = CreateDialogIndirect(Instance(), tmpl.data(), nullptr, [](HWND, UINT m, WPARAM, LPARAM) -> BOOL {
    return m == WM_INITDIALOG;
  });
  ASSERT_TRUE(dlg);
  UpdateWindow(dlg);

  // A label that fits inside the bevel is centred between the bevels (the shadow is wider than the highlight,
  // and a character's cell ends in a blank column): the room on its two sides differs by two pixels at most.
  RECT ok{};
  GetWindowRect(GetDlgItem(dlg, 20), &ok);
  const std::vector<int> okInk = InkColumns(GetDlgItem(dlg, 20));
  ASSERT_FALSE(okInk.empty());
  const int okWidth = ok.right - ok.left;
  EXPECT_LE(std::abs(okInk.front() - (okWidth - 1 - okInk.back())), 2);

  // A label too wide for the button starts one pixel inside the black border, so its first letter is whole
  // and apart from the border, and is cut at the right, never drawn over the border there.
  HWND wide = GetDlgItem(dlg, 21);
  RECT r{};
  GetWindowRect(wide, &r);
  const std::vector<int> ink = InkColumns(wide);
  ASSERT_FALSE(ink.empty());
  EXPECT_EQ(ink.front(), 2);
  for (int y = r.top + 3; y < r.bottom - 3; ++y) {
    EXPECT_NE(plat::display::ReadPixel(r.left + 1, y), RGB(0, 0, 0)) << "row " << y - r.top;
    EXPECT_EQ(plat::display::ReadPixel(r.right - 1, y), RGB(0, 0, 0)) << "row " << y - r.top;
  }
  DestroyWindow(dlg);
}

TEST_F(ControlTest, SystemModalDialogTakesAllInputAndBeepsAtOtherClicks)
{
  HWND other = MakeWindow("Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  int clicks = 0;
  Handlers()[WM_LBUTTONDOWN] = [&clicks](HWND, UINT, WPARAM, LPARAM) -> LRESULT {
    ++clicks;
    return 0;
  };
  user::DialogTemplateBuilder b(WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_MODALFRAME | DS_SYSMODAL, 100, 100, 100, 50,
                                "System");
  b.Add(0x80, "OK", IDOK, WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 30, 20, 40, 14);
  plat::ClearBeeps();
  plat::Playback play;
  RECT r{};
  GetWindowRect(other, &r);
  play.Script("clickat " + std::to_string(r.left + 30) + " " + std::to_string(r.bottom - 10) + "\nkey ENTER");
  const int result = DialogBoxIndirectParam(Instance(), b.data(), nullptr,
                                            [](HWND d, UINT m, WPARAM w, LPARAM) -> BOOL {
                                              if (m == WM_COMMAND && w == IDOK) EndDialog(d, 42);
                                              return m == WM_INITDIALOG;
                                            },
                                            0);
  EXPECT_EQ(result, 42);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(plat::Beeps().size(), 1u);
  EXPECT_EQ(GetSysModalWindow(), nullptr);
}

}  // namespace
}  // namespace usertest
