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

int64_t NowNs()
{
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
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
  std::shared_ptr<const ProfileFile> file;
  Signature signature;
  uint64_t changeCounter = 0;
  bool trusted = false;   // the file's times were well before the read
};

ProfileCache& ProfileCache::Instance()
{
  static auto* cache = new ProfileCache;
  return *cache;
}

void ProfileCache::Clear()
{
  std::lock_guard lock(ProfileMutex());
  m_entries.clear();
}

// The entry of a file, checked against the file as it is now; null when the file does not exist. Sets
// `failed` when the file exists but cannot be read. The profile mutex is held.
std::shared_ptr<ProfileCache::Entry> ProfileCache::Validated(const ResolvedPath& path, bool& failed)
{
  failed = false;
  const std::string key = path.host.string();
  const uint64_t counter = FileChangeCounter();
  struct stat st {};
  if (::stat(path.host.c_str(), &st) != 0) {
    m_entries.erase(key);
    return nullptr;
  }
  auto& slot = m_entries[key];
  if (slot && slot->trusted && slot->changeCounter == counter && slot->signature == Signature::Of(st))
    return slot;

  const int64_t readTime = NowNs();
  std::string content;
  const ReadStatus status = ReadWholeFile(path, content, st);
  if (status != ReadStatus::Ok) {
    failed = status == ReadStatus::Failed;
    m_entries.erase(key);
    return nullptr;
  }
  auto entry = std::make_shared<Entry>();
  entry->signature = Signature::Of(st);
  entry->changeCounter = counter;
  const int64_t newest = std::max(Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim));
  entry->trusted = newest < readTime - RacyMarginNs();
  // The same bytes keep their parse; only a real change is parsed again.
  if (slot && slot->file && slot->file->content() == content)
    entry->file = slot->file;
  else
    entry->file = std::make_shared<const ProfileFile>(std::move(content));
  slot = entry;
  return entry;
}

std::shared_ptr<const ProfileFile> ProfileCache::Read(const ResolvedPath& path)
{
  std::lock_guard lock(ProfileMutex());
  bool failed = false;
  const auto entry = Validated(path, failed);
  return entry ? entry->file : nullptr;
}

bool ProfileCache::Write(const ResolvedPath& path, Edit edit, std::string_view section, std::string_view key,
                         std::string_view value)
{
  std::lock_guard lock(ProfileMutex());
  bool failed = false;
  const auto entry = Validated(path, failed);
  if (failed)
    return false;
  if (!entry && edit != Edit::Set)
    return true;   // nothing to delete in a file that does not exist
  const ProfileFile empty{std::string()};
  const ProfileFile& current = entry ? *entry->file : empty;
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
  if (!ReplaceFileAtomically(path, *changed))
    return false;
  // Keep the parse of what was written; the next read checks it against the file (its times are new, so
  // the entry is not trusted yet) and keeps the parse when the bytes agree.
  auto written = std::make_shared<Entry>();
  written->file = std::make_shared<const ProfileFile>(std::move(*changed));
  m_entries[path.host.string()] = std::move(written);
  return true;
}

// ---- File names -------------------------------------------------------------------------------------------

namespace {

struct RememberedPath {
  ResolvedPath path;
  std::string driveRoot;   // the drive's host root when the path was resolved
};

std::unordered_map<std::string, RememberedPath>& PathCache()
{
  static auto* cache = new std::unordered_map<std::string, RememberedPath>;
  return *cache;
}

bool IsFullyQualified(std::string_view dos)
{
  return dos.size() >= 3 && ((dos[0] >= 'A' && dos[0] <= 'Z') || (dos[0] >= 'a' && dos[0] <= 'z')) &&
         dos[1] == ':' && (dos[2] == '\\' || dos[2] == '/');
}

}  // namespace

std::optional<ResolvedPath> ResolveProfilePath(const char* file, bool remembered)
{
  if (!file || !*file || !CurrentSession())
    return std::nullopt;
  std::string dos(file);
  if (IsBareName(dos))
    dos = CurrentSettings().windowsDir + "\\" + dos;
  if (dos.size() > kMaxDosPath)
    return std::nullopt;
  // Only fully qualified names are remembered: a relative one depends on the current directory.
  if (!IsFullyQualified(dos))
    return ResolveDosPath(dos);

  std::string key = DosUpper(dos);
  for (char& c : key) {
    if (c == '/')
      c = '\\';
  }
  Drive* drive = CurrentSession()->drive(key[0]);
  if (!drive)
    return std::nullopt;
  const std::string root = drive->root.string();
  {
    std::lock_guard lock(ProfileMutex());
    auto& cache = PathCache();
    if (remembered) {
      const auto found = cache.find(key);
      if (found != cache.end() && found->second.driveRoot == root)
        return found->second.path;
    }
  }
  auto resolved = ResolveDosPath(dos);
  struct stat st {};
  std::lock_guard lock(ProfileMutex());
  if (resolved && ::stat(resolved->host.c_str(), &st) == 0)
    PathCache().insert_or_assign(key, RememberedPath{*resolved, root});
  else
    PathCache().erase(key);
  return resolved;
}

}  // namespace plat
