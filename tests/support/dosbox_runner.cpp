#include "dosbox_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "support/temp_drive.h"

extern char** environ;

namespace nvx::dos::testing_support {

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& path) {
  std::error_code ec;
  auto size = fs::file_size(path, ec);
  if (ec) return {};
  std::ifstream in(path, std::ios::binary);
  std::string bytes(size, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  return bytes;
}

void writeAll(const fs::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// The batch file on D: runs the program, then finds its return code: IF ERRORLEVEL n holds for every n up
// to the code, so the last number appended to RC.TXT is the code itself. (DOSBox's shell opens the
// redirection of a line before it tests the condition, so each line appends rather than replaces.)
std::string batchFile(std::string_view before, std::string_view command) {
  std::ostringstream bat;
  bat << "@ECHO OFF\r\n" << before << command << "\r\n";
  for (int n = 0; n <= 255; ++n) bat << "IF ERRORLEVEL " << n << " ECHO " << n << ">>D:\\RC.TXT\r\n";
  bat << "EXIT\r\n";
  return bat.str();
}

// Headless and silent: no sound devices, the S3 card whose VGA BIOS answers the video calls, and as many
// cycles as the host gives so that the program's own wait is not slowed down.
std::string configFile(const fs::path& driveC, const fs::path& driveD) {
  std::ostringstream conf;
  conf << "[sdl]\nfullscreen=false\noutput=surface\nautolock=false\n"
       << "[dosbox]\nmachine=svga_s3\nmemsize=4\n"
       << "[cpu]\ncore=normal\ncycles=max\n"
       << "[mixer]\nnosound=true\n"
       << "[speaker]\npcspeaker=false\ntandy=off\ndisney=false\n"
       << "[sblaster]\nsbtype=none\noplmode=none\n"
       << "[gus]\ngus=false\n"
       << "[midi]\nmpu401=none\nmididevice=none\n"
       << "[joystick]\njoysticktype=none\n"
       << "[serial]\nserial1=disabled\nserial2=disabled\nserial3=disabled\nserial4=disabled\n"
       << "[dos]\nxms=false\nems=false\numb=false\n"
       << "[ipx]\nipx=false\n"
       << "[autoexec]\n"
       << "mount c \"" << driveC.string() << "\"\n"
       << "mount d \"" << driveD.string() << "\"\n"
       << "c:\n"
       << "call d:\\run.bat\n"
       << "exit\n";
  return conf.str();
}

}  // namespace

std::optional<fs::path> findDosbox() {
  for (const char* candidate : {"/usr/bin/dosbox", "/usr/games/dosbox", "/usr/local/bin/dosbox"}) {
    if (::access(candidate, X_OK) == 0) return fs::path(candidate);
  }
  return std::nullopt;
}

namespace {

// Runs the batch line <command> in DOSBox with the scratch directory <work> as D:.
DosboxRun runBatch(const fs::path& dosbox, const fs::path& driveC, const testsupport::TempDrive& work, std::string_view command,
                   const DosboxExtras& extras, std::chrono::seconds timeout) {
  DosboxRun result;
  for (const auto& [name, bytes] : extras.helpers) writeAll(work.root() / name, bytes);
  writeAll(work.root() / "RUN.BAT", batchFile(extras.before, command));
  const fs::path conf = work.root() / "dosbox.conf";
  writeAll(conf, configFile(driveC, work.root()));
  const fs::path home = work.root() / "home";
  fs::create_directory(home);
  const fs::path logPath = work.root() / "dosbox.log";

  // Everything the child needs is built before the fork: after it only dup2, execve and _exit are called.
  std::vector<std::string> args = {dosbox.string(), "-conf", conf.string(), "-exit"};
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string_view entry(*e);
    if (entry.starts_with("HOME=") || entry.starts_with("SDL_VIDEODRIVER=") || entry.starts_with("SDL_AUDIODRIVER=")) {
      continue;
    }
    env.emplace_back(entry);
  }
  env.push_back("HOME=" + home.string());   // DOSBox keeps its own settings there, not in the user's home
  env.push_back("SDL_VIDEODRIVER=dummy");
  env.push_back("SDL_AUDIODRIVER=dummy");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  int logFd = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  int nullFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (logFd < 0 || nullFd < 0) {
    if (logFd >= 0) ::close(logFd);
    if (nullFd >= 0) ::close(nullFd);
    return result;
  }

  auto start = std::chrono::steady_clock::now();
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(nullFd, 0);
    ::dup2(logFd, 1);
    ::dup2(logFd, 2);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(logFd);
  ::close(nullFd);
  if (pid < 0) return result;
  result.started = true;

  int status = 0;
  for (;;) {
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) break;
    if (std::chrono::steady_clock::now() - start > timeout) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      result.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  result.elapsed = std::chrono::steady_clock::now() - start;
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);

  // The batch's own redirections are noise in a failure message.
  std::istringstream log(readAll(logPath));
  for (std::string line; std::getline(log, line);) {
    if (!line.starts_with("SHELL:Redirect")) result.log += line + '\n';
  }
  std::istringstream rc(readAll(work.root() / "RC.TXT"));
  for (int n = 0; rc >> n;) result.errorLevel = n;
  return result;
}

}  // namespace

DosboxRun runInDosbox(const fs::path& dosbox, const fs::path& driveC, const fs::path& image,
                      std::string_view arguments, const DosboxExtras& extras, std::chrono::seconds timeout) {
  testsupport::TempDrive work(testsupport::DriveLayout::Empty, "dosbox");
  const std::string program = "NVXTEST.EXE";
  fs::copy_file(image, work.root() / program);
  return runBatch(dosbox, driveC, work, "D:\\" + program + ' ' + std::string(arguments), extras, timeout);
}

DosboxRun runCommandInDosbox(const fs::path& dosbox, const fs::path& driveC, std::string_view command,
                             const DosboxExtras& extras, std::chrono::seconds timeout) {
  testsupport::TempDrive work(testsupport::DriveLayout::Empty, "dosbox");
  DosboxRun result = runBatch(dosbox, driveC, work, std::string(command) + " >D:\\OUT.TXT", extras, timeout);
  result.output = readAll(work.root() / "OUT.TXT");
  return result;
}

}  // namespace nvx::dos::testing_support
