#include "share.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "session.h"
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

int OpenLockFile(const Drive& drive)
{
  int fd = ::open("/tmp/nvx-share.lck", O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd >= 0) {
    ::fchmod(fd, 0666);   // every user's sessions meet in it, whatever the creator's umask
    return fd;
  }
  // No usable /tmp: the drive's own root, under a name DOS cannot spell.
  std::filesystem::path path = drive.root / ".nvxshare";
  return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
}

off_t RangeOf(dev_t device, ino_t inode)
{
  uint64_t x = static_cast<uint64_t>(device) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(inode);
  x ^= x >> 31;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 29;
  return kFirstRange + static_cast<off_t>(x & ((uint64_t{1} << 52) - 1)) * kSlotsPerFile;
}

bool Lock(int fd, off_t offset, short type, bool wait)
{
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = offset;
  lock.l_len = 1;
  for (;;) {
    if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0)
      return true;
    if (errno != EINTR)
      return false;
  }
}

}  // namespace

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

std::optional<ShareGuard> ShareGuard::Take(const Drive& drive, dev_t device, ino_t inode)
{
  int fd = OpenLockFile(drive);
  if (fd < 0)
    return std::nullopt;
  off_t base = RangeOf(device, inode);
  if (!Lock(fd, base + kGuard, F_WRLCK, true)) {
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
    if (wanted && !Lock(m_fd, m_base + slot, F_RDLCK, false))
      return std::nullopt;
  Lock(m_fd, m_base + kGuard, F_UNLCK, false);
  int fd = m_fd;
  m_fd = -1;
  return ShareLock(fd);
}

}  // namespace plat
