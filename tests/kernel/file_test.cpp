// Files: OpenFile modes and OFSTRUCT, the search for bare names, the _l functions, read-only files, full
// drives, whole-file replacement and the change counter.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "dosserv.h"
#include "kernel/file.h"
#include "plat/session.h"
#include "session_fixture.h"
#include "win16/kernel.h"

namespace fs = std::filesystem;

namespace {

using FileTest = testsupport::SessionTest;

// Reads from the current position in 256-byte pieces until _lread returns zero or HFILE_ERROR. An
// error ends the loop just as end of file does, so the string holds whatever was read before it.
std::string ReadAll(HFILE file)
{
  std::string text;
  char buffer[256];
  for (UINT n; (n = _lread(file, buffer, sizeof buffer)) > 0 && n != static_cast<UINT>(HFILE_ERROR);)
    text.append(buffer, n);
  return text;
}

// Sets mode 0444 on the host file, which gives read for everyone and write for no one. A root
// process can still open such a file for writing on the host, so the refusals below hold only if
// the emulation itself honours the missing write bits.
void MakeReadOnly(const fs::path& host) { ::chmod(host.c_str(), 0444); }

TEST_F(FileTest, OpenFileFillsTheStructure)
{
  writeFile("C:\\WINDOWS\\SYSTEM.INI", "[boot]");
  ASSERT_EQ(_dos_chdir("C:\\WINDOWS"), 0u);
  OFSTRUCT of{};
  // A nonzero nErrCode is planted first, so the later check proves that a successful OpenFile
  // clears it rather than leaving it alone.
  of.nErrCode = 77;
  // The lowercase bare name is found in the current directory C:\WINDOWS. szPathName comes back in
  // upper case, with the drive and directory added.
  HFILE file = OpenFile("system.ini", &of, OF_READ);
  ASSERT_NE(file, HFILE_ERROR);
  EXPECT_GE(file, 5);
  EXPECT_EQ(of.cBytes, sizeof(OFSTRUCT));
  // fFixedDisk reads 1 for drive C.
  EXPECT_EQ(of.fFixedDisk, 1);
  EXPECT_EQ(of.nErrCode, 0u);
  EXPECT_STREQ(of.szPathName, "C:\\WINDOWS\\SYSTEM.INI");
  EXPECT_EQ(ReadAll(file), "[boot]");
  EXPECT_EQ(_lclose(file), 0);
}

// Each row gives an OpenFile style, whether C:\DATA.TXT exists beforehand, and the expected result
// and nErrCode. It also gives whether the file exists afterwards and what it then holds; a null
// contentAfter skips the content check.
struct OpenCase {
  const char* name;
  UINT style;
  bool exists;          // whether the file exists before the call
  bool succeeds;
  UINT error;           // nErrCode on failure
  bool existsAfter;
  const char* contentAfter;
};

// Only "create truncates" changes the content, turning "old" into "". OF_PARSE succeeds with no
// file and creates none. The style value 0x0003 is refused with ACCESS_DENIED and leaves the file
// as it was.
constexpr OpenCase kOpenCases[] = {
    {"read", OF_READ, true, true, 0, true, "old"},
    {"write", OF_WRITE, true, true, 0, true, "old"},
    {"read-write", OF_READWRITE, true, true, 0, true, "old"},
    {"read missing", OF_READ, false, false, DOSERR_FILE_NOT_FOUND, false, nullptr},
    {"create truncates", OF_CREATE, true, true, 0, true, ""},
    {"create new", OF_CREATE | OF_SHARE_EXCLUSIVE, false, true, 0, true, ""},
    {"exist", OF_EXIST, true, true, 0, true, "old"},
    {"exist missing", OF_EXIST, false, false, DOSERR_FILE_NOT_FOUND, false, nullptr},
    {"exist exclusive", OF_EXIST | OF_SHARE_EXCLUSIVE, true, true, 0, true, "old"},
    {"delete", OF_DELETE, true, true, 0, false, nullptr},
    {"delete missing", OF_DELETE, false, false, DOSERR_FILE_NOT_FOUND, false, nullptr},
    {"parse", OF_PARSE, false, true, 0, false, nullptr},
    {"bad access code", 0x0003, true, false, DOSERR_ACCESS_DENIED, true, "old"},
};

TEST_F(FileTest, OpenFileModes)
{
  // Each case rewrites or removes C:\DATA.TXT first, so no case depends on what the one before it
  // left.
  for (const OpenCase& c : kOpenCases) {
    SCOPED_TRACE(c.name);
    if (c.exists)
      writeFile("C:\\DATA.TXT", "old");
    else
      fs::remove(hostPath("C:\\DATA.TXT"));
    OFSTRUCT of{};
    HFILE file = OpenFile("C:\\DATA.TXT", &of, c.style);
    EXPECT_EQ(file != HFILE_ERROR, c.succeeds);
    EXPECT_EQ(of.nErrCode, c.error);
    // szPathName is filled in even when the call fails, as in the missing-file cases.
    EXPECT_STREQ(of.szPathName, "C:\\DATA.TXT");
    // Successful OF_EXIST, OF_DELETE and OF_PARSE calls leave no handle open, so only the other
    // successful styles get a normal _lclose.
    bool keptOpen = file != HFILE_ERROR && !(c.style & (OF_EXIST | OF_DELETE | OF_PARSE));
    if (keptOpen) {
      EXPECT_EQ(_lclose(file), 0);
    } else if (file != HFILE_ERROR && (c.style & OF_EXIST)) {
      EXPECT_EQ(_lclose(file), HFILE_ERROR);   // the existence test closed it already
    }
    EXPECT_EQ(fileExists("C:\\DATA.TXT"), c.existsAfter);
    if (c.contentAfter) {
      EXPECT_EQ(readFile("C:\\DATA.TXT"), c.contentAfter);
    }
  }
}

TEST_F(FileTest, AccessFollowsTheOpenMode)
{
  writeFile("C:\\DATA.TXT", "abc");
  char buffer[4] = {};
  OFSTRUCT of{};
  HFILE reader = OpenFile("C:\\DATA.TXT", &of, OF_READ);
  // A handle opened with OF_READ refuses writes. The error comes back as HFILE_ERROR cast to UINT,
  // because _lwrite returns a UINT.
  EXPECT_EQ(_lwrite(reader, "x", 1), static_cast<UINT>(HFILE_ERROR));
  _lclose(reader);
  // OF_WRITE opens without truncating, so writing "xy" at offset 0 over "abc" leaves "xyc".
  HFILE writer = OpenFile("C:\\DATA.TXT", &of, OF_WRITE);
  EXPECT_EQ(_lread(writer, buffer, 3), static_cast<UINT>(HFILE_ERROR));
  EXPECT_EQ(_lwrite(writer, "xy", 2), 2u);
  _lclose(writer);
  EXPECT_EQ(readFile("C:\\DATA.TXT"), "xyc");
}

TEST_F(FileTest, OpenFileFailsForAMissingDirectoryAndADirectory)
{
  OFSTRUCT of{};
  // A missing directory gives PATH_NOT_FOUND, whether opening or creating. Naming a directory as
  // the file gives ACCESS_DENIED, and an unknown drive letter gives INVALID_DRIVE.
  EXPECT_EQ(OpenFile("C:\\NODIR\\X.TXT", &of, OF_READ), HFILE_ERROR);
  EXPECT_EQ(of.nErrCode, DOSERR_PATH_NOT_FOUND);
  EXPECT_EQ(OpenFile("C:\\NODIR\\X.TXT", &of, OF_CREATE), HFILE_ERROR);
  EXPECT_EQ(of.nErrCode, DOSERR_PATH_NOT_FOUND);
  EXPECT_EQ(OpenFile("C:\\WINDOWS", &of, OF_READ), HFILE_ERROR);
  EXPECT_EQ(of.nErrCode, DOSERR_ACCESS_DENIED);
  EXPECT_EQ(OpenFile("Q:\\X.TXT", &of, OF_READ), HFILE_ERROR);
  EXPECT_EQ(of.nErrCode, DOSERR_INVALID_DRIVE);
}

TEST_F(FileTest, AFullNameLongerThanTheStructureHoldsFails)
{
  // The full name is 130 characters: 3 for "C:\", 60 D's, a backslash, 60 E's and 6 for "\F.TXT".
  // The file really exists on the host, so the PATH_NOT_FOUND comes only from the name's length.
  std::string dir = "C:\\" + std::string(60, 'D') + "\\" + std::string(60, 'E');
  makeDirectory(dir);
  writeFile(dir + "\\F.TXT", "x");
  OFSTRUCT of{};
  EXPECT_EQ(OpenFile((dir + "\\F.TXT").c_str(), &of, OF_READ), HFILE_ERROR);
  EXPECT_EQ(of.nErrCode, DOSERR_PATH_NOT_FOUND);
}

TEST_F(FileTest, ReopenUsesTheNameInTheStructure)
{
  writeFile("C:\\WINDOWS\\WIN.INI", "[windows]");
  OFSTRUCT of{};
  // OF_EXIST stores the full name in of. The OF_REOPEN call ignores its null name and opens that
  // stored name, so both calls must share one OFSTRUCT.
  ASSERT_NE(OpenFile("C:\\WINDOWS\\WIN.INI", &of, OF_EXIST), HFILE_ERROR);
  HFILE file = OpenFile(nullptr, &of, OF_REOPEN | OF_READ);
  ASSERT_NE(file, HFILE_ERROR);
  EXPECT_EQ(ReadAll(file), "[windows]");
  _lclose(file);
}

// ---- Search order for a bare name -----------------------------------------------------------------------

class FileSearchTest : public testsupport::SessionTest {
protected:
  // The PATH holds an empty entry between C:\TOOLS and C:\BIN. The "last path entry" case shows
  // that the search passes over it and still reaches C:\BIN.
  void adjustSettings(plat::SessionSettings& settings) override { settings.searchPath = "C:\\TOOLS;;C:\\BIN"; }
};

struct SearchCase {
  const char* name;
  std::vector<const char*> holders;   // directories that hold OEM1.INF
  const char* found;                  // expected full name, or null when not found
};

TEST_F(FileSearchTest, BareNamesAreSearchedInOrder)
{
  // Each row lists the directories holding a copy. Together the rows fix the order: current
  // directory, C:\WINDOWS, C:\WINDOWS\SYSTEM, the program directory, then the PATH entries in the
  // order given.
  const SearchCase cases[] = {
      {"current first", {"C:\\WORK", "C:\\WINDOWS", "C:\\BIN"}, "C:\\WORK\\OEM1.INF"},
      {"windows before system", {"C:\\WINDOWS", "C:\\WINDOWS\\SYSTEM"}, "C:\\WINDOWS\\OEM1.INF"},
      {"system before program", {"C:\\WINDOWS\\SYSTEM", "C:\\PROG"}, "C:\\WINDOWS\\SYSTEM\\OEM1.INF"},
      {"program before path", {"C:\\PROG", "C:\\TOOLS"}, "C:\\PROG\\OEM1.INF"},
      {"path in order", {"C:\\BIN", "C:\\TOOLS"}, "C:\\TOOLS\\OEM1.INF"},
      {"last path entry", {"C:\\BIN"}, "C:\\BIN\\OEM1.INF"},
      {"nowhere", {}, nullptr},
  };
  for (const char* dir : {"C:\\WORK", "C:\\PROG", "C:\\TOOLS", "C:\\BIN"})
    makeDirectory(dir);
  plat::SetProgramDirectory("C:\\PROG");
  ASSERT_EQ(_dos_chdir("C:\\WORK"), 0u);
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case first removes OEM1.INF from all six candidates, so a copy left by an earlier row
    // cannot win.
    for (const char* dir : {"C:\\WORK", "C:\\WINDOWS", "C:\\WINDOWS\\SYSTEM", "C:\\PROG", "C:\\TOOLS", "C:\\BIN"})
      fs::remove(hostPath(std::string(dir) + "\\OEM1.INF"));
    for (const char* dir : c.holders)
      writeFile(std::string(dir) + "\\OEM1.INF", dir);
    OFSTRUCT of{};
    HFILE result = OpenFile("oem1.inf", &of, OF_EXIST);
    if (c.found) {
      EXPECT_NE(result, HFILE_ERROR);
      EXPECT_STREQ(of.szPathName, c.found);
    } else {
      EXPECT_EQ(result, HFILE_ERROR);
      EXPECT_EQ(of.nErrCode, DOSERR_FILE_NOT_FOUND);
      // When nothing is found, szPathName still holds the name as it would be in the current
      // directory.
      EXPECT_STREQ(of.szPathName, "C:\\WORK\\OEM1.INF");
    }
  }
}

