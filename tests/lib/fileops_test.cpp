// File operations on a real drive: rebuilding a file from pieces, removing and renaming, the write-failure
// diagnosis and the free-space figures.

#include <gtest/gtest.h>

#include <string>

#include <dosserv.h>

#include "lib_fixture.h"
#include "nvxmoded.h"

namespace {

using libtest::FileHolder;
using libtest::LibTest;

// The target that most CopyBuildTest cases build; it starts as "old target" so each failure test
// can check that it was left alone.
constexpr const char* kWinCom = "C:\\WINDOWS\\WIN.COM";
// The work-file name that the tests expect beside the target: the target's name with its last
// character replaced by a backquote. Most tests check that it is gone after both success and
// failure.
constexpr const char* kWorkFile = "C:\\WINDOWS\\WIN.CO`";

// Replaces all of the file's attributes with read-only alone. The ASSERT inside this void helper
// returns only from the helper, so the calling test goes on even if setting the attribute fails.
void MakeReadOnly(const char* dosPath) { ASSERT_EQ(_dos_setfileattr(dosPath, _A_RDONLY), 0u); }

class CopyBuildTest : public LibTest {
protected:
  // The base SetUp must run first so the drive exists before anything is written. Each piece has a
  // different text so the result shows the order of concatenation, and the old target text shows
  // whether the target was replaced or kept.
  void SetUp() override
  {
    LibTest::SetUp();
    writeFile("C:\\SRC\\WIN.CNF", "cnf-");
    writeFile("C:\\SRC\\LOGO.LGO", "logo-");
    writeFile("C:\\SRC\\LOGO.RLE", "rle");
    writeFile(kWinCom, "old target");
  }

