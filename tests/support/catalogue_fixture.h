// Test support for the catalogue, rate and confirmation tests: a session on a temporary drive with the
// Windows paths of the library made, the catalogue tables emptied before and after each test, and the demo
// drive or small INF fixtures copied in.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "nvxmoded.h"
#include "select/catalogue.h"
#include "select/globals.h"
#include "support/select_fixture.h"

namespace cataloguetest {

inline constexpr char kSystemIni[] = "C:\\WINDOWS\\SYSTEM.INI";
inline constexpr char kSystemDir[] = "C:\\WINDOWS\\SYSTEM";

// The checked-in demo drive (never written: tests copy it).
inline std::filesystem::path DemoDrive()
{
  return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "demo" / "C";
}

// Fixtures of INF files kept beside the selection run's tests.
inline std::filesystem::path FixtureDir()
{
  return std::filesystem::path(__FILE__).parent_path().parent_path() / "select" / "data" / "catalogue";
}

inline void ResetCatalogue()
{
  g_catalogueLoaded = 0;
  g_modeCount = 0;
  g_rowCount = 0;
  for (auto& mode : g_modeTable) mode = ModeEntry{};
  for (auto& set : g_rateTable) set = RateSet{};
  for (auto& index : g_rateSetIndex) index = 0;
  for (auto& entry : g_rowEntry) entry = DisplayEntry{0};
}

class CatalogueTest : public selecttest::SelectTest {
protected:
  void SetUp() override
  {
    SelectTest::SetUp();
    ResetCatalogue();
    FreePaths();
    // What the video-select window's construction makes.
    WindowsPaths.systemDir = NEWSTR(kSystemDir);
    WindowsPaths.windowsDir = NEWSTR("C:\\WINDOWS");
    WindowsPaths.systemIni = NEWSTR(kSystemIni);
    WindowsPaths.progmanIni = NEWSTR("C:\\WINDOWS\\PROGMAN.INI");
    WindowsPaths.winIni = NEWSTR("C:\\WINDOWS\\WIN.INI");
  }
  void TearDown() override
  {
    FreePaths();
    ResetCatalogue();
    SelectTest::TearDown();
  }

  static void FreePaths()
  {
    WindowsPaths.systemDir = DELSTR(WindowsPaths.systemDir);
    WindowsPaths.windowsDir = DELSTR(WindowsPaths.windowsDir);
    WindowsPaths.systemIni = DELSTR(WindowsPaths.systemIni);
    WindowsPaths.progmanIni = DELSTR(WindowsPaths.progmanIni);
    WindowsPaths.winIni = DELSTR(WindowsPaths.winIni);
  }

  // Copies the demo drive over the temporary C: drive.
  void copyDemo() const
  {
    std::filesystem::copy(DemoDrive(), root(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  }

  // Writes an INI or INF file and drops what the profile cache holds of it.
  void writeIni(std::string_view dosPath, std::string_view content) const
  {
    writeFile(dosPath, content);
    const std::string path(dosPath);
    WritePrivateProfileString(nullptr, nullptr, nullptr, path.c_str());
  }

  // Removes a file of the drive when it is there.
  void removeFile(std::string_view dosPath) const
  {
    std::error_code error;
    std::filesystem::remove(hostPath(dosPath), error);
    const std::string path(dosPath);
    WritePrivateProfileString(nullptr, nullptr, nullptr, path.c_str());
  }

  // Copies a fixture file of tests/select/data/catalogue to a DOS path of the drive.
  void copyFixture(std::string_view name, std::string_view dosPath) const
  {
    std::filesystem::path from = FixtureDir() / std::string(name);
    std::error_code error;
    const auto size = std::filesystem::file_size(from, error);
    ASSERT_FALSE(error) << from;
    std::string content(size, '\0');
    FILE* file = fopen(from.c_str(), "rb");
    ASSERT_NE(file, nullptr) << from;
    const size_t got = fread(content.data(), 1, size, file);
    fclose(file);
    ASSERT_EQ(got, size);
    writeFile(dosPath, content);
  }

  // A value of the private-profile functions, "<missing>" when the key is not there.
  static std::string Profile(const char* section, const char* key, const char* file = kSystemIni)
  {
    char value[256] = {};
    GetPrivateProfileString(section, key, "<missing>", value, sizeof(value), file);
    return value;
  }
};

}  // namespace cataloguetest
