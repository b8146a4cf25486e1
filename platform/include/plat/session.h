// A session: one running Windows with its settings, drive map, clock and state.
//
// `win` starts one; tests start one in process with the settings they need. Exactly one session is current
// in a process at a time; every Win16 function works on it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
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
};

enum class ClockKind { Real, Virtual };

struct SessionSettings {
  std::vector<DriveSettings> drives;      // at least C:
  std::string windowsDir = "C:\\WINDOWS";
  std::string systemDir = "C:\\WINDOWS\\SYSTEM";
  uint16_t version = 0x0A03;              // GetVersion's low word: major in the low byte, minor in the high
  ScreenMode screen;
  ClockKind clock = ClockKind::Real;
  std::string searchPath;                 // PATH: DOS directories separated by ';'
};

class Session;

// The current session, or null when none is running.
Session* CurrentSession();

// Starts a session and makes it current for its lifetime; at most one exists in a process at a time.
std::unique_ptr<Session> StartSession(SessionSettings settings);

}  // namespace plat