TEST_F(FileSearchTest, ANameWithADirectoryIsNotSearched)
{
  writeFile("C:\\WINDOWS\\OEM1.INF", "x");
  makeDirectory("C:\\WORK");
  ASSERT_EQ(_dos_chdir("C:\\WORK"), 0u);
  OFSTRUCT of{};
  // Both ".\" and a bare drive prefix count as naming a directory. Only C:\WORK is tried for them,
  // so the copy in C:\WINDOWS stays unseen; the plain bare name finds it through the search.
  EXPECT_EQ(OpenFile(".\\OEM1.INF", &of, OF_EXIST), HFILE_ERROR);
  EXPECT_EQ(OpenFile("C:OEM1.INF", &of, OF_EXIST), HFILE_ERROR);
  EXPECT_NE(OpenFile("OEM1.INF", &of, OF_EXIST), HFILE_ERROR);
}

TEST_F(FileSearchTest, CreateMakesTheFileInTheCurrentDirectory)
{
  writeFile("C:\\WINDOWS\\NEW.TXT", "keep");
  makeDirectory("C:\\WORK");
  ASSERT_EQ(_dos_chdir("C:\\WORK"), 0u);
  OFSTRUCT of{};
  // OF_CREATE with a bare name does no search. It makes the file in C:\WORK even though
  // C:\WINDOWS\NEW.TXT exists, and that file keeps "keep".
  HFILE file = OpenFile("NEW.TXT", &of, OF_CREATE);
  ASSERT_NE(file, HFILE_ERROR);
  _lclose(file);
  EXPECT_STREQ(of.szPathName, "C:\\WORK\\NEW.TXT");
  EXPECT_EQ(readFile("C:\\WINDOWS\\NEW.TXT"), "keep");
}

