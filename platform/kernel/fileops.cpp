// The file layer's operations on the drive: the change counter, DOS attributes in an extended attribute,
// deleting, renaming and replacing files so that a crash never leaves half a file, the crash points that
// tests set, leftover temporary files, and the room on a drive.
#include "fileops.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "share.h"

namespace fs = std::filesystem;

namespace plat {

namespace {

std::atomic<uint64_t> g_changeCounter = 0;

std::atomic<uint64_t> g_fileChangeCalls = 0;
std::atomic<uint64_t> g_killAt = 0;   // the count of the change that ends the process; 0: none

uint64_t UsedBytesUnder(const fs::path& dir, int depth)
{
  if (depth > 64)   // a drive deeper than DOS could name is not counted further
    return 0;
  uint64_t total = 0;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.empty() || name.front() == '.')
      continue;
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0)
      continue;
    if (S_ISREG(st.st_mode))
      total += static_cast<uint64_t>(st.st_size);
    else if (S_ISDIR(st.st_mode))
      total += UsedBytesUnder(it->path(), depth + 1);
  }
  return total;
}

// The process that made a temporary file, read from its name; nothing for a name of another form.
std::optional<pid_t> TemporaryOwner(std::string_view name)
{
  const std::string_view prefix = kTemporaryPrefix;
  if (name.substr(0, prefix.size()) != prefix)
    return std::nullopt;
  name.remove_prefix(prefix.size());
  const size_t dash = name.find('-');
  auto number = [](std::string_view digits) -> std::optional<uint64_t> {
    if (digits.empty() || digits.size() > 18)
      return std::nullopt;
    uint64_t value = 0;
    for (char c : digits) {
      if (c < '0' || c > '9')
        return std::nullopt;
      value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return value;
  };
  if (dash == std::string_view::npos || !number(name.substr(dash + 1)))
    return std::nullopt;
  const std::optional<uint64_t> pid = number(name.substr(0, dash));
  if (!pid || *pid == 0 || *pid > 0x7FFFFFFF)
    return std::nullopt;
  return static_cast<pid_t>(*pid);
}

// Deeper than any directory DOS can name on a drive (a path has at most 64 characters).
constexpr int kLeftoverSearchDepth = 32;

unsigned RemoveLeftoversUnder(const fs::path& dir, int depth)
{
  if (depth > kLeftoverSearchDepth)
    return 0;
  unsigned removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    struct stat st {};
    if (name.empty() || ::lstat(it->path().c_str(), &st) != 0)
      continue;
    if (name.front() != '.') {
      if (S_ISDIR(st.st_mode))   // a link to a directory is not followed
        removed += RemoveLeftoversUnder(it->path(), depth + 1);
      continue;
    }
    // Only a regular file of the platform's own form, made by a process that no longer exists (a process of
    // another user still exists: kill gives EPERM). A process started since with the dead one's number
    // cannot make the same name while the file is there, since temporary files are made exclusively.
    const std::optional<pid_t> owner = TemporaryOwner(name);
    if (!owner || !S_ISREG(st.st_mode) || *owner == ::getpid())
      continue;
    if (::kill(*owner, 0) == -1 && errno == ESRCH && ::unlink(it->path().c_str()) == 0)
      ++removed;
  }
  return removed;
}

}  // namespace

