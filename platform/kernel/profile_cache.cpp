// The cache of parsed profile files and the resolution of profile file names.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

#include "kernel/file.h"
#include "profile.h"
#include "kernel/session.h"

namespace plat {

namespace {

// Profile files are small; anything larger is not read as one (its keys read as missing, writes fail).
constexpr off_t kMaxProfileFile = 4 * 1024 * 1024;

std::mutex& ProfileMutex()
{
  static auto* mutex = new std::mutex;
  return *mutex;
}

// What identifies one state of a file on the host: a write changes the times, a replacement the inode.
struct Signature {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = -1;
  timespec modified{};
  timespec changed{};

  static Signature Of(const struct stat& st)
  {
    return Signature{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
  }
  bool operator==(const Signature& other) const
  {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
           changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
  }
};

int64_t Nanoseconds(const timespec& t) { return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

// File times come from the kernel's coarse clock: two changes within one of its ticks can leave the same
// times behind. A file whose times lie within this margin of the moment it was read may change again
// unseen, so its entry is not trusted until it is read once more later.
int64_t RacyMarginNs()
{
  static const int64_t margin = [] {
    timespec resolution{};
    ::clock_getres(CLOCK_REALTIME_COARSE, &resolution);
    return std::max<int64_t>(4 * Nanoseconds(resolution), 50'000'000);
  }();
  return margin;
}

int64_t NowNs(clockid_t clock)
{
  timespec now{};
  ::clock_gettime(clock, &now);
  return Nanoseconds(now);
}

// ---- Change reports ---------------------------------------------------------------------------------------
//
// A read that finds its entry up to date should cost no call to the host: a profile file is read key by key,
// dozens of times in a row. So the directories of cached files (and the files themselves, which may have
// other names elsewhere) are watched with inotify, and the kernel signals (SIGIO) the thread that reads
// profiles whenever it queues a report: the signal handler moves a generation counter. The report is queued
// before the write, rename or delete that caused it returns, and the signal is handled before the thread
// runs on from the call that learned of that change (its own write, or the wait for another process), so an
// entry checked at the current generation by the thread that receives the signals is still what the disk
// holds. A thread that is not the receiver, a process where watching is not possible, or a directory that
// cannot be watched, falls back to a stat per read.
class ChangeReports {
public:
  static ChangeReports& Instance()
  {
    static auto* reports = new ChangeReports;
    return *reports;
  }

  // Watches a directory and a file in it; false when either cannot be watched. The profile mutex is held.
  bool watch(const std::filesystem::path& directory, const std::filesystem::path& file)
  {
    constexpr uint32_t kDirectoryEvents = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE |
                                          IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
    return usable() && ::inotify_add_watch(m_fd, directory.c_str(), kDirectoryEvents) >= 0 && watchFile(file);
  }

  // Watches the file a name leads to now, for writes through a name of it in another directory.
  bool watchFile(const std::filesystem::path& file)
  {
    constexpr uint32_t kFileEvents = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF;
    // A missing file is reported by its directory when it is made.
    return usable() && (::inotify_add_watch(m_fd, file.c_str(), kFileEvents) >= 0 || errno == ENOENT);
  }

  // Before an entry is checked against the disk: makes the calling thread the receiver of the signals,
  // empties the queue of reports (a report the queue already holds would swallow a later one of the same
  // kind without a signal) and returns the generation the check is valid for; 0 when nothing is watched.
  // The profile mutex is held.
  uint64_t beginCheck()
  {
    if (!usable())
      return 0;
    const uint64_t thread = ThreadSerial();
    if (m_receiver.load(std::memory_order_relaxed) != thread) {
      f_owner_ex owner{F_OWNER_TID, ThreadId()};
      if (::fcntl(m_fd, F_SETOWN_EX, &owner) != 0) {
        m_usable = false;
        return 0;
      }
      m_receiver.store(thread, std::memory_order_relaxed);
    }
    const uint64_t generation = m_generation.load(std::memory_order_acquire);
    alignas(inotify_event) char buffer[4096];
    while (::read(m_fd, buffer, sizeof buffer) > 0) {
    }
    return generation;
  }

  // True when nothing has been reported since `generation` to the calling thread.
  bool unchangedSince(uint64_t generation) const
  {
    return generation != 0 && m_usable && m_receiver.load(std::memory_order_relaxed) == ThreadSerial() &&
           m_generation.load(std::memory_order_acquire) == generation;
  }

private:
  ChangeReports()
  {
    struct sigaction previous {};
    if (::sigaction(SIGIO, nullptr, &previous) != 0 || (previous.sa_flags & SA_SIGINFO) ||
        (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN))
      return;   // the program uses the signal itself
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
      return;
    struct sigaction action {};
    action.sa_handler = [](int) { m_generation.fetch_add(1, std::memory_order_release); };
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    const int flags = ::fcntl(m_fd, F_GETFL);
    if (::sigaction(SIGIO, &action, nullptr) != 0 || flags < 0 || ::fcntl(m_fd, F_SETSIG, SIGIO) != 0 ||
        ::fcntl(m_fd, F_SETFL, flags | O_ASYNC) != 0) {
      ::close(m_fd);
      m_fd = -1;
      return;
    }
    // A child made by fork shares the queue with its parent and would take the parent's reports: it checks
    // every read against the disk instead.
    ::pthread_atfork(nullptr, nullptr, [] { Instance().m_usable = false; });
    m_usable = true;
  }

  bool usable() const { return m_usable; }

  // A number of the calling thread that no later thread reuses (thread ids are reused).
  static uint64_t ThreadSerial()
  {
    static std::atomic<uint64_t> next = 1;
    thread_local const uint64_t serial = next.fetch_add(1, std::memory_order_relaxed);
    return serial;
  }
  static pid_t ThreadId()
  {
    thread_local const pid_t id = ::gettid();
    return id;
  }

  static inline std::atomic<uint64_t> m_generation = 1;
  int m_fd = -1;
  bool m_usable = false;
  std::atomic<uint64_t> m_receiver = 0;
};

enum class ReadStatus { Ok, Missing, Failed };

// Reads a whole profile file through a descriptor that is checked to lie inside its drive.
ReadStatus ReadWholeFile(const ResolvedPath& path, std::string& content, struct stat& st)
{
  Session* session = CurrentSession();
  Drive* drive = session ? session->drive(path.drive) : nullptr;
  if (!drive)
    return ReadStatus::Failed;
  const int fd = ::open(path.host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0)
    return (errno == ENOENT || errno == ENOTDIR) ? ReadStatus::Missing : ReadStatus::Failed;
  ReadStatus status = ReadStatus::Failed;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxProfileFile &&
      DescriptorInsideDrive(fd, *drive)) {
    content.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < content.size()) {
      const ssize_t n = ::read(fd, content.data() + done, content.size() - done);
      if (n < 0 && errno == EINTR)
        continue;
      ok = n > 0;
      if (ok)
        done += static_cast<std::size_t>(n);
    }
    if (ok)
      status = ReadStatus::Ok;
  }
  ::close(fd);
  return status;
}

}  // namespace

struct ProfileCache::Entry {
  Entry() = default;
  Entry(const Entry&) = delete;
  Entry& operator=(const Entry&) = delete;
  ~Entry()
  {
    if (directory >= 0)
      ::close(directory);
  }

