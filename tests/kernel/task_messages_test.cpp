// Windowed tasks in one session: messages sent and posted across tasks, a modal loop that lets the other
// task run, what an ending task leaves behind, and the virtual clock shared by tasks that wait for timers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "plat/memory.h"
#include "support/session_fixture.h"
#include "plat/tasks.h"
#include "windows.h"

namespace fs = std::filesystem;

namespace {

class TaskMessages : public testsupport::SessionTest {
protected:
  void SetUp() override
  {
    SessionTest::SetUp();
    fs::create_directories(root() / "NVX");
    fs::copy_file(NVX_TASK_LIBRARY_FILE, root() / "WINDOWS" / "SYSTEM" / "TASKLIB.DLL");
    fs::copy_file(NVX_MSG_PROGRAM_FILE, root() / "NVX" / "MSGPROG.EXE");
    m_library = LoadLibrary("TASKLIB.DLL");
    ASSERT_GE(reinterpret_cast<uintptr_t>(m_library), 32u);
    m_log = reinterpret_cast<const char* (*)()>(GetProcAddress(m_library, "TaskLibLog"));
    ASSERT_NE(m_log, nullptr);
  }
  void TearDown() override
  {
    EXPECT_TRUE(plat::tasks::WaitForPrograms());
    if (m_library) FreeLibrary(m_library);
    SessionTest::TearDown();
  }

  static void Start(const std::string& role)
  {
    ASSERT_GE(WinExec(("C:\\NVX\\MSGPROG.EXE TASKLIB " + role).c_str(), SW_SHOWNORMAL), 32u) << role;
  }
  std::string log() const { return m_log(); }

  HINSTANCE m_library = nullptr;
  const char* (*m_log)() = nullptr;
};

TEST_F(TaskMessages, SentMessagesRunInTheReceivingTaskAndPostedOnesWaitForItsLoop)
{
  Start("server");
  Start("client");
  ASSERT_TRUE(plat::tasks::WaitForPrograms());
  // Each procedure ran in the task of its window, also the one the server sent back to the client while
  // the client waited for the server's answer. The posted note waited in the server's queue behind the
  // message sent after it. The server's window, left open, was destroyed when its task ended.
  EXPECT_EQ(log(),
            "server.up ask(21)@server+ sent=42@client posted@client back@client askback@server note(5)@server "
            "nested=8@client server.end destroyed@server");
  EXPECT_EQ(FindWindow(nullptr, "Server"), nullptr);
  EXPECT_EQ(FindWindow(nullptr, "Client"), nullptr);
}

TEST_F(TaskMessages, ATaskInAModalLoopLetsTheOtherTaskRun)
{
  Start("modal");
  Start("closer");
  ASSERT_TRUE(plat::tasks::WaitForPrograms());
  EXPECT_EQ(log(), "modal.shown closer.ran closer.found modal.closed=1 closer.done");
}

TEST_F(TaskMessages, AnEndingTaskClosesItsFilesAndFreesItsOwnMemory)
{
  writeFile("C:\\HELD.TXT", "held");
  const unsigned blocksBefore = plat::GlobalBlockCount();
  Start("leaker");
  ASSERT_TRUE(plat::tasks::WaitForPrograms());
  ASSERT_EQ(log(), "leaker.open.alloc");
  // The exclusive open ended with the task, so the file opens exclusively again; the block allocated with
  // GMEM_SHARE outlives the task, the other one does not.
  OFSTRUCT of{};
  const HFILE again = OpenFile("C:\\HELD.TXT", &of, OF_READWRITE | OF_SHARE_EXCLUSIVE);
  EXPECT_NE(again, HFILE_ERROR);
  if (again != HFILE_ERROR) _lclose(again);
  EXPECT_EQ(plat::GlobalBlockCount(), blocksBefore + 1);
}

TEST_F(TaskMessages, TheVirtualClockStopsAtEachTasksTimer)
{
  Start("timer 3000");
  Start("timer 1000");
  const DWORD start = GetCurrentTime();
  ASSERT_TRUE(plat::tasks::WaitForPrograms());
  // The clock jumped only while both tasks waited, and never past the earlier timer.
  EXPECT_EQ(log(), "timer1000=1000 timer3000=3000");
  EXPECT_EQ(GetCurrentTime() - start, 3000u);
}

}  // namespace
