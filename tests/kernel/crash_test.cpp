// Power cuts in the file layer: the kill point that ends the process just before a chosen file change, and
// the removal of the temporary files that ended processes leave in a drive when the next session starts.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dosserv.h"
#include "kernel/file.h"
#include "kernel/session.h"
#include "plat/session.h"
#include "session_fixture.h"
#include "win16/kernel.h"

namespace fs = std::filesystem;

namespace {

std::string ReadHost(const fs::path& host)
{
  std::string content;
  if (FILE* in = std::fopen(host.c_str(), "rb")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
      content.append(buffer, n);
    std::fclose(in);
  }
  return content;
}

void WriteHost(const fs::path& host, std::string_view content)
{
  std::ofstream(host, std::ios::binary) << content;
}

// What DOS sees of a drive: every visible file with its content and attributes.
using DriveState = std::map<std::string, std::string>;

DriveState Snapshot(const fs::path& root)
{
  DriveState state;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = entry.path().filename().string();
    struct stat st {};
    if (name.front() == '.' || ::lstat(entry.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode))
      continue;
    state[fs::relative(entry.path(), root).string()] = ReadHost(entry.path()) + "|attributes " +
                                                       std::to_string(plat::DosAttributes(entry.path(), st));
  }
  return state;
}

std::vector<std::string> TemporaryFiles(const fs::path& root)
{
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.path().filename().string().starts_with(plat::kTemporaryPrefix))
      found.push_back(fs::relative(entry.path(), root).string());
  return found;
}

plat::ResolvedPath Resolved(const char* dosPath)
{
  std::optional<plat::ResolvedPath> path = plat::ResolveDosPath(dosPath);
  EXPECT_TRUE(path) << dosPath;
  return path.value_or(plat::ResolvedPath{});
}

// One call of each kind that changes a file, in an order where each one works on what the earlier left.
struct Step {
  const char* what;
  bool viaTemporaryFile;   // made under a temporary name and renamed into place
  std::function<void()> run;
};

class KillPointTest : public testsupport::SessionTest {
protected:
  std::vector<Step> steps()
  {
    return {
        {"create", false, [this] { m_file = _lcreat("C:\\A.TXT", 0); }},
        {"write", false, [this] { _lwrite(m_file, "hello world", 11); }},
        {"truncate", false, [this] {
           _llseek(m_file, 5, SEEK_SET_);
           _lwrite(m_file, "", 0);
           _lclose(m_file);
         }},
        {"rename", false, [] { plat::RenameDosFile(Resolved("C:\\A.TXT"), Resolved("C:\\WINDOWS\\B.TXT")); }},
        {"attributes", false, [] { plat::SetDosAttributes(Resolved("C:\\WINDOWS\\B.TXT").host, _A_HIDDEN); }},
        {"profile write (new file)", true, [] { WritePrivateProfileString("s", "k", "v1", "C:\\WINDOWS\\X.INI"); }},
        {"profile write (replacement)", true, [] { WritePrivateProfileString("s", "k", "v2", "C:\\WINDOWS\\X.INI"); }},
        {"create over an existing file", true, [] { _lclose(_lcreat("C:\\WINDOWS\\B.TXT", 0)); }},
        {"replacing rename", false, [] {
           plat::ReplaceDosFile(Resolved("C:\\WINDOWS\\X.INI"), Resolved("C:\\WINDOWS\\B.TXT"));
         }},
        {"delete", false, [] {
           OFSTRUCT of{};
           OpenFile("C:\\WINDOWS\\B.TXT", &of, OF_DELETE);
         }},
    };
  }

  // Back to the drive as the session started: the steps' files and any leftovers go.
  void reset()
  {
    for (const char* name : {"A.TXT", "WINDOWS/B.TXT", "WINDOWS/X.INI"})
      fs::remove(root() / name);
    for (const std::string& temp : TemporaryFiles(root()))
      fs::remove(root() / temp);
  }

  HFILE m_file = HFILE_ERROR;
};

