// Tasks started with WinExec: one at a time, switching only where a task yields, sharing a library.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/session_fixture.h"
#include "plat/tasks.h"
#include "win16/kernel.h"

namespace fs = std::filesystem;

namespace {

// The fixture puts the library in WINDOWS\SYSTEM and the program in NVX on the test drive.
// TearDown fails the test if any started program has not finished.
class Tasks : public testsupport::SessionTest {
protected:
  void SetUp() override
  {
    SessionTest::SetUp();
    fs::create_directories(root() / "NVX");
    fs::copy_file(NVX_TASK_LIBRARY_FILE, root() / "WINDOWS" / "SYSTEM" / "TASKLIB.DLL");
    fs::copy_file(NVX_TASK_PROGRAM_FILE, root() / "NVX" / "TASKPROG.EXE");
  }
  void TearDown() override
  {
    EXPECT_TRUE(plat::tasks::WaitForPrograms());
    SessionTest::TearDown();
  }
};

TEST_F(Tasks, WinExecReturnsAtOnceAndTheTaskRunsWhenTheCallerYields)
{
  const HINSTANCE library = LoadLibrary("TASKLIB.DLL");
  ASSERT_GE(reinterpret_cast<uintptr_t>(library), 32u);
  auto log = reinterpret_cast<const char* (*)()>(GetProcAddress(library, "TaskLibLog"));
  ASSERT_NE(log, nullptr);

  // A WinExec result of 32 or more means success.
  const UINT first = WinExec("C:\\NVX\\TASKPROG.EXE TASKLIB A", 1);
  ASSERT_GE(first, 32u);
  EXPECT_STREQ(log(), "") << "the new task has not run before the caller yields";
  EXPECT_EQ(plat::tasks::RunningProgramCount(), 1u);

  // The program is found without its .EXE extension.
  const UINT second = WinExec("C:\\NVX\\TASKPROG TASKLIB B", 7);
  EXPECT_EQ(second, first) << "a second instance of a program is the same module";

  // Started tasks get to run only when the caller yields.
  Yield();
  // Each task ran up to its own Yield, in the order they were started; the second saw its previous instance.
  EXPECT_STREQ(log(), "A.1 B.1pm");
  ASSERT_TRUE(plat::tasks::WaitForPrograms());
  EXPECT_STREQ(log(), "A.1 B.1pm A.2 B.2");

  auto mostInside = reinterpret_cast<int (*)()>(GetProcAddress(library, "TaskLibMostInside"));
  ASSERT_NE(mostInside, nullptr);
  // A result of 1 is expected; a higher count triggers the message that two tasks ran at the same
  // time.
  EXPECT_EQ(mostInside(), 1) << "two tasks ran at the same time";
  auto libMainCalls = reinterpret_cast<int (*)()>(GetProcAddress(library, "TaskLibMainCalls"));
  EXPECT_EQ(libMainCalls(), 1) << "the library is loaded once for every task";
  FreeLibrary(library);
}

TEST_F(Tasks, ProgramFoundThroughThePathGetsItsCommandTailAsGiven)
{
  // The library is loaded by its name without an extension.
  const HINSTANCE library = LoadLibrary("TASKLIB");
  auto log = reinterpret_cast<const char* (*)()>(GetProcAddress(library, "TaskLibLog"));
  ASSERT_NE(log, nullptr);
  // The blanks before the path are skipped, while the double blank inside the tail reaches the
  // program unchanged.
  EXPECT_GE(WinExec("  C:\\NVX\\TASKPROG.EXE TASKLIB two  words", 1), 32u);
  ASSERT_TRUE(plat::tasks::WaitForPrograms());
  EXPECT_STREQ(log(), "two  words.1 two  words.2");
  FreeLibrary(library);
}

}  // namespace
