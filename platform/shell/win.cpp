// win: starts a session of the platform, like WIN.COM, and runs a program in it.
//
//   win [--drive C=DIR]... [--headless] [--script FILE] [--snapshots DIR] [--version 3.0] [PROGRAM [ARGS]]
//
// See README.md beside this file.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "boot.h"
#include "plat/display.h"
#include "plat/input.h"
#include "plat/playback.h"
#include "plat/session.h"
#include "plat/tasks.h"
#include "win16/kernel.h"

namespace fs = std::filesystem;

namespace {

constexpr uint16_t kRestartWindows = 0x42;   // EW_RESTARTWINDOWS

struct Options {
  std::vector<plat::DriveSettings> drives;
  bool headless = false;
  std::optional<fs::path> script;
  std::optional<fs::path> snapshots;
  uint16_t version = 0x0A03;
  std::string command;   // PROGRAM [ARGS] as one WinExec command line
};

void Usage(std::ostream& out)
{
  out << "usage: win [--drive C=DIR]... [--headless] [--script FILE] [--snapshots DIR] [--version 3.0|3.1]\n"
         "           [PROGRAM [ARGS...]]\n"
         "  --drive C=DIR    maps drive C: (or another letter) onto the host directory DIR (C: is required)\n"
         "  --headless       runs without a window; the screen exists only in memory and in snapshots\n"
         "  --script FILE    plays the input steps of FILE (see platform/user/PLAYBACK.md) into the programs\n"
         "  --snapshots DIR  directory where the script's snapshot steps write their PNG files\n"
         "  --version V      the Windows version the session reports: 3.0 or 3.1 (default)\n"
         "  PROGRAM [ARGS]   the DOS path of the program to start and its command tail (default: [boot] shell\n"
         "                   of SYSTEM.INI)\n";
}

std::optional<Options> Parse(int argc, char** argv)
{
  Options o;
  int i = 1;
  auto value = [&](const char* option) -> std::optional<std::string> {
    if (i + 1 >= argc) {
      std::cerr << "win: " << option << " needs a value\n";
      return std::nullopt;
    }
    return std::string(argv[++i]);
  };
  for (; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      Usage(std::cout);
      std::exit(0);
    } else if (arg == "--headless") {
      o.headless = true;
    } else if (arg == "--drive") {
      auto v = value("--drive");
      if (!v)
        return std::nullopt;
      if (v->size() < 3 || (*v)[1] != '=') {
        std::cerr << "win: --drive takes LETTER=DIR, for example C=demo/C\n";
        return std::nullopt;
      }
      o.drives.push_back(plat::DriveSettings{(*v)[0], fs::absolute(v->substr(2)), std::nullopt});
    } else if (arg == "--script") {
      auto v = value("--script");
      if (!v)
        return std::nullopt;
      o.script = fs::absolute(*v);
    } else if (arg == "--snapshots") {
      auto v = value("--snapshots");
      if (!v)
        return std::nullopt;
      o.snapshots = fs::absolute(*v);
    } else if (arg == "--version") {
      auto v = value("--version");
      if (!v)
        return std::nullopt;
      if (*v == "3.0")
        o.version = 0x0003;
      else if (*v == "3.1" || *v == "3.10")
        o.version = 0x0A03;
      else {
        std::cerr << "win: --version takes 3.0 or 3.1\n";
        return std::nullopt;
      }
    } else if (arg.starts_with("--")) {
      std::cerr << "win: unknown option " << arg << "\n";
      return std::nullopt;
    } else {
      for (; i < argc; ++i) {
        if (!o.command.empty())
          o.command += ' ';
        o.command += argv[i];
      }
    }
  }
  if (std::ranges::none_of(o.drives, [](const plat::DriveSettings& d) { return (d.letter & ~0x20) == 'C'; })) {
    std::cerr << "win: no drive C: given; use --drive C=DIR (for example --drive C=build/default/demo/C)\n";
    return std::nullopt;
  }
  // A drive is a host directory: one that is missing, or a file, is named as such.
  for (const plat::DriveSettings& d : o.drives) {
    std::error_code ec;
    const fs::file_status status = fs::status(d.hostDir, ec);
    if (!fs::exists(status)) {
      std::cerr << "win: drive " << d.letter << ": " << d.hostDir.string() << " does not exist\n";
      return std::nullopt;
    }
    if (!fs::is_directory(status)) {
      std::cerr << "win: drive " << d.letter << ": " << d.hostDir.string() << " is not a directory\n";
      return std::nullopt;
    }
  }
  return o;
}

