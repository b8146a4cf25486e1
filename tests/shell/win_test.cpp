// The `win` launcher run as a child process on a temporary drive: scripts, snapshots and restarting.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plat/display.h"
#include "support/session_fixture.h"

namespace fs = std::filesystem;

namespace {

// Runs win with the arguments (no shell) and returns its exit status; stderr goes to `errors`.
int RunWin(const std::vector<std::string>& args, const fs::path& errors)
{
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    std::string program = NVX_WIN;
    argv.push_back(program.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    if (!freopen(errors.c_str(), "w", stderr))
      _exit(126);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    execv(NVX_WIN, argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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
    fs::create_directories(m_drive.root() / "NVX");
    fs::copy_file(NVX_SHELL_PROGRAM, m_drive.root() / "NVX" / "SHELLTST.EXE");
    std::ofstream(m_drive.root() / "WINDOWS" / "SYSTEM.INI")
        << "[boot]\r\nshell=progman.exe\r\n[boot.description]\r\ndisplay.drv=Test 640x480 16 colors\r\naspect=100,96,96\r\n";
  }
  fs::path root() const { return m_drive.root(); }
  std::string drive() const { return "C=" + m_drive.root().string(); }

  testsupport::TempDrive m_drive;
};

TEST_F(Win, WithoutADisplayItSaysHowToRunHeadless)
{
  const fs::path errors = root() / "errors.txt";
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
  ASSERT_EQ(RunWin({"--drive", drive(), "--headless", "--script", script.string(), "--snapshots", shots.string(),
                    "C:\\NVX\\SHELLTST.EXE", "window"},
                   errors),
            0)
      << Read(errors);
  const auto screen = plat::display::ReadPng(shots / "screen.png");
  ASSERT_TRUE(screen);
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
  EXPECT_NE(RunWin({"--drive", drive(), "--headless", "--script", script.string(), "C:\\NVX\\SHELLTST.EXE",
                    "window"},
                   errors),
            0);
}

TEST_F(Win, MissingProgramIsReported)
{
  const fs::path errors = root() / "errors.txt";
  EXPECT_EQ(RunWin({"--drive", drive(), "--headless", "C:\\NVX\\NOPROG.EXE"}, errors), 1);
  EXPECT_NE(Read(errors).find("error 2"), std::string::npos) << Read(errors);
}

TEST_F(Win, RestartBootsInTheModeSystemIniNames)
{
  const fs::path errors = root() / "errors.txt";
  ASSERT_EQ(RunWin({"--drive", drive(), "--headless", "C:\\NVX\\SHELLTST.EXE", "restart"}, errors), 0) << Read(errors);
  EXPECT_EQ(Read(root() / "METRICS.TXT"), "800 600 8");
}

}  // namespace
