// Test support of whole runs under `win`: the platform's `win` started as a child process (an argument
// vector, no shell) on a drive, optionally with the platform's kill point at its Nth file change, as if the
// power went there; and values read from an INI text.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "select/apply_fixture.h"

extern char** environ;

namespace wintest {

namespace fs = std::filesystem;

// As the platform's file layer names them (platform/kernel/file.h).
inline constexpr char kKillVariable[] = "NVX_KILL_AT_FILE_CHANGE";
inline constexpr int kKilledStatus = 86;

struct WinRun {
  pid_t pid = -1;
  int status = -1;   // the exit status, or -1 when the run did not end by itself within two minutes
};

// Runs win with an argument vector (no shell) and, when `killAt` is not 0, the kill point in its environment.
inline WinRun RunWin(const std::vector<std::string>& args, unsigned killAt, const fs::path& errors)
{
  std::string program = NVX_WIN;
  std::vector<std::string> words = args;
  std::vector<char*> argv{program.data()};
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables;
  for (char** e = environ; *e; ++e)
    if (std::string_view(*e).substr(0, sizeof kKillVariable) != std::string(kKillVariable) + "=")
      variables.emplace_back(*e);
  if (killAt) variables.push_back(std::string(kKillVariable) + "=" + std::to_string(killAt));
  std::vector<char*> envp;
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  WinRun run;
  const int spawned = posix_spawn(&run.pid, NVX_WIN, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return run;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (waitpid(run.pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(run.pid, SIGKILL);
      waitpid(run.pid, &status, 0);
      return run;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

inline std::string ProfileValue(const std::string& text, const std::string& section, const std::string& key)
{
  for (const auto& [name, lines] : applytest::SplitSections(text)) {
    if (strcasecmp(name.c_str(), section.c_str()) != 0) continue;
    for (const std::string& line : lines)
      if (line.size() > key.size() && line[key.size()] == '=' &&
          strncasecmp(line.c_str(), key.c_str(), key.size()) == 0)
        return line.substr(key.size() + 1);
  }
  return "";
}

// A fresh copy of the demo drive at `drive` with the utility (NVXMODE.EXE, NVXMODED.DLL) in C:\NORVO.
inline void InstallUtility(const fs::path& drive)
{
  fs::remove_all(drive);
  fs::copy(NVX_DEMO_DRIVE, drive, fs::copy_options::recursive);
  fs::copy_file(NVX_NVXMODE, drive / "NORVO" / "NVXMODE.EXE");
  fs::copy_file(NVX_NVXMODED, drive / "NORVO" / "NVXMODED.DLL");
}

// Runs C:\NORVO\NVXMODE.EXE headless under win on `drive` with a playback script; win's error output goes
// to `errors`, and `killAt` ends it at that file change.
inline WinRun RunUtility(const fs::path& drive, const fs::path& script, unsigned killAt, const fs::path& errors)
{
  return RunWin(
      {"--headless", "--drive", "C=" + drive.string(), "--script", script.string(), "C:\\NORVO\\NVXMODE.EXE"},
      killAt, errors);
}

}  // namespace wintest
