// File operations: probing, removing and renaming files, diagnosing write failures, and rebuilding a file
// (win.com) from pieces with a safe replacement of the old copy.

#include <cstring>

#include <dosserv.h>

#include "nvxmoded.h"
#include "services/handles.h"
#include "services/msgnum.h"
#include "services/paths.h"

namespace {

// Below this many free bytes a write failure is reported as lack of disk space.
constexpr int32_t kLowSpace = 6000;
// A single _lread or _lwrite moves at most this many bytes.
constexpr int32_t kMaxTransfer = 65535;

bool Exists(const char* path, UINT share = 0)
{
  OFSTRUCT of{};
  return OpenFile(path, &of, static_cast<UINT>(OF_EXIST | share)) != HFILE_ERROR;
}

HFILE Open(const char* path, UINT style)
{
  OFSTRUCT of{};
  return OpenFile(path, &of, style);
}

// A name beside the target: the target path with its last character replaced by the first of two marks
// that differs from it, so that the new name never is the target itself.
void MarkedName(char (&out)[nvx::kPathBufSize], const char* targetPath, const char (&marks)[3])
{
  strcpy(out, targetPath);
  char& last = out[strlen(out) - 1];
  last = last != marks[0] ? marks[0] : marks[1];
}

// The code of a failed rename, as MYRENAME reports it.
int16_t RenameFailure(UINT error, const char* newName)
{
  if (error == DOSERR_FILE_NOT_FOUND || error == DOSERR_PATH_NOT_FOUND) return nvx::MSG_CANT_READ;
  return CANTWRITE(newName, nvx::MSG_WRITE_ERROR);
}

// Puts the finished work file in the target's place. The old target is probed first as MYREMOVE would
// find it (13 while another program holds it, the diagnosis when it cannot be deleted), but it is never
// deleted: the work file replaces it in one rename, so there is no moment without a target, and a failed
// replace leaves the old target as it was.
int16_t ReplaceWithWorkFile(const char* workPath, const char* targetPath)
{
  const ErrorModeScope quiet;
  if (!Exists(targetPath, OF_SHARE_EXCLUSIVE)) {
    if (const int16_t held = READDIRENTRY(targetPath)) return held;
  } else if (const DosFile writer(Open(targetPath, OF_WRITE | OF_SHARE_EXCLUSIVE)); !writer.ok()) {
    return DIAGNOSEWRITEFAILURE(targetPath);
  }
  const UINT error = _dos_replace(workPath, targetPath);
  return error ? RenameFailure(error, targetPath) : 0;
}

}  // namespace

// READDIRENTRY (NVXMODED)
// The current drive and directory stay set to the probed file's directory.
int16_t READDIRENTRY(const char* path)
{
  if (!path || !*path) return 0;
  const int16_t drive = nvx::DriveNumber(path[0]);
  UINT driveCount = 0;
  if (drive < 1 || _dos_setdrive(static_cast<UINT>(drive), &driveCount) != 0) return 0;

  char directory[nvx::kPathBufSize];
  const size_t length = strnlen(path, nvx::kPathBufSize);
  if (length >= nvx::kPathBufSize) return 0;
  memcpy(directory, path, length + 1);
  const char* name = path;
  if (char* slash = strrchr(directory, '\\')) {
    name = path + (slash - directory) + 1;
    // A file in the root: "C:\NAME" has the directory "C:\", not the bare drive "C:".
    if (slash == directory + 2 && directory[1] == ':')
      slash[1] = '\0';
    else
      *slash = '\0';
  }
  if (_dos_chdir(directory) != 0) return 0;

  find_t found{};
  if (_dos_findfirst(name, _A_NORMAL, &found) == 0 && found.name[0]) return nvx::CODE_IN_USE;
  return 0;
}

// GETFREEDRIVESPACE (NVXMODED)
int32_t GETFREEDRIVESPACE(int16_t drive)
{
  if (drive < 0) return -1;
  diskfree_t space{};
  if (_dos_getdiskfree(static_cast<UINT>(drive), &space) != 0) return -1;
  const uint32_t bytes = uint32_t{space.avail_clusters} * space.sectors_per_cluster * space.bytes_per_sector;
  return static_cast<int32_t>(bytes);
}

// CANTWRITE (NVXMODED)
// A path that does not begin with a drive letter names no drive: its query fails and counts as full.
int16_t CANTWRITE(const char* path, int16_t number)
{
  const int16_t drive = path ? nvx::DriveNumber(path[0]) : -1;
  const int32_t space = drive > 0 ? GETFREEDRIVESPACE(drive) : -1;
  return space < kLowSpace ? nvx::MSG_DISK_FULL : number;
}

// DIAGNOSEWRITEFAILURE (NVXMODED)
// Tests in order: absent (1044), write-protected (1021), held by another program (1010), drive nearly
// full (1018), anything else (1044).
int16_t DIAGNOSEWRITEFAILURE(const char* path)
{
  const ErrorModeScope quiet;
  if (!path) return nvx::MSG_CANT_WRITE_DIR;
  if (READDIRENTRY(path) == 0 && !Exists(path)) return nvx::MSG_CANT_WRITE_DIR;

  if (DosFile reader(Open(path, OF_READ | OF_SHARE_DENY_NONE)); reader.ok()) {
    reader.close();
    const DosFile writer(Open(path, OF_WRITE));
    if (!writer.ok()) return nvx::MSG_WRITE_PROTECTED;
  }
  if (const DosFile exclusive(Open(path, OF_WRITE | OF_SHARE_EXCLUSIVE)); !exclusive.ok())
    return nvx::MSG_IN_USE;

  const int16_t drive = nvx::DriveNumber(path[0]);
  const int32_t space = drive > 0 ? GETFREEDRIVESPACE(drive) : -1;
  return space < kLowSpace ? nvx::MSG_DISK_FULL : nvx::MSG_CANT_WRITE_DIR;
}

