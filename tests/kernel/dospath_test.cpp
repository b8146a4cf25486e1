// DOS path resolution: qualification against the current directory, case-insensitive host names, and the
// drive boundary that neither ".." nor a symbolic link can cross.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "kernel/dospath.h"
#include "dosserv.h"
#include "session_fixture.h"
#include "win16/kernel.h"

namespace fs = std::filesystem;

namespace {

// Fixture for the path tests: each test runs with C:\WINDOWS as the current directory, so the
// relative rows of the table below resolve against it, for example "SYSTEM.INI" to
// "C:\WINDOWS\SYSTEM.INI" and "..\AUTOEXEC.BAT" to "C:\AUTOEXEC.BAT".
class DosPathTest : public testsupport::SessionTest {
protected:
  void SetUp() override
  {
    SessionTest::SetUp();
    // A fatal failure here stops the test body, so no relative case is checked against some other
    // directory.
    ASSERT_EQ(_dos_chdir("C:\\WINDOWS"), 0u);
  }
};

struct QualifyCase {
  const char* input;
  // When this is null, the row checks only the error code; when it is set, the error field is
  // ignored.
  const char* dos;      // expected fully qualified path, or null when resolution must fail
  uint16_t error;       // expected DOS error when it fails
};

// Climbing above the root stays at C:\, so "..\..\..\..\WIN.COM" from C:\WINDOWS still gives
// C:\WIN.COM; wildcards, the characters | < " and control characters give path-not-found, and any
// drive other than C gives invalid-drive.
constexpr QualifyCase kQualifyCases[] = {
    {"C:\\WINDOWS\\SYSTEM.INI", "C:\\WINDOWS\\SYSTEM.INI", 0},
    {"c:/windows/system.ini", "C:\\WINDOWS\\SYSTEM.INI", 0},
    {"SYSTEM.INI", "C:\\WINDOWS\\SYSTEM.INI", 0},
    {"SYSTEM\\VGA.DRV", "C:\\WINDOWS\\SYSTEM\\VGA.DRV", 0},
    {"..\\AUTOEXEC.BAT", "C:\\AUTOEXEC.BAT", 0},
    {"C:SYSTEM.INI", "C:\\WINDOWS\\SYSTEM.INI", 0},
    {"C:", "C:\\WINDOWS", 0},
    {"\\", "C:\\", 0},
    {"C:\\..\\..\\WIN.COM", "C:\\WIN.COM", 0},
    {"..\\..\\..\\..\\WIN.COM", "C:\\WIN.COM", 0},
    {"C:\\WINDOWS\\.\\SYSTEM\\..\\WIN.INI", "C:\\WINDOWS\\WIN.INI", 0},
    {"C:\\\\WIN.COM", "C:\\WIN.COM", 0},     // a doubled backslash names the same file
    {"C:\\WINDOWS\\", "C:\\WINDOWS", 0},
    {"WIN.", "C:\\WINDOWS\\WIN", 0},          // a trailing dot is an empty extension
    {"WIN.INI  ", "C:\\WINDOWS\\WIN.INI", 0},  // trailing blanks are padding
    {"C:\\ ", nullptr, DOSERR_PATH_NOT_FOUND},
    {"C:\\WIN.CO`", "C:\\WIN.CO`", 0},
    {"C:\\@_@SETUP.TMY", "C:\\@_@SETUP.TMY", 0},
    {"D:\\WIN.COM", nullptr, DOSERR_INVALID_DRIVE},
    {"1:WIN.COM", nullptr, DOSERR_INVALID_DRIVE},
    {"C:\\WIN*.COM", nullptr, DOSERR_PATH_NOT_FOUND},
    {"C:\\WIN?.COM", nullptr, DOSERR_PATH_NOT_FOUND},
    {"C:\\A|B", nullptr, DOSERR_PATH_NOT_FOUND},
    {"C:\\A<B", nullptr, DOSERR_PATH_NOT_FOUND},
    {"C:\\A\"B", nullptr, DOSERR_PATH_NOT_FOUND},
    {"C:\\.NVXSHARE", nullptr, DOSERR_PATH_NOT_FOUND},
    {"C:\\...", nullptr, DOSERR_PATH_NOT_FOUND},
    {"C:\\A\x01" "B", nullptr, DOSERR_PATH_NOT_FOUND},
    {"", nullptr, DOSERR_PATH_NOT_FOUND},
};

TEST_F(DosPathTest, QualifiesAgainstTheCurrentDirectory)
{
  for (const QualifyCase& c : kQualifyCases) {
    SCOPED_TRACE(c.input);
    uint16_t error = 0;
    // The error starts at 0 so that a failure which leaves it unset cannot match a success row.
    std::optional<plat::ResolvedPath> resolved = plat::ResolveDosPath(c.input, error);
    if (c.dos) {
      ASSERT_TRUE(resolved.has_value());
      EXPECT_EQ(resolved->dos, c.dos);
      // Every success row is on drive C, the only drive the session has.
      EXPECT_EQ(resolved->drive, 'C');
    } else {
      EXPECT_FALSE(resolved.has_value());
      EXPECT_EQ(error, c.error);
    }
  }
}

TEST_F(DosPathTest, AnOverlongPathIsRefused)
{
  std::string path = "C:\\";
  // Each step appends an eight-letter component and a backslash until the length passes
  // kMaxDosPath, so with "X" the path is at least kMaxDosPath + 2 characters, and only its length
  // can be why it is refused.
  while (path.size() <= plat::kMaxDosPath)
    path += "ABCDEFGH\\";
  uint16_t error = 0;
  EXPECT_FALSE(plat::ResolveDosPath(path + "X", error).has_value());
  EXPECT_EQ(error, DOSERR_PATH_NOT_FOUND);
}

TEST_F(DosPathTest, MatchesHostNamesIgnoringCase)
{
  fs::create_directories(root() / "Windows" / "MixedCase");
  // The child goes first because a directory must be empty before it can be removed; after this
  // only the mixed-case "Windows" tree can match.
  fs::remove(root() / "WINDOWS" / "SYSTEM");
  fs::remove(root() / "WINDOWS");
  std::ofstream(root() / "Windows" / "MixedCase" / "system.ini") << "x";

  for (const char* spelling : {"C:\\WINDOWS\\MIXEDCASE\\SYSTEM.INI", "c:\\windows\\mixedcase\\system.ini",
                               "C:\\wInDoWs\\MixedCase\\System.Ini"}) {
    SCOPED_TRACE(spelling);
    std::optional<plat::ResolvedPath> resolved = plat::ResolveDosPath(spelling);
    ASSERT_TRUE(resolved.has_value());
    // The host path keeps the spelling found on disk, while the DOS path is always upper case.
    EXPECT_EQ(resolved->host, root() / "Windows" / "MixedCase" / "system.ini");
    EXPECT_EQ(resolved->dos, "C:\\WINDOWS\\MIXEDCASE\\SYSTEM.INI");
  }
}

TEST_F(DosPathTest, NewNamesAreSpelledInUpperCase)
{
  std::optional<plat::ResolvedPath> resolved = plat::ResolveDosPath("c:\\newdir\\new.txt");
  ASSERT_TRUE(resolved.has_value());
  // A name that does not exist yet is created in upper case, so a later lookup in any case finds
  // it.
  EXPECT_EQ(resolved->host, root() / "NEWDIR" / "NEW.TXT");
}

TEST_F(DosPathTest, AnExactSpellingWinsOverOtherCases)
{
  std::ofstream(root() / "a.txt") << "lower";
  // Two host files differ only in case; the input spells the lower-case one, yet the expected host
  // is "A.TXT".
  std::ofstream(root() / "A.TXT") << "upper";
  std::optional<plat::ResolvedPath> resolved = plat::ResolveDosPath("C:\\a.txt");
  ASSERT_TRUE(resolved.has_value());
  EXPECT_EQ(resolved->host, root() / "A.TXT");   // the upper-case spelling is the DOS name
}

TEST_F(DosPathTest, ALinkLeadingOutsideTheDriveIsRefused)
{
  testsupport::TempDrive outside;
  std::ofstream(outside.root() / "SECRET.TXT") << "secret";
  fs::create_directory_symlink(outside.root(), root() / "OUT");
  fs::create_symlink(outside.root() / "SECRET.TXT", root() / "LINK.TXT");
  // Three escapes: a directory link out, a file link out, and a relative link to the parent of the
  // drive root.
  fs::create_directory_symlink("..", root() / "UP");

  for (const char* path : {"C:\\OUT\\SECRET.TXT", "C:\\OUT", "C:\\LINK.TXT", "C:\\UP\\X"}) {
    SCOPED_TRACE(path);
    uint16_t error = 0;
    EXPECT_FALSE(plat::ResolveDosPath(path, error).has_value());
    // Each escape is reported as access denied, not as path not found, and it is refused by
    // OpenFile and _lopen as well as by the resolver.
    EXPECT_EQ(error, DOSERR_ACCESS_DENIED);
    OFSTRUCT of{};
    EXPECT_EQ(OpenFile(path, &of, OF_READ), HFILE_ERROR);
    EXPECT_EQ(_lopen(path, OF_READ), HFILE_ERROR);
  }
  EXPECT_NE(_dos_chdir("C:\\OUT"), 0u);
  EXPECT_EQ(_lcreat("C:\\OUT\\NEW.TXT", 0), HFILE_ERROR);
  // The failed create through the link leaves no file on the outside tree.
  EXPECT_FALSE(fs::exists(outside.root() / "NEW.TXT"));
}

TEST_F(DosPathTest, ALinkInsideTheDriveIsFollowed)
{
  std::ofstream(root() / "WINDOWS" / "WIN.INI") << "[windows]";
  fs::create_directory_symlink(root() / "WINDOWS", root() / "ALIAS");
  OFSTRUCT of{};
  HFILE file = OpenFile("C:\\ALIAS\\WIN.INI", &of, OF_READ);
  ASSERT_NE(file, HFILE_ERROR);
  char buffer[16] = {};
  // Reading one byte less than the buffer keeps a zero at the end, so EXPECT_STREQ sees the nine
  // bytes of "[windows]".
  EXPECT_EQ(_lread(file, buffer, sizeof buffer - 1), 9u);
  EXPECT_STREQ(buffer, "[windows]");
  _lclose(file);
}

TEST_F(DosPathTest, BareNamesHaveNoDriveAndNoDirectory)
{
  // A name is bare only with no drive letter and no separator of either kind; the empty string is
  // not bare.
  EXPECT_TRUE(plat::IsBareName("OEM1.INF"));
  EXPECT_FALSE(plat::IsBareName("C:OEM1.INF"));
  EXPECT_FALSE(plat::IsBareName("SYSTEM\\OEM1.INF"));
  EXPECT_FALSE(plat::IsBareName("SYSTEM/OEM1.INF"));
  EXPECT_FALSE(plat::IsBareName(""));
}

TEST(DosPathNoSession, NothingResolvesWithoutASession)
{
  uint16_t error = 0;
  EXPECT_FALSE(plat::ResolveDosPath("C:\\WIN.COM", error).has_value());
  EXPECT_EQ(error, DOSERR_INVALID_DRIVE);
}

}  // namespace
