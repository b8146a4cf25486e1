#include "drive_session.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <plat/session.h>
#include <windows.h>

namespace nvxfuzz {

namespace {

// The session lives until the process ends: it is never torn down, because the platform's own statics may
// already be gone when exit handlers run. Only the temporary directory is removed then.
std::filesystem::path g_root;
plat::Session* g_session = nullptr;   // kept reachable, so leak checks do not count it

void RemoveRoot()
{
  std::error_code ignored;
  std::filesystem::remove_all(g_root, ignored);
}

void StartDriveSession()
{
  std::string pattern = (std::filesystem::temp_directory_path() / "nvxfuzz.XXXXXX").string();
  if (!mkdtemp(pattern.data())) std::abort();
  g_root = pattern;
  std::filesystem::create_directories(g_root / "WINDOWS" / "SYSTEM");
  std::atexit(RemoveRoot);
  plat::SessionSettings settings;
  settings.drives.push_back({'C', g_root, std::nullopt});
  g_session = plat::StartSession(std::move(settings)).release();
}

}  // namespace

void EnsureDriveSession()
{
  static const bool started = (StartDriveSession(), true);
  static_cast<void>(started);
}

bool WriteDriveFile(const char* dosPath, std::string_view content)
{
  EnsureDriveSession();
  const HFILE file = _lcreat(dosPath, 0);
  if (file == HFILE_ERROR) return false;
  bool ok = true;
  while (ok && !content.empty()) {
    const auto chunk = static_cast<UINT>(std::min<size_t>(content.size(), 32768));
    ok = _lwrite(file, content.data(), chunk) == chunk;
    content.remove_prefix(chunk);
  }
  _lclose(file);
  return ok;
}

}  // namespace nvxfuzz
