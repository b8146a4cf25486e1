// Dialogs driven by playback only: tab order, the default button, Esc, list selection by keys and by
// mouse, owner-drawn buttons, a modal dialog inside a modeless one, and the look of the sample dialog.
#include <cstring>

#include "support/refimage.h"
#include "user_fixture.h"

namespace usertest {
namespace {

// One WM_COMMAND as SampleProc logs it: the control id from wParam and the notification code from
// HIWORD(lParam). The defaulted == lets tests compare vectors and use std::find and std::remove.
struct Command {
  WORD id;
  WORD code;
  bool operator==(const Command&) const = default;
};

// Lets gtest print a mismatching Command readably.
std::ostream& operator<<(std::ostream& os, const Command& c) { return os << "{" << c.id << ", " << c.code << "}"; }

// Fields copied out of DRAWITEMSTRUCT, so the test can read them after the dialog is gone.
struct DrawItem {
  UINT ctlType, ctlId, itemAction, itemState;
  HWND hwnd;
  RECT rc;
};

// What the sample dialog's procedure saw.
struct SampleLog {
  std::vector<Command> commands;
  std::vector<DrawItem> draws;
  // DetailsProc only ends with 10, 11 or 20, so -100 shows that DETAILS never returned.
  int detailsResult = -100;
  bool detailsOwnedBySample = false;
};

// The dialog procedures are plain functions without context, so they reach the current test's log
// here. DialogTest sets it in SetUp and clears it in TearDown.
SampleLog* g_log = nullptr;
HINSTANCE g_instance = nullptr;

// OK ends with 10 plus the check box state (10 unchecked, 11 checked); Cancel ends with 20. The
// seven lines give the read-only edit control 202 something to scroll.
BOOL DetailsProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM)
{
  switch (msg) {
  case WM_INITDIALOG:
    SetDlgItemText(dlg, 202, "Line one\r\nLine two\r\nLine three\r\nLine four\r\nLine five\r\nLine six\r\nLine seven");
    g_log->detailsOwnedBySample = GetParent(dlg) == FindWindow(nullptr, "Sample");
    return TRUE;
  case WM_COMMAND:
    if (wParam == IDOK || wParam == IDCANCEL) {
      EndDialog(dlg, wParam == IDOK ? 10 + static_cast<int>(IsDlgButtonChecked(dlg, 201)) : 20);
      return TRUE;
    }
    return FALSE;
  default: return FALSE;
  }
}

// The tests rely on this row order. Index 4 is "Text" and 6 is "Tall", the two rows starting with
// t, and rows[1] is "SVGA". The one tab stop splits each row into columns.
BOOL SampleProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
  switch (msg) {
  case WM_INITDIALOG: {
    const int16_t tabs[] = {40};
    SendDlgItemMessage(dlg, 106, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(tabs));
    for (const char* row : {"VGA\t640x480\t16", "SVGA\t800x600\t256", "XGA\t1024x768\t256", "Super\t1280x1024\t16",
                            "Text\t720x400\t2", "Wide\t1152x864\t256", "Tall\t600x800\t16", "Mono\t640x350\t2"})
      SendDlgItemMessage(dlg, 106, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
    return TRUE;
  }
  case WM_COMMAND:
    // Every command is logged before it is acted on, so the click that closes the dialog is
    // recorded too.
    g_log->commands.push_back({wParam, HIWORD(lParam)});
    // The dialog is modeless, so it is destroyed instead of ended. Run's loop then stops, because
    // IsWindow fails.
    if (wParam == IDOK || wParam == IDCANCEL) DestroyWindow(dlg);
    // DialogBox blocks inside this WM_COMMAND, running its own loop while the playback continues,
    // and its result is stored once it ends.
    if (wParam == 3 && HIWORD(lParam) == BN_CLICKED)
      g_log->detailsResult = DialogBox(g_instance, "DETAILS", dlg, DetailsProc);
    return TRUE;
  case WM_DRAWITEM: {
    const auto* di = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    g_log->draws.push_back({di->CtlType, di->CtlID, di->itemAction, di->itemState, di->hwndItem, di->rcItem});
    // A pressed button fills navy and an unpressed one green. The focus rectangle is drawn over
    // the fill when the button has the focus.
    HBRUSH b = CreateSolidBrush((di->itemState & ODS_SELECTED) ? RGB(0, 0, 128) : RGB(0, 128, 0));
    FillRect(di->hDC, &di->rcItem, b);
    DeleteObject(reinterpret_cast<HGDIOBJ>(b));
    if (di->itemState & ODS_FOCUS) DrawFocusRect(di->hDC, &di->rcItem);
    return TRUE;
  }
  default: return FALSE;
  }
}

class DialogTest : public UserTest {
protected:
  void SetUp() override
  {
    UserTest::SetUp();
    // Set after the base SetUp, so Instance() is ready.
    g_log = &m_log;
    g_instance = Instance();
  }
  void TearDown() override
  {
    g_log = nullptr;
    UserTest::TearDown();
  }

