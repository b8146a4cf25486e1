// A whole run under `win`, the platform's WIN.COM, on a copy of the demo drive with the utility installed:
// a mode of another resolution is chosen, confirmed and written, and the restart question is answered.
// After Yes, ExitWindows ends the session and `win` boots again in the mode SYSTEM.INI names; the boot
// shell records what GetSystemMetrics and GetDeviceCaps report on every boot.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "select/apply_fixture.h"
#include "support/session_fixture.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr char kDialog[] = "Change Video Mode from: NVR-24 640x480 16 colors (Small fonts)";

// Runs win with an argument vector (no shell), its error output into `errors`; the exit status, or -1 when
// it did not end normally within two minutes.
int RunWin(std::vector<std::string> args, const fs::path& errors)
{
  std::string program = NVX_WIN;
  std::vector<char*> argv{program.data()};
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, NVX_WIN, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Profile(const fs::path& ini, const std::string& section, const std::string& key)
{
  const applytest::Sections sections = applytest::SplitSections(applytest::ReadBytes(ini));
  for (const auto& [name, lines] : sections) {
    if (strcasecmp(name.c_str(), section.c_str()) != 0) continue;
    for (const std::string& line : lines) {
      const bool sameKey = line.size() > key.size() && line[key.size()] == '=' &&
                           strncasecmp(line.c_str(), key.c_str(), key.size()) == 0;
      if (sameKey) return line.substr(key.size() + 1);
    }
  }
  return "";
}

struct RestartCase {
  const char* what;
  int row;                   // row of the mode list
  char answer;               // to the restart question
  const char* description;   // [boot.description] display.drv written
  const char* driver;        // [boot] display.drv written
  const char* boots;         // BOOTS.TXT: width height bits planes dpi of each boot; after a restart,
                             // whether the utility, started again, opened its run window
};

constexpr RestartCase kCases[] = {
    {"800x600 256 colours, restarted", 3, 'Y', "NVR-24 800x600 256 colors (Small fonts)", "NVX8.DRV",
     "640 480 1 4 96\n800 600 8 1 96\nrun window\n"},
    {"1024x768 256 colours large fonts, restarted", 6, 'Y', "NVR-24 1024x768 256 colors (Large fonts)", "NVX8.DRV",
     "640 480 1 4 96\n1024 768 8 1 120\nrun window\n"},
    {"1024x768 written, restart declined", 6, 'N', "NVR-24 1024x768 256 colors (Large fonts)", "NVX8.DRV",
     "640 480 1 4 96\n"},
};

class ApplyRestartTest : public ::testing::Test {
protected:
  // A fresh copy of the demo drive with the utility in C:\NORVO and the boot shell in C:\NVX.
  void install(const fs::path& drive)
  {
    fs::copy(NVX_DEMO_DRIVE, drive, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::create_directories(drive / "NVX");
    fs::copy_file(NVX_NVXMODE, drive / "NORVO" / "NVXMODE.EXE", fs::copy_options::overwrite_existing);
    fs::copy_file(NVX_NVXMODED, drive / "NORVO" / "NVXMODED.DLL", fs::copy_options::overwrite_existing);
    fs::copy_file(NVX_BOOT_SHELL, drive / "NVX" / "BOOTSH.EXE", fs::copy_options::overwrite_existing);
  }

  testsupport::TempDrive m_work;   // the script and win's error output, outside the drive
};

TEST_F(ApplyRestartTest, AfterYesTheRestartedSessionRunsInTheNewMode)
{
  for (const RestartCase& c : kCases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDrive drive;
    install(drive.root());
    const std::string oldWinCom = applytest::ReadBytes(drive.root() / "WINDOWS" / "WIN.COM");

    const fs::path script = m_work.root() / "play.txt";
    std::ofstream(script) << "expect window \"Video Select\"\n"
                          << "click \"" << kDialog << "\" #106 row " << c.row << "\n"
                          << "click \"" << kDialog << "\" OK\n"
                          << "expect window \"Preview or Confirm your choice\"\n"
                          << "alt C\n"
                          // The owner window shows itself only for the restart question.
                          << "expect window \"Set Video Mode\"\n"
                          << "key " << c.answer << "\n";
    const fs::path errors = m_work.root() / "errors.txt";
    ASSERT_EQ(RunWin({"--headless", "--drive", "C=" + drive.root().string(), "--script", script.string(),
                      "C:\\NVX\\BOOTSH.EXE", "C:\\NORVO\\NVXMODE.EXE"},
                     errors),
              0)
        << applytest::ReadBytes(errors);

    EXPECT_EQ(applytest::ReadBytes(drive.root() / "BOOTS.TXT"), c.boots);
    const fs::path systemIni = drive.root() / "WINDOWS" / "SYSTEM.INI";
    EXPECT_EQ(Profile(systemIni, "boot", "display.drv"), c.driver);
    EXPECT_EQ(Profile(systemIni, "boot.description", "display.drv"), c.description);
    const fs::path system = drive.root() / "WINDOWS" / "SYSTEM";
    const std::string newWinCom = applytest::ReadBytes(system / "WIN.CNF") +
                                  applytest::ReadBytes(system / "NVXLGO8.LGO") +
                                  applytest::ReadBytes(system / "NVXLGO8.RLE");
    EXPECT_EQ(applytest::ReadBytes(drive.root() / "WINDOWS" / "WIN.COM"), newWinCom);
    EXPECT_NE(newWinCom, oldWinCom);
  }
}

}  // namespace
