// nvxtest on the emulated PC: every end of the program, its video calls, the text and the wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "host/emu_machine.h"
#include "host/run.h"
#include "nvxtest.h"
#include "support/temp_drive.h"

namespace nvx::dos {
namespace {

using Kind = MachineEvent::Kind;
using testsupport::DriveLayout;
using testsupport::TempDrive;

constexpr const char* kDone = "@_@SETUP.TMY";
constexpr const char* kText = "@_@SETUP.TMN";
// Arguments 1 and 2 as the library passes them.
constexpr std::string_view kNames = " C:\\@_@SETUP.TMY C:\\@_@SETUP.TMN ";

// The sample text the library writes into the text file.
constexpr std::string_view kSample =
    "This is some sample text in the video mode you have selected.\r\n"
    "It is similar in size to the text used in typical small-font\r\n"
    "ICON legends, or possibly a little smaller.\r\n"
    "\r\n"
    "Press any character within ten seconds to terminate this test:\r\n";

std::string report(uint16_t code) {
  return std::to_string(code) + ", error \r\n";
}

// Success leaves only the empty done marker; an error leaves it and the report.
void expectFilesOfEnd(const TempDrive& drive, uint16_t code) {
  if (code == 0) {
    EXPECT_EQ(drive.names(), std::set<std::string>{kDone});
  } else {
    EXPECT_EQ(drive.names(), (std::set<std::string>{kDone, kText}));
    EXPECT_EQ(drive.read(kText), report(code));
  }
  EXPECT_EQ(drive.read(kDone), "");
}

class NvxtestProgram : public ::testing::Test {
 protected:
  EmuMachine& machine() {
    if (!m_machine) m_machine = std::make_unique<EmuMachine>(m_drive.root(), m_bios);
    return *m_machine;
  }

  uint16_t run(std::string_view arguments) {
    return runNvxtest(machine(), std::string(kNames) + std::string(arguments));
  }

  // The video calls with a given AH on the way in.
  std::vector<MachineEvent> calls(uint8_t ah) {
    std::vector<MachineEvent> found;
    for (const MachineEvent& e : machine().videoCalls()) {
      if (e.in.ah() == ah) found.push_back(e);
    }
    return found;
  }

  // The characters written with AH = 09h, in order, without the "@" marks of the wait at the end.
  std::string written() {
    std::string text;
    for (const MachineEvent& e : calls(0x09)) text += static_cast<char>(e.in.al());
    text.erase(text.find_last_not_of('@') + 1);
    return text;
  }

  size_t marks() {
    size_t n = 0;
    for (const MachineEvent& e : calls(0x09)) n += e.in.al() == '@';
    return n;
  }

  size_t firstIndex(Kind kind) {
    const auto& events = machine().events();
    auto at = std::find_if(events.begin(), events.end(), [kind](const MachineEvent& e) { return e.kind == kind; });
    return static_cast<size_t>(at - events.begin());
  }