// ---- The _l functions ----------------------------------------------------------------------------------

TEST_F(FileTest, ReadWriteAndSeek)
{
  // The same handle is written, sought and read afterwards, so _lcreat's handle allows both
  // reading and writing.
  HFILE file = _lcreat("C:\\DATA.BIN", 0);
  ASSERT_NE(file, HFILE_ERROR);
  EXPECT_EQ(_lwrite(file, "0123456789", 10), 10u);
  // Seeking to the end gives 10; moving back 4 from there gives 6, so the next read returns the
  // last four bytes.
  EXPECT_EQ(_llseek(file, 0, SEEK_END_), 10);
  EXPECT_EQ(_llseek(file, -4, SEEK_CUR_), 6);
  char buffer[8] = {};
  EXPECT_EQ(_lread(file, buffer, 8), 4u);   // a read stops at the end of the file
  EXPECT_STREQ(buffer, "6789");
  EXPECT_EQ(_lread(file, buffer, 8), 0u);
  EXPECT_EQ(_llseek(file, 2, SEEK_SET_), 2);
  // Writing "ab" at offset 2 gives "01ab456789" and leaves the position at 4, which the later
  // SEEK_CUR_ of 0 reports.
  EXPECT_EQ(_lwrite(file, "ab", 2), 2u);
  EXPECT_EQ(_llseek(file, -1, SEEK_SET_), -1);   // before the start
  EXPECT_EQ(_llseek(file, 0, 7), -1);             // no such origin
  EXPECT_EQ(_llseek(file, 0, SEEK_CUR_), 4);      // a failed seek leaves the position
  EXPECT_EQ(_lclose(file), 0);
  EXPECT_EQ(readFile("C:\\DATA.BIN"), "01ab456789");
}

