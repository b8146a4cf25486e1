// Whole selection runs as a person makes them. NVXMODE.EXE and the library file it imports, NVXMODED.DLL,
// are installed in C:\NORVO of a copy of the demo drive; the program is started with WinExec, driven with
// keys, clicks and menu choices, its message boxes and its notices are read back, and system.ini is read
// once it has ended. This binary links neither the program nor the library: everything it sees comes from
// the files of the drive.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <plat/input.h>
#include <plat/playback.h>
#include <plat/screen.h>
#include <windows.h>

#include "support/box_watcher.h"
#include "support/idle_loop.h"
#include "support/session_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kProgramFile = "C:\\NORVO\\NVXMODE.EXE";
constexpr const char* kLibraryFile = "C:\\NORVO\\NVXMODED.DLL";
constexpr const char* kSystemIni = "C:\\WINDOWS\\SYSTEM.INI";
constexpr const char* kMainCaption = "Set Video Mode";
constexpr const char* kRunCaption = "Video Select";
constexpr const char* kDialog = "Change Video Mode from: NVR-24 640x480 16 colors (Small fonts)";
constexpr const char* kPreviewCaption = "Preview or Confirm your choice";

constexpr const char* kCancelled = "The video mode will not be changed.";
constexpr const char* kRestart =
    "You need to restart Windows so that the changes you made will take effect.\nDo NOT press CTRL+ALT+DEL\n"
    "(which can cause data loss).\n\n  Restart Windows now?";
constexpr const char* kSetupRunning = "You must not try to start this video select utility while SETUP is running.";
constexpr const char* kNotInstalled =
    "The driver files are currently not installed. Run SETUP from the original video install diskette to "
    "correct this problem.";

// Rows of the demo catalogue's mode list, as the confirmation question quotes them.

using testsupport::Describe;
using LockFn = int16_t (*)(int16_t, int16_t);

// A message box as it was on screen.
using Box = testsupport::ShownBox;

// The boxes of the program and the library: their failures (a stop icon and OK) and the restart question.
Box Stop(std::string caption, std::string text) { return Box{caption, text, {"OK"}, testsupport::kStopIcon}; }
Box Question(std::string caption, std::string text) { return Box{caption, text, {"Yes", "No"}}; }

// A WM_COMMAND that reached the program's window "Set Video Mode": the result (159) and busy (162)
// notices of the run.
struct Notice {
  WPARAM id = 0;
  int32_t value = 0;
  bool posted = false;
  bool operator==(const Notice&) const = default;
};

Notice Sent(WPARAM id, int32_t value) { return Notice{id, value, false}; }
Notice Posted(WPARAM id, int32_t value) { return Notice{id, value, true}; }

void PrintTo(const Notice& n, std::ostream* out) { *out << (n.posted ? "posted " : "sent ") << n.id << " " << n.value; }

std::string Describe(const std::vector<Notice>& notices)
{
  std::string out;
  for (const Notice& n : notices) {
    out += (n.posted ? "posted " : "sent ") + std::to_string(n.id) + " " + std::to_string(n.value) + "\n";
  }
  return out;
}

std::string Caption(HWND hwnd)
{
  char caption[128] = {};
  GetWindowText(hwnd, caption, sizeof caption);
  return caption;
}

// What the person sees and what the program's window hears while the programs run: every message box
// as it comes up, the notices to "Set Video Mode", and how often the run window was made an icon.
class Witness {
public:
  Witness()
  {
    m_spy = plat::AddMessageSpy([this](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool posted) {
      if (message == WM_COMMAND && (wParam == 159 || wParam == 162) && Caption(hwnd) == kMainCaption) {
        m_notices.push_back(Notice{wParam, static_cast<int32_t>(lParam), posted});
      }
      if (message == WM_SIZE && wParam == SIZE_MINIMIZED && Caption(hwnd) == kRunCaption) ++m_minimized;
      // The program closes its window itself (WM_CLOSE) when it ends; a task that is ended from outside
      // loses its windows without it.
      if (message == WM_CLOSE && Caption(hwnd) == kMainCaption) m_programClosed = true;
    });
  }
  ~Witness()
  {
    plat::RemoveMessageSpy(m_spy);
  }
  Witness(const Witness&) = delete;
  Witness& operator=(const Witness&) = delete;