  TempDrive m_drive{DriveLayout::Empty};
  BiosConfig m_bios;
  std::unique_ptr<EmuMachine> m_machine;
};

// ---- Arguments and the files at every end ----

struct ArgumentCase {
  const char* arguments;   // after the two file names
  uint16_t code;
  int refreshRate;         // the rate the refresh-rate call set, -1 when none was made
};

constexpr ArgumentCase kArgumentCases[] = {
    {"", 1001, -1},          // arguments 1 and 2 only
    {"-1", 1001, -1},        // arguments 1 to 3 only
    {"-1 0", 0, -1},
    {"0 0", 0, 0},
    {"A 0", 0, 10},          // 10 is the highest rate index
    {"B 0", 1005, -1},
    {"b 0", 1005, -1},
    {"10 0", 1005, -1},      // hexadecimal 16
    {"7FFF 0", 1005, -1},
    {"FFFF 0", 0, -1},       // reads as -1: no refresh-rate call
    {"0 A", 0, 0},           // 10 is the highest class
    {"0 b", 1004, -1},
    {"-1 b", 1004, -1},      // the class is checked also without a refresh-rate call
    {"-1 -1", 1004, -1},
    {"-1 10", 1004, -1},
    {"B b", 1005, -1},       // the rate is checked first
    {"-1 0 0 12 0 0 F 1 2 3", 0, -1},   // arguments beyond 9 are ignored
};

TEST_F(NvxtestProgram, ArgumentTableAndTheFilesItLeaves) {
  for (const ArgumentCase& c : kArgumentCases) {
    SCOPED_TRACE(testing::Message() << "arguments \"" << c.arguments << "\"");
    TempDrive drive(DriveLayout::Empty);
    drive.write(kText, kSample);
    BiosConfig bios;
    bios.refreshClasses = {{0, 10}, {10, 10}};
    EmuMachine m(drive.root(), bios);
    uint16_t code = runNvxtest(m, std::string(kNames) + c.arguments);

    EXPECT_EQ(code, c.code);
    EXPECT_EQ(m.exitCode(), static_cast<uint8_t>(c.code));   // DOS keeps the low 8 bits
    ASSERT_FALSE(m.events().empty());
    EXPECT_EQ(m.events().back().kind, Kind::Exit);
    // The text mode comes back at every end.
    std::vector<MachineEvent> video = m.videoCalls();
    ASSERT_FALSE(video.empty());
    EXPECT_EQ(video.back().in.ax, 0x0003);
    EXPECT_EQ(m.currentMode(), 0x03);

    if (c.refreshRate < 0) {
      EXPECT_FALSE(m.refreshSetting().has_value());
    } else {
      ASSERT_TRUE(m.refreshSetting().has_value());
      EXPECT_EQ(m.refreshSetting()->rate, c.refreshRate);
    }

    if (c.code == 1001) {
      // No file names known yet: nothing is written, the text file is not even read.
      EXPECT_EQ(drive.names(), std::set<std::string>{kText});
      EXPECT_EQ(drive.read(kText), std::string(kSample));
      EXPECT_EQ(video.size(), 1u);
    } else {
      expectFilesOfEnd(drive, c.code);
    }
  }
}

TEST_F(NvxtestProgram, MissingTextFileGives1001WithReport) {
  EXPECT_EQ(run("-1 0 0 12"), 1001);
  expectFilesOfEnd(m_drive, 1001);
  // Only the text-mode call: no mode was set.
  ASSERT_EQ(machine().videoCalls().size(), 1u);
  EXPECT_EQ(machine().videoCalls()[0].in.ax, 0x0003);
}

// A tail longer than DOS passes is cut at 127 characters: argument 4 starting at the 128th is lost.
TEST_F(NvxtestProgram, CommandTailIsCutAt127Characters) {
  struct {
    size_t nameLength;
    uint16_t code;
  } const kCases[] = {{102, 0}, {103, 1001}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.nameLength);
    TempDrive drive(DriveLayout::Empty);
    drive.write(kText, "x");
    std::string done = "C:\\" + std::string(c.nameLength, 'D');
    std::string tail = " " + done + " C:\\@_@SETUP.TMN -1 0";
    ASSERT_EQ(tail.size() - 1, 24 + c.nameLength);   // where argument 4 stands in the tail
    EmuMachine m(drive.root());
    EXPECT_EQ(runNvxtest(m, tail), c.code);
    if (c.code == 0) {
      EXPECT_EQ(drive.names(), std::set<std::string>{std::string(c.nameLength, 'D')});
    } else {
      EXPECT_EQ(drive.names(), std::set<std::string>{kText});
    }
  }
}

// ---- The refresh-rate call ----

TEST_F(NvxtestProgram, RefreshCallPassesClassAndRateAndKeepsCxForTheMode) {
  m_bios.refreshClasses = {{2, 7}};
  m_drive.write(kText, kSample);
  EXPECT_EQ(run("7 2 0 12"), 0);
  std::vector<MachineEvent> refresh = calls(0x12);
  ASSERT_EQ(refresh.size(), 1u);
  EXPECT_EQ(refresh[0].in.ax, 0x1200);
  EXPECT_EQ(refresh[0].in.bx, 0x02F1);
  EXPECT_EQ(refresh[0].in.cx, 0x0007);
  std::vector<MachineEvent> mode = calls(0x00);
  ASSERT_GE(mode.size(), 1u);
  EXPECT_EQ(mode[0].in.ax, 0x0012);
  EXPECT_EQ(mode[0].in.cx, 0x0007);
  ASSERT_TRUE(machine().refreshSetting().has_value());
  EXPECT_EQ(machine().refreshSetting()->rateClass, 2);
  EXPECT_EQ(machine().refreshSetting()->rate, 7);
  expectFilesOfEnd(m_drive, 0);
}

TEST_F(NvxtestProgram, RefreshCallRefusedGives1007AndNoModeIsSet) {
  struct {
    const char* what;
    std::vector<RefreshClass> known;
    const char* arguments;
  } const kCases[] = {
      {"a BIOS without the extension", {}, "3 1 0 12"},
      {"a class the BIOS does not know", {{2, 7}}, "3 1 0 12"},
      {"a rate index the BIOS does not know", {{1, 2}}, "3 1 0 12"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    TempDrive drive(DriveLayout::Empty);
    drive.write(kText, kSample);
    BiosConfig bios;
    bios.refreshClasses = c.known;
    EmuMachine m(drive.root(), bios);
    EXPECT_EQ(runNvxtest(m, std::string(kNames) + c.arguments), 1007);
    std::vector<MachineEvent> video = m.videoCalls();
    ASSERT_EQ(video.size(), 2u);   // the refused call, then the text mode
    EXPECT_EQ(video[0].in.ah(), 0x12);
    EXPECT_EQ(video[0].out.al(), 0x00);
    EXPECT_EQ(video[1].in.ax, 0x0003);
    EXPECT_EQ(drive.read(kText), report(1007));
    EXPECT_EQ(drive.read(kDone), "");
  }
}

// ---- Setting the mode ----

struct ModeCase {
  const char* arguments;
  uint16_t code;
  uint16_t ax;   // AX and BX of the mode-setting call
  uint16_t bx;
};

constexpr ModeCase kModeCases[] = {
    {"-1 0", 0, 0x0000, 0x0000},            // arguments 5 to 9 left off
    {"-1 0 0 12", 0, 0x0012, 0x0000},       // standard mode, read back
    {"-1 0 0 112", 0, 0x0012, 0x0000},      // low 8 bits used
    {"-1 0 0 5A", 1006, 0x005A, 0x0000},    // a mode the BIOS ignores reads back as the old one
    {"-1 0 1 2 3 4", 1006, 0x0102, 0x0403}, // AH 01h: success needs AH = 00h back
    {"-1 0 4F 2 1 1", 0, 0x4F02, 0x0101},   // VESA: success by AH = 00h
    {"-1 0 4F 2 FF 1", 1006, 0x4F02, 0x01FF},
    {"-1 0 4F 5", 1006, 0x4F05, 0x0000},    // a function the BIOS lacks leaves AH = 4Fh
    {"-1 0 70", 1006, 0x7000, 0x0000},
};

TEST_F(NvxtestProgram, ModeIsSetAndChecked) {
  for (const ModeCase& c : kModeCases) {
    SCOPED_TRACE(testing::Message() << "arguments \"" << c.arguments << "\"");
    TempDrive drive(DriveLayout::Empty);
    drive.write(kText, kSample);
    EmuMachine m(drive.root());
    EXPECT_EQ(runNvxtest(m, std::string(kNames) + c.arguments), c.code);
    std::vector<MachineEvent> video = m.videoCalls();
    ASSERT_GE(video.size(), 2u);
    EXPECT_EQ(video[0].in.ax, c.ax);
    EXPECT_EQ(video[0].in.bx, c.bx);
    bool standard = (c.ax >> 8) == 0;
    // Only a standard mode is read back.
    EXPECT_EQ(video[1].in.ah() == 0x0F, standard);
    if (c.code == 0) {
      EXPECT_EQ(drive.names(), std::set<std::string>{kDone});
    } else {
      EXPECT_EQ(drive.read(kText), report(c.code));
      EXPECT_EQ(video.size(), standard ? 3u : 2u);   // nothing else before the text mode
    }
  }
}

// The read-back compares all 8 bits of AL, the "keep the screen" bit too.
TEST_F(NvxtestProgram, ReadBackComparesBit7) {
  for (bool keepsBit : {true, false}) {
    SCOPED_TRACE(keepsBit);
    TempDrive drive(DriveLayout::Empty);
    drive.write(kText, kSample);
    BiosConfig bios;
    bios.readBackKeepsNoClearBit = keepsBit;
    EmuMachine m(drive.root(), bios);
    EXPECT_EQ(runNvxtest(m, std::string(kNames) + "-1 0 0 92"), keepsBit ? 0 : 1006);
  }
}

TEST_F(NvxtestProgram, SuccessfulVesaModeIsSet) {
  m_drive.write(kText, kSample);
  EXPECT_EQ(run("-1 0 4F 2 1 1"), 0);
  // The text mode at the end replaced it; the mode-setting call's answer is in the record.
  std::vector<MachineEvent> vesa = calls(0x4F);
  ASSERT_EQ(vesa.size(), 1u);
  EXPECT_EQ(vesa[0].out.ax, 0x004F);
  EXPECT_EQ(written(), "This is some sample text in the video mode you have selected."
                       "It is similar in size to the text used in typical small-font"
                       "ICON legends, or possibly a little smaller."
                       "Press any character within ten seconds to terminate this test:");
}

// ---- The screen ----

TEST_F(NvxtestProgram, BorderCursorAndDefaultAttribute) {
  m_drive.write(kText, "Hi");
  EXPECT_EQ(run("-1 0 0 12"), 0);
  std::vector<MachineEvent> video = machine().videoCalls();
  ASSERT_GE(video.size(), 4u);
  // Set, read back, border blue, cursor to column 8 of row 5.
  EXPECT_EQ(video[2].in.ah(), 0x0B);
  EXPECT_EQ(video[2].in.bx, 0x0001);
  EXPECT_EQ(video[2].in.cx, 0x0001);
  EXPECT_EQ(machine().borderColour(), 1);
  EXPECT_EQ(video[3].in.ah(), 0x02);
  EXPECT_EQ(video[3].in.bh(), 0x00);
  EXPECT_EQ(video[3].in.dh(), 5);
  EXPECT_EQ(video[3].in.dl(), 8);
  for (const MachineEvent& e : calls(0x09)) {
    EXPECT_EQ(e.in.bl(), 0x0F);
    EXPECT_EQ(e.in.bh(), 0x00);
    EXPECT_EQ(e.in.cx, 0x0001);
  }
}

TEST_F(NvxtestProgram, AttributeFromArgument9) {
  m_drive.write(kText, "Hi");
  EXPECT_EQ(run("-1 0 0 12 0 0 11E"), 0);   // low 8 bits
  ASSERT_FALSE(calls(0x09).empty());
  for (const MachineEvent& e : calls(0x09)) EXPECT_EQ(e.in.bl(), 0x1E);
}

// The screen before the text mode comes back: the sample text from column 8 of row 5, the marks below.
TEST_F(NvxtestProgram, SampleTextLayoutOnTheScreen) {
  m_drive.write(kText, kSample);
  // Keep the screen: stop the emulated BIOS from honouring the final text-mode call.
  m_bios.modes = {0x12};
  EXPECT_EQ(run("-1 0 0 12"), 0);
  const std::string margin(8, ' ');
  EXPECT_EQ(machine().screenRow(4), "");
  EXPECT_EQ(machine().screenRow(5), margin + "This is some sample text in the video mode you have selected.");
  EXPECT_EQ(machine().screenRow(6), margin + "It is similar in size to the text used in typical small-font");
  EXPECT_EQ(machine().screenRow(7), margin + "ICON legends, or possibly a little smaller.");
  EXPECT_EQ(machine().screenRow(8), "");
  EXPECT_EQ(machine().screenRow(9), margin + "Press any character within ten seconds to terminate this test:");
  EXPECT_EQ(machine().screenRow(10), margin + std::string(11, '@'));
  EXPECT_EQ(machine().attributeAt(5, 8), 0x0F);
  EXPECT_EQ(machine().attributeAt(10, 8), 0x0F);
}

TEST_F(NvxtestProgram, CarriageReturnGoesBackToTheMarginAndLongLinesDoNotWrap) {
  m_drive.write(kText, "ABCD\rxy\n" + std::string(100, 'L'));
  m_bios.modes = {0x12};
  EXPECT_EQ(run("-1 0 0 12"), 0);
  EXPECT_EQ(machine().screenRow(5), "        xyCD");
  // The text has no final line end: the marks follow on the same row.
  EXPECT_EQ(machine().screenRow(6), "        " + std::string(100, 'L') + std::string(11, '@'));
  EXPECT_EQ(machine().screenRow(7), "");
}

// ---- The text file ----

struct TextCase {
  const char* what;
  std::string content;
  std::string shown;   // the characters written, line ends taking no character
};

TEST_F(NvxtestProgram, TextIsBoundedAndEndsAtCtrlZOrZero) {
  std::string tens;
  for (int i = 0; i < 500; ++i) tens += "ABCDEFGHIJ";
  std::string lines;
  for (int i = 0; i < 3000; ++i) lines += "x\r\n";
  const TextCase kCases[] = {
      {"5000 characters", tens, tens.substr(0, 4095)},
      {"4095 characters", tens.substr(0, 4095), tens.substr(0, 4095)},
      {"4096 characters", tens.substr(0, 4096), tens.substr(0, 4095)},
      {"a line end as the 4095th", std::string(4094, 'x') + "\r\nyy", std::string(4094, 'x')},
      {"Ctrl+Z", std::string("AB\x1A" "CD", 5), "AB"},
      {"a 0 byte", std::string("AB\0CD", 5), "AB"},
      {"Ctrl+Z first", "\x1A" "CD", ""},
      {"empty", "", ""},
      {"line ends", "A\r\nB\nC\r", "ABC"},
      // Carriage return and line feed are stored as one character: 2047 lines and one more "x" fit.
      {"3000 lines", lines, std::string(2048, 'x')},
  };
  for (const TextCase& c : kCases) {
    SCOPED_TRACE(c.what);
    TempDrive drive(DriveLayout::Empty);
    drive.write(kText, c.content);
    EmuMachine m(drive.root());
    EXPECT_EQ(runNvxtest(m, std::string(kNames) + "-1 0 0 3"), 0);
    std::string shown;
    for (const MachineEvent& e : m.videoCalls()) {
      if (e.in.ah() == 0x09) shown += static_cast<char>(e.in.al());
    }
    shown.erase(shown.find_last_not_of('@') + 1);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(drive.names(), std::set<std::string>{kDone});
  }
}

// The text file is read and deleted before any video call, so that one found with the done marker is
// always a report.
TEST_F(NvxtestProgram, TextFileIsReadAndDeletedBeforeAnyVideoCall) {
  m_drive.write(kText, kSample);
  EXPECT_EQ(run("-1 0 0 12"), 0);
  const auto& events = machine().events();
  size_t deleted = firstIndex(Kind::Delete);
  ASSERT_LT(deleted, events.size());
  EXPECT_EQ(events[deleted].path, "C:\\@_@SETUP.TMN");
  EXPECT_LT(firstIndex(Kind::Open), deleted);
  EXPECT_LT(deleted, firstIndex(Kind::Video));
}

// ---- The ends: text mode first, the report, the done marker last ----

TEST_F(NvxtestProgram, FinishRestoresTextModeThenReportsThenMarks) {
  struct {
    const char* arguments;
    std::vector<Kind> tail;   // the events from the text-mode call on
  } const kCases[] = {
      {"-1 0 0 12", {Kind::Video, Kind::Create, Kind::Close, Kind::Exit}},
      {"B 0", {Kind::Video, Kind::Create, Kind::Write, Kind::Close, Kind::Create, Kind::Close, Kind::Exit}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.arguments);
    TempDrive drive(DriveLayout::Empty);
    drive.write(kText, kSample);
    EmuMachine m(drive.root());
    runNvxtest(m, std::string(kNames) + c.arguments);
    const auto& events = m.events();
    ASSERT_GE(events.size(), c.tail.size());
    std::vector<Kind> tail;
    for (size_t i = events.size() - c.tail.size(); i < events.size(); ++i) tail.push_back(events[i].kind);
    EXPECT_EQ(tail, c.tail);
    const MachineEvent& textMode = events[events.size() - c.tail.size()];
    EXPECT_EQ(textMode.in.ax, 0x0003);
    // The done marker is the last file created.
    const MachineEvent& marker = events[events.size() - 3];
    EXPECT_EQ(marker.kind, Kind::Create);
    EXPECT_EQ(marker.path, "C:\\@_@SETUP.TMY");
  }
}

TEST_F(NvxtestProgram, DoneMarkerThatCannotBeCreatedStillExits) {
  m_drive.write(kText, kSample);
  EXPECT_EQ(runNvxtest(machine(), " C:\\NODIR\\DONE.TMY C:\\@_@SETUP.TMN B 0"), 1005);
  EXPECT_EQ(machine().exitCode(), static_cast<uint8_t>(1005));
  EXPECT_EQ(m_drive.names(), std::set<std::string>{kText});
  EXPECT_EQ(m_drive.read(kText), report(1005));
}

// ---- The wait ----

TEST_F(NvxtestProgram, TimesOutAfter12SecondsWithOneMarkASecond) {
  struct {
    const char* what;
    DosDate date;
    DosTime time;
  } const kCases[] = {
      {"on the second", {2026, 12, 12}, {10, 0, 0, 0}},
      {"late in the second", {2026, 12, 12}, {10, 0, 0, 99}},
      {"across midnight", {2026, 6, 30}, {23, 59, 55, 50}},
      {"across a leap day", {2000, 2, 28}, {23, 59, 58, 0}},
      {"across the new year", {1999, 12, 31}, {23, 59, 59, 10}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    TempDrive drive(DriveLayout::Empty);
    drive.write(kText, "x");
    EmuMachine m(drive.root());
    m.setClock(c.date, c.time);
    EXPECT_EQ(runNvxtest(m, std::string(kNames) + "-1 0 0 3"), 0);
    // The wait ends when 12 seconds of the clock have begun since its start second; the marks come at
    // each new second before that: 11 of them.
    uint64_t phase = c.time.hundredths * 10u;
    EXPECT_GE(m.elapsedMilliseconds(), 12000u - phase);
    EXPECT_LT(m.elapsedMilliseconds(), 12000u - phase + 100u);
    size_t n = 0;
    for (const MachineEvent& e : m.videoCalls()) n += e.in.ah() == 0x09 && e.in.al() == '@';
    EXPECT_EQ(n, 11u);
    EXPECT_EQ(drive.names(), std::set<std::string>{kDone});
  }
}

TEST_F(NvxtestProgram, KeysWaitingBeforeTheWaitAreDiscarded) {
  m_drive.write(kText, kSample);
  machine().typeAhead('y');
  machine().typeAhead(0);     // an extended key: 0, then its scan code
  machine().typeAhead(0x3B);
  EXPECT_EQ(run("-1 0 0 12"), 0);
  EXPECT_EQ(machine().keysLeft(), 0u);
  EXPECT_GE(machine().elapsedMilliseconds(), 12000u);
  EXPECT_EQ(marks(), 11u);
}

TEST_F(NvxtestProgram, KeyEndsTheWait) {
  m_drive.write(kText, kSample);
  machine().pressKeyAt(3500, 'q');
  EXPECT_EQ(run("-1 0 0 12"), 0);
  EXPECT_EQ(machine().keysLeft(), 0u);
  EXPECT_GE(machine().elapsedMilliseconds(), 3500u);
  EXPECT_LT(machine().elapsedMilliseconds(), 4000u);
  EXPECT_EQ(marks(), 3u);
  expectFilesOfEnd(m_drive, 0);
}

}  // namespace
}  // namespace nvx::dos
