// DOS services: find first/next with attribute masks and patterns, drives and current directories, delete,
// rename, attributes and free space.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "dos/dosdrive.h"
#include "dosserv.h"
#include "session_fixture.h"
#include "win16/kernel.h"

namespace fs = std::filesystem;

namespace {

using DosServicesTest = testsupport::SessionTest;

// The search runs until the first nonzero code, which must be DOSERR_NO_MORE_FILES; any other
// error fails the caller's test. When nothing matches, the first call's code ends the loop at once
// with an empty list, and firstError, if given, receives that first code.
std::vector<std::string> FindAll(const char* pattern, UINT mask, UINT* firstError = nullptr)
{
  std::vector<std::string> names;
  find_t found{};
  UINT error = _dos_findfirst(pattern, mask, &found);
  if (firstError)
    *firstError = error;
  for (; error == 0; error = _dos_findnext(&found))
    names.emplace_back(found.name);
  EXPECT_EQ(error, DOSERR_NO_MORE_FILES);
  return names;
}

class FindTest : public DosServicesTest {
protected:
  void SetUp() override
  {
    DosServicesTest::SetUp();
    makeDirectory("C:\\DIR\\SUBDIR");
    writeFile("C:\\DIR\\PLAIN.TXT", "plain");
    writeFile("C:\\DIR\\RO.TXT", "ro");
    writeFile("C:\\DIR\\HID.TXT", "hidden");
    writeFile("C:\\DIR\\SYS.TXT", "system");
    writeFile("C:\\DIR\\NOEXT", "");
    // These two files are made on the host directly. lower.ini is found as LOWER.INI, while
    // longfilename.text is not a DOS name and never appears in any result.
    std::ofstream(hostPath("C:\\DIR") / "lower.ini") << "lower";
    std::ofstream(hostPath("C:\\DIR") / "longfilename.text") << "not a DOS name";
    // Files written through writeFile carry the archive bit (PLAIN.TXT shows _A_ARCH). Setting
    // hidden or system alone clears it, as the attributes expected later show.
    ASSERT_EQ(_dos_setfileattr("C:\\DIR\\RO.TXT", _A_RDONLY | _A_ARCH), 0u);
    ASSERT_EQ(_dos_setfileattr("C:\\DIR\\HID.TXT", _A_HIDDEN), 0u);
    ASSERT_EQ(_dos_setfileattr("C:\\DIR\\SYS.TXT", _A_SYSTEM), 0u);
  }
};

struct FindCase {
  const char* pattern;
  UINT mask;
  std::vector<std::string> names;   // in the order found
};

TEST_F(DosServicesTest, DateAndTimeAreTheMachineClocks)
{
  // Read the host's clock on both sides of the DOS calls, so that a minute that turns in between is seen.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::time_t before = std::time(nullptr);
    dosdate_t date{};
    dostime_t time{};
    _dos_getdate(&date);
    _dos_gettime(&time);
    const std::time_t after = std::time(nullptr);
    std::tm a{}, b{};
    localtime_r(&before, &a);
    localtime_r(&after, &b);
    // If the minute turned between the two clock readings, the DOS figures could belong to either
    // one, so the attempt is repeated.
    if (a.tm_min != b.tm_min)
      continue;
    // tm_year counts from 1900 and tm_mon from 0, while the DOS fields hold the calendar values;
    // tm_wday and dayofweek both count from Sunday as 0.
    EXPECT_EQ(date.year, a.tm_year + 1900);
    EXPECT_EQ(date.month, a.tm_mon + 1);
    EXPECT_EQ(date.day, a.tm_mday);
    EXPECT_EQ(date.dayofweek, a.tm_wday);
    EXPECT_EQ(time.hour, a.tm_hour);
    EXPECT_EQ(time.minute, a.tm_min);
    // Seconds may differ between the readings within the same minute, so only their range is
    // checked.
    EXPECT_LE(time.second, 59);
    return;
  }
  FAIL() << "the minute kept turning";
}

