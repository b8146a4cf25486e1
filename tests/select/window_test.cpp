// The video-select window: its command line, its rectangle and colours, the cached Windows paths, and how a
// run ends towards its owner (the -10 notice sent, then the result posted) on the paths that need no mode
// catalogue: no OEMn.INF, Exit, Cancel and errors from the dialog, minimized runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <plat/memory.h>
#include <plat/playback.h>
#include <plat/screen.h>

#include "help/pleasewait.h"
#include "nvxmoded.h"
#include "select/avidselwindow.h"
#include "select/globals.h"
#include "support/box_watcher.h"
#include "support/select_fixture.h"

namespace {

using selecttest::Notice;

constexpr UINT kResultMessage = WM_COMMAND;
constexpr WPARAM kResultId = 159;

Notice Sent(int32_t value) { return Notice{kResultMessage, kResultId, value, false}; }
Notice Posted(int32_t value) { return Notice{kResultMessage, kResultId, value, true}; }

std::string Text(int16_t number)
{
  char buffer[256] = {};
  DOLOADSTRING(number, buffer, sizeof buffer);
  return buffer;
}

class WindowTest : public selecttest::SelectTest {
protected:
  void SetUp() override
  {
    SelectTest::SetUp();
    m_ownerWindow = std::make_unique<selecttest::RecordingOwner>();
  }
  void TearDown() override
  {
    // A run a test left open goes now, while its session still exists.
    if (m_run != nullptr && IsWindow(m_runWindow)) DestroyWindow(m_runWindow);
    g_currentWindow = nullptr;
    m_ownerWindow.reset();
    SelectTest::TearDown();
  }

  // Opens a run for the recording owner, as the program does (273, 159, 162, rate selection 0, caller 0).
  AVIDSELWINDOW* open(const char* commandLine)
  {
    m_run = new AVIDSELWINDOW(owner().window(), kResultMessage, kResultId, 162, 0, 0, commandLine);
    m_runWindow = m_run->m_hWnd;
    return m_run;
  }

  // Runs the program's loop until the owner has the final result (or nothing more can happen).
  void runToResult()
  {
    selecttest::RunLoop([this] { return owner().resultArrived(); },
                        [this](MSG* msg) { return IsWindow(m_runWindow) && m_run->PRETRANSLATEMSG(msg) != 0; });
  }

  // Runs the loop until no message is waiting.
  static void drain()
  {
    MSG msg{};
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }

