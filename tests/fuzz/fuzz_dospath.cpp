// Fuzz target: DOS path resolution must never name anything outside the drive's host directory, whatever
// the input and whatever the current directory. The drive holds a link that leads out and one that stays in.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kernel/dospath.h"
#include "dosserv.h"
#include "plat/session.h"
#include "support/drive_session.h"

namespace fs = std::filesystem;

namespace {

struct Drive {
  testsupport::TempDrive drive;
  fs::path root = fs::canonical(drive.root());
  std::unique_ptr<plat::Session> session;   // ends before the drive is removed

  Drive()
  {
    fs::create_directory_symlink("/", root / "OUT");
    fs::create_directory_symlink(root / "WINDOWS", root / "IN");
    fs::create_directory_symlink("..", root / "WINDOWS" / "UP");
    session = plat::StartSession(testsupport::SettingsOnDrive(root));
  }
};

Drive& TheDrive()
{
  static Drive drive;
  return drive;
}

bool Inside(const fs::path& root, const fs::path& path)
{
  std::string text = path.native();
  return text == root.native() || text.rfind(root.native() + "/", 0) == 0;
}

void Check(const std::string& input)
{
  Drive& drive = TheDrive();
  std::optional<plat::ResolvedPath> resolved = plat::ResolveDosPath(input);
  if (!resolved)
    return;
  const plat::ResolvedPath& path = *resolved;
  if (path.drive != 'C' || path.dos.rfind("C:\\", 0) != 0 || path.dos.size() > plat::kMaxDosPath)
    std::abort();
  for (char c : path.dos)
    if (c >= 'a' && c <= 'z')
      std::abort();
  if (path.dos.find("\\..") != std::string::npos || path.dos.find("\\.\\") != std::string::npos)
    std::abort();
  // Lexically inside, with no ".." left in the host path.
  if (!Inside(drive.root, path.host))
    std::abort();
  for (const fs::path& part : path.host.lexically_relative(drive.root))
    if (part == "..")
      std::abort();
  // Really inside: the deepest part that exists, with every link followed, is still on the drive.
  fs::path existing = path.host;
  std::error_code ec;
  while (!fs::exists(fs::symlink_status(existing, ec)) && existing != drive.root)
    existing = existing.parent_path();
  fs::path real = fs::weakly_canonical(existing, ec);
  if (!ec && !Inside(drive.root, real))
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > 600)
    return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  size_t split = text.find('\n');
  std::string directory = split == std::string::npos ? std::string() : text.substr(0, split);
  std::string path = split == std::string::npos ? text : text.substr(split + 1);
  if (directory.find('\0') != std::string::npos || path.find('\0') != std::string::npos)
    return 0;
  TheDrive();
  _dos_chdir("C:\\");
  if (!directory.empty())
    _dos_chdir(directory.c_str());   // a directory line first moves the current directory
  Check(path);
  Check(".");
  return 0;
}
