// The share-lock file itself: it lies where only this user can reach it, and no process that holds a file's
// guard byte can make an open wait without a bound.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "dosserv.h"
#include "kernel/session.h"
#include "session_fixture.h"
#include "kernel/share.h"
#include "win16/kernel.h"

namespace fs = std::filesystem;

namespace {

using ShareLockTest = testsupport::SessionTest;

// Another process that holds a file's guard byte and never lets it go, as a stopped or hostile process
// would. The guard is taken here and the process forked with it: the child's copy of the open file
// description keeps the lock after this process drops its own. A watchdog kills the child after a while,
// so that an open that waits for the guard without a bound still comes back (late) and fails its test.
class GuardStranger {
public:
  GuardStranger(const plat::Drive& drive, const fs::path& host)
  {
    struct stat st {};
    if (::stat(host.c_str(), &st) != 0)
      return;
    std::optional<plat::ShareGuard> guard = plat::ShareGuard::Take(drive, st.st_dev, st.st_ino);
    if (!guard)
      return;
    m_pid = ::fork();
    if (m_pid == 0) {
      for (;;)
        ::pause();
    }
    m_watchdog = std::thread([this] {
      std::unique_lock lock(m_mutex);
      if (!m_done.wait_for(lock, std::chrono::seconds(6), [this] { return m_finished; }))
        ::kill(m_pid, SIGKILL);
    });
  }
  ~GuardStranger() { end(); }
  GuardStranger(const GuardStranger&) = delete;
  GuardStranger& operator=(const GuardStranger&) = delete;

  bool holding() const { return m_pid > 0; }

