// What a person sees of activation around a modeless dialog: the activation and the focus come back to it
// after a message box and after a command chosen from its owner's menu bar, only one caption is ever drawn
// active, and the menu bar is left without highlight.
#include <memory>

#include "plat/display.h"
#include "user_fixture.h"

namespace usertest {
namespace {

constexpr int kListId = 106;
constexpr UINT kAsk = WM_USER + 1;
constexpr WORD kRateCommand = 400;

// The captions of the visible top-level windows whose top rows show the active caption colour: their frame
// is drawn active.
std::vector<std::string> DrawnActive()
{
  HDC dc = GetDC(nullptr);
  const COLORREF active = GetNearestColor(dc, GetSysColor(COLOR_ACTIVECAPTION));
  ReleaseDC(nullptr, dc);
  std::vector<std::string> out;
  for (const auto& w : plat::screen::TopLevelWindows()) {
    if (!w.visible || w.iconic) continue;
    bool found = false;
    for (int y = w.rect.top; y < w.rect.top + 8 && !found; ++y)
      for (int x = w.rect.left; x < w.rect.right && !found; ++x) found = plat::display::ReadPixel(x, y) == active;
    if (found) out.push_back(w.caption);
  }
  return out;
}

// The captions of the top-level windows that read active.
std::vector<std::string> ReadActive()
{
  std::vector<std::string> out;
  for (const auto& w : plat::screen::TopLevelWindows())
    if (w.active) out.push_back(w.caption);
  return out;
}

class ActivationTest : public UserTest {
protected:
  void SetUp() override
  {
    UserTest::SetUp();
    Handlers()[WM_COMMAND] = [this](HWND, UINT, WPARAM w, LPARAM) -> LRESULT {
      m_commands.push_back(static_cast<WORD>(w));
      return 0;
    };
    Handlers()[kAsk] = [this](HWND h, UINT, WPARAM, LPARAM) -> LRESULT {
      m_answer = MessageBox(h, "Please confirm your choice:", "Confirm", MB_YESNO);
      return 0;
    };
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 401, "&Open");
    AppendMenu(bar, MF_POPUP, static_cast<UINT>(reinterpret_cast<uintptr_t>(file)), "&File");
    AppendMenu(bar, MF_STRING, kRateCommand, "Choose &Rate");
    m_owner = CreateWindow("UserTestWindow", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 420, 320, nullptr, bar,
                           Instance(), nullptr);
    ASSERT_TRUE(m_owner);
    m_dialog = CreateDialog(Instance(), "SAMPLE", m_owner, DialogProc);
    ASSERT_TRUE(m_dialog);
    for (const char* row : {"640x480", "800x600", "1024x768", "1280x1024"})
      SendDlgItemMessage(m_dialog, kListId, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
    SendDlgItemMessage(m_dialog, kListId, LB_SETCURSEL, 0, 0);
    ShowWindow(m_dialog, SW_SHOWNORMAL);
    s_cancelled = 0;
  }

  static BOOL DialogProc(HWND, UINT message, WPARAM wParam, LPARAM)
  {
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND && wParam == IDCANCEL) {
      ++s_cancelled;
      return TRUE;
    }
    return FALSE;
  }