TEST_F(FileTest, AWriteOfZeroBytesSetsTheEndOfTheFile)
{
  HFILE file = _lcreat("C:\\DATA.BIN", 0);
  ASSERT_NE(file, HFILE_ERROR);
  _lwrite(file, "0123456789", 10);
  _llseek(file, 4, SEEK_SET_);
  // A zero-byte write at offset 4 cuts the file to 4 bytes.
  EXPECT_EQ(_lwrite(file, "", 0), 0u);
  EXPECT_EQ(fs::file_size(hostPath("C:\\DATA.BIN")), 4u);
  _llseek(file, 8, SEEK_SET_);
  // At offset 8 the same call lengthens the file to 8 bytes, and the gap reads as four zero bytes.
  // A null buffer is accepted when the count is 0.
  EXPECT_EQ(_lwrite(file, nullptr, 0), 0u);
  EXPECT_EQ(_lclose(file), 0);
  EXPECT_EQ(readFile("C:\\DATA.BIN"), std::string("0123\0\0\0\0", 8));
}

TEST_F(FileTest, StaleAndInvalidHandlesFailCleanly)
{
  HFILE file = _lcreat("C:\\DATA.BIN", 0);
  ASSERT_NE(file, HFILE_ERROR);
  ASSERT_EQ(_lclose(file), 0);
  char buffer[4];
  // The list holds the handle just closed plus zero, a negative number and other numbers. Every _l
  // function must fail on each one.
  for (HFILE bad : {file, HFILE{0}, HFILE{4}, HFILE{-1}, HFILE{300}, HFILE{254}}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(_lread(bad, buffer, 4), static_cast<UINT>(HFILE_ERROR));
    EXPECT_EQ(_lwrite(bad, "x", 1), static_cast<UINT>(HFILE_ERROR));
    EXPECT_EQ(_llseek(bad, 0, SEEK_SET_), -1);
    EXPECT_EQ(_lclose(bad), HFILE_ERROR);
  }
}

