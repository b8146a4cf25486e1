// Two copies of NVXMODE in one session, each a task of its own started with WinExec from the program file of
// a copy of the demo drive (C:\NORVO, beside its library file). Each instance has its own data: the second
// copy finds the first copy's run through the library, which both share, brings it forward and ends; the
// first copy's run goes on to its own end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <plat/input.h>
#include <plat/playback.h>
#include <plat/screen.h>
#include <plat/tasks.h>
#include <windows.h>

#include "support/box_watcher.h"
#include "support/idle_loop.h"
#include "support/session_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kProgramFile = "C:\\NORVO\\NVXMODE.EXE";
constexpr const char* kLibraryFile = "C:\\NORVO\\NVXMODED.DLL";
constexpr const char* kMainCaption = "Set Video Mode";
constexpr const char* kRunCaption = "Video Select";
constexpr const char* kDialog = "Change Video Mode from: NVR-24 640x480 16 colors (Small fonts)";
constexpr WPARAM kSelectCommand = 161;   // starts the selection or brings its dialog forward

using LockFn = int16_t (*)(int16_t, int16_t);

std::string Caption(HWND hwnd)
{
  char caption[128] = {};
  GetWindowText(hwnd, caption, sizeof caption);
  return caption;
}

int CountWindows(const char* caption)
{
  int count = 0;
  for (const auto& w : plat::screen::TopLevelWindows()) count += w.caption == caption ? 1 : 0;
  return count;
}

// A result notice (159) that reached a window "Set Video Mode".
struct Notice {
  int32_t value = 0;
  bool posted = false;
  bool operator==(const Notice&) const = default;
};
void PrintTo(const Notice& n, std::ostream* out) { *out << (n.posted ? "posted " : "sent ") << n.value; }

// What the programs' windows hear: result notices, the commands that bring the run forward, the closing of
// the programs' windows and their creation.
class Witness {
public:
  Witness()
  {
    m_spy = plat::AddMessageSpy([this](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool posted) {
      // Only these messages are looked at: reading a caption sends WM_GETTEXT, which comes here too.
      if (message != WM_COMMAND && message != WM_CLOSE && message != WM_CREATE) return;
      const std::string caption = Caption(hwnd);
      if (message == WM_COMMAND && wParam == 159 && caption == kMainCaption)
        m_notices.push_back(Notice{static_cast<int32_t>(lParam), posted});
      if (message == WM_COMMAND && wParam == kSelectCommand && caption == kRunCaption) ++m_selectCommands;
      if (message == WM_CLOSE && caption == kMainCaption) ++m_programCloses;
      if (message == WM_CREATE && caption == kMainCaption) ++m_programStarts;
    });
  }
  ~Witness() { plat::RemoveMessageSpy(m_spy); }
  Witness(const Witness&) = delete;
  Witness& operator=(const Witness&) = delete;

  const std::vector<testsupport::ShownBox>& boxes() const { return m_boxes.boxes(); }
  const std::vector<Notice>& notices() const { return m_notices; }
  int selectCommands() const { return m_selectCommands; }
  int programCloses() const { return m_programCloses; }
  int programStarts() const { return m_programStarts; }

private:
  testsupport::BoxWatcher m_boxes{testsupport::kLookOnly};
  int m_spy = 0;
  std::vector<Notice> m_notices;
  int m_selectCommands = 0;
  int m_programCloses = 0;
  int m_programStarts = 0;
};

// The private copies of program files that this process has made and not removed: the user's private
// directory ($XDG_RUNTIME_DIR, or /tmp/nvx-<uid>) holds them while they are mapped, named after the process.
std::vector<std::string> LeftInstanceCopies()
{
  std::vector<fs::path> places{"/tmp/nvx-" + std::to_string(::geteuid())};
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') places.emplace_back(runtime);
  const std::string prefix = "nvx-instance-" + std::to_string(::getpid()) + "-";
  std::vector<std::string> left;
  for (const fs::path& place : places) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(place, ec)) {
      if (entry.path().filename().string().starts_with(prefix)) left.push_back(entry.path().string());
    }
  }
  return left;
}

