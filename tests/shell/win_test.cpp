// The `win` launcher run as a child process on a temporary drive: scripts, snapshots and restarting.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "plat/display.h"
#include "support/session_fixture.h"

namespace fs = std::filesystem;

namespace {

// Runs win with the arguments (no shell) and returns its exit status; stderr goes to `errors`.
int RunWin(const std::vector<std::string>& args, const fs::path& errors)
{
  // The argument vector is built in the child after fork, so the parent never holds pointers into
  // these strings; argv[0] is the launcher's own path.
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    std::string program = NVX_WIN;
    argv.push_back(program.data());
    // execv takes non-const char pointers, so the const arguments are copied into strings the
    // child owns, which stay alive until execv replaces the process.
    std::vector<std::string> copy = args;
    for (std::string& a : copy)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    // stderr is reopened onto the errors file before exec so that everything win writes there can
    // be read back by the test; if the file cannot be opened the child ends with 126.
    if (!freopen(errors.c_str(), "w", stderr))
      _exit(126);
    // Both display variables are removed, so win finds no display unless --headless is passed;
    // WithoutADisplayItSaysHowToRunHeadless depends on this.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    execv(NVX_WIN, argv.data());
    // Reached only when execv fails; the test then sees 127 as the exit status.
    _exit(127);
  }
  int status = 0;
  // A child ended by a signal gives -1, which matches none of the statuses these tests expect.
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Returns the whole file as bytes; a file that is not there gives an empty string, because a
// failed stream inserts nothing.
std::string Read(const fs::path& file)
{
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class Win : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Each test gets the test program as C:\NVX\SHELLTST.EXE and a SYSTEM.INI naming a 640x480
    // 16-colour display, the mode the snapshot test expects and the restart test changes.
    fs::create_directories(m_drive.root() / "NVX");
    fs::copy_file(NVX_SHELL_PROGRAM, m_drive.root() / "NVX" / "SHELLTST.EXE");
    std::ofstream(m_drive.root() / "WINDOWS" / "SYSTEM.INI")
        << "[boot]\r\nshell=progman.exe\r\n[boot.description]\r\ndisplay.drv=Test 640x480 16 colors\r\naspect=100,96,96\r\n";
  }
  fs::path root() const { return m_drive.root(); }
  // The --drive value maps drive C: to this test's temporary directory, as C=<root>.
  std::string drive() const { return "C=" + m_drive.root().string(); }

  testsupport::TempDrive m_drive;
};

TEST_F(Win, WithoutADisplayItSaysHowToRunHeadless)
{
  const fs::path errors = root() / "errors.txt";
  // With no display and no --headless, win exits with status 2 and names the option that would
  // have let it run.
  EXPECT_EQ(RunWin({"--drive", drive(), "C:\\NVX\\SHELLTST.EXE", "window"}, errors), 2);
  EXPECT_NE(Read(errors).find("--headless"), std::string::npos) << Read(errors);
}

TEST_F(Win, HeadlessScriptDrivesTheProgramAndWritesSnapshots)
{
  const fs::path script = root() / "play.txt";
  std::ofstream(script) << "expect window \"Shell Test\"\nsnapshot screen.png\nsnapshot window.png \"Shell Test\"\n"
                           "key ESCAPE\n";
  const fs::path shots = root() / "shots";
  const fs::path errors = root() / "errors.txt";
  // The script checks for the window, snapshots the screen and the window by caption, then presses
  // Escape, which ends the program so win returns 0.
  ASSERT_EQ(RunWin({"--drive", drive(), "--headless", "--script", script.string(), "--snapshots", shots.string(),
                    "C:\\NVX\\SHELLTST.EXE", "window"},
                   errors),
            0)
      << Read(errors);
  const auto screen = plat::display::ReadPng(shots / "screen.png");
  ASSERT_TRUE(screen);
  // The screen snapshot has the size of the 640x480 mode in SYSTEM.INI; the window snapshot has
  // the 300x200 the program gives CreateWindow.
  EXPECT_EQ(screen->width, 640);
  EXPECT_EQ(screen->height, 480);
  const auto window = plat::display::ReadPng(shots / "window.png");
  ASSERT_TRUE(window);
  EXPECT_EQ(window->width, 300);
  EXPECT_EQ(window->height, 200);
}

TEST_F(Win, AScriptThatNamesAMissingWindowFails)
{
  const fs::path script = root() / "play.txt";
  std::ofstream(script) << "expect window \"No Such Window\"\n";
  const fs::path errors = root() / "errors.txt";
  // Only a nonzero status is checked for an expect naming a caption no window has.
  EXPECT_NE(RunWin({"--drive", drive(), "--headless", "--script", script.string(), "C:\\NVX\\SHELLTST.EXE",
                    "window"},
                   errors),
            0);
}

// How a run ends: a script whose programs still wait for input after its last step, or a headless run
// without a script whose program waits for input, leaves them waiting for what can never come: status 1.
struct RunEnd {
  const char* name;
  const char* script;   // null: no script
  const char* tail;     // the test program's command tail
  int status;
  const char* says;     // a part of what win writes to stderr ("" for nothing in particular)
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const RunEnd& c, std::ostream* out) { *out << c.name; }