  // COPYBUILD takes a list of names ended by a null pointer, so the terminator is appended here.
  // An empty list passes just {nullptr}. The target directory and target name go in separately.
  int16_t build(std::initializer_list<const char*> pieces)
  {
    std::vector<const char*> list(pieces);
    list.push_back(nullptr);
    return COPYBUILD("C:\\WINDOWS", "WIN.COM", "C:\\SRC", list.data());
  }
};

TEST_F(CopyBuildTest, ConcatenatesThePiecesIntoTheTarget)
{
  // "cnf-" + "logo-" + "rle" gives "cnf-logo-rle", in the order the pieces are listed.
  EXPECT_EQ(build({"WIN.CNF", "LOGO.LGO", "LOGO.RLE"}), 0);
  EXPECT_EQ(readFile(kWinCom), "cnf-logo-rle");
  EXPECT_FALSE(fileExists(kWorkFile));
}

// The work file takes the old target's place in one rename: nothing else beside the target is made or
// touched, and the old target's file is replaced, never deleted first.
TEST_F(CopyBuildTest, ReplacesTheOldTargetInOneStep)
{
  // A neighbour whose name is close to the target's; it must keep its text through the build.
  writeFile("C:\\WINDOWS\\WIN.CO~", "someone else's");
  writeFile(kWinCom, "old");
  EXPECT_EQ(build({"LOGO.RLE"}), 0);
  EXPECT_EQ(readFile(kWinCom), "rle");
  EXPECT_EQ(readFile("C:\\WINDOWS\\WIN.CO~"), "someone else's");
  EXPECT_FALSE(fileExists(kWorkFile));
}

TEST_F(CopyBuildTest, TakesAFullTargetPathAndADiskPrefixedSource)
{
  // The "2:" prefix of the first piece is stripped. The source directory already ends in a
  // backslash, and the target comes as a full path with a null name.
  const char* pieces[] = {"2:WIN.CNF", "LOGO.RLE", nullptr};
  EXPECT_EQ(COPYBUILD(kWinCom, nullptr, "C:\\SRC\\", pieces), 0);
  EXPECT_EQ(readFile(kWinCom), "cnf-rle");
}

TEST_F(CopyBuildTest, CreatesAMissingTarget)
{
  const char* pieces[] = {"LOGO.RLE", nullptr};
  // C:\NEW.COM does not exist before the call, so there is no old file to replace.
  EXPECT_EQ(COPYBUILD("C:\\NEW.COM", nullptr, "C:\\SRC", pieces), 0);
  EXPECT_EQ(readFile("C:\\NEW.COM"), "rle");
}

TEST_F(CopyBuildTest, AnEmptyListGivesAnEmptyTarget)
{
  // Only the terminator is passed; the target still exists afterwards, with zero bytes.
  EXPECT_EQ(build({}), 0);
  EXPECT_TRUE(fileExists(kWinCom));
  EXPECT_EQ(readFile(kWinCom), "");
}

TEST_F(CopyBuildTest, CopiesAPieceOf65535Bytes)
{
  // 65,535 bytes is the most one read moves, so this piece is the largest that can be copied. The
  // target comes out as 4 + 65,535 bytes.
  const std::string big(65535, 'b');
  writeFile("C:\\SRC\\BIG.LGO", big);
  EXPECT_EQ(build({"WIN.CNF", "BIG.LGO"}), 0);
  EXPECT_EQ(readFile(kWinCom), "cnf-" + big);
}

// A single read moves at most 65,535 bytes, so a larger piece cannot be copied.
TEST_F(CopyBuildTest, APieceOf65536BytesFailsAndLeavesTheTarget)
{
  // One byte over the limit gives 1019, the same code as a missing piece. The work file is removed
  // and the target keeps its old text.
  writeFile("C:\\SRC\\BIG.LGO", std::string(65536, 'b'));
  EXPECT_EQ(build({"WIN.CNF", "BIG.LGO"}), 1019);
  EXPECT_EQ(readFile(kWinCom), "old target");
  EXPECT_FALSE(fileExists(kWorkFile));
}

TEST_F(CopyBuildTest, AMissingPieceFailsAndLeavesTheTarget)
{
  // The failure at the second piece also discards the "cnf-" already copied; nothing reaches the
  // target.
  EXPECT_EQ(build({"WIN.CNF", "NOTHERE.LGO", "LOGO.RLE"}), 1019);
  EXPECT_EQ(readFile(kWinCom), "old target");
  EXPECT_FALSE(fileExists(kWorkFile));
}

TEST_F(CopyBuildTest, ATargetHeldByAnotherProgramGives13)
{
  // Another process opens the target with exclusive sharing. The build then gives 13, leaves no
  // work file and does not change the target.
  const FileHolder holder(root(), kWinCom, OF_READ | OF_SHARE_EXCLUSIVE);
  ASSERT_TRUE(holder.holding());
  EXPECT_EQ(build({"WIN.CNF"}), 13);
  EXPECT_FALSE(fileExists(kWorkFile));
  EXPECT_EQ(readFile(kWinCom), "old target");
}

TEST_F(CopyBuildTest, AReadOnlyTargetIsWriteProtected)
{
  MakeReadOnly(kWinCom);
  // A read-only target gives 1021, the same code that MYREMOVE gives for a read-only file.
  EXPECT_EQ(build({"WIN.CNF"}), 1021);
  EXPECT_EQ(readFile(kWinCom), "old target");
  EXPECT_FALSE(fileExists(kWorkFile));
}

TEST_F(CopyBuildTest, AWorkFileThatCannotBeCreatedGives1015)
{
  // The work file's name is taken by a read-only file.
  writeFile(kWorkFile, "blocker");
  MakeReadOnly(kWorkFile);
  // Failing to create the work file gives 1015 before the target is touched.
  EXPECT_EQ(build({"WIN.CNF"}), 1015);
  EXPECT_EQ(readFile(kWinCom), "old target");
}

TEST_F(CopyBuildTest, ATargetEndingInTheWorkMarkIsNotItsOwnWorkFile)
{
  // Replacing this target's last character with the backquote gives the target's own name. The
  // build must still succeed and overwrite it.
  writeFile("C:\\ODD.CO`", "odd");
  const char* pieces[] = {"LOGO.RLE", nullptr};
  EXPECT_EQ(COPYBUILD("C:\\ODD.CO`", nullptr, "C:\\SRC", pieces), 0);
  EXPECT_EQ(readFile("C:\\ODD.CO`"), "rle");
}

class FullDriveTest : public LibTest {
protected:
  // Caps the session's first drive at 20000 bytes so that it can be filled within a test.
  void adjustSettings(plat::SessionSettings& settings) override { settings.drives[0].sizeLimit = 20000; }
};

TEST_F(FullDriveTest, CopyBuildOnAFullDriveFailsAndLeavesTheTarget)
{
  writeFile("C:\\WINDOWS\\WIN.COM", "old target");
  // The source piece already takes 12000 bytes of the drive. A 12000-byte work file cannot also
  // fit in under 20000 bytes, so the build fails with 1015 before the rename.
  writeFile("C:\\SRC\\BIG.LGO", std::string(12000, 'b'));
  const char* pieces[] = {"BIG.LGO", nullptr};
  EXPECT_EQ(COPYBUILD("C:\\WINDOWS", "WIN.COM", "C:\\SRC", pieces), 1015);
  EXPECT_EQ(readFile(kWinCom), "old target");
  EXPECT_FALSE(fileExists(kWorkFile));
}

TEST_F(FullDriveTest, CantWriteReportsLackOfSpaceBelow6000BytesFree)
{
  // Drive number 3 is C:, counting A: as 1.
  const int32_t free = GETFREEDRIVESPACE(3);
  ASSERT_GT(free, 6000);
  // Fills the drive until exactly 6000 bytes remain; the next line asserts this.
  writeFile("C:\\FILL.DAT", std::string(static_cast<size_t>(free - 6000), 'f'));
  ASSERT_EQ(GETFREEDRIVESPACE(3), 6000);
  // With 6000 bytes free, CANTWRITE gives back the code it was passed, whether the drive letter is
  // upper or lower case.
  EXPECT_EQ(CANTWRITE("C:\\X.INI", 1043), 1043);
  EXPECT_EQ(CANTWRITE("c:\\X.INI", 1039), 1039);
  writeFile("C:\\ONE.DAT", "1");
  ASSERT_EQ(GETFREEDRIVESPACE(3), 5999);
  // One more byte written leaves 5999 free, which is below the threshold, so the result becomes
  // 1018, the lack-of-disk-space message.
  EXPECT_EQ(CANTWRITE("C:\\X.INI", 1043), 1018);
}

TEST_F(FullDriveTest, DiagnosisOfAWritableFileOnAFullDriveIsLackOfSpace)
{
  writeFile("C:\\A.INI", "a");
  // Leaves 100 bytes free on the drive. A.INI is itself writable, so lack of space is the only
  // cause left.
  writeFile("C:\\FILL.DAT", std::string(static_cast<size_t>(GETFREEDRIVESPACE(3) - 100), 'f'));
  EXPECT_EQ(DIAGNOSEWRITEFAILURE("C:\\A.INI"), 1018);
}

TEST_F(LibTest, CantWriteWithoutADriveLetterIsLackOfSpace)
{
  // A path without a letter drive (no prefix, "@:" or empty) has no free space to read, and all
  // three cases give 1018.
  EXPECT_EQ(CANTWRITE("\\X.INI", 1043), 1018);
  EXPECT_EQ(CANTWRITE("@:\\X.INI", 1043), 1018);
  EXPECT_EQ(CANTWRITE("", 1043), 1018);
}

TEST_F(LibTest, FreeSpaceOfADriveThatDoesNotExistIsMinusOne)
{
  // Drive 10 does not exist and gives -1. Drive 0 means the current drive, which is C: in this
  // session.
  EXPECT_EQ(GETFREEDRIVESPACE(10), -1);
  EXPECT_GT(GETFREEDRIVESPACE(3), 0);
  EXPECT_EQ(GETFREEDRIVESPACE(0), GETFREEDRIVESPACE(3));
}

TEST_F(LibTest, MyRemoveDeletesAFile)
{
  writeFile("C:\\OLD.TXT", "x");
  EXPECT_EQ(MYREMOVE("C:\\OLD.TXT"), 0);
  EXPECT_FALSE(fileExists("C:\\OLD.TXT"));
}

TEST_F(LibTest, MyRemoveOfAMissingFileIsNothingToDo)
{
  // A missing file gives 0, and so does a file in a missing directory.
  EXPECT_EQ(MYREMOVE("C:\\NOTHERE.TXT"), 0);
  EXPECT_EQ(MYREMOVE("C:\\NODIR\\NOTHERE.TXT"), 0);
}

TEST_F(LibTest, MyRemoveOfAReadOnlyFileIsWriteProtected)
{
  writeFile("C:\\RO.TXT", "keep");
  MakeReadOnly("C:\\RO.TXT");
  EXPECT_EQ(MYREMOVE("C:\\RO.TXT"), 1021);
  EXPECT_EQ(readFile("C:\\RO.TXT"), "keep");
}

TEST_F(LibTest, MyRemoveOfAFileHeldByAnotherProgramGives13)
{
  writeFile("C:\\HELD.TXT", "keep");
  // The holder allows all sharing, yet removal still fails with 13 and the file keeps its text.
  const FileHolder holder(root(), "C:\\HELD.TXT", OF_READ | OF_SHARE_DENY_NONE);
  ASSERT_TRUE(holder.holding());
  EXPECT_EQ(MYREMOVE("C:\\HELD.TXT"), 13);
  EXPECT_EQ(readFile("C:\\HELD.TXT"), "keep");
}

TEST_F(LibTest, MyRemoveRestoresTheErrorMode)
{
  writeFile("C:\\RO.TXT", "keep");
  MakeReadOnly("C:\\RO.TXT");
  // SetErrorMode returns the previous mode. Setting 0 before the call and reading it back
  // afterwards shows the mode MYREMOVE left behind.
  SetErrorMode(0);
  MYREMOVE("C:\\RO.TXT");
  EXPECT_EQ(SetErrorMode(0), 0);
}

struct DiagnosisCase {
  const char* name;
  int16_t expected;
};

TEST_F(LibTest, DiagnoseWriteFailureClassifiesTheCause)
{
  writeFile("C:\\PLAIN.TXT", "p");
  writeFile("C:\\RO.TXT", "r");
  MakeReadOnly("C:\\RO.TXT");
  writeFile("C:\\HELD.TXT", "h");
  const FileHolder holder(root(), "C:\\HELD.TXT", OF_READ | OF_SHARE_DENY_NONE);
  ASSERT_TRUE(holder.holding());
  // Absent files and a writable file all give 1044, a read-only file gives 1021, and a held file
  // gives 1010. The held case differs from the 13 that MYREMOVE gives for the same situation.
  const DiagnosisCase cases[] = {
      {"C:\\NODIR\\X.TXT", 1044},   // absent, in a directory that does not exist
      {"C:\\ABSENT.TXT", 1044},
      {"C:\\RO.TXT", 1021},
      {"C:\\HELD.TXT", 1010},
      {"C:\\PLAIN.TXT", 1044},      // writable, plenty of space: the directory or drive is to blame
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DIAGNOSEWRITEFAILURE(c.name), c.expected);
  }
  // Reads back the error mode that the diagnoses left, by setting it once more.
  EXPECT_EQ(SetErrorMode(0), 0);
}