  ResolvedPath path;
  std::string driveRoot;  // the drive's host root when the path was resolved
  std::string baseName;   // the host file's name in its directory
  std::shared_ptr<const ProfileFile> file;   // null: the file does not exist
  Signature signature;
  uint64_t changeCounter = 0;
  bool trusted = false;   // the file's times were well before the read
  int directory = -1;     // the host directory, for a stat that walks one name instead of the whole path
  int64_t directoryCheckedAt = 0;
  bool watched = false;   // changes in the directory and to the file are reported
  uint64_t generation = 0;   // of the change reports when the entry was last found up to date; 0: none
};

ProfileCache& ProfileCache::Instance()
{
  static auto* cache = new ProfileCache;
  return *cache;
}

void ProfileCache::Clear()
{
  std::lock_guard lock(ProfileMutex());
  m_byHostPath.clear();
  m_byName.clear();
}

namespace {

// How long the directory behind an entry is trusted to be the one its path names; changes made through the
// platform are seen at once (they move the change counter), a directory that another program renames away
// or replaces within this time.
constexpr int64_t kDirectoryRecheckNs = 50'000'000;

}  // namespace

// Brings an entry up to date with its file. Its `file` becomes null when the file does not exist; `failed`
// is set when the file exists but cannot be read. The profile mutex is held.
void ProfileCache::Refresh(Entry& entry, bool& failed)
{
  failed = false;
  const uint64_t counter = FileChangeCounter();
  const int64_t now = NowNs(CLOCK_MONOTONIC_COARSE);
  const bool directoryKnown = entry.directory >= 0 && counter == entry.changeCounter &&
                              now - entry.directoryCheckedAt < kDirectoryRecheckNs;
  ChangeReports& reports = ChangeReports::Instance();
  // Nothing changed through the platform, and nothing was reported in the file's directory or of the file
  // since the entry was found up to date: no call to the host at all.
  if (entry.file && entry.watched && directoryKnown && reports.unchangedSince(entry.generation))
    return;
  if (!directoryKnown) {
    if (entry.directory >= 0)
      ::close(entry.directory);
    entry.directory = ::open(entry.path.host.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    entry.directoryCheckedAt = now;
    entry.watched = reports.watch(entry.path.host.parent_path(), entry.path.host);
  }
  // Taken before the file is looked at: a change from now on is reported after this generation.
  const uint64_t generation = entry.watched ? reports.beginCheck() : 0;
  entry.generation = 0;
  struct stat st {};
  const int result = directoryKnown ? ::fstatat(entry.directory, entry.baseName.c_str(), &st, 0)
                                    : ::stat(entry.path.host.c_str(), &st);
  if (result != 0) {
    entry.file = nullptr;
    entry.trusted = false;
    return;
  }
  if (entry.file && entry.trusted && entry.changeCounter == counter && entry.signature == Signature::Of(st)) {
    entry.generation = generation;
    return;
  }
  // Another file under the name (made again, or a replacement) is watched itself from now on.
  if (entry.watched && (!entry.file || st.st_ino != entry.signature.inode || st.st_dev != entry.signature.device))
    entry.watched = reports.watchFile(entry.path.host);

  const int64_t readTime = NowNs(CLOCK_REALTIME);
  std::string content;
  const ReadStatus status = ReadWholeFile(entry.path, content, st);
  if (status != ReadStatus::Ok) {
    failed = status == ReadStatus::Failed;
    entry.file = nullptr;
    entry.trusted = false;
    return;
  }
  entry.signature = Signature::Of(st);
  entry.changeCounter = counter;
  const int64_t newest = std::max(Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim));
  entry.trusted = newest < readTime - RacyMarginNs();
  // The same bytes keep their parse; only a real change is parsed again.
  if (!entry.file || entry.file->content() != content)
    entry.file = std::make_shared<const ProfileFile>(std::move(content));
  entry.generation = generation;
}

// The entry of a host file, up to date. Entries stay the same objects while their file changes, so the
// names that lead to them stay valid. The profile mutex is held.
std::shared_ptr<ProfileCache::Entry> ProfileCache::Validated(const ResolvedPath& path, bool& failed)
{
  auto& slot = m_byHostPath[path.host.native()];
  if (!slot) {
    slot = std::make_shared<Entry>();
    slot->path = path;
    slot->baseName = path.host.filename().native();
    if (const Drive* drive = CurrentSession()->drive(path.drive))
      slot->driveRoot = drive->root.native();
  }
  Refresh(*slot, failed);
  return slot;
}

// The entry of a file name. A name used before leads straight to its entry while its drive is mapped as it
// was and its host file still exists; otherwise the name is resolved again (a file may have been deleted
// and made again under another spelling). The profile mutex is held.
std::shared_ptr<ProfileCache::Entry> ProfileCache::Lookup(const char* fileName, bool& failed)
{
  failed = false;
  Session* session = CurrentSession();
  if (!fileName || !*fileName || !session)
    return nullptr;
  const std::string_view name(fileName);
  if (const auto known = m_byName.find(name); known != m_byName.end()) {
    const std::shared_ptr<Entry> entry = known->second;
    const Drive* drive = session->drive(entry->path.drive);
    if (drive && drive->root.native() == entry->driveRoot) {
      Refresh(*entry, failed);
      if (entry->file || failed)
        return entry;
    }
    m_byName.erase(known);
  }
  const auto path = ResolveProfilePath(fileName);
  if (!path)
    return nullptr;
  auto entry = Validated(*path, failed);
  // Only fully qualified names that found a file are remembered: a relative name depends on the current
  // directory, a bare one on the Windows directory.
  if (entry->file && name.size() >= 3 && name[1] == ':' && (name[2] == '\\' || name[2] == '/'))
    m_byName.insert_or_assign(std::string(name), entry);
  return entry;
}

std::shared_ptr<const ProfileFile> ProfileCache::Read(const char* fileName)
{
  std::lock_guard lock(ProfileMutex());
  bool failed = false;
  const auto entry = Lookup(fileName, failed);
  return entry ? entry->file : nullptr;
}

bool ProfileCache::Write(const char* fileName, Edit edit, std::string_view section, std::string_view key,
                         std::string_view value)
{
  std::lock_guard lock(ProfileMutex());
  // A write resolves its name afresh, so that it never makes a second file beside one of another spelling.
  const auto path = ResolveProfilePath(fileName);
  if (!path)
    return false;
  bool failed = false;
  const auto entry = Validated(*path, failed);
  if (failed)
    return false;
  if (!entry->file && edit != Edit::Set)
    return true;   // nothing to delete in a file that does not exist
  const ProfileFile empty{std::string()};
  const ProfileFile& current = entry->file ? *entry->file : empty;
  std::optional<std::string> changed;
  switch (edit) {
  case Edit::Set:
    changed = current.SetValue(section, key, value);
    break;
  case Edit::RemoveKey:
    changed = current.RemoveKey(section, key);
    break;
  case Edit::RemoveSection:
    changed = current.RemoveSection(section);
    break;
  }
  if (!changed)
    return true;
  if (!ReplaceFileAtomically(*path, *changed))
    return false;
  // Keep the parse of what was written; the next read checks it against the file (its times are new, so
  // the entry is not trusted yet) and keeps the parse when the bytes agree.
  entry->file = std::make_shared<const ProfileFile>(std::move(*changed));
  entry->trusted = false;
  return true;
}

std::optional<ResolvedPath> ResolveProfilePath(const char* fileName)
{
  if (!fileName || !*fileName || !CurrentSession())
    return std::nullopt;
  std::string dos(fileName);
  if (IsBareName(dos))
    dos = CurrentSettings().windowsDir + "\\" + dos;
  if (dos.size() > kMaxDosPath)
    return std::nullopt;
  return ResolveDosPath(dos);
}

}  // namespace plat
