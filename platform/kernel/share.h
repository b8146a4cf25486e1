// File sharing between handles, tasks and processes.
//
// DOS share modes are kept as open-file-description locks (F_OFD_SETLK) on one lock file that every process
// of the user opens, so the drives themselves stay clean. Each host file owns a small range of the lock file,
// chosen by its device and inode, which name it uniquely on the host: one byte each for "open for reading",
// "open for writing", "denies reading", "denies writing", and a guard byte that makes the test-and-take of an
// open atomic. A handle holds shared locks on the bytes that describe it. Why this mechanism: the locks belong
// to the handle's own open file description, so two handles of one process conflict exactly like two
// processes do, and the kernel drops them when the handle is closed or its process dies, so no stale share
// entry can outlive its holder. The lock file is always opened read-write, so read-only and write-only handles
// can take every kind of lock.
//
// The lock file is private to the user (mode 0600 in a directory of mode 0700 that the user owns): another
// user could otherwise hold a guard byte and stop every open. No lock is ever waited for without a bound: a
// guard that stays held past kGuardWait makes the open fail as a sharing violation instead.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace plat {

struct Drive;

// How long an open waits for a file's guard byte, which another open holds only for its own test-and-take.
inline constexpr std::chrono::milliseconds kGuardWait{1000};

// Opens `dir` if it is a private directory of this user: a directory itself (not a symbolic link to one),
// owned by this user, with no access for group or others. With `create`, a missing one is made (mode 0700).
// Returns the directory's descriptor (close-on-exec), or -1 when it is missing or not private.
int OpenPrivateDirectory(const std::filesystem::path& dir, bool create);

// The directory of the lock file: $XDG_RUNTIME_DIR when it is set and private, else /tmp/nvx-<uid> (made when
// missing). Nullopt when neither is private: every open then fails as a sharing violation.
std::optional<std::filesystem::path> ShareLockDirectory();
inline constexpr char kShareLockName[] = "nvx-share.lck";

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
  // Nullopt when the lock file cannot be opened or the guard stays held by another open for kGuardWait. The
  // drive plays no part: one lock file serves every drive, so that two drives mapping the same host file
  // share it.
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
