#include "kernel/session.h"

#include "kernel/dosbox_service.h"
#include "kernel/file.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <stdexcept>
#include <thread>

namespace plat {

namespace {
// The longest real sleep of an idle session whose clock follows a running DOS box.
constexpr uint32_t kDosBoxClockStepMs = 20;

std::atomic<Session*> g_current = nullptr;
std::atomic<unsigned> g_runningDosBoxes = 0;
std::atomic<unsigned> g_endedDosBoxes = 0;
std::atomic<DosBoxStarter> g_dosBoxStarter = nullptr;

// The hooks of each SessionPart, set by the layers above when they are loaded.
constinit std::array<std::atomic<void (*)()>, kSessionParts> g_startHooks{};
constinit std::array<std::atomic<void (*)()>, kSessionParts> g_endHooks{};

char UpperLetter(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
}  // namespace

Session::Session(SessionSettings settings) : m_settings(std::move(settings))
{
  if (m_settings.drives.empty())
    throw std::invalid_argument("a session needs at least one drive");
  for (DriveSettings drive : m_settings.drives) {
    drive.letter = UpperLetter(drive.letter);
    if (drive.letter < 'A' || drive.letter > 'Z')
      throw std::invalid_argument("a drive letter must be A to Z");
    if (std::any_of(m_drives.begin(), m_drives.end(), [&](const Drive& d) { return d.settings.letter == drive.letter; }))
      throw std::invalid_argument(std::string("drive ") + drive.letter + ": is given twice");
    std::error_code ec;
    std::filesystem::path root = std::filesystem::canonical(drive.hostDir, ec);
    if (ec || !std::filesystem::is_directory(root, ec))
      throw std::invalid_argument("the host directory of drive " + std::string(1, drive.letter) +
                                  ": does not exist: " + drive.hostDir.string());
    m_drives.push_back(Drive{std::move(drive), std::move(root), "\\"});
  }
  m_currentDrive = drive('C') ? 'C' : m_drives.front().settings.letter;

  Session* expected = nullptr;
  if (!g_current.compare_exchange_strong(expected, this))
    throw std::logic_error("a session is already running in this process");
  KillAtFileChangeFromEnvironment();
  // Files that processes ended part-way through writing left under temporary names go before anything
  // reads or writes the drive.
  for (const Drive& d : m_drives)
    RemoveLeftoverTemporaryFiles(d);
  // The screen and the GDI objects start afresh in the session's own screen mode.
  for (int part = kSessionParts - 1; part >= 0; --part)
    if (auto hook = g_startHooks[static_cast<size_t>(part)].load())
      hook();
}

Session::~Session()
{
  // The DOS boxes end first, then the windows: their destruction may still use files and memory.
  for (int part = 0; part < kSessionParts; ++part)
    if (auto hook = g_endHooks[static_cast<size_t>(part)].load())
      hook();
  CloseAllFiles();
  EndAllSearches();
  FreeAllGlobalMemory();
  g_current = nullptr;
}

Drive* Session::drive(char letter)
{
  letter = UpperLetter(letter);
  for (Drive& d : m_drives)
    if (d.settings.letter == letter)
      return &d;
  return nullptr;
}

uint32_t Session::milliseconds() const
{
  if (m_settings.clock == ClockKind::Virtual)
    return m_virtualMs.load();
  auto elapsed = std::chrono::steady_clock::now() - m_start;
  // The tick count wraps at 2^32 ms (about 49.7 days), as on Windows.
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void Session::advanceClock(uint32_t ms)
{
  if (m_settings.clock == ClockKind::Virtual)
    m_virtualMs.fetch_add(ms);
}

Session* CurrentSession() { return g_current; }

std::unique_ptr<Session> StartSession(SessionSettings settings)
{
  return std::make_unique<Session>(std::move(settings));
}

const SessionSettings& CurrentSettings()
{
  Session* session = CurrentSession();
  if (!session)
    throw std::logic_error("no session is running");
  return session->settings();
}

uint32_t SessionMilliseconds()
{
  Session* session = CurrentSession();
  if (session)
    return session->milliseconds();
  static const auto processStart = std::chrono::steady_clock::now();
  auto elapsed = std::chrono::steady_clock::now() - processStart;
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void AdvanceVirtualClock(uint32_t ms)
{
  if (Session* session = CurrentSession()) {
    std::lock_guard lock(session->mutex());
    session->advanceClock(ms);
  }
}

void DosBoxStarted() { ++g_runningDosBoxes; }
void DosBoxEnded()
{
  ++g_endedDosBoxes;
  --g_runningDosBoxes;
}
unsigned RunningDosBoxCount() { return g_runningDosBoxes.load(); }
unsigned EndedDosBoxCount() { return g_endedDosBoxes.load(); }

void SetSessionHooks(SessionPart part, SessionHooks hooks)
{
  g_startHooks[static_cast<size_t>(part)] = hooks.start;
  g_endHooks[static_cast<size_t>(part)] = hooks.end;
}

void SetDosBoxStarter(DosBoxStarter starter) { g_dosBoxStarter = starter; }

DosBoxStart StartDosBox(const std::filesystem::path& hostDriveC, std::string_view dosProgram, std::string_view tail,
                        const RefreshBoard& board, DisplayKind display)
{
  const DosBoxStarter starter = g_dosBoxStarter.load();
  return starter ? starter(hostDriveC, dosProgram, tail, board, display) : DosBoxStart::Failed;
}

bool AdvanceVirtualClockWhenIdle(std::optional<uint32_t> deadline)
{
  Session* session = CurrentSession();
  if (!session || session->settings().clock != ClockKind::Virtual)
    return false;
  if (RunningDosBoxCount() > 0) {
    // A program in the DOS box runs on real time: the session waits with it, in short real sleeps, and the
    // clock moves on by the time that really passed, never beyond the deadline.
    uint32_t wait = kDosBoxClockStepMs;
    const uint32_t now = session->milliseconds();
    if (deadline && static_cast<uint32_t>(*deadline - now) < 0x80000000u)
      wait = std::min(wait, *deadline - now);
    const auto before = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    const auto slept = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before);
    std::lock_guard lock(session->mutex());
    session->advanceClock(std::min(wait, static_cast<uint32_t>(slept.count())));
    return true;
  }
  std::lock_guard lock(session->mutex());
  uint32_t now = session->milliseconds();
  // A deadline "ahead" is one less than half the clock's range away, so that wrap-around still counts.
  uint32_t step = kIdleClockStepMs;
  if (deadline && *deadline != now && static_cast<uint32_t>(*deadline - now) < 0x80000000u)
    step = *deadline - now;
  session->advanceClock(step);
  return true;
}

void SetProgramDirectory(std::string_view dosDirectory)
{
  if (Session* session = CurrentSession()) {
    std::lock_guard lock(session->mutex());
    session->setProgramDir(std::string(dosDirectory));
  }
}

}  // namespace plat

void std::default_delete<plat::Session>::operator()(plat::Session* session) const noexcept { delete session; }
