#include "dosbox.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <list>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kernel/session.h"
#include "bootimage.h"
#include "plat/dosbox.h"

extern char** environ;

namespace plat::dos {

namespace fs = std::filesystem;

namespace {

// How long a DOS box that is being ended gets for each signal before the next one.
constexpr auto kTermGrace = std::chrono::seconds(2);
constexpr auto kKillGrace = std::chrono::seconds(5);

// DOS paths the loader accepts for EXEC: DOS's own limit is far below this.
constexpr std::size_t kMaxProgramPath = 79;

// Names on the box's drive D:, as the loader knows them.
constexpr const char* kLoaderName = "NVXBOOT.COM";
constexpr const char* kJobName = "JOB.DAT";
constexpr const char* kResultName = "RESULT.TXT";
constexpr const char* kBoardLogName = "BOARD.LOG";

// A running DOS box: its process and the report it will leave.
struct Box {
  pid_t pid = -1;
  std::thread reaper;
};

// Every DOS box of the process: the running ones, the reports of the ended ones, and the reaper threads
// that are done with their box but not yet joined. At process exit the boxes still running are ended.
class BoxTable {
public:
  ~BoxTable()
  {
    endAll();
    // A box that outlived even SIGKILL's bound keeps its reaper; the process is ending anyway.
    for (Box& box : running)
      box.reaper.detach();
  }

  std::mutex mutex;
  std::condition_variable changed;
  std::list<Box> running;
  std::vector<DosBoxReport> finished;
  std::vector<std::thread> doneReapers;

  void endAll()
  {
    std::unique_lock lock(mutex);
    for (const int signal : {SIGTERM, SIGKILL}) {
      // A box in `running` is not reaped yet (its reaper waits without reaping), so its pid is still ours.
      for (const Box& box : running)
        ::kill(box.pid, signal);
      if (changed.wait_for(lock, signal == SIGTERM ? kTermGrace : kKillGrace, [&] { return running.empty(); }))
        break;
    }
    std::vector<std::thread> reapers = std::move(doneReapers);
    doneReapers.clear();
    lock.unlock();
    for (std::thread& reaper : reapers)
      reaper.join();
  }

  // Joins the reapers that are done, so that their threads do not pile up over many boxes.
  void joinDoneReapers()
  {
    std::vector<std::thread> reapers;
    {
      std::lock_guard lock(mutex);
      reapers = std::move(doneReapers);
      doneReapers.clear();
    }
    for (std::thread& reaper : reapers)
      reaper.join();
  }
};

BoxTable& Boxes()
{
  static BoxTable table;
  return table;
}

bool SafeForAutoexec(std::string_view text)
{
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f || c == '"')
      return false;
  }
  return true;
}

bool PrintableDosPath(std::string_view path)
{
  return std::ranges::all_of(path, [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x21 && u != 0x7f && c != '"';
  });
}

std::optional<fs::path> FindDosBox()
{
  for (const char* candidate : {"/usr/bin/dosbox", "/usr/games/dosbox", "/usr/local/bin/dosbox"})
    if (::access(candidate, X_OK) == 0)
      return fs::path(candidate);
  return std::nullopt;
}

bool Inside(const fs::path& path, const fs::path& root)
{
  std::error_code ec;
  const fs::path p = fs::weakly_canonical(path, ec);
  const fs::path r = fs::weakly_canonical(root, ec);
  const auto [rootEnd, pathAt] = std::mismatch(r.begin(), r.end(), p.begin(), p.end());
  return rootEnd == r.end();
}

// A new private directory (mode 0700) for one box, never inside the drive it works on.
std::optional<fs::path> MakeWorkDirectory(const fs::path& hostDriveC)
{
  std::error_code ec;
  for (fs::path base : {fs::temp_directory_path(ec), fs::path("/tmp")}) {
    if (base.empty() || Inside(base, hostDriveC))
      continue;
    std::string pattern = (base / "nvx-dosbox-XXXXXX").string();
    if (::mkdtemp(pattern.data()))
      return fs::path(pattern);
  }
  return std::nullopt;
}

bool WriteFile(const fs::path& path, std::string_view bytes)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

