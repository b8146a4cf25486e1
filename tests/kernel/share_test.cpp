// Share modes: conflicts between handles of one process, and between processes (a second process holds the
// file through the share holder program of the test support).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "dosserv.h"
#include "session_fixture.h"
#include "win16/kernel.h"

extern char** environ;

namespace {

using ShareTest = testsupport::SessionTest;

// One row of the conflict table: the style of an open that must succeed, the style of a second
// open of the same file tried while the first is still open, and whether that second open must be
// admitted.
struct ShareCase {
  const char* name;
  UINT first;
  UINT second;
  bool secondSucceeds;
};

// Rows whose style has no OF_SHARE_ flag open in compatibility mode; the OF_EXIST and OF_CREATE
// rows check that a test for existence and a create meet the same conflicts as a real open.
constexpr ShareCase kShareCases[] = {
    {"exclusive blocks a reader", OF_READ | OF_SHARE_EXCLUSIVE, OF_READ | OF_SHARE_DENY_NONE, false},
    {"exclusive blocks a writer", OF_READ | OF_SHARE_EXCLUSIVE, OF_WRITE | OF_SHARE_DENY_NONE, false},
    {"exclusive blocks compatibility", OF_WRITE | OF_SHARE_EXCLUSIVE, OF_READ, false},
    {"a reader blocks exclusive", OF_READ | OF_SHARE_DENY_NONE, OF_READ | OF_SHARE_EXCLUSIVE, false},
    {"deny-write admits a reader", OF_READ | OF_SHARE_DENY_WRITE, OF_READ | OF_SHARE_DENY_NONE, true},
    {"deny-write blocks a writer", OF_READ | OF_SHARE_DENY_WRITE, OF_WRITE | OF_SHARE_DENY_NONE, false},
    {"a writer blocks deny-write", OF_WRITE | OF_SHARE_DENY_NONE, OF_READ | OF_SHARE_DENY_WRITE, false},
    {"two deny-write readers", OF_READ | OF_SHARE_DENY_WRITE, OF_READ | OF_SHARE_DENY_WRITE, true},
    {"deny-read blocks a reader", OF_WRITE | OF_SHARE_DENY_READ, OF_READ | OF_SHARE_DENY_NONE, false},
    {"deny-read admits a writer", OF_WRITE | OF_SHARE_DENY_READ, OF_WRITE | OF_SHARE_DENY_NONE, true},
    {"deny-none with deny-none", OF_READWRITE | OF_SHARE_DENY_NONE, OF_READWRITE | OF_SHARE_DENY_NONE, true},
    {"compatibility with compatibility", OF_READWRITE, OF_READ, true},
    {"existence test while exclusive", OF_READ | OF_SHARE_EXCLUSIVE, OF_EXIST, false},
    {"exclusive existence test of an open file", OF_READ | OF_SHARE_DENY_NONE, OF_EXIST | OF_SHARE_EXCLUSIVE, false},
    {"create over an exclusive file", OF_READ | OF_SHARE_EXCLUSIVE, OF_CREATE, false},
};

TEST_F(ShareTest, ConflictsBetweenHandlesOfOneProcess)
{
  for (const ShareCase& c : kShareCases) {
    SCOPED_TRACE(c.name);
    // The file is written again for every row, so each case starts from the same content.
    writeFile("C:\\SHARED.TXT", "content");
    // Both opens share this struct, so nErrCode is checked right after the second one fails.
    OFSTRUCT of{};
    HFILE first = OpenFile("C:\\SHARED.TXT", &of, c.first);
    ASSERT_NE(first, HFILE_ERROR);
    HFILE second = OpenFile("C:\\SHARED.TXT", &of, c.second);
    EXPECT_EQ(second != HFILE_ERROR, c.secondSucceeds);
    // An OF_EXIST open closes its file again before returning, so its result is never passed to
    // _lclose.
    if (second == HFILE_ERROR) {
      EXPECT_EQ(of.nErrCode, DOSERR_SHARING_VIOLATION);
      EXPECT_EQ(readFile("C:\\SHARED.TXT"), "content");   // a refused create truncated nothing
    } else if (!(c.second & OF_EXIST))
      _lclose(second);
    EXPECT_EQ(_lclose(first), 0);
    // Opening again after the first handle is closed shows that the refusal came from that handle
    // and not from the second style alone.
    if (!c.secondSucceeds) {
      // Once the first handle is gone the second open succeeds.
      second = OpenFile("C:\\SHARED.TXT", &of, c.second);
      EXPECT_NE(second, HFILE_ERROR);
      if (second != HFILE_ERROR && !(c.second & OF_EXIST))
        _lclose(second);
    }
  }
}

// Even a deny-none reader keeps the file from being deleted or renamed; once it is closed, the
// rename succeeds and the renamed file is deleted.
TEST_F(ShareTest, AnOpenFileIsNeitherDeletedNorRenamed)
{
  writeFile("C:\\SHARED.TXT", "content");
  HFILE file = _lopen("C:\\SHARED.TXT", OF_READ | OF_SHARE_DENY_NONE);
  ASSERT_NE(file, HFILE_ERROR);
  EXPECT_EQ(_dos_delete("C:\\SHARED.TXT"), DOSERR_ACCESS_DENIED);
  EXPECT_EQ(_dos_rename("C:\\SHARED.TXT", "C:\\OTHER.TXT"), DOSERR_ACCESS_DENIED);
  _lclose(file);
  EXPECT_EQ(_dos_rename("C:\\SHARED.TXT", "C:\\OTHER.TXT"), 0u);
  EXPECT_EQ(_dos_delete("C:\\OTHER.TXT"), 0u);
}

// A second process that holds a file of the test drive open with an OpenFile style.
class Holder {
public:
  // Both pipes are close-on-exec, so only the ends dup2'd onto the child's standard input and
  // output reach it. If a pipe cannot be made, the object stays without a child and report() gives
  // "no report".
  Holder(const std::filesystem::path& root, const char* dosPath, UINT style)
  {
    int toChild[2];
    int fromChild[2];
    if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0)
      return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    char styleText[16];
    // The style goes to the child as hex text, for example 0x42 becomes "42".
    std::snprintf(styleText, sizeof styleText, "%x", style);
    // The arguments are copied into local strings because argv needs non-const char pointers.
    std::string program = NVX_SHARE_HOLDER;
    std::string rootText = root.string();
    std::string pathText = dosPath;
    char* argv[] = {program.data(), rootText.data(), pathText.data(), styleText, nullptr};
    // When the spawn fails, m_pid stays at -1 so that wait() and kill() do nothing.
    if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, environ) != 0)
      m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    // The write end stays open until release(); closing it is what lets the holder end normally.
    m_input = toChild[1];
    m_output = ::fdopen(fromChild[0], "r");
  }
  // The destructor releases the holder and reaps it, so a Holder leaving a block has given up the
  // file before the next statement runs.
  ~Holder()
  {
    release();
    if (m_output)
      std::fclose(m_output);
  }

  // The holder's first line: "open <handle>" or "failed <error>".
  std::string report()
  {
    // fgets reads at most 63 characters of the line.
    char line[64] = {};
    // The fallback text makes the callers' prefix checks fail instead of reading a stream that
    // does not exist.
    if (!m_output || !std::fgets(line, sizeof line, m_output))
      return "no report";
    std::string text = line;
    // The newline is dropped so a report can be compared exactly, as with "failed <error>".
    if (!text.empty() && text.back() == '\n')
      text.pop_back();
    return text;
  }
  // Ends the holder normally (it closes its handle) and waits for it.
  void release()
  {
    // Resetting to -1 means an explicit release followed by the destructor closes the descriptor
    // only once.
    if (m_input >= 0) {
      ::close(m_input);
      m_input = -1;
    }
    wait();
  }
  // Kills the holder without letting it close anything.
  void kill()
  {
    // SIGKILL gives the holder no chance to close its handle.
    if (m_pid > 0)
      ::kill(m_pid, SIGKILL);
    wait();
  }

