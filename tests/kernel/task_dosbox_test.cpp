// WinExec of a DOS program: it runs in DOSBox, and what it leaves on the drive is all the caller sees.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/session_fixture.h"
#include "win16/kernel.h"

namespace fs = std::filesystem;

namespace {

// A .COM program: creates OUT.TXT in the current directory and writes its command tail into it.
constexpr unsigned char kWriteTail[] = {
    0xB4, 0x3C,              // mov ah,3Ch        create file
    0x31, 0xC9,              // xor cx,cx
    0xBA, 0x21, 0x01,        // mov dx,0121h      file name
    0xCD, 0x21,              // int 21h
    0x89, 0xC3,              // mov bx,ax
    0xB4, 0x40,              // mov ah,40h        write
    0x8A, 0x0E, 0x80, 0x00,  // mov cl,[0080h]    tail length
    0x30, 0xED,              // xor ch,ch
    0xBA, 0x81, 0x00,        // mov dx,0081h      tail text
    0xCD, 0x21,              // int 21h
    0xB4, 0x3E,              // mov ah,3Eh        close
    0xCD, 0x21,              // int 21h
    0xB8, 0x00, 0x4C,        // mov ax,4C00h      exit
    0xCD, 0x21,              // int 21h
    'O', 'U', 'T', '.', 'T', 'X', 'T', 0,
};

class DosBox : public testsupport::SessionTest {
protected:
  void SetUp() override
  {
    SessionTest::SetUp();
    fs::create_directories(root() / "DOS");
    std::ofstream(root() / "DOS" / "WRITETL.COM", std::ios::binary)
        .write(reinterpret_cast<const char*>(kWriteTail), sizeof kWriteTail);
  }
};

TEST_F(DosBox, DosProgramRunsAndLeavesItsFile)
{
  if (::access("/usr/bin/dosbox", X_OK) != 0)
    GTEST_SKIP() << "DOSBox is not installed";
  const auto start = std::chrono::steady_clock::now();
  EXPECT_GE(WinExec("C:\\DOS\\WRITETL.COM hello  world", 1), 32u);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "WinExec returns at once";
  const fs::path out = root() / "DOS" / "OUT.TXT";
  std::string text;
  for (int i = 0; i < 600 && text.find("world") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::ifstream in(out, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
  }
  EXPECT_EQ(text, " hello  world");
}

TEST_F(DosBox, TailThatWouldAddCommandsIsRefused)
{
  EXPECT_EQ(WinExec("C:\\DOS\\WRITETL.COM x\r\ndel *.*", 1), 8u);
  EXPECT_EQ(WinExec("C:\\DOS\\README.TXT", 1), 2u);
  writeFile("C:\\DOS\\README.TXT", "text");
  EXPECT_EQ(WinExec("C:\\DOS\\README.TXT", 1), 11u);
}

}  // namespace