  // The program's loop: the modeless dialog's keys go through IsDialogMessage, until the script ends.
  void Run(plat::Playback& play)
  {
    play.Then([] { PostQuitMessage(0); });
    MSG msg{};
    try {
      while (GetMessage(&msg, nullptr, 0, 0)) {
        if (IsWindow(m_dialog) && IsDialogMessage(m_dialog, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what() << " at " << play.LastStep();
    }
    EXPECT_TRUE(play.Finished()) << play.LastStep();
  }

  // The dialog is the one active window, drawn so, with the focus in its list.
  void ExpectDialogActive() const
  {
    EXPECT_EQ(ReadActive(), std::vector<std::string>{"Sample"}) << plat::screen::Describe();
    EXPECT_EQ(DrawnActive(), std::vector<std::string>{"Sample"});
    EXPECT_EQ(GetActiveWindow(), m_dialog);
    EXPECT_EQ(GetFocus(), GetDlgItem(m_dialog, kListId));
  }

  // The menu bar of the owner: the rows between its caption and its client area.
  plat::display::Image MenuBarPixels() const
  {
    RECT window{};
    GetWindowRect(m_owner, &window);
    POINT client{0, 0};
    ClientToScreen(m_owner, &client);
    const int top = client.y - GetSystemMetrics(SM_CYMENU) - 1;
    return plat::display::Snapshot(RECT{window.left, static_cast<int16_t>(top), window.right, client.y});
  }

  HWND m_owner = nullptr;
  HWND m_dialog = nullptr;
  int m_answer = 0;
  std::vector<WORD> m_commands;
  static inline int s_cancelled = 0;
};

TEST_F(ActivationTest, MessageBoxGivesActivationAndFocusBackToTheModelessDialog)
{
  plat::Playback play;
  play.Then([this] {
    ExpectDialogActive();
    PostMessage(m_owner, kAsk, 0, 0);
  });
  play.Script("expect messagebox \"Please confirm your choice:\"");
  play.Then([] { EXPECT_EQ(DrawnActive(), std::vector<std::string>{"Confirm"}); });
  play.Script("key N");
  play.Then([this] {
    EXPECT_EQ(m_answer, IDNO);
    ExpectDialogActive();
  });
  // The keys reach the dialog: Down moves the list's selection, Esc cancels.
  play.Script("key DOWN\nexpect selection \"Sample\" #106 1\nkey ESC");
  play.Then([] { EXPECT_EQ(s_cancelled, 1); });
  // Clicks move the activation, one caption at a time: first in the owner, beside the dialog.
  RECT owner{};
  GetWindowRect(m_owner, &owner);
  play.Script("clickat " + std::to_string(owner.right - 12) + " " + std::to_string(owner.bottom - 12));
  play.Then([] {
    EXPECT_EQ(ReadActive(), std::vector<std::string>{"Owner"});
    EXPECT_EQ(DrawnActive(), std::vector<std::string>{"Owner"});
  });
  play.Script("click \"Sample\" \"Centred note\"");
  play.Then([this] { ExpectDialogActive(); });
  Run(play);
}

TEST_F(ActivationTest, ModalDialogGivesTheFocusBackToTheControlThatHadIt)
{
  // A window with two controls, the second one focused, opens a modal dialog that ends with Esc.
  HWND main = MakeWindow("Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND first = CreateWindow("BUTTON", "First", WS_CHILD | WS_VISIBLE, 10, 10, 80, 24, main, nullptr, Instance(), nullptr);
  HWND second = CreateWindow("BUTTON", "Second", WS_CHILD | WS_VISIBLE, 10, 40, 80, 24, main, nullptr, Instance(), nullptr);
  ASSERT_TRUE(first && second);
  SetFocus(second);
  Handlers()[kAsk] = [](HWND h, UINT, WPARAM, LPARAM) -> LRESULT {
    DialogBox(plat::ThisModule(), "DETAILS", h, [](HWND d, UINT message, WPARAM wParam, LPARAM) -> BOOL {
      if (message == WM_INITDIALOG) return TRUE;
      if (message != WM_COMMAND || (wParam != IDOK && wParam != IDCANCEL)) return FALSE;
      EndDialog(d, static_cast<int>(wParam));
      return TRUE;
    });
    return 0;
  };
  plat::Playback play;
  play.Then([main] { PostMessage(main, kAsk, 0, 0); });
  play.Script("expect window \"Details\"\nkey ESC\nexpect nowindow \"Details\"");
  play.Then([main, second] {
    EXPECT_EQ(GetActiveWindow(), main);
    EXPECT_EQ(GetFocus(), second);
    EXPECT_EQ(DrawnActive(), std::vector<std::string>{"Main"});
  });
  Run(play);
}

TEST_F(ActivationTest, CommandFromTheOwnersMenuBarLeavesTheBarPlainAndTheDialogActive)
{
  plat::Playback play;
  auto plainBar = std::make_shared<plat::display::Image>();
  play.Then([this, plainBar] {
    ExpectDialogActive();
    *plainBar = MenuBarPixels();
  });
  play.Script("menu \"Owner\" \"Choose Rate\"");
  play.Then([this, plainBar] {
    EXPECT_EQ(m_commands, std::vector<WORD>{kRateCommand});
    EXPECT_TRUE(MenuBarPixels() == *plainBar) << "the bar item is still drawn highlighted";
    ExpectDialogActive();
  });
  // The menu has ended: Right and Esc are the dialog's keys now, and the bar stays as it is.
  play.Script("key DOWN\nexpect selection \"Sample\" #106 1\nkey RIGHT\nkey ESC");
  play.Then([this, plainBar] {
    EXPECT_EQ(s_cancelled, 1);
    EXPECT_EQ(m_commands, std::vector<WORD>{kRateCommand});
    EXPECT_TRUE(MenuBarPixels() == *plainBar);
  });
  Run(play);
}

}  // namespace
}  // namespace usertest