TEST_F(FileTest, HandlesRunOutAndComeBack)
{
  writeFile("C:\\DATA.TXT", "x");
  std::vector<HFILE> open;
  // Opening the same file again and again until _lopen fails uses up the handles; the test only
  // requires more than 100 to succeed.
  for (HFILE file; (file = _lopen("C:\\DATA.TXT", OF_READ)) != HFILE_ERROR;)
    open.push_back(file);
  EXPECT_GT(open.size(), 100u);
  EXPECT_EQ(_lclose(open.back()), 0);
  HFILE again = _lopen("C:\\DATA.TXT", OF_READ);
  EXPECT_EQ(again, open.back());   // the freed number is given out again
  // The slot takes the new handle, so the last loop closes each open handle once.
  open.back() = again;
  for (HFILE file : open)
    EXPECT_EQ(_lclose(file), 0);
}

TEST_F(FileTest, HandlesCloseWhenTheSessionEnds)
{
  writeFile("C:\\DATA.TXT", "x");
  HFILE file = _lopen("C:\\DATA.TXT", OF_READ | OF_SHARE_EXCLUSIVE);
  ASSERT_NE(file, HFILE_ERROR);
  // Ending the session closes its handles, so under the new session the old number is no longer
  // valid.
  m_session.reset();
  m_session = std::make_unique<testsupport::DriveSession>();
  EXPECT_EQ(_lclose(file), HFILE_ERROR);
}

// ---- Read-only files -------------------------------------------------------------------------------------