class SecondCopyTest : public testsupport::SessionTest {
protected:
  void SetUp() override
  {
    SessionTest::SetUp();
    fs::copy(NVX_DEMO_DRIVE, root(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::copy_file(NVX_PROGRAM_FILE, hostPath(kProgramFile), fs::copy_options::overwrite_existing);
    fs::copy_file(NVX_LIBRARY_FILE, hostPath(kLibraryFile), fs::copy_options::overwrite_existing);
  }

  void TearDown() override
  {
    EXPECT_TRUE(plat::tasks::WaitForPrograms());
    for (HINSTANCE library : m_libraries) FreeLibrary(library);
    SessionTest::TearDown();
  }

  // Waits as an idle program does, in a message loop, until the playback has handed out its last step and
  // no task has anything left to do.
  static void RunTasks()
  {
    testsupport::RunUntilIdle();
  }

  // The busy lock's entry, from the library file of the drive, which the test holds as SETUP would.
  LockFn lockFunction()
  {
    const HINSTANCE library = LoadLibrary(kLibraryFile);
    if (reinterpret_cast<uintptr_t>(library) < 32) return nullptr;
    m_libraries.push_back(library);
    return reinterpret_cast<LockFn>(GetProcAddress(library, "LOCKVIDSELBUSY"));
  }

  std::vector<HINSTANCE> m_libraries;
};

// How the second copy is started while the first copy's mode list is open.
struct SecondStart {
  const char* name;
  const char* commandLine;
};

void PrintTo(const SecondStart& c, std::ostream* out) { *out << c.name; }

const SecondStart kSecondStarts[] = {
    {"AsTheFirst", "C:\\NORVO\\NVXMODE.EXE"},
    {"AsAnIcon", "C:\\NORVO\\NVXMODE.EXE /minimize"},
    {"ByTheNameInItsDirectory", "c:\\norvo\\nvxmode"},
};

class SecondCopy : public SecondCopyTest, public ::testing::WithParamInterface<SecondStart> {};

TEST_P(SecondCopy, BringsTheFirstRunForwardAndEndsWhileTheFirstRunGoesOn)
{
  const SecondStart& start = GetParam();
  const LockFn lock = lockFunction();
  ASSERT_NE(lock, nullptr);
  Witness witness;
  plat::Playback play;
  UINT first = 0;
  UINT second = 0;
  std::size_t programsWithBoth = 0;
  std::size_t programsAfterSecond = 0;
  int selectsBefore = -1;
  int selectsAfter = -1;
  int closesAfterSecond = -1;
  int mainWindowsAfterSecond = -1;
  std::vector<std::string> copiesWhileRunning;
  play.Script("expect window \"" + std::string(kDialog) + "\"\n");
  play.Then([&] {
    selectsBefore = witness.selectCommands();
    second = WinExec(start.commandLine, SW_SHOWNORMAL);
    programsWithBoth = plat::tasks::RunningProgramCount();
  });
  // The second copy has run to its end before the next step: it waits for nothing.
  play.Script("expect window \"" + std::string(kDialog) + "\"\n");
  play.Then([&] {
    selectsAfter = witness.selectCommands();
    closesAfterSecond = witness.programCloses();
    programsAfterSecond = plat::tasks::RunningProgramCount();
    mainWindowsAfterSecond = CountWindows(kMainCaption);
    copiesWhileRunning = LeftInstanceCopies();
  });
  // The first copy's run goes on and ends as the person chooses.
  play.Script("menu \"Video Select\" Exit\n");
  first = WinExec(kProgramFile, SW_SHOWNORMAL);
  ASSERT_GE(first, 32u);
  RunTasks();
  ASSERT_TRUE(plat::tasks::WaitForPrograms());

  EXPECT_TRUE(play.Finished()) << play.LastStep();
  EXPECT_EQ(second, first) << "every instance of a program is the same module";
  EXPECT_EQ(programsWithBoth, 2u);
  // The run posts itself the command when it opens; the second copy posted it once more, and ended.
  EXPECT_EQ(selectsBefore, 1);
  EXPECT_EQ(selectsAfter, 2);
  EXPECT_EQ(witness.programStarts(), 2);
  EXPECT_EQ(closesAfterSecond, 1) << "the second copy closes its own window and ends";
  EXPECT_EQ(programsAfterSecond, 1u);
  EXPECT_EQ(mainWindowsAfterSecond, 1);
  EXPECT_TRUE(witness.boxes().empty());
  // Only the first copy heard its run's result, and ended by it.
  EXPECT_EQ(witness.notices(), (std::vector<Notice>{{-10, false}, {0, true}}));
  EXPECT_EQ(witness.programCloses(), 2);
  EXPECT_FALSE(plat::screen::FindWindow(kRunCaption).has_value());
  EXPECT_FALSE(plat::screen::FindWindow(kMainCaption).has_value());
  // Both copies let go of the busy lock, and no copy of the program file is left on disk.
  EXPECT_EQ(lock(9, 1), 1);
  EXPECT_EQ(copiesWhileRunning, std::vector<std::string>{});
  EXPECT_EQ(LeftInstanceCopies(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(WhileTheModeListIsOpen, SecondCopy, ::testing::ValuesIn(kSecondStarts),
                         [](const ::testing::TestParamInfo<SecondStart>& param) { return std::string(param.param.name); });

TEST_F(SecondCopyTest, AfterBothCopiesHaveEndedTheProgramStartsAfresh)
{
  // The second copy ends, then the first; the program is unloaded with the copy made for the second, and
  // started once more it opens a run of its own again.
  const LockFn lock = lockFunction();
  ASSERT_NE(lock, nullptr);
  Witness witness;
  plat::Playback play;
  UINT again = 0;
  play.Script("expect window \"" + std::string(kDialog) + "\"\n");
  play.Then([&] { EXPECT_GE(WinExec(kProgramFile, SW_SHOWNORMAL), 32u); });
  play.Script("expect window \"" + std::string(kDialog) + "\"\n"
              "menu \"Video Select\" Exit\n"
              "expect nowindow \"Video Select\"\n");
  play.Then([&] { again = WinExec(kProgramFile, SW_SHOWNORMAL); });
  play.Script("expect window \"" + std::string(kDialog) + "\"\n"
              "menu \"Video Select\" Exit\n");
  ASSERT_GE(WinExec(kProgramFile, SW_SHOWNORMAL), 32u);
  RunTasks();
  ASSERT_TRUE(plat::tasks::WaitForPrograms());

  EXPECT_TRUE(play.Finished()) << play.LastStep();
  EXPECT_GE(again, 32u);
  EXPECT_EQ(witness.programStarts(), 3);
  // Two runs, each posting itself the command as it opens, and the second copy's one.
  EXPECT_EQ(witness.selectCommands(), 3);
  EXPECT_EQ(witness.notices(), (std::vector<Notice>{{-10, false}, {0, true}, {-10, false}, {0, true}}));
  EXPECT_TRUE(witness.boxes().empty());
  EXPECT_EQ(lock(9, 1), 1);
  EXPECT_EQ(LeftInstanceCopies(), std::vector<std::string>{});
}

}  // namespace