// MYREMOVE (NVXMODED)
// 0 when the file is gone (or was never there), 13 when another program holds it, else the diagnosis.
int16_t MYREMOVE(const char* path)
{
  const ErrorModeScope quiet;
  if (!path) return 0;
  if (!Exists(path, OF_SHARE_EXCLUSIVE)) return READDIRENTRY(path);
  if (_dos_delete(path) == 0) return 0;
  return DIAGNOSEWRITEFAILURE(path);
}

// MYRENAME (NVXMODED)
int16_t MYRENAME(const char* oldName, const char* newName)
{
  if (!oldName || !newName) return nvx::MSG_CANT_READ;
  const UINT error = _dos_rename(oldName, newName);
  return error ? RenameFailure(error, newName) : 0;
}

// FILESIZE (NVXMODED)
// -1 when the file cannot be opened.
int32_t FILESIZE(const char* directory, const char* fileName)
{
  char joined[nvx::kPathBufSize];
  const char* path = directory;
  if (fileName) {
    if (!nvx::JoinPath(joined, directory, fileName, nvx::Separator::WhenMissing)) return -1;
    path = joined;
  }
  if (!path) return -1;
  const DosFile file(Open(path, OF_READ | OF_SHARE_DENY_NONE));
  if (!file.ok()) return -1;
  return _llseek(file.get(), 0, SEEK_END_);
}

// COPYBUILD (NVXMODED)
// The pieces go to a work file beside the target (its last character replaced by '`'). Only when every
// piece is in does the work file take the target's place; any failure leaves the old target as it was
// and removes the work file.
int16_t COPYBUILD(const char* target, const char* targetName, const char* sourceDir, const char* const* sources)
{
  char targetPath[nvx::kPathBufSize];
  if (!target || !*target) return nvx::MSG_CANT_CREATE;
  if (targetName) {
    if (!nvx::JoinPath(targetPath, target, targetName, nvx::Separator::WhenMissing))
      return nvx::MSG_CANT_CREATE;
  } else {
    if (strlen(target) >= nvx::kPathBufSize) return nvx::MSG_CANT_CREATE;
    strcpy(targetPath, target);
  }
  if (!*targetPath) return nvx::MSG_CANT_CREATE;

  char workPath[nvx::kPathBufSize];
  MarkedName(workPath, targetPath, "`^");

  char sourcePath[nvx::kPathBufSize];
  if (!nvx::JoinPath(sourcePath, sourceDir, "", nvx::Separator::WhenMissing)) return nvx::MSG_CANT_READ;
  const size_t prefixLength = strlen(sourcePath);

  // A work file of an earlier rebuild that did not finish goes first, so that nothing of it (its
  // attributes) passes to the new one. One that cannot be removed stays, and the create below reports it.
  if (Exists(workPath)) MYREMOVE(workPath);

  int16_t result = 0;
  {
    DosFile work(Open(workPath, OF_CREATE | OF_SHARE_EXCLUSIVE));
    if (!work.ok()) return nvx::MSG_CANT_CREATE;
    // The work file goes if a piece's block cannot be allocated; the exception then unwinds further.
    struct WorkRemover {
      const char* path;
      DosFile& file;
      bool armed = true;
      ~WorkRemover()
      {
        if (!armed) return;
        file.close();
        MYREMOVE(path);
      }
    } remover{workPath, work};

    for (const char* const* entry = sources; entry && *entry && result == 0; ++entry) {
      const char* name = SKIPDRIVE(*entry);
      sourcePath[prefixLength] = '\0';
      if (prefixLength + strlen(name) >= nvx::kPathBufSize) {
        result = nvx::MSG_CANT_READ;
        break;
      }
      strcpy(sourcePath + prefixLength, name);

      DosFile piece(Open(sourcePath, OF_READ | OF_SHARE_DENY_NONE));
      if (!piece.ok()) {
        result = nvx::MSG_CANT_READ;
        break;
      }
      const LONG length = _llseek(piece.get(), 0, SEEK_END_);
      // One read moves at most 65,535 bytes, so a longer piece cannot be read whole.
      if (length < 0 || length > kMaxTransfer || _llseek(piece.get(), 0, SEEK_SET_) != 0) {
        result = nvx::MSG_CANT_READ;
        break;
      }
      const GlobalBlock block(length + 1);
      const UINT got = _lread(piece.get(), block.data(), static_cast<UINT>(length));
      piece.close();
      if (length && got != static_cast<UINT>(length)) {
        result = nvx::MSG_CANT_READ;
        break;
      }
      const UINT put = length ? _lwrite(work.get(), block.data(), static_cast<UINT>(length)) : 0;
      if (put != static_cast<UINT>(length)) result = nvx::MSG_CANT_CREATE;
    }
    remover.armed = false;
    work.close();
  }

  if (result == 0) result = ReplaceWithWorkFile(workPath, targetPath);
  if (result != 0) MYREMOVE(workPath);
  return result;
}
