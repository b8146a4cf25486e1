// The program NVXMODE from start to end: the busy lock held by SETUP, the results of a run, help on F1,
// and closing or ending Windows while the library writes the configuration.
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <afxwin.h>
#include <plat/input.h>
#include <plat/memory.h>
#include <plat/screen.h>

#include "nvxmoded.h"
#include "select/avidselwindow.h"
#include "select/globals.h"
#include "support/box_watcher.h"
#include "support/select_fixture.h"

extern "C" int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);

namespace {

constexpr const char* kSetupRunning = "You must not try to start this video select utility while SETUP is running.";
constexpr const char* kCancelled = "The video mode will not be changed.";
constexpr const char* kOutOfMemory = "Can't allocate memory. Close some applications and try again.";
constexpr const char* kRestartStart = "You need to restart Windows so that the changes you made will take effect.";

std::string ModulePath(const char* module)
{
  std::array<char, 256> path{};
  const int length = ::GetModuleFileName(::GetModuleHandle(module), path.data(), static_cast<int>(path.size()));
  return std::string(path.data(), length > 0 ? static_cast<size_t>(length) : 0);
}

HWND MainWindow()
{
  const auto found = plat::screen::FindWindow("Set Video Mode");
  return found ? found->hwnd : nullptr;
}

bool RunWindowShown()
{
  const auto found = plat::screen::FindWindow("Video Select");
  return found && found->visible;
}

// Drives a run as a person would: each message box is read and answered with the current key; between
// boxes, the next step runs once the programs wait (a step answers false while its moment has not come).
class Person {
public:
  Person()
  {
    m_source = plat::AddInputSource([this](uint32_t) { return act(); });
  }
  ~Person() { plat::RemoveInputSource(m_source); }
  Person(const Person&) = delete;
  Person& operator=(const Person&) = delete;

  void then(std::function<bool()> step) { m_steps.push_back(std::move(step)); }
  void answerWith(int key) { m_key = key; }
  const std::vector<testsupport::ShownBox>& boxes() const { return m_boxes; }
  bool finished() const { return m_next == m_steps.size(); }
  // Whether "Set Video Mode" was visible while each box was up.
  const std::vector<bool>& mainVisible() const { return m_mainVisible; }

private:
  plat::SourceResult act()
  {
    if (!plat::SystemQueueEmpty()) return plat::SourceResult::Queued;
    const auto box = plat::screen::CurrentMessageBox();
    if (box && box->hwnd == ::GetActiveWindow() && m_boxes.size() < 20) {
      m_boxes.push_back(*testsupport::CurrentBox());
      const auto main = plat::screen::FindWindow("Set Video Mode");
      m_mainVisible.push_back(main && main->visible);
      plat::PostKeyEvent(m_key, true);
      plat::PostKeyEvent(m_key, false);
      return plat::SourceResult::Queued;
    }
    if (m_next < m_steps.size()) {
      if (!m_steps[m_next]()) return plat::SourceResult::Waiting;
      ++m_next;
      return plat::SourceResult::Queued;
    }
    return plat::SourceResult::Done;
  }

