#include "share.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "win16/kernel.h"

namespace plat {

namespace {

// Byte slots inside a file's range of the lock file.
constexpr int kGuard = 0;
constexpr int kOpenRead = 1;
constexpr int kOpenWrite = 2;
constexpr int kDenyRead = 3;
constexpr int kDenyWrite = 4;
constexpr off_t kSlotsPerFile = 8;
constexpr off_t kFirstRange = 4096;

// The descriptor of a directory that is private to this user, or -1.
int OpenIfPrivate(const std::filesystem::path& dir)
{
  // O_NOFOLLOW: a symbolic link planted at the name is refused, not followed.
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0)
    return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Opens (creating it when missing) the lock file in the private directory `dirFd`; -1 when what stands at
// its name is not a plain file of this user.
int OpenLockFileIn(int dirFd)
{
  // O_NONBLOCK: opening a FIFO never waits for a writer; it is refused below.
  int fd = ::openat(dirFd, kShareLockName, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0)
    return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    ::close(fd);
    return -1;
  }
  if ((st.st_mode & 07777) != 0600)
    ::fchmod(fd, 0600);   // whatever the creator's umask left
  return fd;
}

// The lock file's directory, opened: $XDG_RUNTIME_DIR if private, else /tmp/nvx-<uid>. Its path goes to
// `path` when wanted.
int OpenLockDirectory(std::filesystem::path* path)
{
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
    int fd = OpenIfPrivate(runtime);
    if (fd >= 0) {
      if (path)
        *path = runtime;
      return fd;
    }
  }
  // A name of this user in the shared directory; another user may have taken it first, and is then refused.
  std::filesystem::path fallback = "/tmp/nvx-" + std::to_string(::geteuid());
  int fd = OpenPrivateDirectory(fallback, true);
  if (fd >= 0 && path)
    *path = fallback;
  return fd;
}

int OpenLockFile()
{
  int dirFd = OpenLockDirectory(nullptr);
  if (dirFd < 0)
    return -1;
  int fd = OpenLockFileIn(dirFd);
  ::close(dirFd);
  return fd;
}

off_t RangeOf(dev_t device, ino_t inode)
{
  uint64_t x = static_cast<uint64_t>(device) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(inode);
  x ^= x >> 31;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 29;
  return kFirstRange + static_cast<off_t>(x & ((uint64_t{1} << 52) - 1)) * kSlotsPerFile;
}

// Takes or drops a lock on one byte without waiting; false with errno set when another description holds a
// conflicting lock (EAGAIN or EACCES) or the call fails.
bool Lock(int fd, off_t offset, short type)
{
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = offset;
  lock.l_len = 1;
  for (;;) {
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0)
      return true;
    if (errno != EINTR)
      return false;
  }
}

// Takes the guard byte at `offset`, polling while another open holds it, for at most kGuardWait: a holder
// that never lets go (a stopped or hostile process) makes the open fail instead of hanging the session.
bool LockGuard(int fd, off_t offset)
{
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + kGuardWait;
  std::chrono::microseconds pause{100};
  for (;;) {
    if (Lock(fd, offset, F_WRLCK))
      return true;
    if (errno != EAGAIN && errno != EACCES)
      return false;
    Clock::time_point now = Clock::now();
    if (now >= deadline)
      return false;
    std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::microseconds{20000});
  }
}

}  // namespace

int OpenPrivateDirectory(const std::filesystem::path& dir, bool create)
{
  int fd = OpenIfPrivate(dir);
  if (fd >= 0 || !create)
    return fd;
  if (::mkdir(dir.c_str(), 0700) != 0)
    return -1;   // it exists after all (and is not private), or cannot be made
  fd = OpenIfPrivate(dir);
  if (fd < 0) {
    // The umask may have taken the owner's own bits; the directory is new, and ours.
    int made = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (made < 0)
      return -1;
    struct stat st {};
    if (::fstat(made, &st) != 0 || st.st_uid != ::geteuid() || ::fchmod(made, 0700) != 0) {
      ::close(made);
      return -1;
    }
    fd = made;
  }
  return fd;
}