  // The owner window exists only while the test's session runs.
  std::unique_ptr<selecttest::RecordingOwner> m_ownerWindow;
  selecttest::RecordingOwner& owner() { return *m_ownerWindow; }
  AVIDSELWINDOW* m_run = nullptr;
  HWND m_runWindow = nullptr;
};

// ---- Command line ----------------------------------------------------------------------------------------

TEST_F(WindowTest, CommandLinesAccepted)
{
  struct Case {
    std::string line;
    const char* infPath;
    bool minimized;
  };
  const Case cases[] = {
      {"", "", false},
      {"/M", "", true},
      {"/m", "", true},
      {"-M", "", true},
      {"/min", "", true},
      {"/minimize", "", true},
      {"/fOEM3.INF", "OEM3.INF", false},
      {"-FC:\\WINDOWS\\SYSTEM\\OEM1.INF", "C:\\WINDOWS\\SYSTEM\\OEM1.INF", false},
      {"/f", "", false},
      {"/fOEM1.INF /fOEM2.INF", "OEM2.INF", false},
      {"/m /fOEM3.INF", "OEM3.INF", true},
      {"\t /fOEM3.INF\t/M ", "OEM3.INF", true},
      // The first character is no switch: the whole line is the INF path, the switch included.
      {"oem3.inf /m", "oem3.inf /m", false},
      {"C:\\WINDOWS\\SYSTEM\\OEM1.INF", "C:\\WINDOWS\\SYSTEM\\OEM1.INF", false},
      // The longest name the INF path holds.
      {"/f" + std::string(255, 'A'), nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("command line \"" + c.line + "\"");
    AVIDSELWINDOW* run = open(c.line.c_str());
    ASSERT_TRUE(IsWindow(run->m_hWnd));
    EXPECT_EQ(g_windowAlive, 1);
    EXPECT_EQ(run->VALIDVIDSEL(), 1);
    const std::string expectedPath = c.infPath != nullptr ? c.infPath : c.line.substr(2);
    EXPECT_EQ(std::string(run->m_infPath), expectedPath);
    EXPECT_EQ(run->m_showMode, c.minimized ? kShowMinimized : kShowNormal);
    EXPECT_EQ(IsIconic(run->m_hWnd) != 0, c.minimized);
    EXPECT_TRUE(owner().notices().empty());
    DestroyWindow(run->m_hWnd);
    EXPECT_EQ(g_windowAlive, 0);
    // The posted command 161 went with the window; nothing reached the owner.
    drain();
    EXPECT_TRUE(owner().notices().empty());
  }
}

TEST_F(WindowTest, IllegalCommandLinesAreRefusedWith1035)
{
  const std::string cases[] = {
      "/x",
      "-",
      "/",
      " text",
      "\tfoo",
      "/m x",
      "/f oem3.inf",            // a blank after the letter: empty name, then "oem3.inf" is no switch
      "/m\xE9",                 // codes 128 to 255 end a switch and are no switch themselves
      "/fA\x80" "B",
      "/f" + std::string(256, 'A'),   // longer than the INF path holds
      std::string(300, 'B'),          // a bare path too long for the INF path
  };
  testsupport::BoxWatcher boxes;
  for (const std::string& line : cases) {
    SCOPED_TRACE("command line \"" + line + "\"");
    const size_t boxesBefore = boxes.boxes().size();
    const size_t noticesBefore = owner().notices().size();
    AVIDSELWINDOW* run = open(line.c_str());
    EXPECT_EQ(run->m_hWnd, nullptr);
    EXPECT_EQ(g_windowAlive, 0);
    EXPECT_EQ(run->VALIDVIDSEL(), 0);
    ASSERT_EQ(boxes.boxes().size(), boxesBefore + 1);
    std::string message = Text(1035);
    const std::string shownLine = line.substr(0, 255 - (message.size() - 2));
    message.replace(message.find("%s"), 2, shownLine);
    EXPECT_EQ(boxes.boxes().back().text, message);

    // The owner is told 1035, posted, without the -10 notice.
    drain();
    const std::vector<Notice> told(owner().notices().begin() + static_cast<long>(noticesBefore),
                                   owner().notices().end());
    EXPECT_EQ(told, std::vector<Notice>{Posted(1035)}) << selecttest::Describe(told);
    delete run;
    m_run = nullptr;
  }
}

// ---- Geometry, colours, menu and paths -------------------------------------------------------------------

TEST(WindowGeometryTest, RectangleStartsAtASixteenthAndSpansTwoThirdsOfTheScreen)
{
  struct Case {
    int cx, cy;
    RECT expected;
  };
  constexpr Case kCases[] = {
      {640, 480, {40, 30, 466, 350}},
      {800, 600, {50, 37, 583, 437}},
      {1024, 768, {64, 48, 746, 560}},
      {1280, 1024, {80, 64, 933, 746}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.cx) + "x" + std::to_string(c.cy));
    testsupport::DriveSession session([&c](plat::SessionSettings& settings) {
      settings.screen.width = c.cx;
      settings.screen.height = c.cy;
    });
    AfxSetResourceHandle(GetModuleHandle("NVXMODED"));
    auto* run = new AVIDSELWINDOW(nullptr, kResultMessage, kResultId, 162, 0, 0, "");
    const HWND hwnd = run->m_hWnd;
    ASSERT_TRUE(IsWindow(hwnd));
    RECT r{};
    GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.left, c.expected.left);
    EXPECT_EQ(r.top, c.expected.top);
    EXPECT_EQ(r.right, c.expected.right);
    EXPECT_EQ(r.bottom, c.expected.bottom);
    DestroyWindow(hwnd);
    AfxSetResourceHandle(nullptr);
    CWnd::DeleteTempMap();
  }
}