// The loader's job: "NVXJ", version 1, the 11 class masks, then the program's path and the command tail,
// each as a length byte and its bytes.
std::string JobFile(std::string_view dosProgram, std::string_view tail, const RefreshBoard& board)
{
  std::string job = "NVXJ";
  job += '\x01';
  for (const uint8_t mask : board.classes)
    job += static_cast<char>(mask);
  job += static_cast<char>(dosProgram.size());
  job += dosProgram;
  job += static_cast<char>(tail.size());
  job += tail;
  return job;
}

// Silent and without devices the programs do not need; the S3 card's VGA BIOS sets standard and VESA modes.
// Only fixed commands run: the two mounts and the loader.
std::string ConfigFile(const fs::path& hostDriveC, const fs::path& driveD)
{
  std::ostringstream conf;
  conf << "[sdl]\nfullscreen=false\noutput=surface\nautolock=false\n"
       << "[dosbox]\nmachine=svga_s3\nmemsize=16\n"
       << "[cpu]\ncore=normal\ncycles=max\n"
       << "[mixer]\nnosound=true\n"
       << "[speaker]\npcspeaker=false\ntandy=off\ndisney=false\n"
       << "[sblaster]\nsbtype=none\noplmode=none\n"
       << "[gus]\ngus=false\n"
       << "[midi]\nmpu401=none\nmididevice=none\n"
       << "[joystick]\njoysticktype=none\n"
       << "[serial]\nserial1=disabled\nserial2=disabled\nserial3=disabled\nserial4=disabled\n"
       << "[ipx]\nipx=false\n"
       << "[autoexec]\n"
       << "mount c \"" << hostDriveC.string() << "\"\n"
       << "mount d \"" << driveD.string() << "\"\n"
       << "d:\\" << kLoaderName << "\n"
       << "exit\n";
  return conf.str();
}