  const std::vector<Box>& boxes() const { return m_boxes.boxes(); }
  const std::vector<Notice>& notices() const { return m_notices; }
  int minimized() const { return m_minimized; }
  bool programClosed() const { return m_programClosed; }

private:
  testsupport::BoxWatcher m_boxes{testsupport::kLookOnly};
  int m_spy = 0;
  std::vector<Notice> m_notices;
  int m_minimized = 0;
  bool m_programClosed = false;
};

class WholeRunTest : public testsupport::SessionTest {
protected:
  void SetUp() override
  {
    SessionTest::SetUp();
    fs::copy(NVX_DEMO_DRIVE, root(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // Installed as SETUP installs them: the program and its library side by side. Copies, so that the
    // files lie in the drive and this run gets a library of its own.
    fs::copy_file(NVX_PROGRAM_FILE, hostPath(kProgramFile), fs::copy_options::overwrite_existing);
    fs::copy_file(NVX_LIBRARY_FILE, hostPath(kLibraryFile), fs::copy_options::overwrite_existing);
  }

  void TearDown() override
  {
    for (HINSTANCE library : m_libraries) FreeLibrary(library);
    SessionTest::TearDown();
  }

  // Starts the program as Program Manager does, then waits as every idle program does, in a message loop,
  // while the program runs and the person works, until nothing more can happen: the playback has handed
  // out its last step and no program has anything left to do.
  void runProgram(const std::string& commandLine, const std::string& programFile = kProgramFile)
  {
    const std::string line = commandLine.empty() ? programFile : programFile + " " + commandLine;
    const UINT started = WinExec(line.c_str(), SW_SHOWNORMAL);
    ASSERT_GE(started, 32u) << line;
    testsupport::RunUntilIdle();
    // The program has ended: its window "Set Video Mode" is gone.
    EXPECT_FALSE(plat::screen::FindWindow(kMainCaption).has_value())
        << "the program still waits for input\n" << plat::screen::Describe();
  }

  // The library as another program (SETUP, Control Panel) loads it: its file in the drive.
  HINSTANCE loadLibrary()
  {
    const HINSTANCE library = LoadLibrary(kLibraryFile);
    if (reinterpret_cast<uintptr_t>(library) >= 32) m_libraries.push_back(library);
    return library;
  }

  LockFn lockFunction()
  {
    const HINSTANCE library = loadLibrary();
    if (reinterpret_cast<uintptr_t>(library) < 32) return nullptr;
    return reinterpret_cast<LockFn>(GetProcAddress(library, "LOCKVIDSELBUSY"));
  }

  static std::string Norvo(const char* key)
  {
    char value[256] = {};
    GetPrivateProfileString("Norvo", key, "~", value, sizeof value, kSystemIni);
    return value;
  }

  std::vector<HINSTANCE> m_libraries;
};

// ---- The runs of the selection, one per row ----------------------------------------------------------------

// How the drive differs from the demo drive before the run.
enum class Prepared {
  AsInstalled,
  SetupHoldsTheLock,   // SETUP has loaded the library and holds the busy lock with its own id
  OwnInfAsOem3,        // a copy of the system's OEM0.INF as OEM3.INF
  NoOemInf,            // no OEMn.INF in the system directory
  NoInstalledDriver,   // no display driver in the system directory
  CatalogueError,      // a refresh rate of 300 Hz in [RefreshRates]
};

// What [Norvo] holds after a run that wrote a mode.
struct Written {
  const char* displayIndex;
  const char* refreshKey;
  const char* refreshValue;
  const char* frequency;
  const char* displayInf;
};

struct RunCase {
  const char* name;
  Prepared prepared;
  const char* commandLine;
  const char* script;            // the person's steps; the dialog's caption is written $DIALOG, the
                                 // preview question's $PREVIEW
  std::vector<Box> boxes;        // every box shown, in order
  std::vector<Notice> notices;   // every notice to the program's window, in order
  int minimized;                 // times the run window became an icon
  std::optional<Written> written;   // none: system.ini is left exactly as it was
};

void PrintTo(const RunCase& run, std::ostream* out) { *out << run.name; }

std::string Expand(std::string script)
{
  const std::pair<std::string, std::string> marks[] = {{"$DIALOG", kDialog}, {"$PREVIEW", kPreviewCaption}};
  for (const auto& [mark, caption] : marks) {
    for (auto at = script.find(mark); at != std::string::npos; at = script.find(mark, at))
      script.replace(at, mark.size(), "\"" + caption + "\"");
  }
  return script;
}

const std::vector<Notice> kWroteAMode{Sent(162, 1), Sent(162, 0), Sent(159, -10), Posted(159, 1)};

const RunCase kRuns[] = {
    {"ModeRateConfirmedAndRestartDeclined", Prepared::AsInstalled, "",
     // The second row (640x480, 256 colours), its refresh rates shown, the third rate (75 Hz), OK.
     "expect window $DIALOG\n"
     "key DOWN\n"
     "click $DIALOG #166\n"
     "expect selection $DIALOG #107 1\n"
     "click $DIALOG #107 row 2\n"
     "click $DIALOG OK\n"
     "expect window $PREVIEW\n"
     "alt C\n"
     "key N\n",
     {Question(kLibraryFile, kRestart)},
     kWroteAMode, 0, Written{"2", "refresh640", "75", "2", "OEM0.INF"}},
    {"Cancel", Prepared::AsInstalled, "",
     "expect window $DIALOG\n"
     "key ESC\n"
     "key ENTER\n",
     {Stop(kLibraryFile, kCancelled)}, {Sent(159, -10), Posted(159, 1040)}, 0, std::nullopt},
    {"ExitFromTheMenu", Prepared::AsInstalled, "",
     "expect window $DIALOG\n"
     "menu \"Video Select\" Exit\n",
     {}, {Sent(159, -10), Posted(159, 0)}, 0, std::nullopt},
    {"MinimizedRunRestoredCancelledAndRestoredAgain", Prepared::AsInstalled, "/m",
     // The icon restored opens the selection; Cancel turns the run back into the icon without a word to
     // the program; restored again, the second row is confirmed without a rate.
     "expect nowindow $DIALOG\n"
     "dblclick \"Video Select\"\n"
     "expect window $DIALOG\n"
     "key ESC\n"
     "expect nowindow $DIALOG\n"
     "dblclick \"Video Select\"\n"
     "expect window $DIALOG\n"
     "key DOWN\n"
     "key ENTER\n"
     "expect window $PREVIEW\n"
     "alt C\n"
     "key N\n",
     {Question(kLibraryFile, kRestart)}, kWroteAMode, 2,
     Written{"2", "refresh640", "72", "1", "OEM0.INF"}},
    {"InfGivenWithSlashF", Prepared::OwnInfAsOem3, "/fOEM3.INF",
     // The row of the mode Windows runs in is preselected; the next one, confirmed, is written from the
     // INF that the run used.
     "expect window $DIALOG\n"
     "expect selection $DIALOG #106 0\n"
     "key DOWN\n"
     "key ENTER\n"
     "expect window $PREVIEW\n"
     "alt C\n"
     "key N\n",
     {Question(kLibraryFile, kRestart)}, kWroteAMode, 0,
     Written{"2", "refresh640", "72", "1", "OEM3.INF"}},
    {"CurrentModeConfirmed", Prepared::AsInstalled, "",
     // The mode Windows runs in, confirmed again: nothing is written but the row put to confirmation.
     "expect window $DIALOG\n"
     "key ENTER\n"
     "expect window $PREVIEW\n"
     "alt C\n",
     {}, {Sent(159, -10), Posted(159, 0)}, 0,
     Written{"1", "refresh640", "72", "1", "OEM0.INF"}},
    {"IllegalSwitch", Prepared::AsInstalled, "/x", "key ENTER\nkey ENTER\n",
     // The library shows the line it refused; the program shows the result it was told, without the line.
     {Stop(kLibraryFile, "Illegal command line: {/x}"), Stop(kLibraryFile, "Illegal command line: {}")},
     {Posted(159, 1035)}, 0, std::nullopt},
    {"SetupHoldsTheBusyLock", Prepared::SetupHoldsTheLock, "", "key ENTER\n",
     {Stop(kProgramFile, kSetupRunning)}, {}, 0, std::nullopt},
    {"NoOemInf", Prepared::NoOemInf, "", "key ENTER\n", {Stop(kLibraryFile, kNotInstalled)},
     {Sent(159, -10), Posted(159, 0)}, 0, std::nullopt},
    {"NoInstalledDriver", Prepared::NoInstalledDriver, "", "key ENTER\n", {Stop(kLibraryFile, kNotInstalled)},
     {Sent(159, -10), Posted(159, 1042)}, 0, std::nullopt},
    {"CatalogueError", Prepared::CatalogueError, "", "key ENTER\n", {Stop(kLibraryFile, kCancelled)},
     {Sent(159, -10), Posted(159, 1040)}, 0, std::nullopt},
};

class SelectionRun : public WholeRunTest, public ::testing::WithParamInterface<RunCase> {
protected:
  void prepare(Prepared prepared)
  {
    const fs::path system = hostPath("C:\\WINDOWS\\SYSTEM");
    switch (prepared) {
    case Prepared::AsInstalled:
      break;
    case Prepared::SetupHoldsTheLock: {
      const LockFn lock = lockFunction();
      ASSERT_NE(lock, nullptr);
      ASSERT_EQ(lock(9, 1), 1);
      break;
    }
    case Prepared::OwnInfAsOem3:
      fs::copy_file(system / "OEM0.INF", system / "OEM3.INF");
      break;
    case Prepared::NoOemInf:
      for (const auto& entry : fs::directory_iterator(system)) {
        if (entry.path().filename().string().starts_with("OEM") && entry.path().extension() == ".INF") {
          fs::remove(entry.path());
        }
      }
      break;
    case Prepared::NoInstalledDriver:
      for (const auto& entry : fs::directory_iterator(system)) {
        if (entry.path().extension() == ".DRV") fs::remove(entry.path());
      }
      break;
    case Prepared::CatalogueError: {
      std::string inf = readFile("C:\\WINDOWS\\SYSTEM\\OEM0.INF");
      const auto at = inf.find("640, 0, 60, 72, 75");
      ASSERT_NE(at, std::string::npos);
      inf.replace(at, 18, "640, 0, 60, 300, 75");
      writeFile("C:\\WINDOWS\\SYSTEM\\OEM0.INF", inf);
      break;
    }
    }
  }
};

TEST_P(SelectionRun, EndsAsThePersonChose)
{
  const RunCase& run = GetParam();
  // The library stays loaded past the program's end, as when Control Panel holds it, so what the program
  // left in its shared data (the busy lock) can be read afterwards.
  ASSERT_NE(lockFunction(), nullptr);
  ASSERT_NO_FATAL_FAILURE(prepare(run.prepared));
  const std::string systemIniBefore = readFile(kSystemIni);

  Witness witness;
  plat::Playback play;
  play.Script(Expand(run.script));
  ASSERT_NO_FATAL_FAILURE(runProgram(run.commandLine));

  EXPECT_TRUE(play.Finished()) << play.LastStep();
  EXPECT_TRUE(witness.programClosed()) << "the program did not end by itself";
  EXPECT_EQ(witness.boxes(), run.boxes) << Describe(witness.boxes());
  EXPECT_EQ(witness.notices(), run.notices) << Describe(witness.notices());
  EXPECT_EQ(witness.minimized(), run.minimized);

  if (run.written) {
    EXPECT_EQ(Norvo("DisplayIndex"), run.written->displayIndex);
    EXPECT_EQ(Norvo(run.written->refreshKey), run.written->refreshValue);
    EXPECT_EQ(Norvo("frequency"), run.written->frequency);
    EXPECT_EQ(Norvo("DisplayInf"), run.written->displayInf);
  } else {
    EXPECT_EQ(readFile(kSystemIni), systemIniBefore) << "system.ini was changed";
  }

  // The program let go of its hold on the busy lock as it ended; SETUP's hold is still there.
  const LockFn lock = lockFunction();
  ASSERT_NE(lock, nullptr);
  if (run.prepared == Prepared::SetupHoldsTheLock) {
    EXPECT_EQ(lock(9, 1), 2);
  } else {
    EXPECT_EQ(lock(9, 1), 1) << "the program still holds the busy lock";
  }
}

INSTANTIATE_TEST_SUITE_P(FromTheDemoDrive, SelectionRun, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<RunCase>& param) { return std::string(param.param.name); });

// ---- The library the program runs on ----------------------------------------------------------------------

TEST_F(WholeRunTest, ProgramRunsOnTheLibraryFileOfItsDrive)
{
  Witness witness;
  plat::Playback play;
  std::string fileName;
  int16_t setupGotTheLock = -1;
  play.Script(Expand("expect window $DIALOG\n"));
  play.Then([&] {
    // While the run is open, SETUP loads the library file of the drive: it is the library the program runs
    // on, known by that file, and not started again: the program's hold on the lock is still there.
    const HINSTANCE library = loadLibrary();
    char name[256] = {};
    GetModuleFileName(library, name, sizeof name);
    fileName = name;
    if (const auto lock = reinterpret_cast<LockFn>(GetProcAddress(library, "LOCKVIDSELBUSY"))) {
      setupGotTheLock = lock(9, 1);
    }
  });
  play.Script("menu \"Video Select\" Exit\n");
  ASSERT_NO_FATAL_FAILURE(runProgram(""));

  EXPECT_TRUE(play.Finished()) << play.LastStep();
  EXPECT_TRUE(witness.programClosed());
  EXPECT_EQ(fileName, kLibraryFile);
  EXPECT_EQ(setupGotTheLock, 0) << "SETUP must not get the lock while the program holds it";
  EXPECT_EQ(witness.notices(), (std::vector<Notice>{Sent(159, -10), Posted(159, 0)})) << Describe(witness.notices());
}

TEST_F(WholeRunTest, LibraryMessageWithoutCaptionNamesTheLibraryFile)
{
  // Installed somewhere else, the library's boxes name that file.
  fs::create_directories(hostPath("C:\\UTIL"));
  fs::copy_file(hostPath(kProgramFile), root() / "UTIL" / "NVXMODE.EXE");
  fs::copy_file(hostPath(kLibraryFile), root() / "UTIL" / "NVXMODED.DLL");
  Witness witness;
  plat::Playback play;
  play.Script("key ENTER\nkey ENTER\n");
  ASSERT_NO_FATAL_FAILURE(runProgram("/x", "C:\\UTIL\\NVXMODE.EXE"));
  EXPECT_TRUE(play.Finished()) << play.LastStep();
  EXPECT_TRUE(witness.programClosed());
  ASSERT_EQ(witness.boxes().size(), 2u) << Describe(witness.boxes());
  EXPECT_EQ(witness.boxes()[0], Stop("C:\\UTIL\\NVXMODED.DLL", "Illegal command line: {/x}"));
  EXPECT_EQ(witness.boxes()[1], Stop("C:\\UTIL\\NVXMODED.DLL", "Illegal command line: {}"));
}

}  // namespace
