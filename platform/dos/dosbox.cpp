#include "dosbox.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace plat::dos {

namespace fs = std::filesystem;

namespace {

bool SafeForAutoexec(std::string_view text)
{
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f || c == '"')
      return false;
  }
  return true;
}

std::optional<fs::path> FindDosBox()
{
  for (const char* candidate : {"/usr/bin/dosbox", "/usr/games/dosbox", "/usr/local/bin/dosbox"})
    if (::access(candidate, X_OK) == 0)
      return fs::path(candidate);
  return std::nullopt;
}

}  // namespace

bool StartDosBox(const fs::path& hostDriveC, std::string_view dosProgram, std::string_view tail, bool window)
{
  const auto dosbox = FindDosBox();
  if (!dosbox || dosProgram.size() < 4 || dosProgram.substr(0, 3) != "C:\\")
    return false;
  if (!SafeForAutoexec(tail) || !SafeForAutoexec(dosProgram) || !SafeForAutoexec(hostDriveC.string()))
    return false;
  std::error_code ec;
  char pattern[] = "/tmp/nvx-dosbox-XXXXXX";
  if (!::mkdtemp(pattern))
    return false;
  const fs::path work = pattern;
  const fs::path home = work / "home";
  fs::create_directory(home, ec);

  const auto slash = dosProgram.find_last_of('\\');
  const std::string directory(dosProgram.substr(2, slash == 2 ? 1 : slash - 2));   // "\NVX"
  const std::string file(dosProgram.substr(slash + 1));
  {
    std::ofstream conf(work / "dosbox.conf", std::ios::binary);
    conf << "[sdl]\nfullscreen=false\n[dosbox]\nmachine=svga_s3\nmemsize=16\n"
         << "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n[sblaster]\nsbtype=none\n"
         << "[autoexec]\n"
         << "mount c \"" << hostDriveC.string() << "\"\n"
         << "c:\n"
         << "cd " << directory << "\n"
         // The command tail follows the program name as given; a .BAT runs through CALL so EXIT still runs.
         << (file.ends_with(".BAT") ? "call " : "") << file << (tail.empty() || tail.front() == ' ' ? "" : " ") << tail
         << "\n"
         << "exit\n";
    if (!conf)
      return false;
  }

  std::vector<std::string> args = {dosbox->string(), "-conf", (work / "dosbox.conf").string(), "-exit"};
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string_view entry(*e);
    if (entry.starts_with("HOME=") || entry.starts_with("SDL_VIDEODRIVER=") || entry.starts_with("SDL_AUDIODRIVER="))
      continue;
    env.emplace_back(entry);
  }
  env.push_back("HOME=" + home.string());   // DOSBox keeps its own settings there
  if (!window)
    env.emplace_back("SDL_VIDEODRIVER=dummy");
  env.emplace_back("SDL_AUDIODRIVER=dummy");
  std::vector<char*> argv;
  for (std::string& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : env)
    envp.push_back(e.data());
  envp.push_back(nullptr);
  const int logFd = ::open((work / "dosbox.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int nullFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (logFd < 0 || nullFd < 0) {
    if (logFd >= 0)
      ::close(logFd);
    if (nullFd >= 0)
      ::close(nullFd);
    fs::remove_all(work, ec);
    return false;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(nullFd, 0);
    ::dup2(logFd, 1);
    ::dup2(logFd, 2);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(logFd);
  ::close(nullFd);
  if (pid < 0) {
    fs::remove_all(work, ec);
    return false;
  }
  // The child is reaped, and its working files removed, when it ends; nobody waits for it.
  std::thread([pid, work] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::error_code error;
    fs::remove_all(work, error);
  }).detach();
  return true;
}

}  // namespace plat::dos