// A file the loader left on D:, found ignoring case (DOSBox keeps the case DOS gives, upper case).
std::optional<std::string> ReadDriveFile(const fs::path& driveD, std::string_view name)
{
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(driveD, ec)) {
    std::string found = entry.path().filename().string();
    std::ranges::transform(found, found.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (found != name || !entry.is_regular_file(ec) || entry.is_symlink(ec))
      continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  return std::nullopt;
}

std::vector<std::string> Lines(std::string_view text)
{
  std::vector<std::string> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r'))
      line.remove_suffix(1);
    if (!line.empty())
      lines.emplace_back(line);
    if (end == std::string_view::npos)
      break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Reads what the loader left into `report`: "EXIT <code> <type>" gives the program's return code.
void ReadResults(const fs::path& driveD, DosBoxReport& report)
{
  if (const auto result = ReadDriveFile(driveD, kResultName)) {
    const auto lines = Lines(*result);
    if (!lines.empty()) {
      report.result = lines.front();
      std::istringstream in(report.result);
      std::string word;
      int code = -1;
      if (in >> word >> code && word == "EXIT" && code >= 0 && code <= 255)
        report.exitCode = code;
    }
  }
  if (const auto log = ReadDriveFile(driveD, kBoardLogName))
    report.boardLog = Lines(*log);
}

// Waits for the box's DOSBox to end, records its report, removes its work directory and only then reaps the
// process, so that a pid in the table is never one the system gave to another process.
void Reap(pid_t pid, DosBoxReport report)
{
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
  ReadResults(report.workDirectory / "d", report);
  std::error_code ec;
  fs::remove_all(report.workDirectory, ec);

  BoxTable& boxes = Boxes();
  {
    std::lock_guard lock(boxes.mutex);
    boxes.finished.push_back(std::move(report));
    const auto box = std::ranges::find(boxes.running, pid, &Box::pid);
    if (box != boxes.running.end()) {
      boxes.doneReapers.push_back(std::move(box->reaper));
      boxes.running.erase(box);
    }
    plat::DosBoxEnded();
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  boxes.changed.notify_all();
}

void EndAllDosBoxesHook() { EndAllDosBoxes(); }

// The KERNEL's WinExec reaches the DOS box through the service registered here, when the platform loads.
[[maybe_unused]] const bool g_starterRegistered = (SetDosBoxStarter(StartDosBox), true);

}  // namespace

DosBoxStart StartDosBox(const fs::path& hostDriveC, std::string_view dosProgram, std::string_view tail,
                        const RefreshBoard& board, DisplayKind display)
{
  // EXEC starts .COM and .EXE programs only; a batch file would need the command shell to read its tail.
  const bool executable = dosProgram.ends_with(".COM") || dosProgram.ends_with(".EXE");
  if (!executable || dosProgram.size() > kMaxProgramPath || !dosProgram.starts_with("C:\\") ||
      !PrintableDosPath(dosProgram) || tail.size() > kMaxCommandTail)
    return DosBoxStart::BadProgram;
  const auto dosbox = FindDosBox();
  if (!dosbox || !SafeForAutoexec(hostDriveC.string()))
    return DosBoxStart::Failed;
  static std::once_flag registered;
  std::call_once(registered, [] { plat::SetSessionHooks(SessionPart::DosBoxes, {.end = EndAllDosBoxesHook}); });
  Boxes().joinDoneReapers();

  const auto work = MakeWorkDirectory(hostDriveC);
  if (!work)
    return DosBoxStart::Failed;
  const fs::path driveD = *work / "d";
  const fs::path home = *work / "home";
  std::error_code ec;
  const auto image = LoaderImage();
  const bool written =
      fs::create_directory(driveD, ec) && fs::create_directory(home, ec) &&
      WriteFile(driveD / kLoaderName, {reinterpret_cast<const char*>(image.data()), image.size()}) &&
      WriteFile(driveD / kJobName, JobFile(dosProgram, tail, board)) &&
      SafeForAutoexec(driveD.string()) && WriteFile(*work / "dosbox.conf", ConfigFile(hostDriveC, driveD));
  if (!written) {
    fs::remove_all(*work, ec);
    return DosBoxStart::Failed;
  }

  // Everything the child needs is built before the fork: after it only dup2, execve and _exit are called.
  std::vector<std::string> args = {dosbox->string(), "-conf", (*work / "dosbox.conf").string(), "-exit"};
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string_view entry(*e);
    if (entry.starts_with("HOME=") || entry.starts_with("SDL_VIDEODRIVER=") || entry.starts_with("SDL_AUDIODRIVER="))
      continue;
    env.emplace_back(entry);
  }
  env.push_back("HOME=" + home.string());   // DOSBox keeps its own settings there
  if (display == DisplayKind::Headless)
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
  const int logFd = ::open((*work / "dosbox.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int nullFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (logFd < 0 || nullFd < 0) {
    if (logFd >= 0)
      ::close(logFd);
    if (nullFd >= 0)
      ::close(nullFd);
    fs::remove_all(*work, ec);
    return DosBoxStart::Failed;
  }

  BoxTable& boxes = Boxes();
  std::lock_guard lock(boxes.mutex);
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
    fs::remove_all(*work, ec);
    return DosBoxStart::Failed;
  }
  DosBoxReport report{std::string(dosProgram), std::string(tail), std::nullopt, {}, {}, *work};
  plat::DosBoxStarted();
  // The reaper takes the table's lock before it touches the entry, so the entry is complete by then.
  Box& box = boxes.running.emplace_back(Box{pid, {}});
  box.reaper = std::thread(Reap, pid, std::move(report));
  return DosBoxStart::Started;
}

void EndAllDosBoxes() { Boxes().endAll(); }

}  // namespace plat::dos

namespace plat {

unsigned RunningDosBoxes()
{
  dos::BoxTable& boxes = dos::Boxes();
  std::lock_guard lock(boxes.mutex);
  return static_cast<unsigned>(boxes.running.size());
}

bool WaitForDosBoxes(std::chrono::milliseconds timeout)
{
  dos::BoxTable& boxes = dos::Boxes();
  std::unique_lock lock(boxes.mutex);
  return boxes.changed.wait_for(lock, timeout, [&] { return boxes.running.empty(); });
}

std::vector<DosBoxReport> FinishedDosBoxes()
{
  dos::BoxTable& boxes = dos::Boxes();
  std::lock_guard lock(boxes.mutex);
  return boxes.finished;
}

void ForgetFinishedDosBoxes()
{
  dos::BoxTable& boxes = dos::Boxes();
  std::lock_guard lock(boxes.mutex);
  boxes.finished.clear();
}

}  // namespace plat