TEST_F(WindowTest, WindowHasTitleMenuIconAndTealBackground)
{
  AVIDSELWINDOW* run = open("");
  const auto shown = plat::screen::FindWindow("Video Select");
  ASSERT_TRUE(shown.has_value());
  EXPECT_TRUE(shown->visible);
  EXPECT_EQ(shown->hwnd, run->m_hWnd);
  // The owner window is hidden while the run window exists.
  EXPECT_FALSE(IsWindowVisible(owner().hwnd()));

  const HMENU menu = GetMenu(run->m_hWnd);
  ASSERT_NE(menu, nullptr);
  struct Item {
    UINT id;
    const char* text;
  };
  constexpr Item kItems[] = {{161, "&Select video mode"}, {164, "&Choose Refresh Rate"}, {151, "e&Xit"},
                             {168, "&Overview"},          {172, "&Screen becomes unreadable?"},
                             {174, "&Preview mode"},      {180, "&About"}};
  for (const Item& item : kItems) {
    SCOPED_TRACE(item.text);
    char text[64] = {};
    GetMenuString(menu, item.id, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, item.text);
  }
  EXPECT_NE(LoadIcon(library(), "vidsel"), nullptr);
  EXPECT_NE(LoadIcon(library(), MAKEINTRESOURCE(2)), nullptr);

  // On the 16-colour screen the background is exactly teal; controls get its brush and colours.
  EXPECT_EQ(run->m_backgroundColour, RGB(0, 128, 128));
  const HDC dc = GetDC(run->m_hWnd);
  const auto brush = reinterpret_cast<HBRUSH>(
      SendMessage(run->m_hWnd, WM_CTLCOLOR, static_cast<WPARAM>(reinterpret_cast<uintptr_t>(dc)),
                  MAKELPARAM(0, CTLCOLOR_STATIC)));
  EXPECT_EQ(brush, static_cast<HBRUSH>(*run->m_backgroundBrush));
  EXPECT_EQ(GetBkColor(dc), run->m_backgroundColour);
  EXPECT_EQ(GetTextColor(dc), run->m_textColour);
  ReleaseDC(run->m_hWnd, dc);
}

TEST_F(WindowTest, WindowsPathsAreMadeOnceAndFreedWithTheWindow)
{
  AVIDSELWINDOW* run = open(nullptr);
  ASSERT_NE(WindowsPaths.systemDir, nullptr);
  EXPECT_STREQ(WindowsPaths.systemDir, "C:\\WINDOWS\\SYSTEM");
  EXPECT_STREQ(WindowsPaths.windowsDir, "C:\\WINDOWS");
  EXPECT_STREQ(WindowsPaths.systemIni, "C:\\WINDOWS\\system.ini");
  EXPECT_STREQ(WindowsPaths.progmanIni, "C:\\WINDOWS\\progman.ini");
  EXPECT_STREQ(WindowsPaths.winIni, "C:\\WINDOWS\\win.ini");

  // A second window (SETUP's, say) uses the same strings.
  char* const systemDir = WindowsPaths.systemDir;
  auto* second = new AVIDSELWINDOW(nullptr, kResultMessage, kResultId, 162, 0, 1, "/m");
  EXPECT_EQ(WindowsPaths.systemDir, systemDir);
  DestroyWindow(second->m_hWnd);

  // The destruction of a window frees them, so the next construction makes them again.
  EXPECT_EQ(WindowsPaths.systemDir, nullptr);
  EXPECT_EQ(WindowsPaths.winIni, nullptr);
  EXPECT_EQ(run->VALIDVIDSEL(), 0);
  DestroyWindow(run->m_hWnd);
}

