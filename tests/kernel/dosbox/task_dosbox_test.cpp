// WinExec of a DOS program: it runs in DOSBox through the platform's loader, which starts it with DOS's EXEC
// call and its exact command tail, answers the maker's refresh-rate call as the session's board, and reports
// how the program ended.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "plat/dosbox.h"
#include "kernel/session.h"
#include "support/session_fixture.h"
#include "win16/kernel.h"

namespace fs = std::filesystem;

namespace {

constexpr auto kRunTimeout = std::chrono::seconds(60);

bool HaveDosBox() { return ::access("/usr/bin/dosbox", X_OK) == 0; }

// A .COM image from its code and an ASCIIZ file name placed after it; `nameAt` is the offset in `code` of
// the 16-bit operand that takes the name's address.
std::string ComWithName(std::vector<uint8_t> code, std::size_t nameAt, const char* name)
{
  const auto address = static_cast<uint16_t>(0x100 + code.size());
  code[nameAt] = static_cast<uint8_t>(address);
  code[nameAt + 1] = static_cast<uint8_t>(address >> 8);
  std::string image(code.begin(), code.end());
  image += name;
  image += '\0';
  return image;
}

// Writes its command tail, by the length byte at 80h, to OUT.TXT of the current directory and ends with the
// tail's length as its return code.
std::string WriteTailProgram()
{
  return ComWithName({
                         0xB4, 0x3C,              // mov ah,3Ch        create file
                         0x31, 0xC9,              // xor cx,cx
                         0xBA, 0x00, 0x00,        // mov dx,name
                         0xCD, 0x21,              // int 21h
                         0x89, 0xC3,              // mov bx,ax
                         0xB4, 0x40,              // mov ah,40h        write
                         0x8A, 0x0E, 0x80, 0x00,  // mov cl,[0080h]    tail length
                         0x30, 0xED,              // xor ch,ch
                         0xBA, 0x81, 0x00,        // mov dx,0081h      tail text
                         0xCD, 0x21,              // int 21h
                         0xB4, 0x3E,              // mov ah,3Eh        close
                         0xCD, 0x21,              // int 21h
                         0xA0, 0x80, 0x00,        // mov al,[0080h]
                         0xB4, 0x4C,              // mov ah,4Ch        exit with the tail's length
                         0xCD, 0x21,              // int 21h
                     },
                     5, "OUT.TXT");
}

// Leaves WAITING.TXT in the current directory, then waits for keys for ever.
std::string WaitForKeysProgram()
{
  return ComWithName({
                         0xB4, 0x3C,        // mov ah,3Ch        create file
                         0x31, 0xC9,        // xor cx,cx
                         0xBA, 0x00, 0x00,  // mov dx,name
                         0xCD, 0x21,        // int 21h
                         0x89, 0xC3,        // mov bx,ax
                         0xB4, 0x3E,        // mov ah,3Eh        close
                         0xCD, 0x21,        // int 21h
                         0xB4, 0x00,        // mov ah,00h        wait for a key
                         0xCD, 0x16,        // int 16h
                         0xEB, 0xFA,        // jmp back to the wait
                     },
                     5, "WAITING.TXT");
}

// Every file of a host tree with its bytes, by path relative to the root.
std::map<std::string, std::string> DriveFiles(const fs::path& root)
{
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file())
      continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    files[fs::relative(entry.path(), root).string()] = bytes.str();
  }
  return files;
}

bool Inside(const fs::path& path, const fs::path& root)
{
  const fs::path p = fs::weakly_canonical(path);
  const fs::path r = fs::weakly_canonical(root);
  return std::mismatch(r.begin(), r.end(), p.begin(), p.end()).first == r.end();
}

class DosBox : public testsupport::SessionTest {
protected:
  void SetUp() override
  {
    SessionTest::SetUp();
    plat::ForgetFinishedDosBoxes();
    writeFile("C:\\WIN.INI", "[windows]\r\nload=\r\n");
    writeFile("C:\\DOS\\WRITETL.COM", WriteTailProgram());
  }

  // Starts a DOS program and waits for its DOS box to end; the report it left.
  plat::DosBoxReport runToEnd(const std::string& commandLine)
  {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WinExec(commandLine.c_str(), 1), 33u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "WinExec returns at once";
    EXPECT_TRUE(plat::WaitForDosBoxes(kRunTimeout));
    auto reports = plat::FinishedDosBoxes();
    plat::ForgetFinishedDosBoxes();
    if (reports.size() != 1) {
      ADD_FAILURE() << reports.size() << " reports";
      return {};
    }
    EXPECT_FALSE(reports.front().workDirectory.empty());
    EXPECT_FALSE(fs::exists(reports.front().workDirectory)) << "the work directory is removed";
    EXPECT_FALSE(Inside(reports.front().workDirectory, root())) << "work files never land in the drive";
    return reports.front();
  }
};

