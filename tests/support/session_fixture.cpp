#include "session_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "kernel/dospath.h"
#include "kernel/session.h"

namespace fs = std::filesystem;

namespace testsupport {

TempDrive::TempDrive()
{
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec)
    base = "/tmp";
  std::string pattern = (base / "nvxdrive-XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!::mkdtemp(buffer.data()))
    throw std::runtime_error("cannot make a temporary drive directory");
  m_root = buffer.data();
  fs::create_directories(m_root / "WINDOWS" / "SYSTEM");
}

TempDrive::~TempDrive() { RemoveTree(m_root); }

void RemoveTree(const fs::path& root)
{
  std::error_code ec;
  if (root.empty() || !fs::exists(fs::symlink_status(root, ec)))
    return;
  ::chmod(root.c_str(), 0700);
  for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    if (it->is_symlink(ec))
      continue;
    ::chmod(it->path().c_str(), it->is_directory(ec) ? 0700 : 0600);
  }
  fs::remove_all(root, ec);
}

DriveSession::DriveSession(const std::function<void(plat::SessionSettings&)>& adjust)
{
  plat::SessionSettings settings;
  settings.drives.push_back(plat::DriveSettings{'C', m_drive.root(), std::nullopt});
  settings.clock = plat::ClockKind::Virtual;
  if (adjust)
    adjust(settings);
  m_session = plat::StartSession(std::move(settings));
}

DriveSession::~DriveSession() = default;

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
  if (!out)
    throw std::runtime_error("cannot write " + host.string());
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
  return fs::is_regular_file(HostPath(dosPath), ec);
}

void MakeDirectory(std::string_view dosPath) { fs::create_directories(HostPath(dosPath)); }

void SessionTest::SetUp()
{
  m_session = std::make_unique<DriveSession>([this](plat::SessionSettings& settings) { adjustSettings(settings); });
}

void SessionTest::TearDown() { m_session.reset(); }

}  // namespace testsupport
