/*
 * Makes a uniquely named host directory with mkdtemp, can seed it with WINDOWS\SYSTEM, reads and
 * writes files under it byte for byte, and deletes the whole tree on destruction through
 * RemoveTree. RemoveTree first makes every entry writable, so read-only content does not stop the
 * removal.
 */
#include "temp_drive.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace testsupport {

TempDrive::TempDrive(DriveLayout layout, std::string_view label)
{
  std::error_code ec;
  // If the system temporary directory cannot be found, /tmp is used as the base so the constructor
  // can still go on.
  fs::path base = fs::temp_directory_path(ec);
  if (ec)
    base = "/tmp";
  // mkdtemp replaces the trailing XXXXXX in place, so for the label "drive" the pattern is
  // <base>/nvxdrive-XXXXXX.
  const std::string pattern = (base / ("nvx" + std::string(label) + "-XXXXXX")).string();
  // mkdtemp writes into its argument, so the pattern is copied into a writable, NUL-terminated
  // buffer.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!::mkdtemp(buffer.data()))
    throw std::runtime_error("cannot make a temporary drive directory");
  m_root = buffer.data();
  if (layout == DriveLayout::Windows)
    fs::create_directories(m_root / "WINDOWS" / "SYSTEM");
}

TempDrive::~TempDrive() { RemoveTree(m_root); }

void TempDrive::write(std::string_view name, std::string_view bytes) const
{
  std::ofstream out(m_root / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::optional<std::string> TempDrive::read(std::string_view name) const
{
  std::error_code ec;
  // The size is read first so the whole file comes in one read; a size error or a failed open both
  // give nullopt.
  const auto size = fs::file_size(m_root / name, ec);
  std::ifstream in(m_root / name, std::ios::binary);
  if (ec || !in)
    return std::nullopt;
  std::string bytes(size, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  return bytes;
}

std::set<std::string> TempDrive::names() const
{
  std::set<std::string> found;
  for (const auto& entry : fs::directory_iterator(m_root))
    found.insert(entry.path().filename());
  return found;
}

void RemoveTree(const fs::path& root)
{
  std::error_code ec;
  // An empty path or a path that does not exist returns at once; symlink_status counts a dangling
  // link at the root as existing.
  if (root.empty() || !fs::exists(fs::symlink_status(root, ec)))
    return;
  ::chmod(root.c_str(), 0700);
  // Errors end the walk and unreadable directories are skipped, without throwing, and the
  // remove_all below still runs.
  for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    // chmod follows links, so links are skipped to keep their targets outside the tree unchanged.
    if (it->is_symlink(ec))
      continue;
    ::chmod(it->path().c_str(), it->is_directory(ec) ? 0700 : 0600);
  }
  fs::remove_all(root, ec);
}

}  // namespace testsupport
