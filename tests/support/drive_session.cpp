/*
 * Starts sessions on temporary C: drives and reaches the running session's files by DOS path.
 * SettingsOnDrive builds the settings that both DriveSession and the process-wide session start
 * from. DriveSession's TempDrive member is built before the constructor body, so its root exists
 * when it is mounted. Every file helper except WriteFileThroughDos goes through HostPath, which
 * resolves in the running session, so one must be started first.
 */
#include "drive_session.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <windows.h>

#include "kernel/dospath.h"
#include "kernel/session.h"

namespace fs = std::filesystem;

namespace testsupport {

plat::SessionSettings SettingsOnDrive(const fs::path& root)
{
  plat::SessionSettings settings;
  settings.drives.push_back(plat::DriveSettings{'C', root, std::nullopt});
  return settings;
}

DriveSession::DriveSession(const std::function<void(plat::SessionSettings&)>& adjust)
{
  plat::SessionSettings settings = SettingsOnDrive(m_drive.root());
  // The virtual clock is set before adjust runs, so a test's adjust can still replace it.
  settings.clock = plat::ClockKind::Virtual;
  if (adjust)
    adjust(settings);
  m_session = plat::StartSession(std::move(settings));
}

DriveSession::~DriveSession() = default;

namespace {

plat::Session* g_processSession = nullptr;   // kept reachable, so leak checks do not count it

void StartProcessSession()
{
  static const TempDrive drive(DriveLayout::Windows, "process");
  g_processSession = plat::StartSession(SettingsOnDrive(drive.root())).release();
}

}  // namespace

void EnsureProcessSession()
{
  // A function-local static is initialised once, on the first call, and C++ makes that
  // initialisation thread-safe, so concurrent first calls start a single session.
  static const bool started = (StartProcessSession(), true);
  static_cast<void>(started);
}

fs::path HostPath(std::string_view dosPath)
{
  std::optional<plat::ResolvedPath> resolved = plat::ResolveDosPath(dosPath);
  if (!resolved)
    throw std::invalid_argument("not a DOS path of the session: " + std::string(dosPath));
  return resolved->host;
}

void WriteFile(std::string_view dosPath, std::string_view content)
{
  fs::path host = HostPath(dosPath);
  fs::create_directories(host.parent_path());
  std::ofstream out(host, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  // One check covers both a failed open and a failed write, since either leaves the stream failed.
  if (!out)
    throw std::runtime_error("cannot write " + host.string());
}

bool WriteFileThroughDos(const char* dosPath, std::string_view content)
{
  const HFILE file = _lcreat(dosPath, 0);
  if (file == HFILE_ERROR)
    return false;
  bool ok = true;
  while (ok && !content.empty()) {
    // Writes go in pieces of at most 32768 bytes: 70000 bytes go as 32768, 32768 and 4464. A short
    // write ends the loop, and the file is closed either way.
    const auto chunk = static_cast<UINT>(std::min<size_t>(content.size(), 32768));
    ok = _lwrite(file, content.data(), chunk) == chunk;
    content.remove_prefix(chunk);
  }
  _lclose(file);
  return ok;
}

std::string ReadFile(std::string_view dosPath)
{
  std::ifstream in(HostPath(dosPath), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool FileExists(std::string_view dosPath)
{
  std::error_code ec;
  // The error_code overload turns a missing file into false rather than an exception; HostPath
  // still throws for a path outside the session.
  return fs::is_regular_file(HostPath(dosPath), ec);
}

void MakeDirectory(std::string_view dosPath) { fs::create_directories(HostPath(dosPath)); }

}  // namespace testsupport
