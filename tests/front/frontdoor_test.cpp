// The library's front door: the busy lock, opening, re-activating and closing the video-select window,
// the version checks, the restart offer and the library's start.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <afxwin.h>
#include <plat/input.h>
#include <plat/screen.h>

#include "front/front.h"
#include "nvxmoded.h"
#include "select/avidselwindow.h"
#include "select/globals.h"
#include "support/box_watcher.h"
#include "support/select_fixture.h"

namespace {

using testsupport::BoxWatcher;
using selecttest::RecordingOwner;

constexpr const char* kTooOldText = "The SETUP program is incompatible with this version of Windows.";

std::string LibraryPath()
{
  std::array<char, 256> path{};
  const int length = ::GetModuleFileName(::GetModuleHandle("NVXMODED"), path.data(), static_cast<int>(path.size()));
  return std::string(path.data(), length > 0 ? static_cast<size_t>(length) : 0);
}

// Starts the library afresh, as loading it into a new session does.
void RestartLibrary()
{
  const HINSTANCE library = ::GetModuleHandle("NVXMODED");
  AfxTermLibrary(library);
  ASSERT_TRUE(AfxInitLibrary(library));
}

// The posted messages waiting for a window, taken off its queue.
std::vector<MSG> TakePosted(HWND window)
{
  std::vector<MSG> taken;
  MSG msg{};
  // WM_PAINT is left alone: it keeps coming while the window is not painted.
  while (::PeekMessage(&msg, window, 0, WM_PAINT - 1, PM_REMOVE)) taken.push_back(msg);
  while (::PeekMessage(&msg, window, WM_PAINT + 1, 0xFFFF, PM_REMOVE)) taken.push_back(msg);
  return taken;
}

int CountCommands(const std::vector<MSG>& messages, UINT message, WPARAM command)
{
  int count = 0;
  for (const MSG& m : messages) {
    if (m.message == message && (message != WM_COMMAND || m.wParam == command)) ++count;
  }
  return count;
}

class FrontTest : public selecttest::SelectTest {
protected:
  void SetUp() override
  {
    SelectTest::SetUp();
    RestartLibrary();
  }
  void TearDown() override
  {
    // A run window left by a test goes as its task's windows go: destroyed, without its closing.
    if (g_currentWindow != nullptr && g_currentWindow->m_hWnd != nullptr) {
      TakePosted(g_currentWindow->m_hWnd);
      g_currentWindow->DestroyWindow();
    }
    RestartLibrary();
    SelectTest::TearDown();
  }
};

// ---- Busy lock -----------------------------------------------------------------------------------------

TEST_F(FrontTest, BusyLockCountsHoldsOfOneIdAndRefusesOthers)
{
  struct Step {
    int16_t id;
    int16_t take;
    int16_t result;
    int16_t owner;   // after the call
    int16_t count;
  };
  constexpr Step kSteps[] = {
      {0, 0, 0, -1, 0},    // release of a free lock: nothing changes
      {0, 1, 1, 0, 1},     // free lock taken
      {0, 1, 2, 0, 2},     // the same id again: two holds
      {5, 1, 0, 0, 2},     // another id is refused
      {5, 0, 0, 0, 2},     // and its release changes nothing
      {-1, 0, 0, 0, 2},    // nor does a release in the name of no owner
      {0, 0, 1, 0, 1},
      {0, 0, 0, -1, 0},    // the last hold frees the lock
      {5, 1, 1, 5, 1},     // now the other id gets it
      {0, 1, 0, 5, 1},
      {5, 0, 0, -1, 0},
      {7, 0, 0, -1, 0},
  };
  int index = 0;
  for (const Step& s : kSteps) {
    SCOPED_TRACE(testing::Message() << "step " << index++ << ": id " << s.id << " take " << s.take);
    EXPECT_EQ(LOCKVIDSELBUSY(s.id, s.take), s.result);
    EXPECT_EQ(g_ownerId, s.owner);
    EXPECT_EQ(g_lockCount, s.count);
  }
}

TEST_F(FrontTest, LibraryStartFreesTheLockAndForgetsTheWindow)
{
  EXPECT_EQ(LOCKVIDSELBUSY(3, 1), 1);
  EXPECT_EQ(LOCKVIDSELBUSY(3, 1), 2);
  RestartLibrary();
  EXPECT_EQ(g_ownerId, -1);
  EXPECT_EQ(g_lockCount, 0);
  EXPECT_EQ(g_currentWindow, nullptr);
  EXPECT_EQ(LOCKVIDSELBUSY(0, 1), 1);
}

extern "C" int LibMain(HINSTANCE, WORD, WORD, LPSTR);

TEST_F(FrontTest, LoaderStartOfTheLibraryFreesTheLock)
{
  EXPECT_EQ(LOCKVIDSELBUSY(4, 1), 1);
  char empty[1] = {'\0'};
  EXPECT_EQ(LibMain(::GetModuleHandle("NVXMODED"), 0, 0, empty), 1);
  EXPECT_EQ(g_ownerId, -1);
  EXPECT_EQ(g_lockCount, 0);
  EXPECT_EQ(LibraryApp().m_hInstance, ::GetModuleHandle("NVXMODED"));
}

TEST_F(FrontTest, LibraryApplicationIsNamedByTheLibraryFile)
{
  ASSERT_FALSE(LibraryPath().empty());
  EXPECT_STREQ(LibraryApp().m_pszAppName, LibraryPath().c_str());
  EXPECT_EQ(LibraryApp().m_hInstance, ::GetModuleHandle("NVXMODED"));
  // The library's application belongs to no task.
  EXPECT_NE(AfxGetApp(), &LibraryApp());
}

// ---- Version checks ------------------------------------------------------------------------------------

TEST_F(FrontTest, LibraryVersionIsAnsweredOnlyForAMismatch)
{
  struct Case {
    int32_t asked;
    int32_t answer;
  };
  constexpr Case kCases[] = {{1011, 0}, {1010, 1011}, {1012, 1011}, {0, 1011}, {-1, 1011}, {1011 + 65536, 1011}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.asked);
    EXPECT_EQ(GETDLLVERSION(c.asked), c.answer);
  }
}