TEST_F(FileTest, AReadOnlyFileIsProtectedEvenFromRoot)
{
  writeFile("C:\\WINDOWS\\WIN.COM", "original");
  writeFile("C:\\OTHER.COM", "other");
  MakeReadOnly(hostPath("C:\\WINDOWS\\WIN.COM"));
  OFSTRUCT of{};
  // Every style that would write, truncate or delete the file is refused with ACCESS_DENIED.
  const UINT styles[] = {OF_WRITE, OF_READWRITE, OF_CREATE, OF_WRITE | OF_SHARE_EXCLUSIVE, OF_DELETE};
  for (UINT style : styles) {
    SCOPED_TRACE(style);
    EXPECT_EQ(OpenFile("C:\\WINDOWS\\WIN.COM", &of, style), HFILE_ERROR);
    EXPECT_EQ(of.nErrCode, DOSERR_ACCESS_DENIED);
  }
  EXPECT_EQ(_lopen("C:\\WINDOWS\\WIN.COM", OF_WRITE), HFILE_ERROR);
  EXPECT_EQ(_lcreat("C:\\WINDOWS\\WIN.COM", 0), HFILE_ERROR);
  EXPECT_EQ(_dos_delete("C:\\WINDOWS\\WIN.COM"), DOSERR_ACCESS_DENIED);
  // Renaming another file onto the read-only name is refused as well, and both files keep their
  // content.
  EXPECT_EQ(_dos_rename("C:\\OTHER.COM", "C:\\WINDOWS\\WIN.COM"), DOSERR_ACCESS_DENIED);
  // ReplaceFileAtomically works on the host path that ResolveDosPath gives for the DOS name.
  EXPECT_FALSE(plat::ReplaceFileAtomically(*plat::ResolveDosPath("C:\\WINDOWS\\WIN.COM"), "new"));
  HFILE reader = OpenFile("C:\\WINDOWS\\WIN.COM", &of, OF_READ);
  EXPECT_NE(reader, HFILE_ERROR);
  _lclose(reader);
  EXPECT_EQ(readFile("C:\\WINDOWS\\WIN.COM"), "original");
  EXPECT_EQ(readFile("C:\\OTHER.COM"), "other");
}

TEST_F(FileTest, CreatingAReadOnlyFileStillWritesThroughItsHandle)
{
  // The attributes given to _lcreat take effect on the file, yet the handle it returns can still
  // write. Only later opens for writing are refused.
  HFILE file = _lcreat("C:\\RO.TXT", _A_RDONLY);
  ASSERT_NE(file, HFILE_ERROR);
  EXPECT_EQ(_lwrite(file, "data", 4), 4u);
  _lclose(file);
  UINT attributes = 0;
  ASSERT_EQ(_dos_getfileattr("C:\\RO.TXT", &attributes), 0u);
  EXPECT_TRUE(attributes & _A_RDONLY);
  EXPECT_EQ(_lopen("C:\\RO.TXT", OF_WRITE), HFILE_ERROR);
  EXPECT_EQ(readFile("C:\\RO.TXT"), "data");

  // Hidden and system attributes given at creation stay with the file, and a new file is archived.
  _lclose(_lcreat("C:\\HIDDEN.SYS", _A_HIDDEN | _A_SYSTEM));
  ASSERT_EQ(_dos_getfileattr("C:\\HIDDEN.SYS", &attributes), 0u);
  EXPECT_EQ(attributes, _A_HIDDEN | _A_SYSTEM | _A_ARCH);
}

TEST_F(FileTest, AWriteProtectedDirectoryTakesNoNewFiles)
{
  makeDirectory("C:\\LOCKED");
  writeFile("C:\\LOCKED\\OLD.TXT", "old");
  ::chmod(hostPath("C:\\LOCKED").c_str(), 0555);
  OFSTRUCT of{};
  // Under mode 0555 the directory refuses creating, deleting and replacing. Each of these changes
  // the directory's entries, while OLD.TXT itself stays writable.
  EXPECT_EQ(OpenFile("C:\\LOCKED\\NEW.TXT", &of, OF_CREATE), HFILE_ERROR);
  EXPECT_EQ(of.nErrCode, DOSERR_ACCESS_DENIED);
  EXPECT_EQ(_dos_delete("C:\\LOCKED\\OLD.TXT"), DOSERR_ACCESS_DENIED);
  EXPECT_FALSE(plat::ReplaceFileAtomically(*plat::ResolveDosPath("C:\\LOCKED\\OLD.TXT"), "new"));
  EXPECT_FALSE(fileExists("C:\\LOCKED\\NEW.TXT"));
  EXPECT_EQ(readFile("C:\\LOCKED\\OLD.TXT"), "old");
}