TEST_F(WindowTest, OutOfMemoryForThePathsShows1002AndLeavesNoneMade)
{
  testsupport::BoxWatcher boxes;
  // Each of the five blocks in turn cannot be had.
  for (unsigned n = 1; n <= 5; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n));
    const unsigned blocksBefore = plat::GlobalBlockCount();
    plat::FailNthAllocation(n);
    bool raised = false;
    try {
      open("");
    } catch (CMemoryException* e) {
      raised = true;
      e->Delete();
    }
    plat::FailNthAllocation(0);
    m_run = nullptr;
    EXPECT_TRUE(raised);
    EXPECT_EQ(WindowsPaths.systemDir, nullptr);
    EXPECT_EQ(WindowsPaths.windowsDir, nullptr);
    EXPECT_EQ(WindowsPaths.winIni, nullptr);
    EXPECT_EQ(plat::GlobalBlockCount(), blocksBefore);
    ASSERT_EQ(boxes.boxes().size(), n);
    EXPECT_EQ(boxes.boxes().back().text, Text(1002));
    EXPECT_EQ(g_windowAlive, 0);
  }
}

// ---- How a run ends --------------------------------------------------------------------------------------

std::vector<Notice> g_noticesAtCallback;
int g_callbackCalls = 0;
const selecttest::RecordingOwner* g_callbackOwner = nullptr;

void ForgetWindow()
{
  ++g_callbackCalls;
  if (g_callbackOwner != nullptr) g_noticesAtCallback = g_callbackOwner->notices();
  g_currentWindow = nullptr;
}

TEST_F(WindowTest, NoOemInfShows1042AndTellsTheOwnerNothingChanged)
{
  // The wait indicator is gone before the message shows.
  plat::Playback play;
  play.Then([] {
    EXPECT_TRUE(plat::screen::CurrentMessageBox().has_value());
    EXPECT_EQ(nvx::PleaseWaitDepth(), 0);
    EXPECT_EQ(nvx::PleaseWaitBox(), nullptr);
    EXPECT_NE(plat::CurrentCursor(), plat::StandardCursor(32514));
  });
  testsupport::BoxWatcher boxes;
  g_callbackCalls = 0;
  g_callbackOwner = &owner();
  AVIDSELWINDOW* run = open("");
  g_currentWindow = run;
  run->SETDESTROYCALLBACK(ForgetWindow);
  runToResult();
  EXPECT_TRUE(play.Finished());

  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, Text(1042));
  EXPECT_EQ(owner().notices(), (std::vector<Notice>{Sent(-10), Posted(0)})) << selecttest::Describe(owner().notices());

  // The destroy callback ran once, before the owner heard anything, and the window is gone with its paths.
  EXPECT_EQ(g_callbackCalls, 1);
  EXPECT_TRUE(g_noticesAtCallback.empty());
  EXPECT_EQ(g_currentWindow, nullptr);
  EXPECT_FALSE(IsWindow(m_runWindow));
  EXPECT_EQ(g_windowAlive, 0);
  EXPECT_EQ(WindowsPaths.systemDir, nullptr);
  EXPECT_FALSE(plat::screen::FindWindow("Video Select").has_value());
  EXPECT_EQ(nvx::PleaseWaitDepth(), 0);
  g_callbackOwner = nullptr;
}

TEST_F(WindowTest, InvalidInfGivenWithFShowsItsPath)
{
  writeFile("C:\\WINDOWS\\SYSTEM\\OEM7.INF", "[OEM]\r\nOEM=a1b23\r\n");
  testsupport::BoxWatcher boxes;
  open("/fC:\\WINDOWS\\SYSTEM\\OEM7.INF");
  runToResult();
  ASSERT_EQ(boxes.boxes().size(), 1u);
  std::string message = Text(1032);
  message.replace(message.find("%s"), 2, "C:\\WINDOWS\\SYSTEM\\OEM7.INF");
  EXPECT_EQ(boxes.boxes()[0].text, message);
  EXPECT_EQ(owner().notices(), (std::vector<Notice>{Sent(-10), Posted(0)})) << selecttest::Describe(owner().notices());
}