  void end()
  {
    if (m_watchdog.joinable()) {
      {
        std::lock_guard lock(m_mutex);
        m_finished = true;
      }
      m_done.notify_all();
      m_watchdog.join();
    }
    if (m_pid > 0) {
      ::kill(m_pid, SIGKILL);
      int status = 0;
      ::waitpid(m_pid, &status, 0);
      m_pid = -1;
    }
  }

private:
  pid_t m_pid = -1;
  std::thread m_watchdog;
  std::mutex m_mutex;
  std::condition_variable m_done;
  bool m_finished = false;
};

constexpr const char* kHeld = "C:\\HELD.TXT";

// An open of the held file; 0 when it succeeded, else its DOS error.
uint16_t OpenHeld(UINT style)
{
  OFSTRUCT of{};
  HFILE file = OpenFile(kHeld, &of, style);
  if (file == HFILE_ERROR)
    return of.nErrCode;
  if (!(style & OF_EXIST))
    _lclose(file);
  return 0;
}

struct BlockedCase {
  const char* name;
  uint16_t (*attempt)();
  uint16_t error;   // what the caller reports for a file it may not touch now
};

const BlockedCase kBlockedCases[] = {
    {"open denying writes", [] { return OpenHeld(OF_READ | OF_SHARE_DENY_WRITE); }, DOSERR_SHARING_VIOLATION},
    {"existence test", [] { return OpenHeld(OF_EXIST | OF_SHARE_DENY_NONE); }, DOSERR_SHARING_VIOLATION},
    {"create over it", [] { return OpenHeld(OF_CREATE | OF_SHARE_EXCLUSIVE); }, DOSERR_SHARING_VIOLATION},
    {"delete", [] { return static_cast<uint16_t>(_dos_delete(kHeld)); }, DOSERR_ACCESS_DENIED},
};

TEST_F(ShareLockTest, AGuardHeldForeverGivesTheSharingErrorWithoutHanging)
{
  writeFile(kHeld, "content");
  plat::Drive* drive = m_session->session().drive('C');
  ASSERT_NE(drive, nullptr);
  GuardStranger stranger(*drive, hostPath(kHeld));
  ASSERT_TRUE(stranger.holding());
  for (const BlockedCase& c : kBlockedCases) {
    SCOPED_TRACE(c.name);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(c.attempt(), c.error);
    // The bound is about one second; the margin is for a loaded machine, not a measure of speed.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(readFile(kHeld), "content");
  }
  stranger.end();
  EXPECT_EQ(OpenHeld(OF_READWRITE | OF_SHARE_EXCLUSIVE), 0);
}

TEST_F(ShareLockTest, TheLockFileAndItsDirectoryArePrivate)
{
  writeFile(kHeld, "content");
  ASSERT_EQ(OpenHeld(OF_READ | OF_SHARE_DENY_WRITE), 0);
  std::optional<fs::path> dir = plat::ShareLockDirectory();
  ASSERT_TRUE(dir.has_value());
  struct stat st {};
  ASSERT_EQ(::lstat(dir->c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_uid, ::geteuid());
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::lstat((*dir / plat::kShareLockName).c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_uid, ::geteuid());
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Sets an environment variable for one scope.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const std::string& value) : m_name(name)
  {
    if (const char* old = std::getenv(name))
      m_old = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv()
  {
    if (m_old)
      ::setenv(m_name, m_old->c_str(), 1);
    else
      ::unsetenv(m_name);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
  const char* m_name;
  std::optional<std::string> m_old;
};

enum class Planted { Nothing, PrivateDirectory, LinkToPrivateDirectory, ForeignDirectory, OpenDirectory, File };

struct PlantCase {
  const char* name;
  Planted planted;
  bool usedAsLockDirectory;   // by OpenPrivateDirectory, which makes a missing one
  bool usedAsRuntimeDirectory;   // as $XDG_RUNTIME_DIR, which is never made
};

constexpr PlantCase kPlantCases[] = {
    {"nothing: made private", Planted::Nothing, true, false},
    {"a private directory", Planted::PrivateDirectory, true, true},
    {"a symbolic link to a private directory", Planted::LinkToPrivateDirectory, false, false},
    {"a directory of another user", Planted::ForeignDirectory, false, false},
    {"a directory open to everyone", Planted::OpenDirectory, false, false},
    {"a file", Planted::File, false, false},
};

// Puts the planted thing at `path`; false when this user cannot make it (another user's directory needs root).
bool Plant(Planted planted, const fs::path& path)
{
  switch (planted) {
  case Planted::Nothing:
    return true;
  case Planted::PrivateDirectory:
    return ::mkdir(path.c_str(), 0700) == 0;
  case Planted::LinkToPrivateDirectory: {
    fs::path target = path.string() + "-target";
    return ::mkdir(target.c_str(), 0700) == 0 && ::symlink(target.c_str(), path.c_str()) == 0;
  }
  case Planted::ForeignDirectory:
    return ::mkdir(path.c_str(), 0700) == 0 && ::chown(path.c_str(), 65534, 65534) == 0;
  case Planted::OpenDirectory:
    return ::mkdir(path.c_str(), 0700) == 0 && ::chmod(path.c_str(), 0777) == 0;
  case Planted::File: {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    return fd >= 0 && ::close(fd) == 0;
  }
  }
  return false;
}

TEST(ShareLockDirectoryTest, OnlyAPrivateDirectoryOfThisUserHoldsTheLockFile)
{
  bool skipped = false;
  for (const PlantCase& c : kPlantCases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDrive base;
    const fs::path path = base.root() / "locks";
    if (!Plant(c.planted, path)) {
      skipped = true;
      continue;
    }

    int fd = plat::OpenPrivateDirectory(path, true);
    EXPECT_EQ(fd >= 0, c.usedAsLockDirectory);
    if (fd >= 0)
      ::close(fd);
    struct stat st {};
    if (c.planted == Planted::Nothing) {
      ASSERT_EQ(::lstat(path.c_str(), &st), 0);
      EXPECT_TRUE(S_ISDIR(st.st_mode));
      EXPECT_EQ(st.st_mode & 0777, 0700u);
      ASSERT_EQ(::rmdir(path.c_str()), 0);
    }

    {
      ScopedEnv runtime("XDG_RUNTIME_DIR", path.string());
      std::optional<fs::path> chosen = plat::ShareLockDirectory();
      ASSERT_TRUE(chosen.has_value());
      EXPECT_EQ(*chosen == path, c.usedAsRuntimeDirectory);
      // A guard taken now opens the lock file where it was chosen, and nowhere else (not behind the link).
      const plat::Drive anyDrive{};
      ASSERT_EQ(::stat(base.root().c_str(), &st), 0);
      EXPECT_TRUE(plat::ShareGuard::Take(anyDrive, st.st_dev, st.st_ino).has_value());
    }
    EXPECT_EQ(fs::exists(path / plat::kShareLockName), c.usedAsRuntimeDirectory);
    if (c.planted == Planted::Nothing) {
      EXPECT_NE(::lstat(path.c_str(), &st), 0);
    }
    if (c.planted == Planted::LinkToPrivateDirectory) {
      ASSERT_EQ(::lstat(path.c_str(), &st), 0);
      EXPECT_TRUE(S_ISLNK(st.st_mode));
    }
  }
  if (skipped)
    GTEST_SKIP() << "another user's directory can only be planted by root";
}

}  // namespace