// Each case pairs a script, or none, with a command tail of the test program; status 0 also
// requires stderr to stay empty.
const RunEnd kRunEnds[] = {
    {"ScriptEndsTheProgram", "expect window \"Shell Test\"\nkey ESCAPE\n", "window", 0, ""},
    {"EmptyScriptLeavesTheProgramWaiting", "", "window", 1, "could never come"},
    {"ScriptEndsWhileTheProgramWaits", "key DOWN\nsnapshot after.png\n", "window", 1, "play.txt:2: snapshot after.png"},
    {"ScriptEndsAndATimerEndsTheProgram", "expect window \"Shell Test\"\n", "timer", 0, ""},
    {"HeadlessWithoutScriptTheProgramWaits", nullptr, "window", 1, "without a script"},
    {"HeadlessWithoutScriptATimerEndsTheProgram", nullptr, "timer", 0, ""},
    {"HeadlessWithoutScriptTheProgramEndsAtOnce", nullptr, "quit", 0, ""},
    // The script is played into the first boot only: a restarted Windows has had all its input.
    {"AfterTheScriptTheRestartedProgramWaits", "", "restartwait", 0, ""},
    {"HeadlessWithoutScriptTheRestartedProgramWaits", nullptr, "restartwait", 1, "without a script"},
};

class RunEnds : public Win, public ::testing::WithParamInterface<RunEnd> {};

TEST_P(RunEnds, StatusSaysWhetherTheProgramsWereLeftWaiting)
{
  const RunEnd& c = GetParam();
  // The script and the snapshot directory are added only when the case has a script; a null script
  // runs headless with neither.
  std::vector<std::string> args{"--drive", drive(), "--headless"};
  if (c.script) {
    const fs::path script = root() / "play.txt";
    std::ofstream(script) << c.script;
    args.insert(args.end(), {"--script", script.string(), "--snapshots", (root() / "shots").string()});
  }
  args.insert(args.end(), {"C:\\NVX\\SHELLTST.EXE", c.tail});
  const fs::path errors = root() / "errors.txt";
  EXPECT_EQ(RunWin(args, errors), c.status) << Read(errors);
  // An empty `says` passes for any output, since find("") returns 0.
  EXPECT_NE(Read(errors).find(c.says), std::string::npos) << Read(errors);
  if (c.status == 0) {
    EXPECT_EQ(Read(errors), "");
  }
}

// The last argument names each instance after its case, so names must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Headless, RunEnds, ::testing::ValuesIn(kRunEnds),
                         [](const ::testing::TestParamInfo<RunEnd>& param) { return std::string(param.param.name); });

// What cannot start is said in words.
struct StartError {
  const char* name;
  const char* drive;     // "FILE": drive C: is a file; "MISSING": a directory that does not exist; else the drive
  const char* program;
  int status;
  const char* says;
};

void PrintTo(const StartError& c, std::ostream* out) { *out << c.name; }

// Faults of the program itself exit with 1 and name its DOS path; faults of the drive mapping exit
// with 2.
const StartError kStartErrors[] = {
    {"MissingProgram", "", "C:\\NVX\\NOPROG.EXE", 1, "cannot start C:\\NVX\\NOPROG.EXE: file not found"},
    {"MissingDirectory", "", "C:\\NODIR\\SHELLTST.EXE", 1, "cannot start C:\\NODIR\\SHELLTST.EXE: path not found"},
    {"NotAProgram", "", "C:\\WINDOWS\\SYSTEM.INI", 1, "cannot start C:\\WINDOWS\\SYSTEM.INI: not a program"},
    {"DriveIsAFile", "FILE", "C:\\NVX\\SHELLTST.EXE", 2, "is not a directory"},
    {"DriveIsMissing", "MISSING", "C:\\NVX\\SHELLTST.EXE", 2, "does not exist"},
};

class StartErrors : public Win, public ::testing::WithParamInterface<StartError> {};

TEST_P(StartErrors, AreSaidInWords)
{
  const StartError& c = GetParam();
  std::string mapped = drive();
  // FILE maps C: onto the SYSTEM.INI file SetUp wrote; MISSING maps it to GONE, which nothing
  // creates.
  if (std::string_view(c.drive) == "FILE") mapped = "C=" + (root() / "WINDOWS" / "SYSTEM.INI").string();
  if (std::string_view(c.drive) == "MISSING") mapped = "C=" + (root() / "GONE").string();
  const fs::path errors = root() / "errors.txt";
  EXPECT_EQ(RunWin({"--drive", mapped, "--headless", c.program}, errors), c.status) << Read(errors);
  EXPECT_NE(Read(errors).find(c.says), std::string::npos) << Read(errors);
}

INSTANTIATE_TEST_SUITE_P(Win, StartErrors, ::testing::ValuesIn(kStartErrors),
                         [](const ::testing::TestParamInfo<StartError>& param) { return std::string(param.param.name); });

TEST_F(Win, RestartBootsInTheModeSystemIniNames)
{
  const fs::path errors = root() / "errors.txt";
  // The first run rewrites SYSTEM.INI for 800x600 with 256 colours and restarts Windows; the run
  // after the restart writes width, height and bits per pixel, so "800 600 8" shows win booted
  // into the new mode.
  ASSERT_EQ(RunWin({"--drive", drive(), "--headless", "C:\\NVX\\SHELLTST.EXE", "restart"}, errors), 0) << Read(errors);
  EXPECT_EQ(Read(root() / "METRICS.TXT"), "800 600 8");
}

}  // namespace