private:
  // Reaps the child and clears m_pid, so later calls to release, kill or wait do nothing; the exit
  // status is not examined.
  void wait()
  {
    if (m_pid > 0) {
      int status = 0;
      ::waitpid(m_pid, &status, 0);
      m_pid = -1;
    }
  }
  pid_t m_pid = -1;
  int m_input = -1;
  FILE* m_output = nullptr;
};

TEST_F(ShareTest, AnotherProcessHoldingAFileExclusivelyBlocksEveryOpen)
{
  writeFile("C:\\WINDOWS\\WIN.COM", "win");
  // The holder is given a lower-case path, and the conflict is still found against the upper-case
  // name used below.
  Holder holder(root(), "c:\\windows\\win.com", OF_READ | OF_SHARE_EXCLUSIVE);
  // rfind(prefix, 0) == 0 holds only when the report starts with "open ".
  ASSERT_EQ(holder.report().rfind("open ", 0), 0u);
  OFSTRUCT of{};
  EXPECT_EQ(OpenFile("C:\\WINDOWS\\WIN.COM", &of, OF_EXIST | OF_SHARE_EXCLUSIVE), HFILE_ERROR);
  EXPECT_EQ(of.nErrCode, DOSERR_SHARING_VIOLATION);
  EXPECT_EQ(OpenFile("C:\\WINDOWS\\WIN.COM", &of, OF_READ | OF_SHARE_DENY_NONE), HFILE_ERROR);
  EXPECT_EQ(OpenFile("C:\\WINDOWS\\WIN.COM", &of, OF_CREATE | OF_SHARE_EXCLUSIVE), HFILE_ERROR);
  EXPECT_EQ(_dos_delete("C:\\WINDOWS\\WIN.COM"), DOSERR_ACCESS_DENIED);
  EXPECT_EQ(readFile("C:\\WINDOWS\\WIN.COM"), "win");
  // release() waits for the holder to exit, so the exclusive open below cannot race its close.
  holder.release();
  HFILE file = OpenFile("C:\\WINDOWS\\WIN.COM", &of, OF_READ | OF_SHARE_EXCLUSIVE);
  EXPECT_NE(file, HFILE_ERROR);
  _lclose(file);
}