TEST_F(LibTest, ReadDirEntryFindsPlainFilesOnly)
{
  writeFile("C:\\ROOT.TXT", "r");
  writeFile("C:\\WINDOWS\\SYSTEM\\SUB.TXT", "s");
  writeFile("C:\\HIDDEN.TXT", "h");
  ASSERT_EQ(_dos_setfileattr("C:\\HIDDEN.TXT", _A_HIDDEN), 0u);
  // A plain file gives 13 and the path's case does not matter. Hidden files, missing files,
  // missing directories, directories and unknown drives all give 0.
  EXPECT_EQ(READDIRENTRY("C:\\ROOT.TXT"), 13);
  EXPECT_EQ(READDIRENTRY("c:\\windows\\system\\sub.txt"), 13);
  EXPECT_EQ(READDIRENTRY("C:\\HIDDEN.TXT"), 0);
  EXPECT_EQ(READDIRENTRY("C:\\NOTHERE.TXT"), 0);
  EXPECT_EQ(READDIRENTRY("C:\\NODIR\\X.TXT"), 0);
  EXPECT_EQ(READDIRENTRY("C:\\WINDOWS"), 0);   // a directory is not a plain file
  EXPECT_EQ(READDIRENTRY("Q:\\X.TXT"), 0);
}

TEST_F(LibTest, ReadDirEntryLeavesTheDirectoryCurrent)
{
  writeFile("C:\\WINDOWS\\SYSTEM\\SUB.TXT", "s");
  ASSERT_EQ(READDIRENTRY("C:\\WINDOWS\\SYSTEM\\SUB.TXT"), 13);
  char current[256] = {};
  // Drive 0 is the current drive. Its directory is left at the looked-up file's directory.
  ASSERT_EQ(_dos_getdcwd(0, current, sizeof current), 0u);
  EXPECT_STREQ(current, "C:\\WINDOWS\\SYSTEM");
}