TEST_F(WindowTest, MinimizedRunStartsAsIconAndSelectsWhenRestored)
{
  testsupport::BoxWatcher boxes;
  AVIDSELWINDOW* run = open("/minimize");
  drain();
  const auto icon = plat::screen::FindWindow("Video Select");
  ASSERT_TRUE(icon.has_value());
  EXPECT_TRUE(icon->iconic);
  EXPECT_FALSE(IsWindowVisible(owner().hwnd()));
  // Nothing starts while it is an icon.
  EXPECT_TRUE(boxes.boxes().empty());
  EXPECT_TRUE(owner().notices().empty());
  EXPECT_EQ(run->m_minimized, 1);

  // A double click on the icon restores it and starts the selection, which finds no OEMn.INF here.
  plat::Playback play;
  const int x = (icon->rect.left + icon->rect.right) / 2;
  const int y = (icon->rect.top + icon->rect.bottom) / 2;
  play.Script("dblclickat " + std::to_string(x) + " " + std::to_string(y));
  runToResult();
  EXPECT_TRUE(play.Finished());
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, Text(1042));
  EXPECT_EQ(owner().notices(), (std::vector<Notice>{Sent(-10), Posted(0)})) << selecttest::Describe(owner().notices());
}

TEST_F(WindowTest, CancelOrDialogErrorInMinimizedRunReturnsToTheIcon)
{
  constexpr int32_t kValues[] = {32767, 1036, 1002, 1032, 8999};
  AVIDSELWINDOW* run = open("/m");
  drain();
  for (int32_t value : kValues) {
    SCOPED_TRACE("value " + std::to_string(value));
    // The window is shown, as after a restore, when the dialog's value arrives (here without the new
    // selection that a restore starts).
    run->m_minimized = 0;
    ShowWindow(run->m_hWnd, SW_SHOWNORMAL);
    PostMessage(run->m_hWnd, WM_COMMAND, 158, value);
    drain();
    ASSERT_TRUE(IsWindow(m_runWindow));
    EXPECT_TRUE(IsIconic(run->m_hWnd));
    EXPECT_EQ(run->m_resultCode, 0);
    EXPECT_TRUE(owner().notices().empty()) << selecttest::Describe(owner().notices());
  }

  // Close from the icon's system menu ends the minimized run: nothing was changed.
  PostMessage(run->m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  runToResult();
  EXPECT_FALSE(IsWindow(m_runWindow));
  EXPECT_EQ(owner().notices(), (std::vector<Notice>{Sent(-10), Posted(0)})) << selecttest::Describe(owner().notices());
}

TEST_F(WindowTest, ResultCodeTurnsIntoTheReportedValue)
{
  // The result code as the run left it, with the changed flag, and what the owner is told at Exit.
  struct Case {
    int16_t resultCode;
    uint16_t changed;
    int32_t told;
  };
  constexpr Case kCases[] = {
      {0, 0, 0}, {0, 1, 1}, {1, 0, 0}, {1, 1, 1}, {2, 0, 1040}, {160, 0, 160}, {1039, 1, 1039}, {-5, 0, -5},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE("result code " + std::to_string(c.resultCode) + ", changed " + std::to_string(c.changed));
    selecttest::RecordingOwner owner;
    auto* run = new AVIDSELWINDOW(owner.window(), kResultMessage, kResultId, 162, 0, 0, "/m");
    const HWND hwnd = run->m_hWnd;
    drain();
    run->m_resultCode = c.resultCode;
    run->m_changed = c.changed;
    PostMessage(hwnd, WM_COMMAND, 151, 0);
    selecttest::RunLoop([&owner] { return owner.resultArrived(); });
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(owner.notices(), (std::vector<Notice>{Sent(-10), Posted(c.told)})) << selecttest::Describe(owner.notices());
  }
}

TEST_F(WindowTest, QueryEndSessionAgreesAndStopsRouting)
{
  AVIDSELWINDOW* run = open("/m");
  drain();
  // The mode list dialog says it is ready with its value 999.
  PostMessage(run->m_hWnd, WM_COMMAND, 158, 999);
  drain();
  ASSERT_EQ(run->m_dialogReady, 1);
  EXPECT_EQ(SendMessage(run->m_hWnd, WM_QUERYENDSESSION, 0, 0), TRUE);
  EXPECT_EQ(run->m_dialogReady, 0);
  MSG msg{};
  EXPECT_EQ(run->PRETRANSLATEMSG(&msg), 0) << "no dialog to route to";
}

// ---- Values of the mode list dialog without a dialog -----------------------------------------------------

TEST_F(WindowTest, DialogValuesWithoutADialogChangeNothing)
{
  // 999 marks the dialog ready; rows, OK and values of 200 or more find no dialog and stop.
  struct Case {
    int32_t value;
    uint16_t dialogReady;
  };
  constexpr Case kCases[] = {{999, 1}, {0, 0}, {1, 0}, {199, 0}, {200, 0}, {9000, 0}, {-1, 0}};
  AVIDSELWINDOW* run = open("/m");
  drain();
  for (const Case& c : kCases) {
    SCOPED_TRACE("value " + std::to_string(c.value));
    run->m_dialogReady = 0;
    PostMessage(run->m_hWnd, WM_COMMAND, 158, c.value);
    drain();
    ASSERT_TRUE(IsWindow(m_runWindow));
    EXPECT_EQ(run->m_dialogReady, c.dialogReady);
    EXPECT_EQ(run->m_resultCode, 0);
    EXPECT_TRUE(IsIconic(run->m_hWnd));
    EXPECT_TRUE(owner().notices().empty()) << selecttest::Describe(owner().notices());
  }
}

TEST_F(WindowTest, AnyDialogValueAfterAnErrorEndsTheRunAsCancelled)
{
  // After an out-of-memory error (result code 160) a row choice ends the run: the owner is told 1040.
  AVIDSELWINDOW* run = open("/m");
  drain();
  run->m_showMode = kShowNormal;
  run->m_resultCode = kRunOutOfMemory;
  PostMessage(run->m_hWnd, WM_COMMAND, 158, 3);
  runToResult();
  EXPECT_FALSE(IsWindow(m_runWindow));
  EXPECT_EQ(owner().notices(), (std::vector<Notice>{Sent(-10), Posted(1040)})) << selecttest::Describe(owner().notices());
}

TEST_F(WindowTest, CancelInANormalRunTellsTheOwner1040)
{
  AVIDSELWINDOW* run = open("/m");
  drain();
  run->m_showMode = kShowNormal;
  PostMessage(run->m_hWnd, WM_COMMAND, 158, 32767);
  runToResult();
  EXPECT_FALSE(IsWindow(m_runWindow));
  EXPECT_EQ(owner().notices(), (std::vector<Notice>{Sent(-10), Posted(1040)})) << selecttest::Describe(owner().notices());
}

// ---- The confirmation question ---------------------------------------------------------------------------

TEST_F(WindowTest, TryModeAsksYesOrNoWithTheChoice)
{
  struct Case {
    int key;
    int16_t accepted;
  };
  constexpr Case kCases[] = {{'Y', 1}, {'N', 0}, {VK_RETURN, 1}};
  AVIDSELWINDOW* run = open("/m");
  drain();
  for (const Case& c : kCases) {
    SCOPED_TRACE("key " + std::to_string(c.key));
    testsupport::BoxWatcher boxes(c.key);
    char text[256] = "QX7-H40\t800x600\t256 colors";
    EXPECT_EQ(run->TRYMODE(0, -1, text), c.accepted);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, Text(1063));
    EXPECT_EQ(boxes.boxes()[0].text, text);
    EXPECT_EQ(boxes.boxes()[0].buttons, (std::vector<std::string>{"Yes", "No"}));
  }
}

}  // namespace