// What a WinExec error value means, in words.
std::string_view WinExecError(UINT code)
{
  switch (code) {
  case 0: return "out of memory";
  case 2: return "file not found";
  case 3: return "path not found";
  case 5: return "access denied";
  case 6: return "a library needs separate data for each task";
  case 8: return "not enough memory to start it";
  case 10: return "it needs another version of Windows";
  case 11: return "not a program this Windows can run (bad format)";
  case 12: return "an OS/2 program";
  case 13: return "a DOS 4.0 program";
  case 14: return "unknown kind of program";
  case 15: return "a program for an earlier Windows (real mode)";
  case 16: return "a second instance of this program cannot be started";
  case 19: return "a compressed program file";
  case 20: return "a library it needs is not valid or refused to start";
  case 21: return "it needs 32-bit extensions";
  default: return "it could not be started";
  }
}

// Tells whether the programs were left waiting for input that can never come. Its input source comes after
// the display's and the playback's, so it is asked only when the session is idle and neither delivered
// anything: once the input has ended (headless, with the script's steps all handed out or no script at all),
// that is the wait the platform ends by ending the program. A message dispatched from a queue afterwards (a
// timer that came due) shows that the programs went on after all.
class InputEndWatch {
public:
  // `watching`: the run is headless and this boot is one whose waiting programs count (see main).
  InputEndWatch(bool watching, const plat::Playback* playback) : m_watching(watching), m_playback(playback)
  {
    m_source = plat::AddInputSource([this](uint32_t) {
      if (m_watching && (!m_playback || m_playback->Finished()))
        m_waiting = true;
      return plat::SourceResult::Done;
    });
    m_spy = plat::AddMessageSpy([this](HWND, UINT, WPARAM, LPARAM, bool posted) {
      if (posted)
        m_waiting = false;
    });
  }
  ~InputEndWatch()
  {
    plat::RemoveMessageSpy(m_spy);
    plat::RemoveInputSource(m_source);
  }
  InputEndWatch(const InputEndWatch&) = delete;
  InputEndWatch& operator=(const InputEndWatch&) = delete;

  // True when the last thing the programs did was to wait for input after it had ended.
  bool leftWaiting() const { return m_waiting; }

private:
  bool m_watching;
  const plat::Playback* m_playback;
  std::atomic<bool> m_waiting = false;
  int m_source = 0;
  int m_spy = 0;
};

// The host file of the Windows directory's SYSTEM.INI, found without regard to case.
std::optional<fs::path> SystemIni(const Options& o)
{
  for (const plat::DriveSettings& d : o.drives) {
    if ((d.letter & ~0x20) != 'C')
      continue;
    std::error_code ec;
    for (const auto& dir : fs::directory_iterator(d.hostDir, ec)) {
      std::string name = dir.path().filename().string();
      for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (name != "WINDOWS")
        continue;
      for (const auto& file : fs::directory_iterator(dir.path(), ec)) {
        std::string f = file.path().filename().string();
        for (char& c : f)
          c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (f == "SYSTEM.INI")
          return file.path();
      }
    }
  }
  return std::nullopt;
}

// [boot] shell= of SYSTEM.INI, the program started when none is named.
std::string BootShell(const Options& o)
{
  char shell[256] = {};
  GetPrivateProfileString("boot", "shell", "", shell, sizeof shell, "SYSTEM.INI");
  (void)o;
  return shell;
}

}  // namespace

