// The DOS services NVXSAFE needs of the emulated PC: removal and rename with DOS's error codes, attributes,
// free space that runs out, standard output, and the program's own path.
#include <gtest/gtest.h>

#include "host/emu_machine.h"
#include "saved_set.h"
#include "support/temp_drive.h"

namespace nvx::dos {
namespace {

using testing_support::ReadHostFile;

// The cases run in order on one machine, and later ones rely on earlier ones. A.TXT moves to
// SUB\C.TXT, B.TXT is renamed to D.TXT even though it is read-only, and SUB\C.TXT is then removed,
// which leaves only D.TXT and SUB.
TEST(EmuServices, RemoveAndRenameAnswerAsDosDoes) {
  testsupport::TempDrive drive{testsupport::DriveLayout::Empty};
  drive.write("A.TXT", "a");
  drive.write("B.TXT", "b");
  std::filesystem::create_directory(drive.root() / "SUB");
  EmuMachine m(drive.root());
  m.setReadOnly("C:\\B.TXT", true);
  constexpr struct {
    const char* what;
    const char* from;
    // The DOS error code expected; 0 means success.
    const char* to;   // nullptr: remove <from>
    uint16_t error;
  } kCases[] = {
      {"remove a read-only file", "C:\\B.TXT", nullptr, DOSERR_ACCESS_DENIED},
      {"remove a directory", "C:\\SUB", nullptr, DOSERR_ACCESS_DENIED},
      {"remove what is not there", "C:\\NONE.TXT", nullptr, DOSERR_FILE_NOT_FOUND},
      {"remove in a directory that is not there", "C:\\NODIR\\A.TXT", nullptr, DOSERR_PATH_NOT_FOUND},
      {"rename onto a file that exists", "C:\\A.TXT", "C:\\B.TXT", DOSERR_ACCESS_DENIED},
      {"rename what is not there", "C:\\NONE.TXT", "C:\\C.TXT", DOSERR_FILE_NOT_FOUND},
      {"rename into a directory that is not there", "C:\\A.TXT", "C:\\NODIR\\A.TXT", DOSERR_PATH_NOT_FOUND},
      {"rename to a free name", "C:\\A.TXT", "C:\\SUB\\C.TXT", 0},
      {"rename a read-only file", "C:\\B.TXT", "C:\\D.TXT", 0},
      {"remove a file", "C:\\SUB\\C.TXT", nullptr, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // A null target selects removal of from; otherwise from is renamed to to.
    EXPECT_EQ(c.to == nullptr ? m.dosDelete(c.from) : m.dosRename(c.from, c.to), c.error);
  }
  EXPECT_EQ(drive.names(), (std::set<std::string>{"D.TXT", "SUB"}));
  // The read-only mark went with the rename.
  EXPECT_EQ(m.dosAttributes("C:\\D.TXT"), ATTR_ARCHIVE | ATTR_READ_ONLY);
  // Creating over a read-only file fails with -1.
  EXPECT_EQ(m.dosCreate("C:\\D.TXT"), -1);
  EXPECT_EQ(m.dosAttributes("C:\\SUB"), ATTR_DIRECTORY);
  // A path that is not there gives -1 as its attributes.
  EXPECT_EQ(m.dosAttributes("C:\\NONE.TXT"), -1);
}

TEST(EmuServices, FullDiskCutsWritesShortAndRemovalGivesRoomBack) {
  testsupport::TempDrive drive{testsupport::DriveLayout::Empty};
  drive.write("OLD.TXT", std::string(1000, 'o'));
  EmuMachine m(drive.root());
  // The limit is 1100 bytes, but the space report, computed as clusters × sectors per cluster ×
  // bytes per sector, comes to only 1024.
  m.setFreeBytes(1100);
  DosDiskSpace space;
  // Drive numbers follow DOS: 3 is C:, and 1 (A:) is not present here.
  ASSERT_TRUE(m.dosDiskSpace(3, space));
  EXPECT_EQ(uint32_t{space.freeClusters} * space.sectorsPerCluster * space.bytesPerSector, 1024u);
  EXPECT_FALSE(m.dosDiskSpace(1, space));   // no drive A:

  int16_t file = m.dosCreate("C:\\NEW.TXT");
  ASSERT_GE(file, 0);
  std::string bytes(1500, 'n');
  // A write past the limit is cut short: 1100 of the 1500 bytes go in, and a further write puts in
  // none.
  EXPECT_EQ(m.dosWrite(file, bytes.data(), 1500), 1100);
  EXPECT_EQ(m.dosWrite(file, bytes.data(), 10), 0);
  m.dosClose(file);
  EXPECT_EQ(m.dosDelete("C:\\OLD.TXT"), 0);
  // Removing OLD.TXT gives back its 1000 bytes to a disk that had none left.
  EXPECT_EQ(m.freeBytes(), 1000u);
  // Creating a file anew gives its old bytes back first.
  file = m.dosCreate("C:\\NEW.TXT");
  // Re-creating NEW.TXT empties it, returning its 1100 bytes: 1000 + 1100 = 2100.
  EXPECT_EQ(m.freeBytes(), 2100u);
  m.dosClose(file);
}

TEST(EmuServices, StandardOutputAndTheProgramsPath) {
  testsupport::TempDrive drive{testsupport::DriveLayout::Empty};
  EmuMachine m(drive.root());
  // Handles 1 and 2 go to the console, not to any file on the drive.
  EXPECT_EQ(m.dosWrite(1, "one\r\n", 5), 5);
  EXPECT_EQ(m.dosWrite(2, "two", 3), 3);
  EXPECT_EQ(m.console(), "one\r\ntwo");
  EXPECT_TRUE(drive.names().empty());

  char path[12];
  // "C:\NORVO\NV" is 11 characters, and a 12-byte buffer leaves room for the 0. The return is the
  // length without the 0.
  EXPECT_EQ(m.dosProgramPath(path, sizeof path), 11);   // cut to the buffer, with its 0
  EXPECT_STREQ(path, "C:\\NORVO\\NV");
  m.setProgramPath("");
  // An empty program path copies nothing and returns 0.
  EXPECT_EQ(m.dosProgramPath(path, sizeof path), 0);
}

}  // namespace
}  // namespace nvx::dos