bool ParentExists(const fs::path& host)
{
  struct stat st {};
  return ::stat(host.parent_path().c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

Drive* DriveOf(char letter)
{
  Session* session = CurrentSession();
  return session ? session->drive(letter) : nullptr;
}

bool HasOtherNames(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_nlink > 1; }

fs::path TemporaryName(const fs::path& dir)
{
  static std::atomic<unsigned> serial = 0;
  return dir / (kTemporaryPrefix + std::to_string(::getpid()) + "-" + std::to_string(serial++));
}

void BeforeFileChange()
{
  const uint64_t call = ++g_fileChangeCalls;
  const uint64_t killAt = g_killAt.load();
  if (killAt != 0 && call == killAt)
    ::_exit(kKilledAtFileChangeStatus);
}

// ---- The file layer --------------------------------------------------------------------------------------

uint64_t FileChangeCounter() { return g_changeCounter.load(); }

void NoteFileChanged() { ++g_changeCounter; }

bool IsReadOnly(const struct stat& st) { return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

uint8_t DosAttributes(const fs::path& host, const struct stat& st)
{
  uint8_t stored = 0;
  uint8_t value = 0;
  ssize_t length = ::getxattr(host.c_str(), kAttributeName, &value, 1);
  if (length == 1)
    stored = value & kStoredAttributes;
  else if (S_ISREG(st.st_mode))
    stored = _A_ARCH;
  if (S_ISDIR(st.st_mode))
    return static_cast<uint8_t>(_A_SUBDIR | (stored & (_A_HIDDEN | _A_SYSTEM)));
  return static_cast<uint8_t>(stored | (IsReadOnly(st) ? _A_RDONLY : 0));
}

uint16_t SetDosAttributes(const fs::path& host, uint8_t attributes)
{
  if (attributes & (_A_SUBDIR | _A_VOLID))
    return DOSERR_ACCESS_DENIED;
  struct stat st {};
  if (::stat(host.c_str(), &st) != 0)
    return DosErrorFromErrno(errno, host);
  BeforeFileChange();
  return StoreDosAttributes(host, attributes, st);
}

uint16_t StoreDosAttributes(const fs::path& host, uint8_t attributes, const struct stat& st)
{
  if (S_ISREG(st.st_mode)) {
    mode_t mode = st.st_mode & 07777;
    mode = (attributes & _A_RDONLY) ? (mode & ~mode_t{0222}) : (mode | S_IWUSR);
    if (mode != (st.st_mode & 07777) && ::chmod(host.c_str(), mode) != 0)
      return DosErrorFromErrno(errno, host);
  }
  uint8_t stored = attributes & kStoredAttributes;
  if (::setxattr(host.c_str(), kAttributeName, &stored, 1, 0) != 0) {
    // A host without extended attributes can still keep the plain attributes.
    bool plain = (stored & (_A_HIDDEN | _A_SYSTEM)) == 0;
    if (!plain)
      return DOSERR_ACCESS_DENIED;
  }
  return 0;
}

uint64_t DriveUsedBytes(const Drive& drive) { return UsedBytesUnder(drive.root, 0); }

uint64_t DriveFreeBytes(const Drive& drive)
{
  if (drive.settings.sizeLimit) {
    uint64_t used = DriveUsedBytes(drive);
    return used >= *drive.settings.sizeLimit ? 0 : *drive.settings.sizeLimit - used;
  }
  struct statvfs vfs {};
  if (::statvfs(drive.root.c_str(), &vfs) != 0)
    return 0;
  return static_cast<uint64_t>(vfs.f_bavail) * static_cast<uint64_t>(vfs.f_frsize);
}

uint16_t DosErrorFromErrno(int error, const fs::path& host)
{
  switch (error) {
  case ENOENT:
    return ParentExists(host) ? DOSERR_FILE_NOT_FOUND : DOSERR_PATH_NOT_FOUND;
  case ENOTDIR:
  case ENAMETOOLONG:
  case ELOOP:
    return DOSERR_PATH_NOT_FOUND;
  case EMFILE:
  case ENFILE:
    return DOSERR_TOO_MANY_OPEN_FILES;
  case ENOSPC:
  case EDQUOT:
    return DOSERR_HANDLE_DISK_FULL;
  case ENOMEM:
    return DOSERR_INSUFFICIENT_MEMORY;
  default:
    return DOSERR_ACCESS_DENIED;
  }
}

bool DirectoryWritable(const fs::path& hostDir)
{
  struct stat st {};
  return ::stat(hostDir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH));
}

uint16_t DeleteDosFile(const ResolvedPath& path)
{
  Drive* drive = DriveOf(path.drive);
  if (!drive)
    return DOSERR_INVALID_DRIVE;
  struct stat st {};
  if (::lstat(path.host.c_str(), &st) != 0)
    return DosErrorFromErrno(errno, path.host);
  // A link inside the drive goes by itself; a directory, a special file or a file with another name stays.
  bool plain = S_ISREG(st.st_mode) || S_ISLNK(st.st_mode);
  if (!plain || IsReadOnly(st) || HasOtherNames(st) || !DirectoryWritable(path.host.parent_path()))
    return DOSERR_ACCESS_DENIED;
  std::optional<ShareGuard> guard = ShareGuard::Take(*drive, st.st_dev, st.st_ino);
  if (!guard || guard->isOpen())   // a file some handle holds open is not deleted
    return DOSERR_ACCESS_DENIED;
  BeforeFileChange();
  if (::unlink(path.host.c_str()) != 0)
    return DosErrorFromErrno(errno, path.host);
  NoteFileChanged();
  return 0;
}

uint16_t RenameDosFile(const ResolvedPath& from, const ResolvedPath& to)
{
  if (from.drive != to.drive)
    return DOSERR_NOT_SAME_DEVICE;
  Drive* drive = DriveOf(from.drive);
  if (!drive)
    return DOSERR_INVALID_DRIVE;
  struct stat st {};
  if (::lstat(from.host.c_str(), &st) != 0)
    return DosErrorFromErrno(errno, from.host);
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode))
    return DOSERR_ACCESS_DENIED;   // a FIFO, device or socket is no DOS file
  if (!ParentExists(to.host))
    return DOSERR_PATH_NOT_FOUND;
  struct stat target {};
  if (::lstat(to.host.c_str(), &target) == 0 && !(target.st_dev == st.st_dev && target.st_ino == st.st_ino))
    return DOSERR_ACCESS_DENIED;   // a rename never replaces another file
  if (!DirectoryWritable(from.host.parent_path()) || !DirectoryWritable(to.host.parent_path()))
    return DOSERR_ACCESS_DENIED;
  std::optional<ShareGuard> guard = ShareGuard::Take(*drive, st.st_dev, st.st_ino);
  if (!guard || guard->isOpen())
    return DOSERR_ACCESS_DENIED;
  BeforeFileChange();
  if (::renameat2(AT_FDCWD, from.host.c_str(), AT_FDCWD, to.host.c_str(), RENAME_NOREPLACE) != 0) {
    // Only a change of case of the same entry reaches here with an existing target.
    if (errno != EEXIST || ::rename(from.host.c_str(), to.host.c_str()) != 0)
      return errno == EEXIST ? DOSERR_ACCESS_DENIED : DosErrorFromErrno(errno, from.host);
  }
  NoteFileChanged();
  return 0;
}

