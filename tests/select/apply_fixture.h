// Test support of the apply step: a copy of the demo drive, an ApplyTarget over it whose busy notifications
// are recorded, the drive's files read back as raw bytes and as sections of lines, and a second process
// that holds a file of the drive open.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "select/apply.h"
#include "support/catalogue_fixture.h"
#include "support/file_holder.h"

namespace applytest {

inline constexpr char kDemoInf[] = "C:\\WINDOWS\\SYSTEM\\OEM0.INF";
inline constexpr char kSystemIni[] = "C:\\WINDOWS\\SYSTEM.INI";
inline constexpr char kWinIni[] = "C:\\WINDOWS\\WIN.INI";
inline constexpr char kWinCom[] = "C:\\WINDOWS\\WIN.COM";

using Lines = std::vector<std::string>;
using Sections = std::vector<std::pair<std::string, Lines>>;   // in file order

// The bytes of a host file ("" when it cannot be read).
inline std::string ReadBytes(const std::filesystem::path& path)
{
  std::string content;
  if (FILE* file = fopen(path.c_str(), "rb")) {
    char buffer[4096];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0) content.append(buffer, got);
    fclose(file);
  }
  return content;
}

// An INI text split into its sections and their lines (CR LF or LF line ends; blank lines dropped).
inline Sections SplitSections(const std::string& text)
{
  Sections sections;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line.front() == '[' && line.back() == ']') {
      sections.emplace_back(line.substr(1, line.size() - 2), Lines{});
    } else if (sections.empty()) {
      sections.emplace_back("", Lines{line});
    } else {
      sections.back().second.push_back(line);
    }
  }
  return sections;
}

// A second process that opens a DOS file of the drive with an OpenFile style and holds it until the holder
// is destroyed.
class FileHolder : public testsupport::FileHolder {
public:
  FileHolder(const std::filesystem::path& driveRoot, const char* dosPath, unsigned style)
      : testsupport::FileHolder(NVX_SHARE_HOLDER, driveRoot, dosPath, style)
  {
  }
};

class ApplyTest : public cataloguetest::CatalogueTest {
protected:
  void SetUp() override
  {
    CatalogueTest::SetUp();
    copyDemo();
    WritePrivateProfileString(nullptr, nullptr, nullptr, kSystemIni);
    WritePrivateProfileString(nullptr, nullptr, nullptr, kWinIni);
    m_target.busy = [this](int32_t value) { m_busy.push_back(value); };
  }

  std::string bytes(std::string_view dosPath) const { return ReadBytes(hostPath(dosPath)); }
  Sections sections(std::string_view dosPath) const { return SplitSections(bytes(dosPath)); }

  // Every file of the drive with its bytes, to see that nothing was written.
  std::map<std::string, std::string> snapshot() const
  {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root())) {
      if (entry.is_regular_file()) files[entry.path().lexically_relative(root()).string()] = ReadBytes(entry.path());
    }
    return files;
  }

  // What a window keeps for the apply step, bound to the target as the window binds its own fields.
  int16_t m_chosenRate = -1;
  int16_t m_resultCode = 0;
  uint16_t m_changed = 0;
  ApplyTarget m_target{kDemoInf, m_chosenRate, m_resultCode, m_changed};
  std::vector<int32_t> m_busy;
};

}  // namespace applytest
