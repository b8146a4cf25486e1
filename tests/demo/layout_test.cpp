// The files of the demo drive as DOS sees them: 8.3 names in upper case, CR LF text files, sizes the
// utility's readers take.
#include <filesystem>
#include <regex>

#include "demo_drive.h"
#include "windows.h"

namespace demo {
namespace {

namespace fs = std::filesystem;

using LayoutTest = DemoDriveTest;

TEST_F(LayoutTest, NamesAreShortAndUpperCase)
{
  const std::regex dosName("[A-Z0-9_$~!#%&@-]{1,8}(\\.[A-Z0-9_$~!#%&@-]{1,3})?");
  size_t files = 0;
  for (const fs::directory_entry& item : fs::recursive_directory_iterator(root())) {
    const std::string name = item.path().filename().string();
    EXPECT_TRUE(std::regex_match(name, dosName)) << item.path();
    files += item.is_regular_file() ? 1u : 0u;
  }
  EXPECT_GT(files, 0u);
}

TEST_F(LayoutTest, TextFilesHaveDosLineEnds)
{
  constexpr const char* kTextFiles[] = {
      "C:\\WINDOWS\\SYSTEM.INI", "C:\\WINDOWS\\WIN.INI",           "C:\\WINDOWS\\CONTROL.INI",
      "C:\\WINDOWS\\PROGMAN.INI", "C:\\WINDOWS\\SYSTEM\\OEM0.INF", "C:\\WINDOWS\\SYSTEM\\OEM1.INF",
      "C:\\NORVO\\README.TXT",
  };
  for (const char* path : kTextFiles) {
    SCOPED_TRACE(path);
    const std::string text = ReadDosFile(path);
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    for (size_t i = 0; i < text.size(); ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      if (c == '\n') {
        ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "bare LF at " << i;
      }
      if (c == '\r') {
        ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "bare CR at " << i;
      }
      ASSERT_TRUE(c == '\r' || c == '\n' || (c >= 32 && c < 127)) << "byte " << static_cast<int>(c) << " at " << i;
    }
  }
}

TEST_F(LayoutTest, SizesFitWhatReadsThem)
{
  // The section reader loads an INF whole, up to 64000 bytes.
  EXPECT_LE(ReadDosFile(kOemInf).size(), 64000u);
  // The loader piece is a small stand-in of a few hundred bytes that starts like a DOS program.
  const std::string loader = ReadDosFile("C:\\WINDOWS\\SYSTEM\\WIN.CNF");
  EXPECT_GE(loader.size(), 200u);
  EXPECT_LE(loader.size(), 1000u);
  ASSERT_FALSE(loader.empty());
  EXPECT_EQ(static_cast<unsigned char>(loader[0]), 0xB4u) << "MOV AH, imm8";
}

TEST_F(LayoutTest, SessionDirectoriesAreTheDrives)
{
  char buffer[256] = {};
  ASSERT_GT(GetWindowsDirectory(buffer, sizeof buffer), 0u);
  EXPECT_TRUE(testsupport::FileExists(std::string(buffer) + "\\SYSTEM.INI"));
  ASSERT_GT(GetSystemDirectory(buffer, sizeof buffer), 0u);
  EXPECT_TRUE(testsupport::FileExists(std::string(buffer) + "\\OEM0.INF"));
}

}  // namespace
}  // namespace demo