TEST_F(FindTest, MasksAndPatterns)
{
  // With mask 0 the search finds normal and read-only files only. Hidden, system and directory
  // entries need their own bit, and "." and ".." come with _A_SUBDIR. A bare "*" matches only
  // names without an extension, and an exact directory name needs _A_SUBDIR to be found.
  const FindCase cases[] = {
      {"C:\\DIR\\*.*", 0, {"LOWER.INI", "NOEXT", "PLAIN.TXT", "RO.TXT"}},
      {"C:\\DIR\\*.*", _A_HIDDEN, {"HID.TXT", "LOWER.INI", "NOEXT", "PLAIN.TXT", "RO.TXT"}},
      {"C:\\DIR\\*.*", _A_SYSTEM, {"LOWER.INI", "NOEXT", "PLAIN.TXT", "RO.TXT", "SYS.TXT"}},
      {"C:\\DIR\\*.*", _A_SUBDIR, {".", "..", "LOWER.INI", "NOEXT", "PLAIN.TXT", "RO.TXT", "SUBDIR"}},
      {"C:\\DIR\\*.*", _A_HIDDEN | _A_SYSTEM | _A_SUBDIR,
       {".", "..", "HID.TXT", "LOWER.INI", "NOEXT", "PLAIN.TXT", "RO.TXT", "SUBDIR", "SYS.TXT"}},
      {"C:\\DIR\\*.TXT", 0, {"PLAIN.TXT", "RO.TXT"}},
      {"c:\\dir\\*.txt", _A_HIDDEN, {"HID.TXT", "PLAIN.TXT", "RO.TXT"}},
      {"C:\\DIR\\P*.*", 0, {"PLAIN.TXT"}},
      {"C:\\DIR\\?LAIN.TXT", 0, {"PLAIN.TXT"}},
      {"C:\\DIR\\R?.TXT", 0, {"RO.TXT"}},
      {"C:\\DIR\\*", _A_SUBDIR, {".", "..", "NOEXT", "SUBDIR"}},   // "*" alone: no extension
      {"C:\\DIR\\PLAIN.TXT", 0, {"PLAIN.TXT"}},
      {"C:\\DIR\\lower.ini", 0, {"LOWER.INI"}},
      {"C:\\DIR\\SUBDIR", 0, {}},
      {"C:\\DIR\\SUBDIR", _A_SUBDIR, {"SUBDIR"}},
      {"C:\\DIR\\*.EXE", 0xFF & ~_A_VOLID, {}},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " mask " + std::to_string(c.mask));
    EXPECT_EQ(FindAll(c.pattern, c.mask), c.names);
  }
}

TEST_F(FindTest, RelativePatternsUseTheCurrentDirectory)
{
  ASSERT_EQ(_dos_chdir("C:\\DIR"), 0u);
  EXPECT_EQ(FindAll("*.TXT", 0), (std::vector<std::string>{"PLAIN.TXT", "RO.TXT"}));
  // "C:P*.*" has no backslash after the drive, so it uses C:'s current directory.
  EXPECT_EQ(FindAll("C:P*.*", 0), (std::vector<std::string>{"PLAIN.TXT"}));
  // ".." is resolved inside the path, so SUBDIR\.. is DIR again.
  EXPECT_EQ(FindAll("SUBDIR\\..\\NOEXT", 0), (std::vector<std::string>{"NOEXT"}));
}

TEST_F(FindTest, EntriesCarryAttributesAndSizes)
{
  struct Expected {
    const char* name;
    BYTE attrib;
    DWORD size;
  };
  const Expected expected[] = {
      {"HID.TXT", _A_HIDDEN, 6},
      {"PLAIN.TXT", _A_ARCH, 5},
      {"RO.TXT", _A_RDONLY | _A_ARCH, 2},
      {"SUBDIR", _A_SUBDIR, 0},
      {"SYS.TXT", _A_SYSTEM, 6},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name);
    find_t found{};
    ASSERT_EQ(_dos_findfirst((std::string("C:\\DIR\\") + e.name).c_str(), _A_HIDDEN | _A_SYSTEM | _A_SUBDIR, &found), 0u);
    EXPECT_EQ(found.attrib, e.attrib);
    EXPECT_EQ(found.size, e.size);
    // In a DOS date the year offset sits in bits 9 and up, so the shift leaves that count. A value
    // of at least 40 rules out a zero or unset date.
    EXPECT_GE(found.wr_date >> 9, 40);   // written this century
  }
}