TEST_F(KillPointTest, EndsTheProcessJustBeforeTheNthFileChange)
{
  // The steps run to the end here first: each is one counted change, and each changes what DOS sees.
  const std::vector<Step> all = steps();
  std::vector<DriveState> after{Snapshot(root())};
  for (const Step& step : all) {
    const uint64_t before = plat::FileChangeCalls();
    step.run();
    EXPECT_EQ(plat::FileChangeCalls() - before, 1u) << step.what;
    after.push_back(Snapshot(root()));
    EXPECT_NE(after.back(), after[after.size() - 2]) << step.what << " changed nothing";
  }

  // Then in a child process per kill point: killed at change n, the drive shows the first n - 1 steps done
  // and nothing of step n; one past the last change, the child ends normally.
  for (size_t n = 1; n <= all.size() + 1; ++n) {
    SCOPED_TRACE(n <= all.size() ? all[n - 1].what : "no kill point reached");
    reset();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      plat::KillAtFileChange(n);
      for (const Step& step : steps())
        step.run();
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), n <= all.size() ? plat::kKilledAtFileChangeStatus : 0);
    EXPECT_EQ(Snapshot(root()), after[std::min(n - 1, all.size())]);
    // A change made under a temporary name and killed before its rename leaves that file; the removal of
    // leftovers at a session's start takes it, the child being gone.
    const unsigned left = n <= all.size() && all[n - 1].viaTemporaryFile ? 1 : 0;
    EXPECT_EQ(TemporaryFiles(root()).size(), left);
    EXPECT_EQ(plat::RemoveLeftoverTemporaryFiles(*m_session->session().drive('C')), left);
    EXPECT_TRUE(TemporaryFiles(root()).empty());
  }
}

// ---- Leftovers removed at session start --------------------------------------------------------------------

// A process that has ended (and been waited for): its number names no process now.
pid_t EndedProcess()
{
  const pid_t child = ::fork();
  if (child == 0)
    ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

struct LeftoverCase {
  const char* what;
  const char* directory;   // inside the drive
  std::string name;
  bool removed;
};

TEST(LeftoverTemporaryFiles, OnlyRegularFilesOfEndedProcessesGoWhenASessionStarts)
{
  const std::string dead = std::to_string(EndedProcess());
  int hold[2];
  ASSERT_EQ(::pipe(hold), 0);
  const pid_t live = ::fork();
  if (live == 0) {   // lives until the test closes its end of the pipe
    char c;
    ::close(hold[1]);
    while (::read(hold[0], &c, 1) < 0) {}
    ::_exit(0);
  }
  ::close(hold[0]);
  const std::string alive = std::to_string(live);
  const std::string self = std::to_string(::getpid());
  const std::string prefix = plat::kTemporaryPrefix;

  const std::vector<LeftoverCase> cases = {
      {"ended process, root", "", prefix + dead + "-0", true},
      {"ended process, Windows directory", "WINDOWS", prefix + dead + "-1", true},
      {"ended process, system directory", "WINDOWS/SYSTEM", prefix + dead + "-2", true},
      {"ended process, deeper directory", "NORVO/A/B/C", prefix + dead + "-3", true},
      {"live process", "WINDOWS", prefix + alive + "-0", false},
      {"this process", "WINDOWS", prefix + self + "-0", false},
      {"no serial", "WINDOWS", prefix + dead, false},
      {"serial not a number", "WINDOWS", prefix + dead + "-1x", false},
      {"process not a number", "WINDOWS", prefix + "x" + dead + "-1", false},
      {"process 0", "WINDOWS", prefix + "0-1", false},
      {"without the dot", "WINDOWS", prefix.substr(1) + dead + "-4", false},
      {"a DOS name", "WINDOWS", "SYSTEM.INI", false},
  };
  testsupport::TempDrive drive;
  for (const LeftoverCase& c : cases) {
    fs::create_directories(drive.root() / c.directory);
    WriteHost(drive.root() / c.directory / c.name, "half written");
  }
  // Names of the form that are no regular files stay as they are.
  const fs::path directory = drive.root() / "WINDOWS" / (prefix + dead + "-5");
  fs::create_directories(directory);
  const fs::path link = drive.root() / "WINDOWS" / (prefix + dead + "-6");
  fs::create_symlink(drive.root() / "WINDOWS" / "SYSTEM.INI", link);

  {
    plat::SessionSettings settings;
    settings.drives.push_back(plat::DriveSettings{'C', drive.root(), std::nullopt});
    const auto session = plat::StartSession(settings);
    for (const LeftoverCase& c : cases) {
      SCOPED_TRACE(c.what);
      EXPECT_EQ(fs::exists(drive.root() / c.directory / c.name), !c.removed);
    }
    EXPECT_TRUE(fs::is_directory(directory));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadHost(drive.root() / "WINDOWS" / "SYSTEM.INI"), "half written");
  }
  ::close(hold[1]);
  ::waitpid(live, nullptr, 0);
}

}  // namespace