TEST_F(LibTest, MyRenameRenamesOrReportsWhy)
{
  writeFile("C:\\A.TXT", "a");
  writeFile("C:\\B.TXT", "b");
  // The results are 0 for a rename, 1019 for a missing source and 1043 for an existing
  // destination; the destination keeps its contents.
  EXPECT_EQ(MYRENAME("C:\\A.TXT", "C:\\C.TXT"), 0);
  EXPECT_EQ(readFile("C:\\C.TXT"), "a");
  EXPECT_EQ(MYRENAME("C:\\NOTHERE.TXT", "C:\\D.TXT"), 1019);
  EXPECT_EQ(MYRENAME("C:\\C.TXT", "C:\\B.TXT"), 1043);   // DOS never renames onto an existing file
  EXPECT_EQ(readFile("C:\\B.TXT"), "b");
}

TEST_F(LibTest, FileSizeOfAJoinedOrFullPath)
{
  writeFile("C:\\WINDOWS\\F.DAT", std::string(1234, 'x'));
  // The directory may end with a backslash or not, or it may hold the whole path with a null name.
  // A missing file gives -1.
  EXPECT_EQ(FILESIZE("C:\\WINDOWS", "F.DAT"), 1234);
  EXPECT_EQ(FILESIZE("C:\\WINDOWS\\", "F.DAT"), 1234);
  EXPECT_EQ(FILESIZE("C:\\WINDOWS\\F.DAT", nullptr), 1234);
  EXPECT_EQ(FILESIZE("C:\\WINDOWS", "NOTHERE.DAT"), -1);
}

}  // namespace
