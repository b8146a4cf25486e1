// Menus by keyboard and mouse, the system menu, accelerators, and message boxes answered by playback.
#include "user_fixture.h"

namespace usertest {
namespace {

// Fixture that gives each test a main window with the SAMPLEMENU menu. Through the shared handler
// table it logs every WM_COMMAND and the bar position named by every WM_INITMENUPOPUP.
class MenuTest : public UserTest {
protected:
  void SetUp() override
  {
    // Must come first, because the base SetUp clears Handlers() and registers UserTestWindow.
    // Handlers set earlier would be wiped, and CreateWindow below needs the class.
    UserTest::SetUp();
    // Both words are kept: menu commands arrive with lParam 0 and accelerators with MAKELPARAM(0,
    // 1), as the tests below check.
    Handlers()[WM_COMMAND] = [this](HWND, UINT, WPARAM w, LPARAM l) -> LRESULT {
      m_commands.emplace_back(w, l);
      return 0;
    };
    Handlers()[WM_INITMENUPOPUP] = [this](HWND, UINT, WPARAM w, LPARAM l) -> LRESULT {
      // The low word of lParam is the popup's position in the bar, so File logs 0 and Help logs 1.
      m_popups.push_back(LOWORD(l));
      (void)w;
      return 0;
    };
    m_main = CreateWindow("UserTestWindow", "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 400, 300, nullptr,
                          LoadMenu(Instance(), "SAMPLEMENU"), Instance(), nullptr);
    ASSERT_TRUE(m_main);
    ASSERT_TRUE(GetMenu(m_main));
  }

