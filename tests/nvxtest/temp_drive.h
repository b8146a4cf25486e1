// A temporary host directory standing for drive C:, removed with everything in it at the end.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace nvx::dos::testing_support {

class TempDir {
 public:
  // Builds a pattern under the system temp directory ending in six X characters; mkdtemp
  // overwrites them in place with a unique suffix while creating the directory, so the edited
  // string becomes the path.
  explicit TempDir(std::string_view label = "drive") {
    std::string pattern = (std::filesystem::temp_directory_path() / ("nvxtest-" + std::string(label) + "-XXXXXX"))
                              .string();
    // Failing to create the directory aborts the whole process rather than throwing.
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    m_path = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_path, ec);
  }
  // Copying is deleted so that only one object removes the directory.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return m_path; }

  // Truncates any existing file and writes the bytes unchanged in binary mode.
  void write(std::string_view name, std::string_view bytes) const {
    std::ofstream out(m_path / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  std::optional<std::string> read(std::string_view name) const {
    std::error_code ec;
    auto size = std::filesystem::file_size(m_path / name, ec);
    std::ifstream in(m_path / name, std::ios::binary);
    // A missing file sets ec, so nullopt covers both a missing file and one that cannot be opened.
    if (ec || !in) return std::nullopt;
    std::string bytes(size, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    return bytes;
  }

  // The names of the files in the directory.
  std::set<std::string> names() const {
    std::set<std::string> found;
    // Lists only the top level, and subdirectory names appear alongside file names.
    for (const auto& entry : std::filesystem::directory_iterator(m_path)) found.insert(entry.path().filename());
    return found;
  }

 private:
  std::filesystem::path m_path;
};

}  // namespace nvx::dos::testing_support