TEST_F(FindTest, FailuresHaveDosCodes)
{
  find_t found{};
  EXPECT_EQ(_dos_findfirst("C:\\DIR\\*.EXE", 0, &found), DOSERR_NO_MORE_FILES);
  EXPECT_EQ(_dos_findfirst("C:\\NODIR\\*.*", 0, &found), DOSERR_PATH_NOT_FOUND);
  // A path that goes through a file counts as a missing path.
  EXPECT_EQ(_dos_findfirst("C:\\DIR\\PLAIN.TXT\\*.*", 0, &found), DOSERR_PATH_NOT_FOUND);
  EXPECT_EQ(_dos_findfirst("Q:\\*.*", 0, &found), DOSERR_INVALID_DRIVE);
  // A trailing backslash with no name leaves nothing to match.
  EXPECT_EQ(_dos_findfirst("C:\\DIR\\", 0, &found), DOSERR_FILE_NOT_FOUND);
  find_t never{};
  EXPECT_EQ(_dos_findnext(&never), DOSERR_NO_MORE_FILES);   // no search was started with it
}

TEST_F(FindTest, SearchesRunSideBySide)
{
  // Each find_t carries its own search, so stepping b to its end leaves a where it was.
  find_t a{};
  find_t b{};
  ASSERT_EQ(_dos_findfirst("C:\\DIR\\*.TXT", 0, &a), 0u);
  ASSERT_EQ(_dos_findfirst("C:\\DIR\\*.INI", 0, &b), 0u);
  EXPECT_STREQ(a.name, "PLAIN.TXT");
  EXPECT_STREQ(b.name, "LOWER.INI");
  EXPECT_EQ(_dos_findnext(&b), DOSERR_NO_MORE_FILES);
  ASSERT_EQ(_dos_findnext(&a), 0u);
  EXPECT_STREQ(a.name, "RO.TXT");
}

// ---- Drives and directories ----------------------------------------------------------------------------

class TwoDriveTest : public DosServicesTest {
protected:
  void adjustSettings(plat::SessionSettings& settings) override
  {
    // The letter is given in lower case and still becomes drive D:.
    settings.drives.push_back(plat::DriveSettings{'d', m_second.root(), std::nullopt});
  }
  testsupport::TempDrive m_second;
};

TEST_F(TwoDriveTest, EachDriveKeepsItsCurrentDirectory)
{
  UINT drive = 0;
  UINT count = 0;
  ASSERT_EQ(_dos_getdrive(&drive), 0u);
  // Drive numbers count from 1, so 3 is C: and 4 is D:. The count from _dos_setdrive is 26, one
  // for each drive letter.
  EXPECT_EQ(drive, 3u);   // C: starts current
  EXPECT_EQ(_dos_chdir("C:\\WINDOWS\\SYSTEM"), 0u);
  EXPECT_EQ(_dos_chdir("D:\\WINDOWS"), 0u);
  EXPECT_EQ(_dos_setdrive(4, &count), 0u);
  EXPECT_EQ(count, 26u);
  ASSERT_EQ(_dos_getdrive(&drive), 0u);
  EXPECT_EQ(drive, 4u);

  char buffer[256];
  // Drive 0 means the current drive, which is D: here.
  ASSERT_EQ(_dos_getdcwd(0, buffer, sizeof buffer), 0u);
  EXPECT_STREQ(buffer, "D:\\WINDOWS");
  ASSERT_EQ(_dos_getdcwd(3, buffer, sizeof buffer), 0u);
  EXPECT_STREQ(buffer, "C:\\WINDOWS\\SYSTEM");

  // A relative change applies to the drive named, from its own current directory.
  EXPECT_EQ(_dos_chdir("C:.."), 0u);
  ASSERT_EQ(_dos_getdcwd(3, buffer, sizeof buffer), 0u);
  EXPECT_STREQ(buffer, "C:\\WINDOWS");
  // A path with no drive uses the current drive and its own current directory.
  EXPECT_EQ(_dos_chdir("system"), 0u);   // on D:, which is current
  ASSERT_EQ(_dos_getdcwd(4, buffer, sizeof buffer), 0u);
  EXPECT_STREQ(buffer, "D:\\WINDOWS\\SYSTEM");

  writeFile("D:\\WINDOWS\\SYSTEM\\D.TXT", "on d");
  OFSTRUCT of{};
  // OpenFile resolves the bare name against D:'s current directory and fills in the full DOS path.
  HFILE file = OpenFile("D.TXT", &of, OF_READ);
  EXPECT_NE(file, HFILE_ERROR);
  EXPECT_STREQ(of.szPathName, "D:\\WINDOWS\\SYSTEM\\D.TXT");
  _lclose(file);
  EXPECT_TRUE(fs::exists(m_second.root() / "WINDOWS" / "SYSTEM" / "D.TXT"));
}