// ---- A drive with a size limit -------------------------------------------------------------------------

class FullDriveTest : public testsupport::SessionTest {
protected:
  // The 10000-byte limit applies to drives[0], which is drive C. Free space is this limit minus
  // the bytes of every file on the drive.
  static constexpr uint64_t kLimit = 10000;
  void adjustSettings(plat::SessionSettings& settings) override { settings.drives[0].sizeLimit = kLimit; }
  uint64_t freeBytes()
  {
    diskfree_t space{};
    // Drive 3 is C here, counting A as 1.
    EXPECT_EQ(_dos_getdiskfree(3, &space), 0u);
    // Free bytes are free clusters times sectors per cluster times bytes per sector.
    return uint64_t{space.avail_clusters} * space.sectors_per_cluster * space.bytes_per_sector;
  }
};

TEST_F(FullDriveTest, FreeSpaceIsExactToTheByte)
{
  writeFile("C:\\A.BIN", std::string(4000, 'a'));
  // Using 4000 of 10000 bytes leaves 6000. One more byte in a subdirectory leaves 5999, so files
  // are counted by their bytes, not by whole clusters.
  EXPECT_EQ(freeBytes(), 6000u);
  writeFile("C:\\WINDOWS\\B.BIN", std::string(1, 'b'));
  EXPECT_EQ(freeBytes(), 5999u);
  diskfree_t space{};
  ASSERT_EQ(_dos_getdiskfree(0, &space), 0u);
  // Drive 0 is the current drive, here C, and its total equals kLimit.
  EXPECT_EQ(uint64_t{space.total_clusters} * space.sectors_per_cluster * space.bytes_per_sector, kLimit);
}

TEST_F(FullDriveTest, AWritePastTheLimitIsCutShort)
{
  // A.BIN takes 9900 bytes, leaving 100. The 150-byte write stores those 100, and then a 1-byte
  // write stores nothing.
  writeFile("C:\\A.BIN", std::string(9900, 'a'));
  HFILE file = _lcreat("C:\\B.BIN", 0);
  ASSERT_NE(file, HFILE_ERROR);
  std::string block(150, 'b');
  EXPECT_EQ(_lwrite(file, block.data(), 150), 100u);   // as DOS: the part that fits, and a short count
  EXPECT_EQ(_lwrite(file, block.data(), 1), 0u);
  EXPECT_EQ(freeBytes(), 0u);
  // Overwriting inside the file needs no new space.
  EXPECT_EQ(_llseek(file, 0, SEEK_SET_), 0);
  EXPECT_EQ(_lwrite(file, block.data(), 100), 100u);
  // Extending by a zero-byte write fails too.
  EXPECT_EQ(_llseek(file, 200, SEEK_SET_), 200);
  EXPECT_EQ(_lwrite(file, block.data(), 0), static_cast<UINT>(HFILE_ERROR));
  _lclose(file);
  // B.BIN stays at 100 bytes, because the refused zero-byte extension to 200 left its size alone.
  EXPECT_EQ(fs::file_size(hostPath("C:\\B.BIN")), 100u);
  // With no space left, a replacement that would make a new file fails. Replacing B.BIN with 100
  // bytes succeeds, since that is no more than B.BIN already holds.
  EXPECT_FALSE(plat::ReplaceFileAtomically(*plat::ResolveDosPath("C:\\C.BIN"), "x"));
  EXPECT_TRUE(plat::ReplaceFileAtomically(*plat::ResolveDosPath("C:\\B.BIN"), std::string(100, 'c')));
  EXPECT_EQ(_dos_delete("C:\\A.BIN"), 0u);
  // Deleting A.BIN frees its 9900 bytes, while B.BIN's 100 stay in use.
  EXPECT_EQ(freeBytes(), 9900u);
}

// ---- Replacing a file whole; the change counter -------------------------------------------------------