uint16_t ReplaceDosFile(const ResolvedPath& from, const ResolvedPath& to)
{
  struct stat target {};
  if (::lstat(to.host.c_str(), &target) != 0)
    return RenameDosFile(from, to);
  if (from.drive != to.drive)
    return DOSERR_NOT_SAME_DEVICE;
  Drive* drive = DriveOf(from.drive);
  if (!drive)
    return DOSERR_INVALID_DRIVE;
  struct stat st {};
  if (::lstat(from.host.c_str(), &st) != 0)
    return DosErrorFromErrno(errno, from.host);
  if (!S_ISREG(st.st_mode) || !S_ISREG(target.st_mode) || IsReadOnly(target) || HasOtherNames(target))
    return DOSERR_ACCESS_DENIED;
  if (target.st_dev == st.st_dev && target.st_ino == st.st_ino)
    return 0;
  if (!DirectoryWritable(from.host.parent_path()) || !DirectoryWritable(to.host.parent_path()))
    return DOSERR_ACCESS_DENIED;
  // Neither file may be open anywhere while it is replaced: both guards are held across the rename.
  std::optional<ShareGuard> fromGuard = ShareGuard::Take(*drive, st.st_dev, st.st_ino);
  if (!fromGuard || fromGuard->isOpen())
    return DOSERR_ACCESS_DENIED;
  std::optional<ShareGuard> toGuard = ShareGuard::Take(*drive, target.st_dev, target.st_ino);
  if (!toGuard || toGuard->isOpen())
    return DOSERR_ACCESS_DENIED;
  BeforeFileChange();
  if (::rename(from.host.c_str(), to.host.c_str()) != 0)
    return DosErrorFromErrno(errno, from.host);
  NoteFileChanged();
  return 0;
}

bool ReplaceFileAtomically(const ResolvedPath& path, std::string_view content)
{
  Drive* drive = DriveOf(path.drive);
  if (!drive || !ParentExists(path.host) || !DirectoryWritable(path.host.parent_path()))
    return false;
  if (content.size() > kMaxFileSize)
    return false;
  struct stat st {};
  bool exists = ::stat(path.host.c_str(), &st) == 0;
  std::optional<ShareGuard> guard;   // held until the new content is in place
  mode_t mode = 0666;
  uint8_t attributes = _A_ARCH;
  if (exists) {
    if (!S_ISREG(st.st_mode) || IsReadOnly(st) || HasOtherNames(st))
      return false;
    guard = ShareGuard::Take(*drive, st.st_dev, st.st_ino);
    ShareRequest write;
    write.write = true;
    if (!guard || guard->denies(write))
      return false;
    mode = st.st_mode & 07777;
    attributes = DosAttributes(path.host, st);
  }
  if (drive->settings.sizeLimit) {
    uint64_t used = DriveUsedBytes(*drive) - (exists ? static_cast<uint64_t>(st.st_size) : 0);
    if (used + content.size() > *drive->settings.sizeLimit)
      return false;
  }
  // A name DOS cannot see, so that no directory listing shows the half-written file.
  fs::path temp = TemporaryName(path.host.parent_path());
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0)
    return false;
  bool ok = true;
  for (size_t written = 0; ok && written < content.size();) {
    ssize_t n = ::write(fd, content.data() + written, content.size() - written);
    if (n < 0 && errno == EINTR)
      continue;
    ok = n > 0;
    if (ok)
      written += static_cast<size_t>(n);
  }
  ok = ok && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok && (attributes & (_A_HIDDEN | _A_SYSTEM))) {
    uint8_t stored = attributes & kStoredAttributes;
    ::setxattr(temp.c_str(), kAttributeName, &stored, 1, 0);
  }
  if (ok)
    BeforeFileChange();
  ok = ok && ::rename(temp.c_str(), path.host.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  int dirFd = ::open(path.host.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);   // the rename itself reaches the disk
    ::close(dirFd);
  }
  NoteFileChanged();
  return true;
}

void KillAtFileChange(uint64_t n) { g_killAt = n == 0 ? 0 : g_fileChangeCalls.load() + n; }

uint64_t FileChangeCalls() { return g_fileChangeCalls.load(); }

void KillAtFileChangeFromEnvironment()
{
  static std::once_flag once;
  std::call_once(once, [] {
    const char* text = std::getenv(kKillAtFileChangeVariable);
    if (!text || !*text || std::strlen(text) > 18 || std::strspn(text, "0123456789") != std::strlen(text))
      return;
    KillAtFileChange(std::strtoull(text, nullptr, 10));
  });
}

unsigned RemoveLeftoverTemporaryFiles(const Drive& drive) { return RemoveLeftoversUnder(drive.root, 0); }

}  // namespace plat