std::optional<std::filesystem::path> ShareLockDirectory()
{
  std::filesystem::path path;
  int fd = OpenLockDirectory(&path);
  if (fd < 0)
    return std::nullopt;
  ::close(fd);
  return path;
}

ShareRequest ShareRequestFor(uint16_t mode)
{
  ShareRequest request;
  UINT access = mode & 0x0003;
  request.read = access == OF_READ || access == OF_READWRITE;
  request.write = access == OF_WRITE || access == OF_READWRITE;
  switch (mode & 0x0070) {
  case OF_SHARE_EXCLUSIVE:
    request.denyRead = request.denyWrite = true;
    break;
  case OF_SHARE_DENY_WRITE:
    request.denyWrite = true;
    break;
  case OF_SHARE_DENY_READ:
    request.denyRead = true;
    break;
  default:   // compatibility mode and deny-none share with everyone
    break;
  }
  return request;
}

ShareLock::~ShareLock()
{
  if (m_fd >= 0)
    ::close(m_fd);
}

ShareLock& ShareLock::operator=(ShareLock&& other) noexcept
{
  if (this != &other) {
    if (m_fd >= 0)
      ::close(m_fd);
    m_fd = other.m_fd;
    other.m_fd = -1;
  }
  return *this;
}

std::optional<ShareGuard> ShareGuard::Take(const Drive&, dev_t device, ino_t inode)
{
  int fd = OpenLockFile();
  if (fd < 0)
    return std::nullopt;
  off_t base = RangeOf(device, inode);
  if (!LockGuard(fd, base + kGuard)) {
    ::close(fd);
    return std::nullopt;
  }
  return ShareGuard(fd, base);
}

ShareGuard::ShareGuard(ShareGuard&& other) noexcept : m_fd(other.m_fd), m_base(other.m_base) { other.m_fd = -1; }

ShareGuard& ShareGuard::operator=(ShareGuard&& other) noexcept
{
  if (this != &other) {
    if (m_fd >= 0)
      ::close(m_fd);
    m_fd = other.m_fd;
    m_base = other.m_base;
    other.m_fd = -1;
  }
  return *this;
}

ShareGuard::~ShareGuard()
{
  if (m_fd >= 0)
    ::close(m_fd);   // closing the description drops the guard lock
}

bool ShareGuard::heldByOthers(int slot) const
{
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = m_base + slot;
  probe.l_len = 1;
  if (::fcntl(m_fd, F_OFD_GETLK, &probe) != 0)
    return true;   // cannot tell: report a conflict rather than share wrongly
  return probe.l_type != F_UNLCK;
}

bool ShareGuard::isOpen() const { return heldByOthers(kOpenRead) || heldByOthers(kOpenWrite); }

bool ShareGuard::denies(const ShareRequest& request) const
{
  return (request.read && heldByOthers(kDenyRead)) || (request.write && heldByOthers(kDenyWrite)) ||
         (request.denyRead && heldByOthers(kOpenRead)) || (request.denyWrite && heldByOthers(kOpenWrite));
}

std::optional<ShareLock> ShareGuard::take(const ShareRequest& request)
{
  const std::pair<bool, int> slots[] = {
      {request.read, kOpenRead}, {request.write, kOpenWrite}, {request.denyRead, kDenyRead}, {request.denyWrite, kDenyWrite}};
  for (auto [wanted, slot] : slots)
    if (wanted && !Lock(m_fd, m_base + slot, F_RDLCK))
      return std::nullopt;
  Lock(m_fd, m_base + kGuard, F_UNLCK);
  int fd = m_fd;
  m_fd = -1;
  return ShareLock(fd);
}

}  // namespace plat
