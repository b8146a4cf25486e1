// File sharing between handles, tasks and processes.
//
// DOS share modes are kept as open-file-description locks (F_OFD_SETLK) on one lock file,
// /tmp/nvx-share.lck, that every process of the platform opens (the drive's root holds it, under a name
// DOS cannot spell, when /tmp is not usable), so the drives themselves stay clean. Each host file owns a
// small range of the lock file, chosen by its device and inode, which name it uniquely on the host:
// one byte each for "open for reading", "open for writing", "denies reading", "denies writing",
// and a guard byte that makes the test-and-take of an open atomic. A handle holds shared locks on the bytes
// that describe it. Why this mechanism: the locks belong to the handle's own open file description, so two
// handles of one process conflict exactly like two processes do, and the kernel drops them when the handle
// is closed or its process dies, so no stale share entry can outlive its holder. The lock file is always
// opened read-write, so read-only and write-only handles can take every kind of lock.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>

namespace plat {

struct Drive;

struct ShareRequest {
  bool read = false;
  bool write = false;
  bool denyRead = false;
  bool denyWrite = false;
};

// The OF_SHARE_ bits of an open mode as deny flags; compatibility mode shares like deny-none.
ShareRequest ShareRequestFor(uint16_t mode);

// The share locks held by one handle; released when destroyed.
class ShareLock {
public:
  ShareLock() = default;
  explicit ShareLock(int fd) : m_fd(fd) {}
  ~ShareLock();
  ShareLock(ShareLock&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
  ShareLock& operator=(ShareLock&& other) noexcept;
  ShareLock(const ShareLock&) = delete;
  ShareLock& operator=(const ShareLock&) = delete;

private:
  int m_fd = -1;
};

// Holds a file's guard byte: while it is held no platform open of the file anywhere can start.
class ShareGuard {
public:
  static std::optional<ShareGuard> Take(const Drive& drive, dev_t device, ino_t inode);
  ~ShareGuard();
  ShareGuard(ShareGuard&& other) noexcept;
  ShareGuard& operator=(ShareGuard&& other) noexcept;
  ShareGuard(const ShareGuard&) = delete;
  ShareGuard& operator=(const ShareGuard&) = delete;

  bool isOpen() const;           // some handle has the file open
  bool denies(const ShareRequest& request) const;   // an open of this kind would conflict
  // Takes the locks of an open of this kind (after denies() said no) and releases the guard.
  std::optional<ShareLock> take(const ShareRequest& request);

private:
  ShareGuard(int fd, off_t base) : m_fd(fd), m_base(base) {}
  bool heldByOthers(int slot) const;
  int m_fd = -1;
  off_t m_base = 0;
};

}  // namespace plat