TEST_F(ShareTest, ADeadProcessLeavesNoLockBehind)
{
  writeFile("C:\\WINDOWS\\WIN.COM", "win");
  Holder holder(root(), "C:\\WINDOWS\\WIN.COM", OF_READWRITE | OF_SHARE_EXCLUSIVE);
  ASSERT_EQ(holder.report().rfind("open ", 0), 0u);
  OFSTRUCT of{};
  // A plain existence test is refused while the holder has the file exclusively.
  EXPECT_EQ(OpenFile("C:\\WINDOWS\\WIN.COM", &of, OF_EXIST), HFILE_ERROR);
  holder.kill();
  EXPECT_NE(OpenFile("C:\\WINDOWS\\WIN.COM", &of, OF_EXIST | OF_SHARE_EXCLUSIVE), HFILE_ERROR);
}

TEST_F(ShareTest, AnotherProcessSeesThisProcessesDenyWrite)
{
  writeFile("C:\\SYSTEM.INI", "ini");
  HFILE file = _lopen("C:\\SYSTEM.INI", OF_READ | OF_SHARE_DENY_WRITE);
  ASSERT_NE(file, HFILE_ERROR);
  {
    Holder writer(root(), "C:\\SYSTEM.INI", OF_WRITE | OF_SHARE_DENY_NONE);
    // A failure report carries the DOS error number in decimal.
    EXPECT_EQ(writer.report(), "failed " + std::to_string(DOSERR_SHARING_VIOLATION));
  }
  {
    Holder reader(root(), "C:\\SYSTEM.INI", OF_READ | OF_SHARE_DENY_NONE);
    EXPECT_EQ(reader.report().rfind("open ", 0), 0u);
  }
  // After this process closes its deny-write handle, a writer in another process is admitted.
  _lclose(file);
  Holder writer(root(), "C:\\SYSTEM.INI", OF_WRITE | OF_SHARE_DENY_NONE);
  EXPECT_EQ(writer.report().rfind("open ", 0), 0u);
}

}  // namespace