TEST_F(TwoDriveTest, BadDrivesAndDirectoriesAreRefused)
{
  UINT count = 0;
  UINT drive = 0;
  // Drive 5 (E:) is not configured and 27 lies past Z:. Neither call may change the current drive.
  EXPECT_EQ(_dos_setdrive(5, &count), DOSERR_INVALID_DRIVE);
  EXPECT_EQ(_dos_setdrive(27, &count), DOSERR_INVALID_DRIVE);
  ASSERT_EQ(_dos_getdrive(&drive), 0u);
  EXPECT_EQ(drive, 3u);   // unchanged
  writeFile("C:\\FILE.TXT", "x");
  EXPECT_EQ(_dos_chdir("C:\\NODIR"), DOSERR_PATH_NOT_FOUND);
  EXPECT_EQ(_dos_chdir("C:\\FILE.TXT"), DOSERR_PATH_NOT_FOUND);
  EXPECT_EQ(_dos_chdir("E:\\"), DOSERR_INVALID_DRIVE);
  char buffer[256];
  EXPECT_EQ(_dos_getdcwd(5, buffer, sizeof buffer), DOSERR_INVALID_DRIVE);
  EXPECT_EQ(_dos_chdir("C:\\WINDOWS\\SYSTEM"), 0u);
  char small[10];
  // "C:\WINDOWS\SYSTEM" needs 18 bytes with its terminator, so 10 bytes fail, and the buffer is
  // left as an empty string.
  EXPECT_EQ(_dos_getdcwd(3, small, sizeof small), DOSERR_INSUFFICIENT_MEMORY);
  EXPECT_STREQ(small, "");
  char exact[18];   // "C:\WINDOWS\SYSTEM" and its terminator
  EXPECT_EQ(_dos_getdcwd(3, exact, sizeof exact), 0u);
  EXPECT_STREQ(exact, "C:\\WINDOWS\\SYSTEM");
}

// ---- Delete, rename, attributes ----------------------------------------------------------------------

TEST_F(DosServicesTest, DeleteFollowsDosRules)
{
  writeFile("C:\\A.TXT", "a");
  EXPECT_EQ(_dos_delete("C:\\MISSING.TXT"), DOSERR_FILE_NOT_FOUND);
  EXPECT_EQ(_dos_delete("C:\\NODIR\\A.TXT"), DOSERR_PATH_NOT_FOUND);
  // A directory cannot be deleted as a file.
  EXPECT_EQ(_dos_delete("C:\\WINDOWS"), DOSERR_ACCESS_DENIED);
  EXPECT_EQ(_dos_delete("Q:\\A.TXT"), DOSERR_INVALID_DRIVE);
  // The path is matched without regard to case.
  EXPECT_EQ(_dos_delete("c:\\a.txt"), 0u);
  EXPECT_FALSE(fileExists("C:\\A.TXT"));
}

TEST_F(DosServicesTest, RenameFollowsDosRules)
{
  writeFile("C:\\A.TXT", "a");
  writeFile("C:\\B.TXT", "b");
  EXPECT_EQ(_dos_rename("C:\\A.TXT", "C:\\B.TXT"), DOSERR_ACCESS_DENIED);   // never replaces a file
  EXPECT_EQ(_dos_rename("C:\\MISSING.TXT", "C:\\C.TXT"), DOSERR_FILE_NOT_FOUND);
  EXPECT_EQ(_dos_rename("C:\\A.TXT", "C:\\NODIR\\C.TXT"), DOSERR_PATH_NOT_FOUND);
  // A wildcard in the new name counts as a bad path. The checks after it show that none of the
  // refused renames touched either file.
  EXPECT_EQ(_dos_rename("C:\\A.TXT", "C:\\A*.TXT"), DOSERR_PATH_NOT_FOUND);
  EXPECT_EQ(readFile("C:\\A.TXT"), "a");
  EXPECT_EQ(readFile("C:\\B.TXT"), "b");
  EXPECT_EQ(_dos_rename("C:\\A.TXT", "C:\\WINDOWS\\C.TXT"), 0u);   // moves between directories
  EXPECT_FALSE(fileExists("C:\\A.TXT"));
  EXPECT_EQ(readFile("C:\\WINDOWS\\C.TXT"), "a");
  EXPECT_EQ(_dos_rename("C:\\WINDOWS\\C.TXT", "C:\\WINDOWS\\c.txt"), 0u);   // the same name
  EXPECT_EQ(readFile("C:\\WINDOWS\\C.TXT"), "a");
}

