// The profile cache serves repeated reads without looking at the disk, yet sees every outside change at the
// next read: by another process, another thread, or through a second name of the file in another directory,
// whichever thread read it before.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "session_fixture.h"
#include "win16/kernel.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kIni = "C:\\WINDOWS\\WATCH.INI";

std::string Value()
{
  char buffer[64] = {};
  GetPrivateProfileString("a", "x", "~", buffer, sizeof buffer, kIni);
  return buffer;
}

// Rewrites a file in place with text of the same length and gives it back its times, so that only its change
// time tells it from before.
void RewriteInPlace(const fs::path& host, const std::string& text)
{
  struct stat before {};
  ASSERT_EQ(::stat(host.c_str(), &before), 0);
  const int fd = ::open(host.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pwrite(fd, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
  ::close(fd);
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, host.c_str(), times, 0), 0);
}

// A new file of the same length and times renamed over the old one.
void ReplaceByRename(const fs::path& host, const std::string& text)
{
  struct stat before {};
  ASSERT_EQ(::stat(host.c_str(), &before), 0);
  const fs::path temp = host.parent_path() / "replacement";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(fd);
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, temp.c_str(), times, 0), 0);
  ASSERT_EQ(::rename(temp.c_str(), host.c_str()), 0);
}

void InChildProcess(const std::function<void()>& change)
{
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    change();
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

void InOtherThread(const std::function<void()>& task) { std::thread(task).join(); }

struct ChangeCase {
  const char* what;
  bool readBeforeOnOtherThread;   // the reads before the change run on another thread than the one after
  std::function<void(const fs::path& host, const fs::path& root, const std::string& text)> change;
};

class ProfileChangeTest : public testsupport::SessionTest {};

TEST_F(ProfileChangeTest, EveryOutsideChangeIsSeenByTheNextRead)
{
  const ChangeCase cases[] = {
      {"another process rewrites it in place", false,
       [](const fs::path& host, const fs::path&, const std::string& text) {
         InChildProcess([&] { RewriteInPlace(host, text); });
       }},
      {"another process renames a new file over it", false,
       [](const fs::path& host, const fs::path&, const std::string& text) {
         InChildProcess([&] { ReplaceByRename(host, text); });
       }},
      {"another thread rewrites it in place", false,
       [](const fs::path& host, const fs::path&, const std::string& text) {
         InOtherThread([&] { RewriteInPlace(host, text); });
       }},
      {"rewritten through a second name in another directory", false,
       [](const fs::path& host, const fs::path& root, const std::string& text) {
         fs::create_directories(root / "OTHER");
         const fs::path link = root / "OTHER" / "LINK.INI";
         fs::remove(link);
         fs::create_hard_link(host, link);
         RewriteInPlace(link, text);
       }},
      {"read before on another thread, rewritten here", true,
       [](const fs::path& host, const fs::path&, const std::string& text) { RewriteInPlace(host, text); }},
      {"read before on another thread, replaced by another process", true,
       [](const fs::path& host, const fs::path&, const std::string& text) {
         InChildProcess([&] { ReplaceByRename(host, text); });
       }},
  };
  int round = 0;
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = "[a]\r\nx=" + std::to_string(round % 10) + "\r\n";
    const std::string after = "[a]\r\nx=" + std::to_string((round + 1) % 10) + "\r\n";
    ++round;
    writeFile(kIni, before);
    // Old enough times that the cache trusts its entry: what is tested next is the cache's own notice.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    const std::string old = before.substr(7, 1);
    auto readTwice = [&] {
      EXPECT_EQ(Value(), old);
      EXPECT_EQ(Value(), old);   // from the cache
    };
    if (c.readBeforeOnOtherThread)
      InOtherThread(readTwice);
    else
      readTwice();
    c.change(hostPath(kIni), root(), after);
    EXPECT_EQ(Value(), after.substr(7, 1));
    EXPECT_EQ(Value(), after.substr(7, 1));
    fs::remove(root() / "OTHER" / "LINK.INI");
  }
}

}  // namespace
