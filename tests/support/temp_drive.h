// Test support: a temporary host directory that stands for a drive, removed with everything in it at the
// end (read-only files and directories included). It needs neither the platform nor GoogleTest, so the
// tests, the fuzz targets, the benchmarks and the DOS program's tests all make their drives with it.
//
//   testsupport::TempDrive drive;                              // C:\WINDOWS and C:\WINDOWS\SYSTEM made
//   testsupport::TempDrive empty(testsupport::DriveLayout::Empty, "dosbox");
//   empty.write("A.TXT", "hello");
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace testsupport {

enum class DriveLayout {
  Windows,   // WINDOWS and WINDOWS\SYSTEM made, as a session needs them
  Empty,     // nothing in it
};

class TempDrive {
public:
  // `label` is part of the directory's name, so a drive left behind by a crash shows who made it.
  explicit TempDrive(DriveLayout layout = DriveLayout::Windows, std::string_view label = "drive");
  ~TempDrive();
  TempDrive(const TempDrive&) = delete;
  TempDrive& operator=(const TempDrive&) = delete;

  const std::filesystem::path& root() const { return m_root; }

  // Host files by their name under the root, byte for byte.
  void write(std::string_view name, std::string_view bytes) const;
  // Empty when the file cannot be read.
  std::optional<std::string> read(std::string_view name) const;
  // The names of the entries directly under the root.
  std::set<std::string> names() const;

private:
  std::filesystem::path m_root;
};

// Removes a host directory tree, making read-only entries writable first.
void RemoveTree(const std::filesystem::path& root);

}  // namespace testsupport