TEST(FrontVersionTest, WindowsVersionIsCheckedAgainstTheRequiredOne)
{
  struct Case {
    const char* what;
    uint16_t version;    // GetVersion's low word: major in the low byte, minor in the high byte
    int32_t required;
    int32_t answer;
  };
  constexpr Case kCases[] = {
      {"3.0 is too old", 0x0003, 784, 0},
      {"3.10", 0x0A03, 784, 784},
      {"3.11 counts as 3.10", 0x0B03, 784, 784},
      {"3.95", 0x5F03, 784, 0x390},
      {"3.0 when 3.0 is enough", 0x0003, 768, 768},
      {"3.10 when 3.95 is required", 0x0A03, 0x390, 0},
      {"nothing required", 0x0003, -5, 768},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    testsupport::DriveSession session([&](plat::SessionSettings& s) { s.version = c.version; });
    BoxWatcher answerer;
    EXPECT_EQ(CHECKWINVERSION(c.required), c.answer);
    if (c.answer == 0) {
      ASSERT_EQ(answerer.boxes().size(), 1u);
      EXPECT_EQ(answerer.boxes()[0].text, kTooOldText);
      EXPECT_EQ(answerer.boxes()[0].caption, LibraryPath());
    } else {
      EXPECT_TRUE(answerer.boxes().empty());
    }
  }
}

// ---- Opening, re-activating and closing ------------------------------------------------------------------

TEST_F(FrontTest, ReactivationWithoutAnOpenWindowCreatesNothing)
{
  EXPECT_EQ(DLLVIDSEL(nullptr, 0, 0, 0, 0, 0, ""), -1);
  EXPECT_EQ(g_currentWindow, nullptr);
  EXPECT_FALSE(plat::screen::FindWindow("Video Select").has_value());
  EXPECT_EQ(PRETRANSLATE(nullptr), 0);
}

