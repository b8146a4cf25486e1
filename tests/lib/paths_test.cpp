// Path routines: joining, backslash termination, drive prefixes, and completing paths on a real drive.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <dosserv.h>

#include "lib_fixture.h"
#include "nvxmoded.h"

namespace {

using libtest::LibTest;

struct Path2Case {
  const char* directory;
  const char* name;
  const char* joined;
};

// An empty directory gives the name alone, and an empty name still leaves a trailing backslash.
constexpr Path2Case kPath2Cases[] = {
    {"C:\\WINDOWS", "WIN.INI", "C:\\WINDOWS\\WIN.INI"},
    {"C:\\", "WIN.COM", "C:\\WIN.COM"},      // the root adds no second backslash
    {"", "WIN.COM", "WIN.COM"},
    {"C:\\WINDOWS\\", "", "C:\\WINDOWS\\"},
    {"C:\\WINDOWS", "", "C:\\WINDOWS\\"},
};

TEST(Path2, JoinsDirectoryAndName)
{
  for (const auto& c : kPath2Cases) {
    SCOPED_TRACE(std::string(c.directory) + " + " + c.name);
    char destination[256];
    // The result is the destination pointer itself.
    EXPECT_EQ(PATH2(destination, c.directory, c.name), destination);
    EXPECT_STREQ(destination, c.joined);
  }
}

TEST(Path2, TheDestinationMayBeTheDirectory)
{
  char buffer[256] = "C:\\WINDOWS";
  PATH2(buffer, buffer, "SYSTEM.INI");
  EXPECT_STREQ(buffer, "C:\\WINDOWS\\SYSTEM.INI");
}

struct LongPathCase {
  const char* name;
  std::string directory;
  std::string fileName;
  bool fits;   // the joined path has at most 255 characters
};

// A cut path would name another file: a result over 255 characters leaves the destination empty.
TEST(Path2, AResultOver255CharactersIsRefused)
{
  // 200 characters + 1 backslash + 54 = 255, which fits, while 55 makes 256, which is refused.
  // "C:\" (3) + 252 = 255. A 256-character directory fails even with an empty name.
  const LongPathCase cases[] = {
      {"255 characters", std::string(200, 'd'), std::string(54, 'n'), true},
      {"256 characters", std::string(200, 'd'), std::string(55, 'n'), false},
      {"300 characters", std::string(200, 'd'), std::string(100, 'n'), false},
      {"root with 255 characters", "C:\\", std::string(252, 'n'), true},
      {"root with 256 characters", "C:\\", std::string(253, 'n'), false},
      {"a directory of 256 characters alone", std::string(256, 'd'), "", false},
  };
  for (const LongPathCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Builds the expected join: a backslash is added unless the directory already ends in one.
    const std::string joined = c.directory + (c.directory.back() == '\\' ? "" : "\\") + c.fileName;
    char destination[300];
    memset(destination, 'Z', sizeof destination);
    EXPECT_EQ(PATH2(destination, c.directory.c_str(), c.fileName.c_str()), destination);
    EXPECT_EQ(std::string(destination), c.fits ? joined : std::string());
    // Nothing is written from index 256 on, whether the join fits or not.
    EXPECT_EQ(std::string(destination + 256, sizeof destination - 256), std::string(sizeof destination - 256, 'Z'));
  }
  // The same holds when the destination is the directory's own buffer.
  char buffer[256];
  memset(buffer, 'd', 250);
  buffer[250] = '\0';
  // 250 + 1 + 10 = 261 characters, so even the shared buffer is left empty.
  PATH2(buffer, buffer, "SYSTEM.INI");
  EXPECT_STREQ(buffer, "");
}

TEST(BackslashTerm, AppendsOneBackslashToANonEmptyPath)
{
  char path[16] = "C:\\DIR";
  // A second call adds nothing, and an empty path gets no backslash.
  BACKSLASHTERM(path);
  EXPECT_STREQ(path, "C:\\DIR\\");
  BACKSLASHTERM(path);
  EXPECT_STREQ(path, "C:\\DIR\\");
  char empty[4] = "";
  BACKSLASHTERM(empty);
  EXPECT_STREQ(empty, "");
}

TEST(SkipDrive, StripsATwoCharacterPrefixEndingInAColon)
{
  const char entry[] = "2:WIN.CNF";
  // A prefix whose second character is a colon, such as "2:" or "C:", is skipped. Null passes
  // through unchanged.
  EXPECT_STREQ(SKIPDRIVE(entry), "WIN.CNF");
  const char path[] = "C:\\WIN.COM";
  EXPECT_EQ(SKIPDRIVE(path), path + 2);
  const char bare[] = "WIN.CNF";
  EXPECT_EQ(SKIPDRIVE(bare), bare);
  const char empty[] = "";
  EXPECT_EQ(SKIPDRIVE(empty), empty);
  EXPECT_EQ(SKIPDRIVE(nullptr), nullptr);
}

TEST_F(LibTest, WindowsDirectories)
{
  char buffer[256];
  // The result is the length of the path: 10 for the Windows directory, 17 for the system
  // directory.
  EXPECT_EQ(MYGETWINDOWSDIRECTORY(buffer, sizeof buffer), 10);
  EXPECT_STREQ(buffer, "C:\\WINDOWS");
  EXPECT_EQ(MYGETSYSTEMDIRECTORY(buffer, sizeof buffer), 17);
  EXPECT_STREQ(buffer, "C:\\WINDOWS\\SYSTEM");
}

TEST_F(LibTest, ExistsInDirTestsTheJoinedPath)
{
  writeFile("C:\\WINDOWS\\SYSTEM\\NVX.DRV", "drv");
  EXPECT_EQ(EXISTSINDIR("C:\\WINDOWS\\SYSTEM", "NVX.DRV"), 1);
  // Names match in any case. The 250-character directory would make a 258-character joined path
  // and gives 0.
  EXPECT_EQ(EXISTSINDIR("C:\\WINDOWS\\SYSTEM", "nvx.drv"), 1);
  EXPECT_EQ(EXISTSINDIR("C:\\WINDOWS\\SYSTEM", "OTHER.DRV"), 0);
  EXPECT_EQ(EXISTSINDIR("C:\\WINDOWS", "NVX.DRV"), 0);
  EXPECT_EQ(EXISTSINDIR(std::string(250, 'd').c_str(), "NVX.DRV"), 0);
}

TEST_F(LibTest, FillOutFilePathFindsABareNameInTheWindowsDirectories)
{
  writeFile("C:\\WINDOWS\\SYSTEM\\VGA.DRV", "drv");
  char path[256] = "vga.drv";
  // The bare name is found in the system directory and rewritten as a full upper-case path. A name
  // that is not found stays as it was.
  EXPECT_EQ(FILLOUTFILEPATH(path), 1);
  EXPECT_STREQ(path, "C:\\WINDOWS\\SYSTEM\\VGA.DRV");
  char missing[256] = "none.drv";
  EXPECT_EQ(FILLOUTFILEPATH(missing), 0);
  EXPECT_STREQ(missing, "none.drv");
}

TEST_F(LibTest, FillOutDirPathExpandsAndChangesDirectory)
{
  makeDirectory("C:\\WINDOWS\\SYSTEM\\SUB");
  ASSERT_EQ(_dos_chdir("C:\\WINDOWS"), 0u);
  char relative[256] = "SYSTEM";
  // The relative name is resolved against C:\WINDOWS. The call also changes the current directory,
  // which the next case depends on.
  EXPECT_EQ(FILLOUTDIRPATH(relative, 0), 1);
  EXPECT_STREQ(relative, "C:\\WINDOWS\\SYSTEM");

  char withDrive[256] = "c:sub";
  // "c:sub" resolves against C:'s current directory, which the previous call set to
  // C:\WINDOWS\SYSTEM.
  EXPECT_EQ(FILLOUTDIRPATH(withDrive, 0), 1);
  EXPECT_STREQ(withDrive, "C:\\WINDOWS\\SYSTEM\\SUB");

  char absolute[256] = "c:\\windows";
  EXPECT_EQ(FILLOUTDIRPATH(absolute, 0), 1);
  EXPECT_STREQ(absolute, "C:\\WINDOWS");
  char current[256];
  // Drive 3 is C:. Its current directory is now the expanded absolute path.
  ASSERT_EQ(_dos_getdcwd(3, current, sizeof current), 0u);
  EXPECT_STREQ(current, "C:\\WINDOWS");

  char missing[256] = "C:\\NODIR";
  // A missing directory and a missing drive both give 0.
  EXPECT_EQ(FILLOUTDIRPATH(missing, 0), 0);
  char notADrive[256] = "Q:\\X";
  EXPECT_EQ(FILLOUTDIRPATH(notADrive, 0), 0);
}

TEST_F(LibTest, FillOutDirPathWithoutExpansionUsesThePathAsGiven)
{
  ASSERT_EQ(_dos_chdir("C:\\WINDOWS"), 0u);
  char path[256] = "SYSTEM";
  // With 1 as the second argument, this relative path gives the same result.
  EXPECT_EQ(FILLOUTDIRPATH(path, 1), 1);
  EXPECT_STREQ(path, "C:\\WINDOWS\\SYSTEM");
}

}  // namespace
