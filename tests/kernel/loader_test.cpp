// LoadLibrary, GetProcAddress, FreeLibrary and WinExec's checks, on module files copied into a drive.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/session_fixture.h"
#include "win16/kernel.h"

namespace fs = std::filesystem;

namespace {

// Turns a module handle into a number, so it can be compared with the small error values below 32
// that LoadLibrary returns.
uintptr_t Value(HINSTANCE h) { return reinterpret_cast<uintptr_t>(h); }

class Loader : public testsupport::SessionTest {
protected:
  void SetUp() override
  {
    SessionTest::SetUp();
    // The library goes into C:\WINDOWS\SYSTEM, where the bare name "tasklib" finds it. README.TXT
    // is a file that is no module.
    fs::create_directories(root() / "NVX");
    fs::copy_file(NVX_TASK_LIBRARY_FILE, root() / "WINDOWS" / "SYSTEM" / "TASKLIB.DLL");
    fs::copy_file(NVX_TASK_PROGRAM_FILE, root() / "NVX" / "TASKPROG.EXE");
    writeFile("C:\\NVX\\README.TXT", "not a program\r\n");
  }
};

TEST_F(Loader, LibraryIsLoadedOnceAndReportsItsDosPath)
{
  const HINSTANCE first = LoadLibrary("tasklib");
  ASSERT_GE(Value(first), 32u);
  const HINSTANCE second = LoadLibrary("C:\\WINDOWS\\SYSTEM\\TASKLIB.DLL");
  // Loading by full path returns the same instance as the bare name. Each load adds a use, and
  // each FreeLibrary takes one away.
  EXPECT_EQ(second, first);
  EXPECT_EQ(GetModuleHandle("TASKLIB"), first);

  char path[256];
  GetModuleFileName(first, path, sizeof path);
  EXPECT_STREQ(path, "C:\\WINDOWS\\SYSTEM\\TASKLIB.DLL");

  auto calls = reinterpret_cast<int (*)()>(GetProcAddress(first, "TaskLibMainCalls"));
  ASSERT_NE(calls, nullptr);
  EXPECT_EQ(calls(), 1) << "LibMain runs on the first load only";
  EXPECT_EQ(GetProcAddress(first, "NoSuchExport"), nullptr);

  FreeLibrary(second);
  EXPECT_EQ(GetModuleHandle("TASKLIB"), first) << "one use is left";
  FreeLibrary(first);
  EXPECT_EQ(GetModuleHandle("TASKLIB"), nullptr);
  EXPECT_EQ(GetProcAddress(first, "TaskLibMainCalls"), nullptr) << "the handle is stale";
}

TEST_F(Loader, ErrorsOfLoadLibraryAndWinExec)
{
  struct Case {
    const char* name;
    uintptr_t loadLibrary;
    UINT winExec;
  };
  // Each row expects the same code from LoadLibrary and from WinExec, for a missing name, a
  // missing directory, a file that is no module and an empty name.
  constexpr Case cases[] = {
      {"MISSING", 2, 2},
      {"C:\\NODIR\\X.DLL", 3, 3},
      {"C:\\NVX\\README.TXT", 11, 11},
      {"", 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Value(LoadLibrary(c.name)), c.loadLibrary);
    EXPECT_EQ(WinExec(c.name, 1), c.winExec);
  }
  // A library exports no WinMain: it is no program.
  EXPECT_EQ(WinExec("C:\\WINDOWS\\SYSTEM\\TASKLIB.DLL", 1), 11u);
  EXPECT_EQ(GetModuleHandle("TASKLIB"), nullptr) << "the refused program is not kept loaded";
}

}  // namespace
