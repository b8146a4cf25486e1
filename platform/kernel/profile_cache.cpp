// The cache of parsed profile files and the resolution of profile file names.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "file.h"
#include "profile.h"
#include "session.h"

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
  struct stat st {};
  int result = -1;
  if (entry.directory >= 0 && counter == entry.changeCounter &&
      now - entry.directoryCheckedAt < kDirectoryRecheckNs) {
    result = ::fstatat(entry.directory, entry.baseName.c_str(), &st, 0);
  } else {
    result = ::stat(entry.path.host.c_str(), &st);
    if (entry.directory >= 0)
      ::close(entry.directory);
    entry.directory = ::open(entry.path.host.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    entry.directoryCheckedAt = now;
  }
  if (result != 0) {
    entry.file = nullptr;
    entry.trusted = false;
    return;
  }
  if (entry.file && entry.trusted && entry.changeCounter == counter && entry.signature == Signature::Of(st))
    return;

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
