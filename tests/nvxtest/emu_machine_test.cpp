// The emulated PC the program tests run on: its drive, its video BIOS and its clock.
#include <gtest/gtest.h>

#include "host/emu_machine.h"
#include "support/temp_drive.h"

namespace nvx::dos {
namespace {

using testsupport::DriveLayout;
using testsupport::TempDrive;

// Each case gives a DOS path and the expected host path under the drive root, or nullptr when
// hostPath must refuse it: a "." or ".." segment or a drive other than C: is refused, and an
// existing name such as "Sub" or "ReadMe.Txt" is matched whatever its case.
TEST(EmuMachine, DosPathsStayOnDriveC) {
  TempDrive drive(DriveLayout::Empty);
  std::filesystem::create_directory(drive.root() / "Sub");
  drive.write("ReadMe.Txt", "x");
  EmuMachine m(drive.root());
  constexpr struct {
    const char* dosPath;
    const char* hostRelative;   // nullptr: refused
  } kCases[] = {
      {"C:\\README.TXT", "ReadMe.Txt"},   // names match whatever their case
      {"c:\\readme.txt", "ReadMe.Txt"},
      {"\\README.TXT", "ReadMe.Txt"},
      {"README.TXT", "ReadMe.Txt"},       // the current directory is the root
      {"C:\\SUB\\NEW.TMP", "Sub/NEW.TMP"},
      {"C:/sub/new.tmp", "Sub/NEW.TMP"},
      {"C:\\new.tmp", "NEW.TMP"},         // a new file gets the upper-case name
      {"C:\\..\\ESCAPE", nullptr},
      {"C:\\SUB\\..\\..\\ESCAPE", nullptr},
      {"C:\\.\\X", nullptr},
      {"D:\\X", nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.dosPath);
    std::optional<std::filesystem::path> host = m.hostPath(c.dosPath);
    if (c.hostRelative == nullptr) {
      EXPECT_FALSE(host.has_value());
    } else {
      // ASSERT ends this case before the optional is dereferenced on the next line.
      ASSERT_TRUE(host.has_value());
      EXPECT_EQ(*host, drive.root() / c.hostRelative);
    }
  }
}

TEST(EmuMachine, FilesOpenCreateReadWriteAndDelete) {
  TempDrive drive(DriveLayout::Empty);
  EmuMachine m(drive.root());
  // A file that is not there opens as handle -1.
  EXPECT_EQ(m.dosOpen("C:\\MISSING.TXT"), -1);
  int16_t out = m.dosCreate("C:\\a.txt");
  // Handles 0 to 4 are the standard DOS devices, so a file's handle is 5 or more.
  ASSERT_GE(out, 5);
  EXPECT_EQ(m.dosWrite(out, "hello", 5), 5);
  m.dosClose(out);
  // The name given as "a.txt" was created upper-case.
  EXPECT_EQ(drive.read("A.TXT"), "hello");

  int16_t in = m.dosOpen("C:\\A.TXT");
  ASSERT_GE(in, 5);
  char buffer[16] = {};
  EXPECT_EQ(m.dosRead(in, buffer, sizeof buffer), 5);
  // The second read is at the end of the file and returns 0, leaving the buffer as the first read
  // filled it.
  EXPECT_EQ(m.dosRead(in, buffer, sizeof buffer), 0);
  EXPECT_EQ(std::string(buffer, 5), "hello");
  EXPECT_EQ(m.dosWrite(in, "x", 1), -1);   // opened for reading
  m.dosClose(in);
  // Once closed, the handle refuses every call with -1.
  EXPECT_EQ(m.dosRead(in, buffer, 1), -1);   // closed

  m.dosDelete("C:\\A.TXT");
  EXPECT_TRUE(drive.names().empty());
}

TEST(EmuMachine, HandlesRunOut) {
  TempDrive drive(DriveLayout::Empty);
  drive.write("F", "");
  EmuMachine m(drive.root());
  std::vector<int16_t> handles;
  // Opening the same file over and over until a negative handle comes back counts the free
  // handles.
  for (int16_t h = m.dosOpen("F"); h >= 0; h = m.dosOpen("F")) handles.push_back(h);
  EXPECT_EQ(handles.size(), 15u);
  m.dosClose(handles[3]);
  // The one freed handle is given out again by the next open.
  EXPECT_EQ(m.dosOpen("F"), handles[3]);
}

TEST(EmuMachine, StandardModesReadBack) {
  TempDrive drive(DriveLayout::Empty);
  EmuMachine m(drive.root());
  Regs regs;
  // AH = 00h sets mode 12h; AH = 0Fh then reads the mode back in AL and the column count in AH.
  regs.ax = 0x0012;
  m.int10(regs);
  regs.ax = 0x0F00;
  m.int10(regs);
  EXPECT_EQ(regs.al(), 0x12);
  EXPECT_EQ(regs.ah(), 80);

  regs.ax = 0x0077;   // unknown: the mode stays
  m.int10(regs);
  regs.ax = 0x0F00;
  m.int10(regs);
  EXPECT_EQ(regs.al(), 0x12);
}

TEST(EmuMachine, VesaModes) {
  TempDrive drive(DriveLayout::Empty);
  EmuMachine m(drive.root());
  Regs regs;
  regs.ax = 0x4F02;
  regs.bx = 0x4105;   // linear frame buffer bit
  m.int10(regs);
  EXPECT_EQ(regs.ax, 0x004F);
  regs.ax = 0x4F03;
  m.int10(regs);
  // Mode 4105h reads back as 0105h: the linear frame buffer bit 4000h is not kept.
  EXPECT_EQ(regs.bx, 0x0105);
  regs.ax = 0x4F02;
  regs.bx = 0x0199;
  m.int10(regs);
  // AL = 4Fh says the function exists and AH = 01h says it failed, so mode 0105h stays.
  EXPECT_EQ(regs.ax, 0x014F);
  EXPECT_EQ(m.vesaMode(), 0x0105);
}

TEST(EmuMachine, WriteCharacterLeavesTheCursor) {
  TempDrive drive(DriveLayout::Empty);
  EmuMachine m(drive.root());
  Regs regs;
  regs.ax = 0x0200;
  regs.dx = 0x0203;   // row 2, column 3
  m.int10(regs);
  // AH = 09h writes AL with attribute BL, CX times, from the cursor without moving it: "AAA" at
  // column 3, then "B" over the first "A", giving "   BAA".
  regs.ax = 0x0941;
  regs.bx = 0x001E;
  regs.cx = 3;
  m.int10(regs);
  regs.ax = 0x0942;
  regs.cx = 1;
  m.int10(regs);
  EXPECT_EQ(m.screenRow(2), "   BAA");
  EXPECT_EQ(m.attributeAt(2, 5), 0x1E);
}

TEST(EmuMachine, ClockRunsOnAsItIsReadAndCrossesMidnight) {
  TempDrive drive(DriveLayout::Empty);
  EmuMachine m(drive.root());
  // Each time read moves the clock on by the 10 ms poll step and the date reads add nothing:
  // 23:59:59.98 becomes .99, then midnight of 1 January, 20 ms in all.
  m.setClock({2026, 12, 31}, {23, 59, 59, 98});
  m.setPollStep(10);
  DosTime time;
  DosDate date;
  m.dosGetTime(time);   // 23:59:59.99
  m.dosGetDate(date);
  EXPECT_EQ(date.year, 2026);
  EXPECT_EQ(time.hundredths, 99);
  m.dosGetTime(time);   // 00:00:00.00 of the next year
  m.dosGetDate(date);
  EXPECT_EQ(date.year, 2027);
  EXPECT_EQ(date.month, 1);
  EXPECT_EQ(date.day, 1);
  EXPECT_EQ(time.hour, 0);
  EXPECT_EQ(time.second, 0);
  EXPECT_EQ(m.elapsedMilliseconds(), 20u);
}

TEST(EmuMachine, KeysArriveOnTime) {
  TempDrive drive(DriveLayout::Empty);
  EmuMachine m(drive.root());
  // Each key poll moves the clock by 100 ms: 'a' typed ahead is there at once, while 'b' pressed
  // at 250 ms first shows at the 300 ms poll.
  m.setPollStep(100);
  m.pressKeyAt(250, 'b');
  m.typeAhead('a');
  EXPECT_TRUE(m.dosKeyWaiting());
  EXPECT_EQ(m.dosReadKey(), 'a');
  EXPECT_FALSE(m.dosKeyWaiting());   // 200 ms
  EXPECT_TRUE(m.dosKeyWaiting());    // 300 ms
  EXPECT_EQ(m.dosReadKey(), 'b');
  EXPECT_EQ(m.keysLeft(), 0u);
}

}  // namespace
}  // namespace nvx::dos