TEST_F(DosServicesTest, MakeDirectoryFollowsDosRules)
{
  writeFile("C:\\A.TXT", "a");
  EXPECT_EQ(_dos_mkdir("C:\\NEW"), 0u);
  UINT attributes = 0;
  EXPECT_EQ(_dos_getfileattr("C:\\NEW", &attributes), 0u);
  EXPECT_TRUE(attributes & _A_SUBDIR);
  EXPECT_EQ(_dos_mkdir("c:\\new"), DOSERR_ACCESS_DENIED);     // the name is taken
  EXPECT_EQ(_dos_mkdir("C:\\A.TXT"), DOSERR_ACCESS_DENIED);   // by a file too
  EXPECT_EQ(readFile("C:\\A.TXT"), "a");
  EXPECT_EQ(_dos_mkdir("C:\\NODIR\\NEW"), DOSERR_PATH_NOT_FOUND);
  EXPECT_EQ(_dos_mkdir("Q:\\NEW"), DOSERR_INVALID_DRIVE);
  // Taking the write bits off the host directory makes creating inside it fail with access denied
  // rather than path not found.
  fs::permissions(hostPath("C:\\NEW"), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  EXPECT_EQ(_dos_mkdir("C:\\NEW\\SUB"), DOSERR_ACCESS_DENIED);   // a read-only parent
  EXPECT_FALSE(fs::exists(hostPath("C:\\NEW") / "SUB"));
}

// The replacing rename puts a file in another's place in one step; what DOS would refuse to delete stays.
TEST_F(DosServicesTest, ReplaceTakesTheTargetsPlaceInOneStep)
{
  writeFile("C:\\NEW.TXT", "new");
  writeFile("C:\\OLD.TXT", "old");
  EXPECT_EQ(_dos_replace("C:\\NEW.TXT", "C:\\old.txt"), 0u);
  EXPECT_FALSE(fileExists("C:\\NEW.TXT"));
  EXPECT_EQ(readFile("C:\\OLD.TXT"), "new");

  writeFile("C:\\NEW.TXT", "newer");
  EXPECT_EQ(_dos_replace("C:\\NEW.TXT", "C:\\FRESH.TXT"), 0u);   // no target: a plain rename
  EXPECT_EQ(readFile("C:\\FRESH.TXT"), "newer");
  EXPECT_EQ(_dos_replace("C:\\MISSING.TXT", "C:\\OLD.TXT"), DOSERR_FILE_NOT_FOUND);
  // A directory cannot be the target.
  EXPECT_EQ(_dos_replace("C:\\FRESH.TXT", "C:\\WINDOWS"), DOSERR_ACCESS_DENIED);

  writeFile("C:\\NEW.TXT", "again");
  OFSTRUCT of{};
  // Even an open that shares everything keeps the target in place.
  const HFILE held = OpenFile("C:\\OLD.TXT", &of, OF_READ | OF_SHARE_DENY_NONE);
  ASSERT_NE(held, HFILE_ERROR);
  EXPECT_EQ(_dos_replace("C:\\NEW.TXT", "C:\\OLD.TXT"), DOSERR_ACCESS_DENIED);   // open somewhere
  _lclose(held);
  ASSERT_EQ(_dos_setfileattr("C:\\OLD.TXT", _A_RDONLY), 0u);
  EXPECT_EQ(_dos_replace("C:\\NEW.TXT", "C:\\OLD.TXT"), DOSERR_ACCESS_DENIED);   // read-only
  // After the two refusals both files keep their contents.
  EXPECT_EQ(readFile("C:\\OLD.TXT"), "new");
  EXPECT_EQ(readFile("C:\\NEW.TXT"), "again");
}

TEST_F(TwoDriveTest, RenameStaysOnOneDrive)
{
  writeFile("C:\\A.TXT", "a");
  // The refused move leaves the source where it was.
  EXPECT_EQ(_dos_rename("C:\\A.TXT", "D:\\A.TXT"), DOSERR_NOT_SAME_DEVICE);
  EXPECT_EQ(readFile("C:\\A.TXT"), "a");
}

TEST_F(DosServicesTest, AttributesRoundTrip)
{
  writeFile("C:\\A.TXT", "a");
  UINT attributes = 0;
  ASSERT_EQ(_dos_getfileattr("C:\\A.TXT", &attributes), 0u);
  // A newly written file carries only the archive bit.
  EXPECT_EQ(attributes, _A_ARCH);
  const UINT values[] = {_A_RDONLY, _A_HIDDEN | _A_SYSTEM, _A_RDONLY | _A_HIDDEN | _A_ARCH, _A_NORMAL};
  for (UINT value : values) {
    SCOPED_TRACE(value);
    ASSERT_EQ(_dos_setfileattr("C:\\A.TXT", value), 0u);
    ASSERT_EQ(_dos_getfileattr("C:\\A.TXT", &attributes), 0u);
    EXPECT_EQ(attributes, value);
  }
  // The directory bit cannot be set on a file.
  EXPECT_EQ(_dos_setfileattr("C:\\A.TXT", _A_SUBDIR), DOSERR_ACCESS_DENIED);
  EXPECT_EQ(_dos_getfileattr("C:\\MISSING.TXT", &attributes), DOSERR_FILE_NOT_FOUND);
  ASSERT_EQ(_dos_getfileattr("C:\\WINDOWS", &attributes), 0u);
  EXPECT_EQ(attributes, _A_SUBDIR);
}

// ---- Free space --------------------------------------------------------------------------------------

struct FreeCase {
  uint64_t freeBytes;
  uint64_t totalBytes;
  uint64_t reportedFree;
  uint64_t clusterBytes;
};

// 65535 clusters of 32768 bytes come to 2,147,450,880 bytes, the most free space reported.
constexpr uint64_t kDosCap = 65535ull * 32768;

// In every case the cluster is the smallest power of two that keeps the free bytes within 65535
// clusters. For example, 1,000,000 bytes needs 16-byte clusters (62,500 of them), since 8-byte
// clusters would make 125,000. Free bytes are rounded down to whole clusters.
constexpr FreeCase kFreeCases[] = {
    {0, 1000, 0, 1},
    {5999, 10000, 5999, 1},
    {6000, 10000, 6000, 1},
    {65535, 65535, 65535, 1},
    {65536, 100000, 65536, 2},
    {65537, 100000, 65536, 2},           // rounded down to whole clusters
    {1000000, 2000000, 1000000, 16},
    {1000001, 2000000, 1000000, 16},
    {kDosCap, kDosCap, kDosCap, 32768},
    {10ull << 40, 20ull << 40, kDosCap, 32768},   // a huge host disk shows DOS's 2 GB
};

TEST(DiskFreeFigures, SplitIntoClusters)
{
  for (const FreeCase& c : kFreeCases) {
    SCOPED_TRACE(c.freeBytes);
    diskfree_t space = plat::DiskFreeFigures(c.freeBytes, c.totalBytes);
    uint64_t cluster = uint64_t{space.sectors_per_cluster} * space.bytes_per_sector;
    EXPECT_EQ(cluster, c.clusterBytes);
    EXPECT_EQ(space.avail_clusters * cluster, c.reportedFree);
    EXPECT_LE(space.avail_clusters, space.total_clusters);
    // The cluster size is split as sectors times sector bytes, with sectors of at most 512 bytes.
    EXPECT_LE(space.bytes_per_sector, 512);
  }
}

TEST_F(DosServicesTest, FreeSpaceOfTheHostDiskAndOfMissingDrives)
{
  diskfree_t space{};
  // Drive 0 is the current drive; 4 (D:) is not configured in this session and 27 lies past Z:.
  ASSERT_EQ(_dos_getdiskfree(0, &space), 0u);
  EXPECT_GT(space.total_clusters, 0);
  EXPECT_LE(uint64_t{space.avail_clusters} * space.sectors_per_cluster * space.bytes_per_sector, kDosCap);
  EXPECT_EQ(_dos_getdiskfree(4, &space), DOSERR_INVALID_DRIVE);
  EXPECT_EQ(_dos_getdiskfree(27, &space), DOSERR_INVALID_DRIVE);
}

}  // namespace