// A tail of 126 characters (DOS's most) of the characters a command shell would act on.
std::string LongestTail()
{
  const std::string pattern = ">|<&%\"' x";
  std::string tail;
  while (tail.size() < 126)
    tail += pattern[tail.size() % pattern.size()];
  return tail;
}

TEST_F(DosBox, TailReachesTheProgramExactlyAndNothingElseOfTheDriveChanges)
{
  if (!HaveDosBox())
    GTEST_SKIP() << "DOSBox is not installed";
  writeFile("C:\\WRITETL.COM", WriteTailProgram());
  struct Case {
    std::string directory;   // the program's, where it leaves OUT.TXT
    std::string tail;
  };
  const Case cases[] = {
      {"C:\\", ""},
      {"C:\\DOS\\", ">C:\\WIN.INI"},
      {"C:\\DOS\\", "<C:\\WIN.INI | DEL C:\\WIN.INI & ECHO %PATH% %1 \"quoted\" 'single'"},
      {"C:\\DOS\\", "x\r\ndel *.*"},
      {"C:\\DOS\\", " hello  world "},   // a blank after the one that separates it from the name is the tail's
      {"C:\\DOS\\", LongestTail()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("tail \"" + c.tail + "\"");
    const std::string out = c.directory + "OUT.TXT";
    fs::remove(hostPath(out));
    const auto before = DriveFiles(root());
    const std::string program = c.directory + "WRITETL.COM";
    const plat::DosBoxReport report = runToEnd(c.tail.empty() ? program : program + " " + c.tail);
    EXPECT_TRUE(fileExists(out)) << "the program ran in its own directory";
    EXPECT_EQ(readFile(out), c.tail);
    EXPECT_EQ(report.program, program);
    EXPECT_EQ(report.tail, c.tail);
    EXPECT_EQ(report.exitCode, static_cast<int>(c.tail.size()));
    EXPECT_EQ(report.result, "EXIT " + std::to_string(c.tail.size()) + " 0");
    EXPECT_TRUE(report.boardLog.empty());
    auto after = DriveFiles(root());
    after.erase(fs::relative(hostPath(out), root()).string());
    EXPECT_EQ(after, before);
  }
}

TEST_F(DosBox, WhatIsNoProgramOrTooLongATailStartsNothing)
{
  writeFile("C:\\DOS\\RUN.BAT", "del *.*\r\n");
  const std::string tooLong(127, 'x');
  struct Case {
    std::string commandLine;
    UINT result;
  };
  const Case cases[] = {
      {"C:\\DOS\\WRITETL.COM " + tooLong, 11},   // DOS passes at most 126 characters: never cut
      {"C:\\DOS\\WRITETL.COM " + std::string(64, '>') + std::string(63, '|'), 11},
      {"C:\\DOS\\README.TXT", 2},
      {"C:\\DOS\\RUN.BAT", 11},                  // a batch file needs the command shell to read its tail
      {"C:\\DOS\\RUN.BAT x", 11},
  };
  const auto before = DriveFiles(root());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandLine);
    EXPECT_EQ(WinExec(c.commandLine.c_str(), 1), c.result);
    EXPECT_EQ(plat::RunningDosBoxes(), 0u);
  }
  writeFile("C:\\DOS\\README.TXT", "text");
  EXPECT_EQ(WinExec("C:\\DOS\\README.TXT", 1), 11u);
  EXPECT_EQ(plat::RunningDosBoxes(), 0u);
  EXPECT_TRUE(plat::FinishedDosBoxes().empty());
  auto after = DriveFiles(root());
  after.erase((fs::path("DOS") / "README.TXT").string());
  EXPECT_EQ(after, before);
}

// The board of these tests: class 1 has only index 1, class 3 all but index 5, every other class all 8.
class DosBoxBoard : public DosBox {
protected:
  void adjustSettings(plat::SessionSettings& settings) override
  {
    settings.board.classes[1] = 0x02;
    settings.board.classes[3] = 0xDF;
  }
};

struct VideoCall {
  uint16_t ax;
  uint16_t bx;
  uint16_t cx;
};

// Calls the program makes, in order: mode calls and others the BIOS answers, then refresh-rate calls.
constexpr VideoCall kBiosCalls[] = {
    {0x0013, 0x0000, 0},    // set mode 13h: logged
    {0x0F00, 0x0000, 0},    // get mode: passed on, not logged
    {0x4F02, 0x0101, 0},    // VESA set mode 101h: logged
    {0x1200, 0x0010, 0},    // the EGA information call of the same function: passed on, not logged
    {0x0003, 0x0000, 0},    // back to text mode: logged
};
constexpr VideoCall kRateCalls[] = {
    {0x1200, 0x01F1, 1},    // class 1, index 1: there
    {0x1200, 0x01F1, 0},    // class 1, index 0: not there
    {0x1200, 0x03F1, 5},    // class 3, index 5: not there
    {0x1200, 0x03F1, 7},    // class 3, index 7: there
    {0x1200, 0x0AF1, 0},    // class 10, the last: there
    {0x1200, 0x0BF1, 0},    // class 11: no such class
    {0x1200, 0x00F1, 8},    // index 8: beyond the eight a class has
};

