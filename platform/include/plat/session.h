// A session: one running Windows with its settings, drive map, clock and state.
//
// `win` starts one; tests start one in process with the settings they need. Exactly one session is current
// in a process at a time; every Win16 function works on it.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct DriveSettings {
  char letter = 'C';
  std::filesystem::path hostDir;          // the host directory the drive maps onto
  std::optional<uint64_t> sizeLimit;      // bytes the drive may hold in all; writes past it fail as disk full
};

struct ScreenMode {
  int width = 640;
  int height = 480;
  int bitsPerPixel = 4;                   // 4 = 16 colours, 8 = 256, 15, 16, 24
  int logPixels = 96;                     // logical pixels per inch (96 small fonts, 120 large fonts)
};

enum class ClockKind { Real, Virtual };

// Where the session is shown: only in memory (tests, scripted runs), or in windows on the host's display.
// The `win` shell opens its display window for Window; DOS boxes the session starts follow the setting.
enum class DisplayKind { Headless, Window };

// The maker's graphics board as the DOS box emulates it for the refresh-rate BIOS call: bit i of
// classes[c] set means rate class c (0..10) has rate index i (0..7). By default every one is there.
struct RefreshBoard {
  std::array<uint8_t, 11> classes = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
};

struct SessionSettings {
  std::vector<DriveSettings> drives;      // at least C:
  std::string windowsDir = "C:\\WINDOWS";
  std::string systemDir = "C:\\WINDOWS\\SYSTEM";
  uint16_t version = 0x0A03;              // GetVersion's low word: major in the low byte, minor in the high
  ScreenMode screen;
  ClockKind clock = ClockKind::Real;
  std::string searchPath;                 // PATH: DOS directories separated by ';'
  RefreshBoard board;                     // the board the DOS box emulates
  DisplayKind display = DisplayKind::Headless;
};

class Session;

}  // namespace plat

// A session is destroyed inside the platform, so that code holding a std::unique_ptr<plat::Session> needs
// only this header.
template <>
struct std::default_delete<plat::Session> {
  void operator()(plat::Session* session) const noexcept;
};

namespace plat {

// The current session, or null when none is running.
Session* CurrentSession();

// Starts a session and makes it current for its lifetime; at most one exists in a process at a time.
// Throws std::invalid_argument when a drive's host directory does not exist or a letter is given twice, and
// std::logic_error when a session is already running.
std::unique_ptr<Session> StartSession(SessionSettings settings);

// The settings the current session was started with (the session must be running).
const SessionSettings& CurrentSettings();

// ---- The session clock ----------------------------------------------------------------------------------

// Milliseconds since the session started: a monotonic host clock, or the virtual clock.
uint32_t SessionMilliseconds();

// Moves a virtual clock ahead by `ms`; does nothing on a real clock.
void AdvanceVirtualClock(uint32_t ms);

// Called by the message loop when no task is runnable. On a virtual clock, time jumps to `deadline` (a
// session time in ms, for example the next timer) when one is given and lies ahead, else by one timer tick
// (55 ms); returns true. On a real clock it does nothing and returns false, so the caller waits instead.
bool AdvanceVirtualClockWhenIdle(std::optional<uint32_t> deadline = std::nullopt);

inline constexpr uint32_t kIdleClockStepMs = 55;

// DOS boxes running now. While any runs, a virtual clock follows real time: AdvanceVirtualClockWhenIdle
// then sleeps a short real while and moves the clock on by the time that passed, never past `deadline`.
unsigned RunningDosBoxCount();
// DOS boxes that have ended so far.
unsigned EndedDosBoxCount();

// ---- Task context ---------------------------------------------------------------------------------------

// The DOS directory of the running program ("C:\NVX"), searched by OpenFile after the Windows and system
// directories. The task code sets it when it switches tasks; empty means none.
void SetProgramDirectory(std::string_view dosDirectory);

}  // namespace plat