TEST_F(FileTest, ReplaceFileAtomicallyWritesTheWholeContent)
{
  writeFile("C:\\WINDOWS\\SYSTEM.INI", "old content that is longer");
  uint64_t before = plat::FileChangeCounter();
  ASSERT_TRUE(plat::ReplaceFileAtomically(*plat::ResolveDosPath("C:\\WINDOWS\\SYSTEM.INI"), "[boot]\r\n"));
  EXPECT_EQ(readFile("C:\\WINDOWS\\SYSTEM.INI"), "[boot]\r\n");
  EXPECT_GT(plat::FileChangeCounter(), before);
  // Replacement also creates a file that did not exist before.
  ASSERT_TRUE(plat::ReplaceFileAtomically(*plat::ResolveDosPath("C:\\WINDOWS\\NEW.INI"), "x"));
  EXPECT_EQ(readFile("C:\\WINDOWS\\NEW.INI"), "x");
  // No temporary file is left beside it.
  size_t entries = 0;
  for (const auto& entry : fs::directory_iterator(hostPath("C:\\WINDOWS")))
    entries += entry.path().filename().string().rfind(".nvxtmp", 0) == 0;
  EXPECT_EQ(entries, 0u);
}

TEST_F(FileTest, ReplaceFileAtomicallyRespectsAHandleThatDeniesWriting)
{
  writeFile("C:\\WIN.INI", "old");
  // While a handle denies writing to others, replacement fails. With OF_SHARE_DENY_NONE it
  // succeeds even though that handle is still open.
  HFILE holder = _lopen("C:\\WIN.INI", OF_READ | OF_SHARE_DENY_WRITE);
  ASSERT_NE(holder, HFILE_ERROR);
  EXPECT_FALSE(plat::ReplaceFileAtomically(*plat::ResolveDosPath("C:\\WIN.INI"), "new"));
  _lclose(holder);
  holder = _lopen("C:\\WIN.INI", OF_READ | OF_SHARE_DENY_NONE);
  EXPECT_TRUE(plat::ReplaceFileAtomically(*plat::ResolveDosPath("C:\\WIN.INI"), "new"));
  _lclose(holder);
  EXPECT_EQ(readFile("C:\\WIN.INI"), "new");
}

TEST_F(FileTest, EveryChangeBumpsTheCounter)
{
  writeFile("C:\\A.TXT", "abc");
  struct Step {
    const char* name;
    std::function<void()> action;
  };
  HFILE file = HFILE_ERROR;
  const Step steps[] = {
      {"open for write", [&] { file = _lopen("C:\\A.TXT", OF_READWRITE); }},
      {"write", [&] { _lwrite(file, "x", 1); }},
      {"truncate", [&] { _lwrite(file, "", 0); }},
      {"close", [&] { _lclose(file); }},
      {"create", [&] { _lclose(_lcreat("C:\\B.TXT", 0)); }},
      {"rename", [&] { _dos_rename("C:\\B.TXT", "C:\\C.TXT"); }},
      {"delete", [&] { _dos_delete("C:\\C.TXT"); }},
      {"OpenFile delete", [&] { OFSTRUCT of{}; OpenFile("C:\\A.TXT", &of, OF_DELETE); }},
  };
  // There is one flag per step: opening and closing leave the counter alone, while every other
  // step advances it. The steps share file by reference, so they must run in this order.
  const bool changes[] = {false, true, true, false, true, true, true, true};
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(steps[i].name);
    uint64_t before = plat::FileChangeCounter();
    steps[i].action();
    EXPECT_EQ(plat::FileChangeCounter() != before, changes[i]);
  }
}

TEST_F(FileTest, SetErrorModeReturnsThePreviousMode)
{
  // Each call returns the mode it replaces, and the session starts at 0.
  EXPECT_EQ(SetErrorMode(SEM_FAILCRITICALERRORS), 0u);
  EXPECT_EQ(SetErrorMode(0), SEM_FAILCRITICALERRORS);
  EXPECT_EQ(SetErrorMode(0), 0u);
}

}  // namespace
