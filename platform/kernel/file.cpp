// Files of the KERNEL: OpenFile, the _l functions and the table of open files. The operations on the drive
// behind them are in fileops.cpp.
#include "kernel/file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "dosserv.h"
#include "fileops.h"
#include "kernel/session.h"
#include "share.h"
#include "kernel/task.h"
#include "win16/kernel.h"

namespace fs = std::filesystem;

namespace plat {

namespace {

std::atomic<uint16_t> g_errorModeWithoutSession = 0;

// One open DOS file handle.
struct OpenFileEntry {
  int fd = -1;
  ShareLock share;
  bool canRead = false;
  bool canWrite = false;
  char drive = 'C';
  unsigned ownerTask = 0;   // the program task that opened it; 0 for the starting thread
  std::mutex mutex;   // one operation at a time on the handle's position
  ~OpenFileEntry()
  {
    if (fd >= 0)
      ::close(fd);
  }
};

// Handle numbers are small, as DOS gives them: 0 to 4 are DOS's standard devices and are never handed out.
constexpr size_t kFirstHandle = 5;
constexpr size_t kHandleCount = 255;

struct FileTable {
  std::mutex mutex;
  std::array<std::shared_ptr<OpenFileEntry>, kHandleCount> entries;
};

FileTable& Files()
{
  static FileTable table;
  return table;
}

std::shared_ptr<OpenFileEntry> EntryOf(HFILE file)
{
  if (file < static_cast<HFILE>(kFirstHandle) || static_cast<size_t>(file) >= kHandleCount)
    return nullptr;
  FileTable& table = Files();
  std::lock_guard lock(table.mutex);
  return table.entries[static_cast<size_t>(file)];
}

HFILE AddEntry(std::shared_ptr<OpenFileEntry> entry)
{
  entry->ownerTask = tasks::CurrentProgramTaskId();
  FileTable& table = Files();
  std::lock_guard lock(table.mutex);
  for (size_t i = kFirstHandle; i < kHandleCount; ++i) {
    if (!table.entries[i]) {
      table.entries[i] = std::move(entry);
      return static_cast<HFILE>(i);
    }
  }
  return HFILE_ERROR;
}

// Bytes a write may add to the drive before it is full.
std::optional<uint64_t> RoomOnDrive(char letter)
{
  Session* session = CurrentSession();
  Drive* drive = session ? session->drive(letter) : nullptr;
  if (!drive || !drive->settings.sizeLimit)
    return std::nullopt;
  return DriveFreeBytes(*drive);
}

struct OpenRequest {
  uint16_t mode = OF_READ;     // access and share bits
  bool create = false;         // create, or replace an existing file with a new empty one
  uint8_t createAttributes = 0;
};

// A drive holds only regular files and directories; a FIFO, device or socket is never opened, so that a
// stranger's special file can neither block a session nor be read or written as a file.
bool IsPlainFile(const struct stat& st) { return S_ISREG(st.st_mode); }

// Opens a host file without ever waiting: a FIFO swapped in after the caller's checks cannot block the open,
// and is refused once the descriptor shows what it is. The descriptor reads and writes normally afterwards.
int OpenWithoutWaiting(const fs::path& host, int flags, mode_t mode = 0)
{
  int fd = ::open(host.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
  if (fd < 0)
    return -1;
  int status = ::fcntl(fd, F_GETFL);
  if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
    int saved = errno;
    ::close(fd);
    errno = saved;
    return -1;
  }
  return fd;
}

// The host entry a create replaces: the file itself, not a link to it inside the drive.
std::optional<fs::path> ReplacedEntry(const ResolvedPath& path, const Drive& drive)
{
  struct stat st {};
  if (::lstat(path.host.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
    return path.host;
  std::error_code ec;
  fs::path real = fs::canonical(path.host, ec);
  if (ec || !IsInsideDrive(drive, real))
    return std::nullopt;
  return real;
}

// The open handle of a descriptor, with its share locks taken on the file it refers to.
HFILE AddOpenFile(int fd, const ResolvedPath& path, const ShareRequest& share, ShareLock lock, uint16_t& error)
{
  auto entry = std::make_shared<OpenFileEntry>();
  entry->fd = fd;
  entry->share = std::move(lock);
  entry->canRead = share.read;
  entry->canWrite = share.write;
  entry->drive = path.drive;
  HFILE handle = AddEntry(std::move(entry));
  if (handle == HFILE_ERROR)
    error = DOSERR_TOO_MANY_OPEN_FILES;
  return handle;
}

// Takes the share locks of an open of `share` on the file of `st`; fails (32) when another handle's share
// mode conflicts.
std::optional<ShareLock> TakeShare(const Drive& drive, const struct stat& st, const ShareRequest& share)
{
  std::optional<ShareGuard> guard = ShareGuard::Take(drive, st.st_dev, st.st_ino);
  if (!guard || guard->denies(share))
    return std::nullopt;
  return guard->take(share);
}

// Creates a file that does not exist yet, named as the path says.
HFILE CreateNewFile(const ResolvedPath& path, const Drive& drive, const OpenRequest& request,
                    const ShareRequest& share, uint16_t& error)
{
  if (!ParentExists(path.host)) {
    error = DOSERR_PATH_NOT_FOUND;
    return HFILE_ERROR;
  }
  if (!DirectoryWritable(path.host.parent_path())) {
    error = DOSERR_ACCESS_DENIED;
    return HFILE_ERROR;
  }
  mode_t mode = (request.createAttributes & _A_RDONLY) ? 0444 : 0666;
  BeforeFileChange();
  int fd = OpenWithoutWaiting(path.host, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
  if (fd < 0) {
    // Something took the name since it was looked at (or it is a link leading nowhere): not replaced.
    error = errno == EEXIST ? DOSERR_ACCESS_DENIED : DosErrorFromErrno(errno, path.host);
    return HFILE_ERROR;
  }
  struct stat st {};
  std::optional<ShareLock> lock;
  if (::fstat(fd, &st) != 0 || !DescriptorInsideDrive(fd, drive) || !(lock = TakeShare(drive, st, share))) {
    error = DOSERR_ACCESS_DENIED;
    ::close(fd);
    ::unlink(path.host.c_str());
    return HFILE_ERROR;
  }
  if (request.createAttributes & (_A_HIDDEN | _A_SYSTEM))
    StoreDosAttributes(path.host, static_cast<uint8_t>((request.createAttributes & ~_A_RDONLY) | _A_ARCH), st);
  NoteFileChanged();
  return AddOpenFile(fd, path, share, std::move(*lock), error);
}

// Replaces an existing file with a new empty one: the new file is made under a temporary name and renamed
// over the old, so the old file's content is never touched (another name of it, anywhere, keeps it whole).
// The old file's share modes are honoured while it is replaced, and its permissions and DOS attributes pass
// to the new file.
HFILE ReplaceWithNewFile(const ResolvedPath& path, const Drive& drive, const OpenRequest& request,
                         const ShareRequest& share, uint16_t& error)
{
  std::optional<fs::path> target = ReplacedEntry(path, drive);
  if (!target) {
    error = DOSERR_ACCESS_DENIED;
    return HFILE_ERROR;
  }
  fs::path dir = target->parent_path();
  if (!DirectoryWritable(dir)) {
    error = DOSERR_ACCESS_DENIED;
    return HFILE_ERROR;
  }
  fs::path temp = TemporaryName(dir);
  int fd = OpenWithoutWaiting(temp, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
  if (fd < 0) {
    error = DosErrorFromErrno(errno, temp);
    return HFILE_ERROR;
  }
  auto fail = [&](uint16_t code) {
    error = code;
    ::close(fd);
    ::unlink(temp.c_str());
    return HFILE_ERROR;
  };
  struct stat fresh {};
  if (::fstat(fd, &fresh) != 0 || !DescriptorInsideDrive(fd, drive))
    return fail(DOSERR_ACCESS_DENIED);
  // Nobody knows the new file yet, so its locks are taken first; the old file's guard is then held until the
  // new file has its name, so no open of the old file starts in between.
  std::optional<ShareLock> lock = TakeShare(drive, fresh, share);
  if (!lock)
    return fail(DOSERR_SHARING_VIOLATION);
  struct stat old {};
  if (::stat(target->c_str(), &old) != 0)
    return fail(DosErrorFromErrno(errno, *target));
  std::optional<ShareGuard> guard = ShareGuard::Take(drive, old.st_dev, old.st_ino);
  struct stat now {};
  if (!guard || ::stat(target->c_str(), &now) != 0 || now.st_dev != old.st_dev || now.st_ino != old.st_ino)
    return fail(DOSERR_SHARING_VIOLATION);   // replaced by someone else meanwhile
  if (!IsPlainFile(now) || IsReadOnly(now) || HasOtherNames(now))
    return fail(DOSERR_ACCESS_DENIED);
  if (guard->denies(share))
    return fail(DOSERR_SHARING_VIOLATION);
  uint8_t attributes = DosAttributes(*target, now);
  if (::fchmod(fd, now.st_mode & 07777) != 0)
    return fail(DosErrorFromErrno(errno, temp));
  if (request.createAttributes & (_A_HIDDEN | _A_SYSTEM))
    attributes = static_cast<uint8_t>((request.createAttributes & ~_A_RDONLY) | _A_ARCH);
  if (attributes & (_A_HIDDEN | _A_SYSTEM)) {
    uint8_t stored = attributes & kStoredAttributes;
    ::fsetxattr(fd, kAttributeName, &stored, 1, 0);
  }
  BeforeFileChange();
  if (::rename(temp.c_str(), target->c_str()) != 0)
    return fail(DosErrorFromErrno(errno, *target));
  NoteFileChanged();
  return AddOpenFile(fd, path, share, std::move(*lock), error);
}

// Opens a resolved path with DOS rules; returns the handle or HFILE_ERROR with `error` set. Whatever is not
// a regular file (a directory, or a FIFO, device or socket) is refused with "access denied" (5).
HFILE OpenResolved(const ResolvedPath& path, const OpenRequest& request, uint16_t& error)
{
  Drive* drive = DriveOf(path.drive);
  if (!drive) {
    error = DOSERR_INVALID_DRIVE;
    return HFILE_ERROR;
  }
  ShareRequest share = ShareRequestFor(request.mode);
  if (request.create)
    share.read = share.write = true;
  if ((request.mode & 0x0003) == 0x0003) {   // no such access code
    error = DOSERR_ACCESS_DENIED;
    return HFILE_ERROR;
  }

  struct stat st {};
  bool exists = ::stat(path.host.c_str(), &st) == 0;
  // Read-only is enforced here, not left to the host: root may write any file.
  if (exists && (!IsPlainFile(st) || (share.write && (IsReadOnly(st) || HasOtherNames(st))))) {
    error = DOSERR_ACCESS_DENIED;
    return HFILE_ERROR;
  }
  if (request.create) {
    return exists ? ReplaceWithNewFile(path, *drive, request, share, error)
                  : CreateNewFile(path, *drive, request, share, error);
  }

  int flags = share.read && share.write ? O_RDWR : share.write ? O_WRONLY : O_RDONLY;
  int fd = OpenWithoutWaiting(path.host, flags);
  if (fd < 0) {
    error = DosErrorFromErrno(errno, path.host);
    return HFILE_ERROR;
  }
  // The checks again on the descriptor itself: the name may have been given to another file since.
  std::optional<ShareLock> lock;
  if (::fstat(fd, &st) != 0 || !IsPlainFile(st) || (share.write && HasOtherNames(st)) ||
      !DescriptorInsideDrive(fd, *drive)) {
    error = DOSERR_ACCESS_DENIED;
    ::close(fd);
    return HFILE_ERROR;
  }
  if (!(lock = TakeShare(*drive, st, share))) {
    error = DOSERR_SHARING_VIOLATION;
    ::close(fd);
    return HFILE_ERROR;
  }
  return AddOpenFile(fd, path, share, std::move(*lock), error);
}

bool FileExists(const ResolvedPath& path)
{
  struct stat st {};
  return ::stat(path.host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The search of OpenFile for a name without drive or directory: the current directory, the Windows
// directory, the system directory, the program's directory, then each directory of PATH.
std::optional<ResolvedPath> SearchBareName(std::string_view name, uint16_t& error)
{
  Session* session = CurrentSession();
  if (!session) {
    error = DOSERR_INVALID_DRIVE;
    return std::nullopt;
  }
  std::vector<std::string> directories;
  {
    std::lock_guard lock(session->mutex());
    const SessionSettings& settings = session->settings();
    directories = {settings.windowsDir, settings.systemDir};
    if (!session->programDir().empty())
      directories.push_back(session->programDir());
    std::string_view rest = settings.searchPath;
    while (!rest.empty()) {
      size_t end = rest.find(';');
      std::string_view entry = rest.substr(0, end);
      if (!entry.empty())
        directories.emplace_back(entry);
      rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    }
  }
  std::optional<ResolvedPath> current = ResolveDosPath(name, error);
  if (!current || FileExists(*current))
    return current;
  for (const std::string& directory : directories) {
    std::string candidate = directory;
    if (!candidate.empty() && candidate.back() != '\\' && candidate.back() != '/')
      candidate += '\\';
    candidate += name;
    std::optional<ResolvedPath> found = ResolveDosPath(candidate);
    if (found && FileExists(*found))
      return found;
  }
  return current;   // not found anywhere: the name as it would be in the current directory
}

void CopyBounded(char* destination, size_t capacity, std::string_view text)
{
  if (capacity == 0)
    return;
  size_t length = std::min(text.size(), capacity - 1);
  std::memcpy(destination, text.data(), length);
  destination[length] = '\0';
}

}  // namespace

void CloseTaskFiles(unsigned task)
{
  if (task == 0)
    return;
  std::array<std::shared_ptr<OpenFileEntry>, kHandleCount> closing;
  {
    FileTable& table = Files();
    std::lock_guard lock(table.mutex);
    for (size_t i = kFirstHandle; i < kHandleCount; ++i)
      if (table.entries[i] && table.entries[i]->ownerTask == task)
        closing[i] = std::move(table.entries[i]);
  }
  // The descriptors and share locks go when the last reference does, outside the table's lock.
}

void CloseAllFiles()
{
  FileTable& table = Files();
  std::lock_guard lock(table.mutex);
  for (auto& entry : table.entries)
    entry.reset();
}

}  // namespace plat

using namespace plat;

extern "C" {

// OpenFile (KERNEL)
HFILE OpenFile(LPCSTR fileName, LPOFSTRUCT reOpenBuff, UINT style)
{
  OFSTRUCT scratch {};
  OFSTRUCT& of = reOpenBuff ? *reOpenBuff : scratch;
  std::string name;
  if (style & OF_REOPEN)
    name.assign(of.szPathName, strnlen(of.szPathName, sizeof of.szPathName));
  else if (fileName)
    name = fileName;
  of.cBytes = sizeof(OFSTRUCT);
  of.fFixedDisk = 1;
  of.nErrCode = 0;
  std::memset(of.reserved, 0, sizeof of.reserved);
  if (!(style & OF_REOPEN))
    std::memset(of.szPathName, 0, sizeof of.szPathName);

  uint16_t error = DOSERR_FILE_NOT_FOUND;
  std::optional<ResolvedPath> path;
  if (!name.empty()) {
    bool search = IsBareName(name) && !(style & (OF_CREATE | OF_PARSE));
    path = search ? SearchBareName(name, error) : ResolveDosPath(name, error);
  }
  if (!path) {
    of.nErrCode = error;
    return HFILE_ERROR;
  }
  if (path->dos.size() >= sizeof of.szPathName) {   // the full name must fit the structure
    of.nErrCode = DOSERR_PATH_NOT_FOUND;
    return HFILE_ERROR;
  }
  CopyBounded(of.szPathName, sizeof of.szPathName, path->dos);
  if (style & OF_PARSE)
    return 0;
  if (style & OF_DELETE) {
    error = DeleteDosFile(*path);
    of.nErrCode = error;
    return error ? HFILE_ERROR : 1;
  }
  OpenRequest request;
  request.mode = static_cast<uint16_t>(style & 0x0073);
  request.create = (style & OF_CREATE) != 0;
  HFILE file = OpenResolved(*path, request, error);
  if (file == HFILE_ERROR) {
    of.nErrCode = error;
    return HFILE_ERROR;
  }
  if (style & OF_EXIST)
    _lclose(file);   // the test opens and closes; the number it had is the result
  return file;
}

// _lopen (KERNEL)
HFILE _lopen(LPCSTR pathName, int readWrite)
{
  uint16_t error = 0;
  std::optional<ResolvedPath> path = pathName ? ResolveDosPath(pathName, error) : std::nullopt;
  if (!path)
    return HFILE_ERROR;
  OpenRequest request;
  request.mode = static_cast<uint16_t>(readWrite & 0x0073);
  return OpenResolved(*path, request, error);
}

// _lcreat (KERNEL): creates or truncates, open for reading and writing whatever the attribute says.
HFILE _lcreat(LPCSTR pathName, int attribute)
{
  uint16_t error = 0;
  std::optional<ResolvedPath> path = pathName ? ResolveDosPath(pathName, error) : std::nullopt;
  if (!path)
    return HFILE_ERROR;
  OpenRequest request;
  request.mode = OF_READWRITE;
  request.create = true;
  request.createAttributes = static_cast<uint8_t>(attribute & (_A_RDONLY | _A_HIDDEN | _A_SYSTEM));
  return OpenResolved(*path, request, error);
}

// _lread (KERNEL)
UINT _lread(HFILE file, void* buffer, UINT bytes)
{
  std::shared_ptr<OpenFileEntry> entry = EntryOf(file);
  if (!entry || !entry->canRead || (!buffer && bytes))
    return static_cast<UINT>(HFILE_ERROR);
  std::lock_guard lock(entry->mutex);
  size_t done = 0;
  while (done < bytes) {
    ssize_t n = ::read(entry->fd, static_cast<char*>(buffer) + done, bytes - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return static_cast<UINT>(HFILE_ERROR);
    if (n == 0)
      break;
    done += static_cast<size_t>(n);
  }
  return static_cast<UINT>(done);
}

// _lwrite (KERNEL): a count of 0 sets the file's end at the current position, cutting or extending it.
UINT _lwrite(HFILE file, const void* buffer, UINT bytes)
{
  std::shared_ptr<OpenFileEntry> entry = EntryOf(file);
  if (!entry || !entry->canWrite || (!buffer && bytes))
    return static_cast<UINT>(HFILE_ERROR);
  std::lock_guard lock(entry->mutex);
  off_t position = ::lseek(entry->fd, 0, SEEK_CUR);
  struct stat st {};
  if (position < 0 || ::fstat(entry->fd, &st) != 0)
    return static_cast<UINT>(HFILE_ERROR);
  auto size = static_cast<uint64_t>(st.st_size);
  auto end = static_cast<uint64_t>(position) + bytes;
  if (end > kMaxFileSize)
    return static_cast<UINT>(HFILE_ERROR);
  uint64_t growth = end > size ? end - size : 0;
  std::optional<uint64_t> room = growth ? RoomOnDrive(entry->drive) : std::nullopt;

  if (bytes == 0) {
    if (room && growth > *room)
      return static_cast<UINT>(HFILE_ERROR);   // the disk is full: the file cannot be extended
    BeforeFileChange();
    if (::ftruncate(entry->fd, position) != 0)
      return static_cast<UINT>(HFILE_ERROR);
    NoteFileChanged();
    return 0;
  }
  size_t allowed = bytes;
  if (room && growth > *room) {
    // A full disk takes what fits and reports the shorter count, as DOS does.
    uint64_t cut = growth - *room;
    allowed = cut >= bytes ? 0 : static_cast<size_t>(bytes - cut);
  }
  if (allowed > 0)
    BeforeFileChange();
  size_t done = 0;
  while (done < allowed) {
    ssize_t n = ::write(entry->fd, static_cast<const char*>(buffer) + done, allowed - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    done += static_cast<size_t>(n);
  }
  if (done > 0)
    NoteFileChanged();
  if (done == 0 && allowed > 0)
    return static_cast<UINT>(HFILE_ERROR);
  return static_cast<UINT>(done);
}

// _llseek (KERNEL)
LONG _llseek(HFILE file, LONG offset, int origin)
{
  std::shared_ptr<OpenFileEntry> entry = EntryOf(file);
  if (!entry)
    return -1;
  std::lock_guard lock(entry->mutex);
  int64_t base = 0;
  if (origin == SEEK_CUR_) {
    base = ::lseek(entry->fd, 0, SEEK_CUR);
  } else if (origin == SEEK_END_) {
    struct stat st {};
    base = ::fstat(entry->fd, &st) == 0 ? st.st_size : -1;
  } else if (origin != SEEK_SET_) {
    return -1;
  }
  if (base < 0)
    return -1;
  int64_t target = base + offset;
  if (target < 0 || target > static_cast<int64_t>(kMaxFileSize))
    return -1;
  if (::lseek(entry->fd, static_cast<off_t>(target), SEEK_SET) < 0)
    return -1;
  return static_cast<LONG>(target);
}

// _lclose (KERNEL)
HFILE _lclose(HFILE file)
{
  if (file < static_cast<HFILE>(kFirstHandle) || static_cast<size_t>(file) >= kHandleCount)
    return HFILE_ERROR;
  std::shared_ptr<OpenFileEntry> entry;
  {
    FileTable& table = Files();
    std::lock_guard lock(table.mutex);
    entry = std::move(table.entries[static_cast<size_t>(file)]);
  }
  return entry ? 0 : HFILE_ERROR;
}

// SetErrorMode (KERNEL): there is no critical-error prompt on the host; the mode is kept so that it reads
// back as it was set.
UINT SetErrorMode(UINT mode)
{
  Session* session = CurrentSession();
  if (!session)
    return g_errorModeWithoutSession.exchange(mode);
  std::lock_guard lock(session->mutex());
  UINT previous = session->errorMode();
  session->setErrorMode(mode);
  return previous;
}

}  // extern "C"
