// DOS services on drives and directories: select drive (0Eh), current drive (19h), change directory (3Bh),
// current directory (47h), free space (36h).
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include "kernel/dospath.h"
#include "kernel/file.h"
#include "kernel/session.h"
#include "dosdrive.h"
#include "dosserv.h"

namespace plat {

namespace {

// LASTDRIVE: the number of drive letters DOS reports.
constexpr UINT kLastDrive = 26;

// The most a DOS drive reports free or in all: 65,535 clusters of 32 KB (just under 2 GB).
constexpr uint64_t kMaxClusters = 0xFFFF;
constexpr uint64_t kMaxClusterBytes = 32768;
constexpr uint64_t kDiskCap = kMaxClusters * kMaxClusterBytes;

// Drive number (0 = current, 1 = A:) to a mapped drive, or null.
Drive* DriveByNumber(Session* session, UINT number)
{
  if (!session)
    return nullptr;
  if (number == 0)
    return session->drive(session->currentDrive());
  if (number > kLastDrive)
    return nullptr;
  return session->drive(static_cast<char>('A' + number - 1));
}

}  // namespace

// Splits free and total bytes into the cluster figures of the free-space service. The cluster is the smallest
// power of two that lets the free bytes fit 65,535 clusters, so that free space below 64 KB is reported to
// the byte (one byte per sector, one sector per cluster) and larger figures round down to whole clusters.
diskfree_t DiskFreeFigures(uint64_t freeBytes, uint64_t totalBytes)
{
  freeBytes = std::min(freeBytes, kDiskCap);
  totalBytes = std::min(std::max(totalBytes, freeBytes), kDiskCap);
  uint64_t cluster = 1;
  while (freeBytes / cluster > kMaxClusters)
    cluster *= 2;
  uint64_t sector = std::min<uint64_t>(cluster, 512);
  diskfree_t space {};
  space.bytes_per_sector = static_cast<WORD>(sector);
  space.sectors_per_cluster = static_cast<WORD>(cluster / sector);
  space.avail_clusters = static_cast<WORD>(freeBytes / cluster);
  space.total_clusters = static_cast<WORD>(std::min(totalBytes / cluster, kMaxClusters));
  return space;
}

}  // namespace plat

using namespace plat;

extern "C" {

// _dos_setdrive (DOS 0Eh): an unmapped drive leaves the current drive as it was.
UINT _dos_setdrive(UINT drive, UINT* driveCount)
{
  if (driveCount)
    *driveCount = kLastDrive;
  Session* session = CurrentSession();
  Drive* target = drive == 0 ? nullptr : DriveByNumber(session, drive);
  if (!target)
    return DOSERR_INVALID_DRIVE;
  std::lock_guard lock(session->mutex());
  session->setCurrentDrive(target->settings.letter);
  return 0;
}

// _dos_getdrive (DOS 19h)
UINT _dos_getdrive(UINT* drive)
{
  Session* session = CurrentSession();
  if (!session)
    return DOSERR_INVALID_DRIVE;
  if (drive)
    *drive = static_cast<UINT>(session->currentDrive() - 'A' + 1);
  return 0;
}

// _dos_chdir (DOS 3Bh): sets the current directory of the drive the path names (not the current drive).
UINT _dos_chdir(LPCSTR path)
{
  if (!path)
    return DOSERR_PATH_NOT_FOUND;
  uint16_t error = DOSERR_PATH_NOT_FOUND;
  std::optional<QualifiedPath> qualified = QualifyDosPath(path, error);
  std::optional<ResolvedPath> resolved = qualified ? MapToHost(*qualified, error) : std::nullopt;
  if (!resolved)
    return error;
  struct stat st {};
  if (::stat(resolved->host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return DOSERR_PATH_NOT_FOUND;
  Session* session = CurrentSession();
  Drive* drive = session ? session->drive(resolved->drive) : nullptr;
  if (!drive)
    return DOSERR_INVALID_DRIVE;
  std::lock_guard lock(session->mutex());
  drive->currentDir = resolved->dos.substr(2);
  return 0;
}

// _dos_getdcwd (DOS 47h): "C:\DIR" in full form; a buffer too small for it gets an empty string.
UINT _dos_getdcwd(UINT drive, LPSTR buffer, int size)
{
  Session* session = CurrentSession();
  Drive* target = DriveByNumber(session, drive);
  if (buffer && size > 0)
    buffer[0] = '\0';
  if (!target)
    return DOSERR_INVALID_DRIVE;
  std::string text;
  {
    std::lock_guard lock(session->mutex());
    text = std::string{target->settings.letter, ':'} + target->currentDir;
  }
  if (!buffer || size <= 0 || text.size() >= static_cast<size_t>(size))
    return DOSERR_INSUFFICIENT_MEMORY;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return 0;
}

// _dos_getdiskfree (DOS 36h): a drive with a size limit reports the limit as its size.
UINT _dos_getdiskfree(UINT drive, diskfree_t* space)
{
  Drive* target = DriveByNumber(CurrentSession(), drive);
  if (!target)
    return DOSERR_INVALID_DRIVE;
  uint64_t freeBytes = DriveFreeBytes(*target);
  uint64_t totalBytes = freeBytes;
  if (target->settings.sizeLimit) {
    totalBytes = *target->settings.sizeLimit;
  } else {
    struct statvfs vfs {};
    if (::statvfs(target->root.c_str(), &vfs) == 0)
      totalBytes = static_cast<uint64_t>(vfs.f_blocks) * static_cast<uint64_t>(vfs.f_frsize);
  }
  if (space)
    *space = DiskFreeFigures(freeBytes, totalBytes);
  return 0;
}

}  // extern "C"