int main(int argc, char** argv)
{
  auto options = Parse(argc, argv);
  if (!options) {
    Usage(std::cerr);
    return 2;
  }
  const bool hasDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
  if (!options->headless && !hasDisplay) {
    std::cerr << "win: there is no display (DISPLAY is not set). Run headless with --headless (add --script FILE\n"
                 "     and --snapshots DIR to drive the programs and see their screens), or under xvfb-run.\n";
    return 2;
  }

  int result = 0;
  bool boot = true;
  // Windows restarted after its script was played: the run has had all its input, so programs of the new
  // boot that wait for input are ended without that being a failure.
  bool restartedAfterScript = false;
  while (boot) {
    boot = false;
    plat::SessionSettings settings;
    settings.drives = options->drives;
    settings.version = options->version;
    if (const auto ini = SystemIni(*options))
      settings.screen = plat::shell::ScreenModeFromSystemIniFile(*ini, settings.screen);
    // A played script runs on the virtual clock, so that its waits and timers do not depend on the machine.
    settings.clock = options->script ? plat::ClockKind::Virtual : plat::ClockKind::Real;
    settings.display = options->headless ? plat::DisplayKind::Headless : plat::DisplayKind::Window;

    std::unique_ptr<plat::Session> session;
    try {
      session = plat::StartSession(settings);
    } catch (const std::exception& e) {
      std::cerr << "win: " << e.what() << "\n";
      return 1;
    }
    if (settings.display == plat::DisplayKind::Window)
      plat::display::Open(plat::display::Backend::Sdl, "Windows");

    bool restart = false;
    plat::SetExitWindowsHandler([&restart](uint16_t code) {
      restart = code == kRestartWindows;
      plat::tasks::EndAllPrograms();
      if (plat::tasks::InProgramTask())
        throw plat::tasks::TaskEnded{};
    });

    std::unique_ptr<plat::Playback> playback;
    try {
      if (options->script) {
        if (options->snapshots) {
          fs::create_directories(*options->snapshots);
          fs::current_path(*options->snapshots);
        }
        playback = std::make_unique<plat::Playback>();
        playback->ScriptFile(*options->script);
      }
    } catch (const std::exception& e) {
      std::cerr << "win: " << e.what() << "\n";
      return 1;
    }

    const std::string command = options->command.empty() ? BootShell(*options) : options->command;
    if (command.empty()) {
      std::cerr << "win: no program to start (name one, or set [boot] shell= in SYSTEM.INI)\n";
      return 1;
    }
    InputEndWatch watch(options->headless && !restartedAfterScript, playback.get());
    const UINT started = WinExec(command.c_str(), 1 /* SW_SHOWNORMAL */);
    if (started < 32) {
      std::cerr << "win: cannot start " << command << ": " << WinExecError(started) << " (WinExec error " << started
                << ")\n";
      result = 1;
    } else {
      plat::tasks::WaitForPrograms(static_cast<std::size_t>(-1));
    }
    if (playback && !playback->Finished()) {
      std::cerr << "win: the programs ended with script steps left; the last one was " << playback->LastStep() << "\n";
      result = 1;
    } else if (started >= 32 && watch.leftWaiting()) {
      if (playback)
        std::cerr << "win: after the last step of the script (" << playback->LastStep()
                  << ") the programs waited for input that could never come; they were ended\n";
      else
        std::cerr << "win: the programs waited for input, which a headless run without a script never gives; they "
                     "were ended\n";
      result = 1;
    }
    plat::SetExitWindowsHandler(nullptr);
    playback.reset();
    plat::display::Close();
    session.reset();
    if (restart) {
      boot = true;
      // A restarted Windows runs the script no more: it was played into the first boot.
      restartedAfterScript = restartedAfterScript || options->script.has_value();
      options->script.reset();
    }
  }
  return result;
}
