// The session's state, as the platform's own code sees it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "plat/session.h"

namespace plat {

// One mapped drive: its settings, the canonical host root every resolved path must stay inside, and the
// drive's current directory ("\" or "\WINDOWS\SYSTEM", upper case, no trailing backslash but for the root).
struct Drive {
  DriveSettings settings;
  std::filesystem::path root;
  std::string currentDir = "\\";
};

class Session {
public:
  explicit Session(SessionSettings settings);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  const SessionSettings& settings() const { return m_settings; }

  // Drive of a letter (either case), or null when the letter is not mapped.
  Drive* drive(char letter);
  std::vector<Drive>& drives() { return m_drives; }
  char currentDrive() const { return m_currentDrive; }
  void setCurrentDrive(char letter) { m_currentDrive = letter; }

  uint32_t milliseconds() const;
  void advanceClock(uint32_t ms);

  const std::string& programDir() const { return m_programDir; }
  void setProgramDir(std::string dir) { m_programDir = std::move(dir); }

  uint16_t errorMode() const { return m_errorMode; }
  void setErrorMode(uint16_t mode) { m_errorMode = mode; }

  // Guards the drive table's current directories and the other small state above.
  std::recursive_mutex& mutex() { return m_mutex; }

private:
  SessionSettings m_settings;
  std::vector<Drive> m_drives;
  std::atomic<char> m_currentDrive = 'C';
  std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
  std::atomic<uint32_t> m_virtualMs = 0;   // read by every task's thread
  std::string m_programDir;
  uint16_t m_errorMode = 0;
  std::recursive_mutex m_mutex;
};

// DOS boxes running now, in the whole process. The DOS layer counts each box from its start to its end;
// while any runs, a virtual session clock follows real time instead of jumping ahead.
void DosBoxStarted();
void DosBoxEnded();

// ---- Hooks of the layers above ----------------------------------------------------------------------------

// The parts of the platform above the KERNEL that take part in a session's start and end, in the order their
// end hooks run: the DOS boxes first, so that none outlives the session whose drive it works on; then the
// windows, whose destruction may still use files and memory of the session; the screen last. Start hooks
// run in the reverse order, the screen first.
enum class SessionPart { DosBoxes, Windows, Screen };
inline constexpr int kSessionParts = 3;

struct SessionHooks {
  void (*start)() = nullptr;   // after the drives are ready and the session is current
  void (*end)() = nullptr;     // before the KERNEL closes the session's files and frees its memory
};

// Sets a part's hooks (one set per part; a later call replaces it). Layers call it when they are loaded or
// on their first use; the KERNEL never calls a higher layer in any other way.
void SetSessionHooks(SessionPart part, SessionHooks hooks);

// Session-wide tables that other files of the KERNEL keep; the session empties them when it ends.
void CloseAllFiles();
void FreeAllGlobalMemory();
void EndAllSearches();

}  // namespace plat