TEST_F(FrontTest, OpenWindowIsReactivatedOnlyByItsOwnerId)
{
  RecordingOwner owner;
  ASSERT_EQ(LOCKVIDSELBUSY(0, 1), 1);
  ASSERT_EQ(DLLVIDSEL(owner.window(), WM_COMMAND, 159, 162, 0, 0, ""), 0);
  ASSERT_NE(g_currentWindow, nullptr);
  const HWND run = g_currentWindow->m_hWnd;
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(g_ownerId, 0);
  EXPECT_EQ(g_currentWindow->VALIDVIDSEL(), 1);
  // The window starts its selection itself.
  EXPECT_EQ(CountCommands(TakePosted(run), WM_COMMAND, IDM_SELECTMODE), 1);

  struct Case {
    const char* what;
    int16_t callerId;
    UINT resultMessage;
    int selectCommands;   // command 161 posted to the run window
  };
  constexpr Case kCases[] = {
      {"owner id re-activates", 0, WM_COMMAND, 1},
      {"owner id, re-activation only", 0, 0, 1},
      {"another id: nothing", 3, WM_COMMAND, 0},
      {"another id, re-activation only: nothing", 3, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    AVIDSELWINDOW* before = g_currentWindow;
    EXPECT_EQ(DLLVIDSEL(nullptr, static_cast<uint16_t>(c.resultMessage), 159, 162, 1, c.callerId, ""), 0);
    EXPECT_EQ(g_currentWindow, before);
    EXPECT_EQ(CountCommands(TakePosted(run), WM_COMMAND, IDM_SELECTMODE), c.selectCommands);
  }

  // Closing: only for the owner id.
  CLOSEVIDSEL(1);
  EXPECT_EQ(CountCommands(TakePosted(run), WM_CLOSE, 0), 0);
  CLOSEVIDSEL(0);
  EXPECT_EQ(CountCommands(TakePosted(run), WM_CLOSE, 0), 1);
  // Without a mode dialog nothing is taken from the caller's loop.
  MSG key{run, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
  EXPECT_EQ(PRETRANSLATE(&key), 0);
}

TEST_F(FrontTest, RunEndForgetsTheWindowAndTellsTheOwner)
{
  RecordingOwner owner;
  ASSERT_EQ(DLLVIDSEL(owner.window(), WM_COMMAND, 159, 162, 0, 0, ""), 0);
  ASSERT_NE(g_currentWindow, nullptr);
  const HWND run = g_currentWindow->m_hWnd;
  TakePosted(run);
  ::PostMessage(run, WM_CLOSE, 0, 0);
  selecttest::RunLoop([&] { return owner.resultArrived(); });
  EXPECT_EQ(g_currentWindow, nullptr);
  EXPECT_FALSE(::IsWindow(run));
  const std::vector<selecttest::Notice> expected = {{WM_COMMAND, 159, -10, false}, {WM_COMMAND, 159, 0, true}};
  EXPECT_EQ(owner.notices(), expected) << selecttest::Describe(owner.notices());
  // Nothing left to close or re-activate.
  CLOSEVIDSEL(0);
  EXPECT_EQ(DLLVIDSEL(nullptr, 0, 0, 0, 0, 0, ""), -1);
}

TEST_F(FrontTest, RefusedCommandLineIsDroppedByTheNextCall)
{
  RecordingOwner owner;
  {
    BoxWatcher answerer;
    EXPECT_EQ(DLLVIDSEL(owner.window(), WM_COMMAND, 159, 162, 0, 0, "/x"), 0);
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].text, "Illegal command line: {/x}");
  }
  // The object is recorded, but it has no window.
  ASSERT_NE(g_currentWindow, nullptr);
  EXPECT_EQ(g_currentWindow->m_hWnd, nullptr);
  selecttest::RunLoop([&] { return owner.resultArrived(); });
  const std::vector<selecttest::Notice> expected = {{WM_COMMAND, 159, 1035, true}};
  EXPECT_EQ(owner.notices(), expected) << selecttest::Describe(owner.notices());
  // A call from another id drops it too, and re-activation finds nothing.
  EXPECT_EQ(DLLVIDSEL(nullptr, 0, 0, 0, 0, 3, ""), -1);
  EXPECT_EQ(g_currentWindow, nullptr);
}

TEST_F(FrontTest, WindowObjectWithoutMemoryIsNotRecorded)
{
  RecordingOwner owner;
  afx::FailObjectAllocation(1);
  EXPECT_EQ(DLLVIDSEL(owner.window(), WM_COMMAND, 159, 162, 0, 4, ""), -1);
  afx::FailObjectAllocation(0);
  EXPECT_EQ(g_currentWindow, nullptr);
  EXPECT_FALSE(plat::screen::FindWindow("Video Select").has_value());
  EXPECT_TRUE(owner.notices().empty());
}

// ---- Restart offer ---------------------------------------------------------------------------------------

// A top-level window that refuses the end of Windows while asked to.
class RefusingFrame : public CFrameWnd {
public:
  bool m_refuse = true;
  std::function<void()> m_asked;
  afx_msg BOOL ONQUERYENDSESSION()
  {
    if (m_asked) m_asked();
    return m_refuse ? FALSE : TRUE;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(RefusingFrame, CFrameWnd)
  ON_WM_QUERYENDSESSION_AS(ONQUERYENDSESSION)
END_MESSAGE_MAP()

TEST_F(FrontTest, RestartQuestionIsAskedAgainWhileAnApplicationRefuses)
{
  std::vector<uint16_t> restarts;
  plat::SetExitWindowsHandler([&](uint16_t code) { restarts.push_back(code); });
  auto* refusing = new RefusingFrame;
  ASSERT_TRUE(refusing->Create(nullptr, "Busy Editor"));

  // Yes (refused), then No.
  {
    BoxWatcher answerer('Y');
    // The next question is answered No.
    refusing->m_asked = [&] { answerer.setKey('N'); };
    EXPECT_EQ(OFFERRESTARTWINDOWS(nullptr), IDNO);
    ASSERT_EQ(answerer.boxes().size(), 2u);
    for (const auto& box : answerer.boxes()) {
      EXPECT_EQ(box.text.rfind("You need to restart Windows so that the changes you made will take effect.\n", 0),
                0u);
      EXPECT_EQ(box.caption, LibraryPath());
    }
    EXPECT_TRUE(restarts.empty());
  }
  // Yes once nobody refuses: Windows restarts.
  refusing->m_refuse = false;
  refusing->m_asked = nullptr;
  {
    BoxWatcher answerer('Y');
    EXPECT_EQ(OFFERRESTARTWINDOWS(nullptr), 1);
    EXPECT_EQ(answerer.boxes().size(), 1u);
  }
  EXPECT_EQ(restarts, std::vector<uint16_t>{EW_RESTARTWINDOWS});
  plat::SetExitWindowsHandler(nullptr);
  refusing->DestroyWindow();
}

}  // namespace