  HWND Open()
  {
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
    // void.
    HWND dlg = CreateDialog(Instance(), "SAMPLE", nullptr, SampleProc);
    EXPECT_TRUE(dlg);
    ShowWindow(dlg, SW_SHOWNORMAL);
    return dlg;
  }

  // The modeless dialog's message loop, as a program runs it, until the dialog is gone.
  static void Run(HWND dlg)
  {
    MSG msg{};
    // IsWindow is checked first, so the loop ends as soon as the dialog is destroyed, without
    // needing WM_QUIT. IsDialogMessage takes the keys that navigate the dialog.
    while (IsWindow(dlg) && GetMessage(&msg, nullptr, 0, 0)) {
      if (IsDialogMessage(dlg, &msg)) continue;
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }

  // Opens the sample dialog and plays the script at it until it closes.
  void Play(std::string_view script, const std::function<void(plat::Playback&)>& more = {})
  {
    plat::Playback play;
    // The script and any extra steps from more are queued before the dialog opens; they run once
    // Run's loop is pumping messages.
    play.Script(script);
    if (more) more(play);
    HWND dlg = Open();
    ASSERT_NO_THROW(Run(dlg)) << play.LastStep();
    EXPECT_TRUE(play.Finished()) << play.Remaining() << " steps left";
  }

  int FocusId() const { return GetDlgCtrlID(GetFocus()); }

  SampleLog m_log;
};

TEST_F(DialogTest, TabAndShiftTabFollowTheTabStopsAndWrap)
{
  std::vector<int> ids;
  // Queues a step that records the focused control's id at that point of the script.
  auto note = [&](plat::Playback& p) { p.Then([&] { ids.push_back(FocusId()); }); };
  Play("", [&](plat::Playback& p) {
    note(p);
    // From the list, five tabs visit 1, 2, 3 and 108, then wrap to 106.
    for (int i = 0; i < 5; ++i) {
      p.Script("key TAB");
      note(p);
    }
    p.Script("key shift+TAB");
    note(p);
    p.Script("key ESC");
  });
  // The list first (the label has no tab stop), then the buttons, the owner-drawn button, back to the list.
  EXPECT_EQ(ids, (std::vector<int>{106, 1, 2, 3, 108, 106, 108}));
}

TEST_F(DialogTest, EnterPressesTheDefaultOrTheFocusedPushButtonAndEscCancels)
{
  struct Case {
    const char* script;
    Command expected;
  };
  static constexpr Case kCases[] = {
      {"key ENTER", {IDOK, BN_CLICKED}},                    // focus on the list: the default button
      {"key TAB\nkey TAB\nkey ENTER", {IDCANCEL, BN_CLICKED}},  // a focused push button is the default
      {"key ESC", {IDCANCEL, BN_CLICKED}},
      {"alt F4", {IDCANCEL, BN_CLICKED}},                   // close through the system command
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.script);
    // m_log persists across the cases of this one test, so it is cleared for each case.
    m_log.commands.clear();
    Play(c.script);
    // The last click; the list's LBN_KILLFOCUS comes after it while the dialog goes away.
    std::vector<Command> clicks;
    for (auto& cmd : m_log.commands)
      if (cmd.code == BN_CLICKED) clicks.push_back(cmd);
    ASSERT_FALSE(clicks.empty());
    EXPECT_EQ(clicks.back(), c.expected);
  }
}

TEST_F(DialogTest, DefaultButtonLookFollowsTheFocus)
{
  std::vector<std::pair<bool, bool>> looks;   // (OK default?, Cancel default?)
  auto note = [&](plat::Playback& p) {
    p.Then([&] {
      HWND dlg = GetActiveWindow();
      // The low four style bits are the button type, so BS_DEFPUSHBUTTON tells the default look
      // from BS_PUSHBUTTON.
      looks.emplace_back((GetWindowLong(GetDlgItem(dlg, IDOK), GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON,
                         (GetWindowLong(GetDlgItem(dlg, IDCANCEL), GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON);
    });
  };
  Play("", [&](plat::Playback& p) {
    note(p);
    p.Script("key TAB\nkey TAB");   // to Cancel
    note(p);
    p.Script("key shift+TAB\nkey shift+TAB");   // back to the list
    note(p);
    p.Script("key ESC");
  });
  EXPECT_EQ(looks, (std::vector<std::pair<bool, bool>>{{true, false}, {false, true}, {true, false}}));
}

TEST_F(DialogTest, ListSelectionByKeysNotifiesEachChange)
{
  std::vector<int> sels;
  auto note = [&](plat::Playback& p) {
    p.Then([&] { sels.push_back(static_cast<int>(SendDlgItemMessage(GetActiveWindow(), 106, LB_GETCURSEL, 0, 0))); });
  };
  Play("", [&](plat::Playback& p) {
    // One sample is taken after each key. With no selection at the start, the first DOWN selects
    // 0, then 1; END gives 7 and HOME 0; UP stays at 0; each t gives 4 and then 6; PGDN gives 7.
    for (const char* k : {"key DOWN", "key DOWN", "key END", "key HOME", "key UP", "type t", "type t", "key PGDN"}) {
      p.Script(k);
      note(p);
    }
    p.Script("key ESC");
  });
  // Up at the top changes nothing; "t" finds "Text" then "Tall".
  EXPECT_EQ(sels, (std::vector<int>{0, 1, 7, 0, 0, 4, 6, 7}));
  std::vector<Command> changes;
  for (auto& c : m_log.commands)
    if (c.id == 106 && c.code == LBN_SELCHANGE) changes.push_back(c);
  // Eight keys, with the UP at the top causing no change, give seven LBN_SELCHANGE notifications.
  EXPECT_EQ(changes.size(), 7u);   // every change but the Up at the top
}

TEST_F(DialogTest, ListSelectionByMouseAndDoubleClick)
{
  int afterClick = -1;
  Play("click \"Sample\" #106 row 2", [&](plat::Playback& p) {
    p.Then([&] { afterClick = static_cast<int>(SendDlgItemMessage(GetActiveWindow(), 106, LB_GETCURSEL, 0, 0)); });
    p.Script("dblclick \"Sample\" #106 row 5\nexpect selection \"Sample\" #106 5\nexpect focus \"Sample\" #106\nkey ESC");
  });
  EXPECT_EQ(afterClick, 2);
  const std::vector<Command> expected = {{106, LBN_SETFOCUS}, {106, LBN_SELCHANGE}, {106, LBN_SELCHANGE},
                                         {106, LBN_DBLCLK},   {IDCANCEL, BN_CLICKED}, {106, LBN_KILLFOCUS}};
  std::vector<Command> got;
  for (auto& c : m_log.commands)
    if (c.id == 106 || c.id == IDCANCEL) got.push_back(c);
  // The list had the focus from the start; the click keeps it there.
  got.erase(std::remove(got.begin(), got.end(), Command{106, LBN_SETFOCUS}), got.end());
  std::vector<Command> want = expected;
  // LBN_SETFOCUS is dropped from the wanted list as well, matching its removal from got.
  want.erase(want.begin());
  EXPECT_EQ(got, want);
}

TEST_F(DialogTest, OwnerDrawnButtonGetsDrawItemForEveryChange)
{
  HWND item = nullptr;
  Play("", [&](plat::Playback& p) {
    p.Then([&] {
      // Taken after the dialog is up, and the log is cleared, so the draws of the first painting
      // are left out.
      item = GetDlgItem(GetActiveWindow(), 108);
      m_log.draws.clear();
    });
    // shift+TAB from the list wraps to 108, the last tab stop.
    p.Script("key shift+TAB\nclick \"Sample\" #108\nkey ESC");
  });
  ASSERT_TRUE(item);
  ASSERT_GE(m_log.draws.size(), 3u);
  for (const auto& d : m_log.draws) {
    EXPECT_EQ(d.ctlType, ODT_BUTTON);
    EXPECT_EQ(d.ctlId, 108u);
    EXPECT_EQ(d.hwnd, item);
    EXPECT_EQ(d.rc.left, 0);
    EXPECT_EQ(d.rc.top, 0);
    EXPECT_GT(d.rc.right, 0);
  }
  // Tab to it: the focus is drawn; a click: pressed, then released; BN_CLICKED follows.
  std::vector<std::pair<UINT, UINT>> seq;
  for (const auto& d : m_log.draws) seq.emplace_back(d.itemAction, d.itemState);
  const std::vector<std::pair<UINT, UINT>> want = {
      {ODA_FOCUS, ODS_FOCUS}, {ODA_SELECT, ODS_SELECTED | ODS_FOCUS}, {ODA_SELECT, ODS_FOCUS}};
  // ASSERT_GE above ensures three entries; the draws after these three are not checked.
  const std::vector<std::pair<UINT, UINT>> first3(seq.begin(), seq.begin() + 3);
  EXPECT_EQ(first3, want);
  EXPECT_NE(std::find(m_log.commands.begin(), m_log.commands.end(), Command{108, BN_CLICKED}), m_log.commands.end());
}

TEST_F(DialogTest, ModalDialogInsideTheModelessOneDisablesItsOwner)
{
  bool sampleEnabledDuring = true;
  bool checked = false;
  int topLine = -1;
  Play("alt D\nexpect window \"Details\"\nexpect focus \"Details\" #201", [&](plat::Playback& p) {
    // Read from inside the modal dialog's loop, while DETAILS is still open.
    p.Then([&] { sampleEnabledDuring = IsWindowEnabled(FindWindow(nullptr, "Sample")); });
    p.Script("key SPACE");
    p.Then([&] { checked = IsDlgButtonChecked(GetActiveWindow(), 201) == BST_CHECKED; });
    // TAB goes to the edit control 202 and ctrl+HOME goes to its top. Two DOWNs then scroll the
    // read-only text by two lines, which gives a first visible line of 2.
    p.Script("key TAB\nkey ctrl+HOME\nkey DOWN\nkey DOWN");
    p.Then([&] { topLine = static_cast<int>(SendDlgItemMessage(GetActiveWindow(), 202, EM_GETFIRSTVISIBLELINE, 0, 0)); });
    p.Script("key ENTER\nexpect nowindow \"Details\"\nexpect window \"Sample\"\nkey ESC");
  });
  EXPECT_FALSE(sampleEnabledDuring);
  EXPECT_TRUE(m_log.detailsOwnedBySample);
  EXPECT_TRUE(checked);
  EXPECT_EQ(topLine, 2);            // the read-only text scrolled by the arrow keys
  EXPECT_EQ(m_log.detailsResult, 11);   // OK with the box checked
}

TEST_F(DialogTest, MnemonicOfALabelMovesToTheControlAfterIt)
{
  int focus = 0;
  // The TAB moves the focus off the list first, so alt M must bring it back: the mnemonic of the
  // "&Modes:" label goes to the control after it, 106.
  Play("key TAB\nalt M", [&](plat::Playback& p) {
    p.Then([&] { focus = FocusId(); });
    p.Script("key ESC");
  });
  EXPECT_EQ(focus, 106);
}

TEST_F(DialogTest, SampleDialogLooksAsRecorded)
{
  bool matched = false;
  Play("", [&](plat::Playback& p) {
    p.Then([&] {
      HWND dlg = FindWindow(nullptr, "Sample");
      // Selects row 1 and paints at once, so the snapshot shows the state the reference was
      // recorded in.
      SendDlgItemMessage(dlg, 106, LB_SETCURSEL, 1, 0);
      UpdateWindow(dlg);
      UpdateWindow(GetDlgItem(dlg, 106));
      const auto image = plat::screen::Snapshot(dlg);
      EXPECT_GT(image.width, 0);
      const auto result = nvx::test::MatchesReference(image, NVX_USER_REFS, "sample_dialog");
      matched = static_cast<bool>(result);
      EXPECT_TRUE(result);
    });
    p.Script("key ESC");
  });
  EXPECT_TRUE(matched);
}

TEST_F(DialogTest, ReadBackSeesTheControlsAndTheirRows)
{
  plat::Playback play;
  std::optional<plat::screen::WindowInfo> info;
  // Then returns the Playback so the calls chain. info is taken while the dialog is still open.
  play.Then([&] { info = plat::screen::FindWindow("Sample"); }).Script("key ESC");
  HWND dlg = Open();
  Run(dlg);
  ASSERT_TRUE(info);
  EXPECT_TRUE(info->dialog);
  EXPECT_TRUE(info->visible);
  ASSERT_EQ(info->controls.size(), 8u);
  EXPECT_EQ(info->controls[0].text, "&Modes:");
  EXPECT_EQ(info->controls[1].id, 106);
  EXPECT_EQ(info->controls[1].rows.size(), 8u);
  EXPECT_EQ(info->controls[1].rows[1], "SVGA\t800x600\t256");
  EXPECT_TRUE(info->controls[1].focused);
  EXPECT_EQ(info->controls[2].text, "OK");
}

TEST_F(DialogTest, ModalDialogIsInitialisedBeforeItShowsAndTakesTheActivation)
{
  HWND owner = MakeWindow("Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  Recorder rec;
  plat::Playback play;
  HWND details = nullptr;
  // While DialogBox runs its modal loop, the active window is the DETAILS dialog. Esc then cancels
  // it, so it returns 20.
  play.Then([&] { details = GetActiveWindow(); }).Script("key ESC");
  EXPECT_EQ(DialogBox(Instance(), "DETAILS", owner, DetailsProc), 20);
  ASSERT_TRUE(details);
  std::vector<UINT> seq;
  for (const auto& m : rec.Log())
    if (m.hwnd == details && (m.message == WM_INITDIALOG || m.message == WM_SHOWWINDOW || m.message == WM_ACTIVATE ||
                              m.message == WM_DESTROY))
      seq.push_back(m.message);
  // Shown and activated after WM_INITDIALOG; hidden by EndDialog (deactivated), then destroyed.
  const std::vector<UINT> want = {WM_INITDIALOG, WM_SHOWWINDOW, WM_ACTIVATE, WM_SHOWWINDOW, WM_ACTIVATE, WM_DESTROY};
  EXPECT_EQ(seq, want);
  // After EndDialog, the owner is active again and enabled again.
  EXPECT_EQ(GetActiveWindow(), owner);
  EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(DialogTest, SnapshotStepWritesAPicture)
{
  const auto file = root() / "shot.png";
  Play("snapshot \"" + file.string() + "\" \"Sample\"\nkey ESC");
  auto image = plat::display::ReadPng(file);
  ASSERT_TRUE(image);
  // The window's rectangle of the screen: the size of the recorded picture of the dialog.
  auto reference = plat::display::ReadPng(std::filesystem::path(NVX_USER_REFS) / "sample_dialog.png");
  ASSERT_TRUE(reference);
  EXPECT_EQ(image->width, reference->width);
  EXPECT_EQ(image->height, reference->height);
}

TEST_F(DialogTest, BadScriptLinesAreRejectedWithTheirLine)
{
  plat::Playback play;
  try {
    // The error is raised when the script is parsed, and it names the failing line, the second
    // one.
    play.Script("key ENTER\nkey NOSUCHKEY");
    FAIL() << "no error";
  } catch (const plat::PlaybackError& e) {
    EXPECT_NE(std::string(e.what()).find("script:2"), std::string::npos) << e.what();
  }
  EXPECT_THROW(play.Script("frobnicate"), plat::PlaybackError);
  EXPECT_THROW(play.Script("click \"unterminated"), plat::PlaybackError);
}

TEST_F(DialogTest, AStepNamingAMissingWindowFailsTheRun)
{
  plat::Playback play;
  // The script parses fine. The missing window only shows when the step runs, so the error comes
  // out of Run.
  play.Script("click \"No such window\" OK");
  HWND dlg = Open();
  EXPECT_THROW(Run(dlg), plat::PlaybackError);
}

}  // namespace
}  // namespace usertest