  int m_source = 0;
  int m_key = VK_RETURN;
  std::vector<std::function<bool()>> m_steps;
  size_t m_next = 0;
  std::vector<testsupport::ShownBox> m_boxes;
  std::vector<bool> m_mainVisible;
};

class ProgramTest : public selecttest::SelectTest {
protected:
  void SetUp() override
  {
    SelectTest::SetUp();
    std::filesystem::copy(NVX_DEMO_DRIVE, root(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    RestartLibrary();
    m_spy = plat::AddMessageSpy([this](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool) {
      if (hwnd == MainWindow() && message == WM_COMMAND) m_mainCommands.push_back({wParam, lParam});
      if (message == WM_SHOWWINDOW && wParam != 0) {
        char caption[64] = {};
        ::GetWindowText(hwnd, caption, sizeof caption);
        if (std::string(caption) == "Video Select") m_runShown = true;
      }
    });
  }
  void TearDown() override
  {
    plat::RemoveMessageSpy(m_spy);
    // A run window left behind goes as its task's windows go: destroyed, without its closing.
    if (g_currentWindow != nullptr && g_currentWindow->m_hWnd != nullptr) g_currentWindow->DestroyWindow();
    RestartLibrary();
    SelectTest::TearDown();
  }

  static void RestartLibrary()
  {
    AfxTermLibrary(library());
    ASSERT_TRUE(AfxInitLibrary(library()));
  }

  int runProgram(const char* commandLine = "")
  {
    std::string line = commandLine;
    try {
      return WinMain(::GetModuleHandle("NVXMODE"), nullptr, line.data(), SW_SHOWNORMAL);
    } catch (const plat::InputExhausted&) {
      ADD_FAILURE() << "the program waited for input that never came\n" << plat::screen::Describe();
      return -100;
    }
  }

  struct Command {
    WPARAM id;
    LPARAM value;
  };
  std::vector<Command> m_mainCommands;
  bool m_runShown = false;
  int m_spy = 0;
};

TEST_F(ProgramTest, SetupHoldingTheLockGetsOneBoxAndNoRun)
{
  ASSERT_EQ(LOCKVIDSELBUSY(9, 1), 1);   // SETUP's own id
  Person person;
  runProgram();
  ASSERT_EQ(person.boxes().size(), 1u);
  EXPECT_EQ(person.boxes()[0].text, kSetupRunning);
  EXPECT_EQ(person.boxes()[0].caption, ModulePath("NVXMODE"));
  EXPECT_FALSE(m_runShown);
  EXPECT_EQ(g_currentWindow, nullptr);
  // SETUP still holds the lock, once.
  EXPECT_EQ(LOCKVIDSELBUSY(9, 1), 2);
}

TEST_F(ProgramTest, ResultsOfARunAreShownAndEndTheProgram)
{
  struct Case {
    const char* what;
    int32_t value;
    std::vector<std::string> texts;   // boxes after the run, in order
    bool mainShown;                   // "Set Video Mode" shown while the box is up
  };
  const Case kCases[] = {
      {"nothing changed", 0, {}, false},
      {"a mode was written, restart declined", 1, {kRestartStart}, true},
      {"cancelled", 1040, {kCancelled}, false},
      {"out of memory in the run", 160, {kOutOfMemory}, false},
      {"an error of the run", 1042,
       {"The driver files are currently not installed. Run SETUP from the original video install diskette to "
        "correct this problem."},
       false},
      {"a message with its braces emptied", 1035, {"Illegal command line: {}"}, false},
      {"only the low 16 bits count", 0x00010001, {"??? can't load string resource "}, false},
      {"win.com held by another program (the in-use code)", 13,
       {"being used by another program {C:\\WINDOWS\\WIN.COM}"}, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    RestartLibrary();
    m_runShown = false;
    Person person;
    // The restart question is answered No; every other box is acknowledged.
    person.answerWith(c.value == 1 ? 'N' : VK_RETURN);
    person.then([&] {
      if (!RunWindowShown()) return false;
      ::PostMessage(MainWindow(), WM_COMMAND, 159, static_cast<LPARAM>(c.value));
      return true;
    });
    runProgram();
    EXPECT_TRUE(m_runShown);
    ASSERT_EQ(person.boxes().size(), c.texts.size());
    for (size_t i = 0; i < c.texts.size(); ++i) {
      EXPECT_EQ(person.boxes()[i].text.rfind(c.texts[i], 0), 0u) << person.boxes()[i].text;
      EXPECT_EQ(person.mainVisible()[i], c.mainShown);
    }
    // The program let go of the lock and closed the run.
    EXPECT_EQ(LOCKVIDSELBUSY(0, 0), 0);
    EXPECT_FALSE(RunWindowShown());
  }
}

TEST_F(ProgramTest, CancelledRunShowsItsMessage)
{
  Person person;
  person.then([&] {
    if (!RunWindowShown()) return false;
    // Esc in the mode list is its Cancel: the run ends as cancelled.
    plat::PostKeyEvent(VK_ESCAPE, true);
    plat::PostKeyEvent(VK_ESCAPE, false);
    return true;
  });
  runProgram();
  EXPECT_TRUE(m_runShown);
  ASSERT_FALSE(person.boxes().empty());
  EXPECT_EQ(person.boxes().back().text, kCancelled);
  EXPECT_EQ(LOCKVIDSELBUSY(0, 0), 0);
}

TEST_F(ProgramTest, HelpKeyReachesTheOwnerOnlyWhileTheRunIsOn)
{
  auto helpCommands = [this] {
    int count = 0;
    for (const Command& c : m_mainCommands) count += c.id == 168 ? 1 : 0;
    return count;
  };
  auto pressF1 = [] {
    plat::PostKeyEvent(VK_F1, true);
    plat::PostKeyEvent(VK_F1, false);
  };
  auto closeHelp = [] {
    // The help viewer, when it opens, is a modal dialog titled by its topic: Esc closes it.
    const auto help = plat::screen::FindWindow("VIDEO SELECT UTILITY");
    if (help && help->visible) {
      plat::PostKeyEvent(VK_ESCAPE, true);
      plat::PostKeyEvent(VK_ESCAPE, false);
    }
    return true;
  };
  Person person;
  int duringRun = -1;
  int afterResult = -1;
  person.then([&] {
    if (!RunWindowShown()) return false;
    // F1 in the run's windows: the program's accelerator turns it into command 168 at its hidden window.
    pressF1();
    return true;
  });
  person.then(closeHelp);
  person.then([&] {
    duringRun = helpCommands();
    // The run announces its end; from now on F1 is nobody's.
    ::SendMessage(MainWindow(), WM_COMMAND, 159, -10);
    pressF1();
    return true;
  });
  person.then(closeHelp);
  person.then([&] {
    afterResult = helpCommands();
    ::PostMessage(MainWindow(), WM_COMMAND, 159, 0);
    return true;
  });
  runProgram();
  EXPECT_EQ(duringRun, 1);
  EXPECT_EQ(afterResult, 1);
  EXPECT_TRUE(person.finished());
}

TEST_F(ProgramTest, ClosingAndEndingWindowsAreRefusedWhileTheConfigurationIsWritten)
{
  Person person;
  LRESULT refusedWhileBusy = -1;
  LRESULT agreedWhenIdle = -1;
  std::vector<UINT> beeps;
  person.then([&] {
    if (!RunWindowShown()) return false;
    plat::ClearBeeps();
    ::SendMessage(MainWindow(), WM_COMMAND, 162, 1);   // the library starts writing
    ::SendMessage(MainWindow(), WM_SYSCOMMAND, SC_CLOSE, 0);
    refusedWhileBusy = ::SendMessage(MainWindow(), WM_QUERYENDSESSION, 0, 0);
    beeps = plat::Beeps();
    ::SendMessage(MainWindow(), WM_COMMAND, 162, 0);   // and is done
    agreedWhenIdle = ::SendMessage(MainWindow(), WM_QUERYENDSESSION, 0, 0);
    return true;
  });
  runProgram();
  EXPECT_EQ(refusedWhileBusy, FALSE);
  EXPECT_EQ(beeps, std::vector<UINT>{MB_ICONHAND});
  EXPECT_EQ(agreedWhenIdle, TRUE);
  // Agreeing posted WM_CLOSE: the program closed its run and ended by itself.
  EXPECT_FALSE(RunWindowShown());
  EXPECT_EQ(g_currentWindow, nullptr);
  EXPECT_EQ(LOCKVIDSELBUSY(0, 0), 0);
}

TEST_F(ProgramTest, SecondCopyBringsTheFirstRunForwardAndEnds)
{
  // The first copy: its lock and its run, opened for a window of the test's own.
  selecttest::RecordingOwner firstCopy;
  ASSERT_EQ(LOCKVIDSELBUSY(0, 1), 1);
  ASSERT_EQ(DLLVIDSEL(firstCopy.window(), WM_COMMAND, 159, 162, 0, 0, "/m"), 0);
  AVIDSELWINDOW* const firstRun = g_currentWindow;
  ASSERT_NE(firstRun, nullptr);

  Person person;
  runProgram();
  EXPECT_TRUE(person.boxes().empty());
  // The first run is still there, and the lock is held once again.
  EXPECT_EQ(g_currentWindow, firstRun);
  EXPECT_EQ(LOCKVIDSELBUSY(0, 0), 0);
}

}  // namespace

namespace {

TEST_F(ProgramTest, MinimizedRunStaysAnIconAndClosesWithTheProgram)
{
  Person person;
  bool iconic = false;
  bool mainHidden = false;
  person.then([&] {
    const auto run = plat::screen::FindWindow("Video Select");
    if (!run || !run->iconic) return false;
    iconic = true;
    const auto main = plat::screen::FindWindow("Set Video Mode");
    mainHidden = main && !main->visible;
    // Closing the program closes its run first, and ends on the run's result.
    ::PostMessage(MainWindow(), WM_CLOSE, 0, 0);
    return true;
  });
  runProgram("/minimize");
  EXPECT_TRUE(iconic);
  EXPECT_TRUE(mainHidden);
  EXPECT_TRUE(person.boxes().empty());
  EXPECT_EQ(g_currentWindow, nullptr);
  EXPECT_EQ(LOCKVIDSELBUSY(0, 0), 0);
  // The program's window went first; the run then closed itself (its window is destroyed, not only
  // hidden), and its notices to the window that was gone reached nobody.
  EXPECT_FALSE(plat::screen::FindWindow("Video Select").has_value()) << plat::screen::Describe();
  for (const Command& c : m_mainCommands) EXPECT_NE(c.id, 159u) << static_cast<int32_t>(c.value);
}

TEST_F(ProgramTest, RefusedCommandLineIsShownByTheLibraryAndAgainByTheProgram)
{
  Person person;
  runProgram("/x");
  ASSERT_EQ(person.boxes().size(), 2u);
  EXPECT_EQ(person.boxes()[0].text, "Illegal command line: {/x}");
  EXPECT_EQ(person.boxes()[1].text, "Illegal command line: {}");
  EXPECT_FALSE(m_runShown);
  EXPECT_EQ(g_currentWindow, nullptr);
  EXPECT_EQ(LOCKVIDSELBUSY(0, 0), 0);
}

TEST_F(ProgramTest, NoMemoryForTheCachedPathsIsShownTwice)
{
  Person person;
  plat::FailNthAllocation(1);
  runProgram();
  plat::FailNthAllocation(0);
  ASSERT_EQ(person.boxes().size(), 2u);
  EXPECT_EQ(person.boxes()[0].text, kOutOfMemory);
  EXPECT_EQ(person.boxes()[1].text, kOutOfMemory);
  EXPECT_EQ(person.boxes()[1].caption, ModulePath("NVXMODE"));
  EXPECT_FALSE(m_runShown);
  EXPECT_EQ(LOCKVIDSELBUSY(0, 0), 0);
}

// Windows 3.0 under the program.
class OldWindowsTest : public ProgramTest {
protected:
  void adjustSettings(plat::SessionSettings& settings) override { settings.version = 0x0003; }
};

TEST_F(OldWindowsTest, TooOldWindowsEndsTheProgramAtOnce)
{
  Person person;
  const int exitCode = runProgram();
  EXPECT_NE(exitCode, 0);
  ASSERT_EQ(person.boxes().size(), 1u);
  EXPECT_EQ(person.boxes()[0].text, "The SETUP program is incompatible with this version of Windows.");
  EXPECT_FALSE(plat::screen::FindWindow("Set Video Mode").has_value());
  // Nothing was taken: the lock is free.
  EXPECT_EQ(LOCKVIDSELBUSY(5, 1), 1);
}

}  // namespace
