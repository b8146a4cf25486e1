#include "drive_session.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <plat/session.h>
#include <windows.h>

namespace nvxfuzz {

namespace {

struct DriveSession {
  std::filesystem::path root;
  std::unique_ptr<plat::Session> session;

  DriveSession()
  {
    std::string pattern = (std::filesystem::temp_directory_path() / "nvxfuzz.XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    root = pattern;
    std::filesystem::create_directories(root / "WINDOWS" / "SYSTEM");
    plat::SessionSettings settings;
    settings.drives.push_back({'C', root, std::nullopt});
    session = plat::StartSession(std::move(settings));
  }
  ~DriveSession()
  {
    session.reset();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  DriveSession(const DriveSession&) = delete;
  DriveSession& operator=(const DriveSession&) = delete;
};

}  // namespace

void EnsureDriveSession()
{
  static DriveSession drive;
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
