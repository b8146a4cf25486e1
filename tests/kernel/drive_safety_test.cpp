// A drive holds only regular files and directories: a file that shares its content with one outside the
// drive (a hard link) is never written through, and a FIFO is refused at once instead of blocking the
// session; a create makes a new file rather than emptying the old one in place.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <string>

#include "dosserv.h"
#include "kernel/file.h"
#include "session_fixture.h"
#include "win16/kernel.h"

namespace fs = std::filesystem;

namespace {

using DriveSafetyTest = testsupport::SessionTest;

std::string HostContent(const fs::path& host)
{
  std::ifstream in(host, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// What an OpenFile call came to: "refused <nErrCode>", or "opened" (the handle is written to and closed, so
// that whatever it could reach shows the write).
std::string OpenAndWrite(LPCSTR path, UINT style)
{
  OFSTRUCT of{};
  HFILE file = OpenFile(path, &of, style);
  if (file == HFILE_ERROR)
    return "refused " + std::to_string(of.nErrCode);
  if (!(style & (OF_EXIST | OF_DELETE))) {
    _lwrite(file, "applied", 7);
    _lclose(file);
  }
  return "opened";
}

std::string Outcome(HFILE file)
{
  if (file == HFILE_ERROR)
    return "refused";
  _lwrite(file, "applied", 7);
  _lclose(file);
  return "opened";
}

struct Attempt {
  const char* name;
  std::function<std::string()> call;
  const char* expected;
};

TEST_F(DriveSafetyTest, AFileLinkedFromOutsideTheDriveIsNeverWrittenThrough)
{
  testsupport::TempDrive outside;
  const fs::path secret = outside.root() / "SECRET.TXT";
  std::ofstream(secret, std::ios::binary) << "outside";
  fs::create_hard_link(secret, hostPath("C:\\WINDOWS\\WIN.COM"));
  writeFile("C:\\OTHER.COM", "other");
  constexpr LPCSTR kLinked = "C:\\WINDOWS\\WIN.COM";

  const Attempt attempts[] = {
      {"create and write", [&] { return OpenAndWrite(kLinked, OF_CREATE | OF_WRITE); }, "refused 5"},
      {"create", [&] { return OpenAndWrite(kLinked, OF_CREATE); }, "refused 5"},
      {"write", [&] { return OpenAndWrite(kLinked, OF_WRITE); }, "refused 5"},
      {"read-write", [&] { return OpenAndWrite(kLinked, OF_READWRITE); }, "refused 5"},
      {"exclusive write", [&] { return OpenAndWrite(kLinked, OF_WRITE | OF_SHARE_EXCLUSIVE); }, "refused 5"},
      {"delete", [&] { return OpenAndWrite(kLinked, OF_DELETE); }, "refused 5"},
      {"_lopen for writing", [&] { return Outcome(_lopen(kLinked, OF_WRITE)); }, "refused"},
      {"_lcreat", [&] { return Outcome(_lcreat(kLinked, 0)); }, "refused"},
      {"DOS delete", [&] { return std::to_string(_dos_delete(kLinked)); }, "5"},
      {"replace by rename",
       [&] { return std::to_string(plat::ReplaceDosFile(*plat::ResolveDosPath("C:\\OTHER.COM"),
                                                        *plat::ResolveDosPath(kLinked))); },
       "5"},
      {"whole-file replacement",
       [&] { return std::string(plat::ReplaceFileAtomically(*plat::ResolveDosPath(kLinked), "new") ? "yes" : "no"); },
       "no"},
      {"profile write",
       [&] { return std::to_string(WritePrivateProfileString("boot", "shell", "x.exe", kLinked)); }, "0"},
      // Reading it does not write anything.
      {"read", [&] { return OpenAndWrite(kLinked, OF_READ); }, "opened"},
  };
  for (const Attempt& attempt : attempts) {
    SCOPED_TRACE(attempt.name);
    EXPECT_EQ(attempt.call(), attempt.expected);
    EXPECT_EQ(HostContent(secret), "outside");
    EXPECT_EQ(fs::hard_link_count(secret), 2u);   // the name in the drive is still there
  }
  EXPECT_EQ(readFile("C:\\OTHER.COM"), "other");
}

TEST_F(DriveSafetyTest, ACreateReplacesAnExistingFileWithANewOne)
{
  struct Create {
    const char* name;
    std::function<HFILE()> open;
  };
  const Create creates[] = {
      {"OpenFile", [] { OFSTRUCT of{}; return OpenFile("C:\\WINDOWS\\NVX.CFG", &of, OF_CREATE | OF_WRITE); }},
      {"_lcreat", [] { return _lcreat("C:\\WINDOWS\\NVX.CFG", 0); }},
      // A link inside the drive stays a link; the file it leads to is replaced.
      {"through a link", [] { OFSTRUCT of{}; return OpenFile("C:\\ALIAS.CFG", &of, OF_CREATE | OF_WRITE); }},
  };
  fs::create_symlink(root() / "WINDOWS" / "NVX.CFG", root() / "ALIAS.CFG");
  for (const Create& create : creates) {
    SCOPED_TRACE(create.name);
    writeFile("C:\\WINDOWS\\NVX.CFG", "the old configuration");
    ASSERT_EQ(_dos_setfileattr("C:\\WINDOWS\\NVX.CFG", _A_HIDDEN | _A_ARCH), 0u);
    struct stat before {};
    ASSERT_EQ(::stat(hostPath("C:\\WINDOWS\\NVX.CFG").c_str(), &before), 0);
    HFILE file = create.open();
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_EQ(_lwrite(file, "new", 3), 3u);
    EXPECT_EQ(_lclose(file), 0);

    EXPECT_EQ(readFile("C:\\WINDOWS\\NVX.CFG"), "new");
    struct stat after {};
    ASSERT_EQ(::stat(hostPath("C:\\WINDOWS\\NVX.CFG").c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);   // a new file, not the old one emptied
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
    UINT attributes = 0;
    ASSERT_EQ(_dos_getfileattr("C:\\WINDOWS\\NVX.CFG", &attributes), 0u);
    EXPECT_EQ(attributes, _A_HIDDEN | _A_ARCH);
    EXPECT_TRUE(fs::is_symlink(root() / "ALIAS.CFG"));
    // No temporary file is left beside it.
    for (const auto& entry : fs::directory_iterator(hostPath("C:\\WINDOWS")))
      EXPECT_NE(entry.path().filename().string().rfind(".nvxtmp", 0), 0u) << entry.path();
  }
}

// Runs a call that might block on a FIFO. A call still running after five seconds is reported as "blocked"
// and released by opening the FIFO's other end, so that the test ends either way.
std::string RunWithTimeOut(const fs::path& fifo, const std::function<std::string()>& call)
{
  std::future<std::string> result = std::async(std::launch::async, call);
  if (result.wait_for(std::chrono::seconds(5)) == std::future_status::ready)
    return result.get();
  int other = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  result.wait();
  if (other >= 0)
    ::close(other);
  return "blocked";
}

TEST_F(DriveSafetyTest, AFifoInTheDriveIsRefusedAtOnce)
{
  const fs::path fifo = hostPath("C:\\WINDOWS\\PIPE.INI");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  constexpr LPCSTR kFifo = "C:\\WINDOWS\\PIPE.INI";

  const Attempt attempts[] = {
      {"OpenFile read", [&] { return OpenAndWrite(kFifo, OF_READ); }, "refused 5"},
      {"OpenFile exist", [&] { return OpenAndWrite(kFifo, OF_EXIST); }, "refused 5"},
      {"OpenFile write", [&] { return OpenAndWrite(kFifo, OF_WRITE); }, "refused 5"},
      {"OpenFile read-write", [&] { return OpenAndWrite(kFifo, OF_READWRITE); }, "refused 5"},
      {"OpenFile create", [&] { return OpenAndWrite(kFifo, OF_CREATE); }, "refused 5"},
      {"OpenFile delete", [&] { return OpenAndWrite(kFifo, OF_DELETE); }, "refused 5"},
      {"OpenFile bare name", [&] { return OpenAndWrite("PIPE.INI", OF_READ); }, "refused 5"},
      {"_lopen read", [&] { return Outcome(_lopen(kFifo, OF_READ)); }, "refused"},
      {"_lopen write", [&] { return Outcome(_lopen(kFifo, OF_WRITE)); }, "refused"},
      {"_lcreat", [&] { return Outcome(_lcreat(kFifo, 0)); }, "refused"},
      {"DOS rename", [&] { return std::to_string(_dos_rename(kFifo, "C:\\WINDOWS\\MOVED.INI")); }, "5"},
      {"profile read",
       [&] {
         char buffer[16] = {};
         GetPrivateProfileString("boot", "shell", "default", buffer, sizeof buffer, kFifo);
         return std::string(buffer);
       },
       "default"},
      {"profile write",
       [&] { return std::to_string(WritePrivateProfileString("boot", "shell", "x.exe", kFifo)); }, "0"},
  };
  ASSERT_EQ(_dos_chdir("C:\\WINDOWS"), 0u);
  for (const Attempt& attempt : attempts) {
    SCOPED_TRACE(attempt.name);
    EXPECT_EQ(RunWithTimeOut(fifo, attempt.call), attempt.expected);
    struct stat st {};
    const bool left = ::lstat(fifo.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
    EXPECT_TRUE(left) << "the FIFO was removed or replaced";
    if (!left) {   // made again, so that the next call meets a FIFO too
      fs::remove(fifo);
      ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    }
  }
}

}  // namespace