// Makes the calls above; its return code has bit i set when rate call i got AL = 12h, and bit 7 when any got
// an AL that is neither 12h nor left at 00h.
std::string BoardProgram()
{
  std::vector<uint8_t> code;
  // mov ax/bx/cx,imm
  auto move = [&](uint8_t opcode, uint16_t value) {
    code.insert(code.end(), {opcode, static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)});
  };
  for (const VideoCall& call : kBiosCalls) {
    move(0xB8, call.ax);
    move(0xBB, call.bx);
    code.insert(code.end(), {0xCD, 0x10});           // int 10h
  }
  code.insert(code.end(), {0x31, 0xD2});             // xor dx,dx
  for (std::size_t i = 0; i < std::size(kRateCalls); ++i) {
    const VideoCall& call = kRateCalls[i];
    move(0xB8, call.ax);
    move(0xBB, call.bx);
    move(0xB9, call.cx);
    code.insert(code.end(), {
                                0xCD, 0x10,          // int 10h
                                0x3C, 0x12,          // cmp al,12h
                                0x74, 0x09,          // je answered
                                0x84, 0xC0,          // test al,al
                                0x74, 0x08,          // je next
                                0x80, 0xCA, 0x80,    // or dl,80h
                                0xEB, 0x03,          // jmp next
                                0x80, 0xCA,          // answered: or dl,1<<i
                                static_cast<uint8_t>(1u << i),
                            });
  }
  code.insert(code.end(), {0x88, 0xD0, 0xB4, 0x4C, 0xCD, 0x21});   // mov al,dl; mov ah,4Ch; int 21h
  return std::string(code.begin(), code.end());
}

std::string Hex(unsigned value, int digits)
{
  char text[8];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

TEST_F(DosBoxBoard, BoardAnswersTheRateCallAsSetAndLogsModeAndRateCalls)
{
  if (!HaveDosBox())
    GTEST_SKIP() << "DOSBox is not installed";
  const plat::RefreshBoard board = plat::CurrentSettings().board;
  int expectedCode = 0;
  std::vector<std::string> expectedLog;
  for (const VideoCall& call : kBiosCalls) {
    if (call.ax >> 8 == 0x00)
      expectedLog.push_back("MODE AX=" + Hex(call.ax, 4));
    else if (call.ax == 0x4F02)
      expectedLog.push_back("MODE AX=4F02 BX=" + Hex(call.bx, 4));
  }
  for (std::size_t i = 0; i < std::size(kRateCalls); ++i) {
    const unsigned rateClass = kRateCalls[i].bx >> 8;
    const unsigned index = kRateCalls[i].cx;
    const bool there = rateClass <= 10 && index <= 7 && (board.classes[rateClass] >> index & 1) != 0;
    if (there)
      expectedCode |= 1 << i;
    expectedLog.push_back("RATE BH=" + Hex(rateClass, 2) + " CX=" + Hex(index, 4) + " AL=" + (there ? "12" : "00"));
  }
  writeFile("C:\\DOS\\BOARD.COM", BoardProgram());
  const plat::DosBoxReport report = runToEnd("C:\\DOS\\BOARD.COM");
  EXPECT_EQ(report.exitCode, expectedCode) << report.result;
  EXPECT_EQ(report.boardLog, expectedLog);
}

TEST_F(DosBox, EndingTheSessionEndsTheDosBoxStillRunning)
{
  if (!HaveDosBox())
    GTEST_SKIP() << "DOSBox is not installed";
  writeFile("C:\\DOS\\WAITKEY.COM", WaitForKeysProgram());
  ASSERT_EQ(WinExec("C:\\DOS\\WAITKEY.COM", 1), 33u);
  const fs::path waiting = hostPath("C:\\DOS\\WAITING.TXT");
  const auto deadline = std::chrono::steady_clock::now() + kRunTimeout;
  while (!fs::exists(waiting) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(fs::exists(waiting)) << "the program runs";
  EXPECT_EQ(plat::RunningDosBoxes(), 1u);
  EXPECT_EQ(plat::RunningDosBoxCount(), 1u);
  EXPECT_FALSE(plat::WaitForDosBoxes(std::chrono::milliseconds(200))) << "it waits for a key";

  m_session.reset();
  EXPECT_EQ(plat::RunningDosBoxes(), 0u);
  EXPECT_EQ(plat::RunningDosBoxCount(), 0u);
  const auto reports = plat::FinishedDosBoxes();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].program, "C:\\DOS\\WAITKEY.COM");
  EXPECT_FALSE(reports[0].exitCode.has_value());
  EXPECT_FALSE(fs::exists(reports[0].workDirectory));
}

}  // namespace