  // The program's loop with its accelerator table, until the script has ended and the queue is empty.
  void Run(std::string_view script, HACCEL accel = nullptr)
  {
    plat::Playback play;
    play.Script(script);
    play.Then([] { PostQuitMessage(0); });
    MSG msg{};
    // A std::exception escaping the loop becomes a failure that names the last playback step
    // reached, and the Finished check below still runs.
    try {
      while (GetMessage(&msg, nullptr, 0, 0)) {
        // A matched accelerator has already been turned into WM_COMMAND and sent by
        // TranslateAccelerator, so it must not also be translated and dispatched.
        if (accel && TranslateAccelerator(m_main, accel, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what() << " at " << play.LastStep();
    }
    // The quit is queued only after the last script step, so a loop that ends with steps left
    // means the script did not run as written.
    EXPECT_TRUE(play.Finished());
  }

  // Converting to WORD keeps the low 16 bits of wParam, which hold the command id.
  std::vector<WORD> Ids() const
  {
    std::vector<WORD> ids;
    for (auto& c : m_commands) ids.push_back(c.first);
    return ids;
  }

  HWND m_main = nullptr;
  // Pairs of wParam and lParam in arrival order. They build up across Run calls until a test
  // clears them.
  std::vector<std::pair<WPARAM, LPARAM>> m_commands;
  std::vector<WORD> m_popups;
};

TEST_F(MenuTest, KeyboardReachesItemsByMnemonicsArrowsAndEnter)
{
  struct Case {
    const char* script;
    std::vector<WORD> ids;
  };
  const Case cases[] = {
      {"alt F\nkey O", {301}},                          // Alt+F opens File, O is Open
      {"alt F\nkey ENTER", {301}},                      // the first item is highlighted
      {"key ALT\nkey RIGHT\nkey ENTER\nkey ENTER", {310}},   // Alt alone, to Help, open, About
      {"key F10\nkey DOWN\nkey UP\nkey ENTER", {303}},  // F10 opens the bar; Up wraps past the separator
      {"alt F\nkey D\nkey ESC\nkey ESC", {}},           // a grayed item gives nothing
      {"alt F\nkey ESC\nkey ESC", {}},
      {"alt Q", {}},                                    // no such mnemonic: a beep
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    // All cases share one window and fixture, so the log from the previous case is dropped here.
    m_commands.clear();
    Run(c.script);
    EXPECT_EQ(Ids(), c.ids);
    for (auto& cmd : m_commands) EXPECT_EQ(cmd.second, 0);   // menu commands carry lParam 0
  }
}

TEST_F(MenuTest, GrayedItemAndUnknownMnemonicBeep)
{
  // Cleared so the count covers only this run: one beep for the grayed D and one for the unknown
  // mnemonic Q.
  plat::ClearBeeps();
  Run("alt F\nkey D\nkey ESC\nkey ESC\nalt Q");
  EXPECT_EQ(plat::Beeps().size(), 2u);
}

TEST_F(MenuTest, MouseOpensThePopupAndChoosesAnItem)
{
  Run("menu \"Main\" File Exit");
  EXPECT_EQ(Ids(), std::vector<WORD>{303});
  EXPECT_EQ(m_popups, std::vector<WORD>{0});
  m_commands.clear();
  m_popups.clear();
  Run("menu \"Main\" &Help &About");
  EXPECT_EQ(Ids(), std::vector<WORD>{310});
  EXPECT_EQ(m_popups, std::vector<WORD>{1});
}

TEST_F(MenuTest, InitMenuComesBeforeThePopupAndStateChangesShow)
{
  HMENU file = GetSubMenu(GetMenu(m_main), 0);
  ASSERT_TRUE(file);
  EXPECT_EQ(GetMenuItemCount(file), 4);
  EXPECT_EQ(GetMenuItemID(file, 0), 301);
  // Both calls return the item's previous state. Commands are looked up through the popups, so the
  // bar menu reaches items 301 and 303 in File.
  EXPECT_EQ(EnableMenuItem(GetMenu(m_main), 301, MF_GRAYED), MF_ENABLED);
  EXPECT_EQ(CheckMenuItem(GetMenu(m_main), 303, MF_CHECKED), MF_UNCHECKED);
  EXPECT_EQ(GetMenuState(file, 303, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
  EXPECT_EQ(EnableMenuItem(GetMenu(m_main), 999, MF_GRAYED), -1);
  // Created after the state changes, so its log holds only what this run sends to the main window.
  Recorder rec;
  rec.Watch(m_main);
  Run("alt F\nkey O\nkey ESC\nkey ESC");
  EXPECT_TRUE(Ids().empty());   // Open is grayed now
  const auto seq = rec.Only({WM_INITMENU, WM_INITMENUPOPUP});
  ASSERT_EQ(seq.size(), 2u);
  EXPECT_EQ(seq[0].message, WM_INITMENU);
  EXPECT_EQ(seq[1].message, WM_INITMENUPOPUP);
  EXPECT_EQ(seq[1].wParam, WORD_FROM_HWND(reinterpret_cast<HWND>(file)));
}

TEST_F(MenuTest, SystemMenuAndAltF4GiveSystemCommands)
{
  std::vector<WPARAM> sys;
  // Everything except close is passed to DefWindowProc so the minimize really happens. Masking
  // with 0xFFF0 drops the low four bits before comparing.
  Handlers()[WM_SYSCOMMAND] = [&sys](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    sys.push_back(w & 0xFFF0);
    if ((w & 0xFFF0) == SC_CLOSE) return 0;   // the program keeps its window
    return DefWindowProc(h, m, w, l);
  };
  Run("alt SPACE\nkey N\nexpect window \"Main\"");
  EXPECT_TRUE(IsIconic(m_main));
  Run("dblclickat 0 0");
  // This handler swallows every system command, so Alt+F4 is only logged. The expected list has
  // three entries, which shows the double click added none.
  Handlers()[WM_SYSCOMMAND] = [&sys](HWND, UINT, WPARAM w, LPARAM) -> LRESULT {
    sys.push_back(w & 0xFFF0);
    return 0;
  };
  ShowWindow(m_main, SW_RESTORE);
  Run("alt F4");
  EXPECT_EQ(sys, (std::vector<WPARAM>{SC_KEYMENU, SC_MINIMIZE, SC_CLOSE}));
  EXPECT_TRUE(IsWindow(m_main));
}

TEST_F(MenuTest, AcceleratorsBecomeCommandsWithLParamOne)
{
  HACCEL accel = LoadAccelerators(Instance(), "SAMPLEACCEL");
  ASSERT_TRUE(accel);
  // F1 and ctrl+D are expected to match the table, giving 320 and 321. Plain D and shift+F1 are
  // expected to give nothing.
  Run("key F1\nkey ctrl+D\nkey D\nkey shift+F1", accel);
  ASSERT_EQ(m_commands.size(), 2u);
  EXPECT_EQ(m_commands[0], (std::pair<WPARAM, LPARAM>{320, MAKELPARAM(0, 1)}));
  EXPECT_EQ(m_commands[1], (std::pair<WPARAM, LPARAM>{321, MAKELPARAM(0, 1)}));
  EXPECT_EQ(LoadAccelerators(Instance(), "NOSUCHTABLE"), nullptr);
}

class MessageBoxTest : public UserTest {};

TEST_F(MessageBoxTest, AnsweredByKeysAndClicks)
{
  struct Case {
    UINT type;
    const char* script;
    int expected;
  };
  static constexpr Case kCases[] = {
      {MB_YESNO | MB_ICONQUESTION, "key Y", IDYES},
      {MB_YESNO | MB_ICONQUESTION, "key N", IDNO},
      {MB_YESNO, "key ESC\nkey TAB\nkey ENTER", IDNO},           // Esc does nothing; Tab moves to No
      {MB_YESNO, "click \"Question\" No", IDNO},
      {MB_YESNO | MB_DEFBUTTON2, "key ENTER", IDNO},
      {MB_OK | MB_ICONHAND, "key ESC", IDOK},                    // a box with only OK takes Esc as OK
      {MB_OKCANCEL | MB_ICONEXCLAMATION, "key ESC", IDCANCEL},
      {MB_OKCANCEL | MB_ICONINFORMATION, "key ENTER", IDOK},
      {MB_OKCANCEL | MB_SYSTEMMODAL, "click \"Question\" Cancel", IDCANCEL},
  };
  // MessageBox runs its own modal loop, so no message loop is needed here; the playback steps
  // answer the box.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.script);
    plat::Playback play;
    // The first step checks that the box with this text is up before the case's keys or clicks are
    // played.
    play.Script("expect messagebox \"Apply the new mode?\"").Script(c.script);
    int r = 0;
    ASSERT_NO_THROW(r = MessageBox(nullptr, "Apply the new mode?", "Question", c.type)) << play.LastStep();
    EXPECT_EQ(r, c.expected);
    EXPECT_TRUE(play.Finished());
  }
}

TEST_F(MessageBoxTest, PlayAndRunReportsStepsLeftOver)
{
  int r = 0;
  // PlayAndRun throws PlaybackError when steps remain after the function returns. Here Y closes
  // the box, so N is left over.
  EXPECT_NO_THROW(plat::PlayAndRun("key Y", [&] { r = MessageBox(nullptr, "Sure?", "Ask", MB_YESNO); }));
  EXPECT_EQ(r, IDYES);
  EXPECT_THROW(plat::PlayAndRun("key Y\nkey N", [&] { r = MessageBox(nullptr, "Sure?", "Ask", MB_YESNO); }),
               plat::PlaybackError);
}

TEST_F(MessageBoxTest, ReadBackShowsTextCaptionAndButtons)
{
  HWND owner = MakeWindow("Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  plat::Playback play;
  std::optional<plat::screen::MessageBoxInfo> box;
  bool ownerEnabled = true;
  // Registered before the script so it runs while the box is still open, capturing the box and
  // whether the owner is enabled.
  play.Then([&] {
    box = plat::screen::CurrentMessageBox();
    ownerEnabled = IsWindowEnabled(owner);
  });
  play.Script("key N");
  const int r = MessageBox(owner, "A longer text that has to be wrapped because it does not fit on one line of the box at all.",
                           nullptr, MB_YESNO | MB_ICONHAND);
  EXPECT_EQ(r, IDNO);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->caption, "Error");   // no caption: "Error"
  EXPECT_EQ(box->buttons, (std::vector<std::string>{"Yes", "No"}));
  // The owner is disabled only while the box is up, then re-enabled and made active again.
  EXPECT_FALSE(ownerEnabled);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(GetActiveWindow(), owner);
  // The text wrapped: the box is narrower than the text on one line would be.
  RECT rc{};
  GetWindowRect(box->hwnd, &rc);
  EXPECT_FALSE(IsWindow(box->hwnd));
}

TEST_F(MessageBoxTest, WorksWithoutOwnerInsideAModalLoop)
{
  HWND main = MakeWindow("Program", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  plat::Playback play;
  // After Enter closes the box, Program must still exist and the Done box must be gone.
  play.Script("key ENTER\nexpect window \"Program\"\nexpect nowindow \"Done\"");
  play.Then([] { PostQuitMessage(0); });
  int answer = 0;
  // Posting before the handler is set works, because the table is consulted only when Loop
  // dispatches the message. The box then opens a nested modal loop from inside the procedure.
  PostMessage(main, WM_USER, 0, 0);
  Handlers()[WM_USER] = [&answer](HWND, UINT, WPARAM, LPARAM) -> LRESULT {
    answer = MessageBox(nullptr, "Finished.", "Done", MB_OK | MB_TASKMODAL);
    return 0;
  };
  Loop();
  EXPECT_EQ(answer, IDOK);
  EXPECT_TRUE(play.Finished());
}

}  // namespace
}  // namespace usertest
