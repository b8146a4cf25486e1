// The KERNEL's file layer as the rest of the platform uses it: replacing a file whole, the change counter,
// DOS attributes, drive space, and the delete and rename that OpenFile and the DOS services share.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "dospath.h"

namespace plat {

struct Drive;

// Replaces the file's content as one step: a temporary file in the same host directory is written, flushed
// to disk and renamed over the target, so a reader or a crash sees the old content or the new, never a
// mixture. Fails (false) when the target or its directory is read-only, the target is not a regular file or
// has another name (a hard link), another handle denies writing, or the drive's size limit would be exceeded.
bool ReplaceFileAtomically(const ResolvedPath& path, std::string_view content);

// Bumped by every write, truncation, creation, deletion, rename and replacement made through the platform,
// so that caches of file contents can tell cheaply that something may have changed.
uint64_t FileChangeCounter();

// Closes the DOS handles a program task opened and left open; called when the task ends.
void CloseTaskFiles(unsigned task);

void NoteFileChanged();

// DOS attributes: read-only is a host file without any write permission; hidden, system and archive live in
// an extended attribute of the host file (archive is assumed for a file that has none).
bool IsReadOnly(const struct stat& st);
uint8_t DosAttributes(const std::filesystem::path& host, const struct stat& st);
uint16_t SetDosAttributes(const std::filesystem::path& host, uint8_t attributes);   // a DOS error or 0

// Bytes of all files on the drive (names DOS cannot see, such as the share lock file, are not counted),
// and the bytes still free: the size limit less that, or the host's free space.
uint64_t DriveUsedBytes(const Drive& drive);
uint64_t DriveFreeBytes(const Drive& drive);

// The DOS error of a failed host call on `host` (2 or 3 for a missing file, told apart by its directory).
uint16_t DosErrorFromErrno(int error, const std::filesystem::path& host);

// True when new entries may be made in (and removed from) the host directory.
bool DirectoryWritable(const std::filesystem::path& hostDir);

// Delete (41h) and rename (56h) with DOS rules: a read-only or open file is not deleted, a rename never
// replaces an existing file, and both stay on one drive. A FIFO, device or socket is neither deleted nor
// renamed, nor is a file with another name (a hard link) deleted (5). Return 0 or a DOS error.
uint16_t DeleteDosFile(const ResolvedPath& path);
uint16_t RenameDosFile(const ResolvedPath& from, const ResolvedPath& to);
// Renames `from` to `to` on one drive, replacing an existing `to` in one step (one host rename), so that
// `to` is never missing; a `to` that is read-only, not a regular file, a file with another name or open by
// any handle is refused (5).
uint16_t ReplaceDosFile(const ResolvedPath& from, const ResolvedPath& to);

// ---- Crash tests: a power cut at a chosen file change ----------------------------------------------------

// Every call of the platform that changes a file of a drive is counted as it is about to take effect: a
// create (or the replacement of a file by a new empty one), each write or truncation through a handle, a
// delete, a rename, a replacing rename, an attribute change, and the rename that puts a whole-file
// replacement (a profile write) in place. With a kill point set, the call that reaches it ends the process
// at once, just before its change is made: no destructor runs and nothing is flushed, as when the power goes.
// A kill point comes from the environment (kKillAtFileChangeVariable, a decimal N >= 1, read when the
// process's first session starts: the Nth change from then on) or from KillAtFileChange.
inline constexpr char kKillAtFileChangeVariable[] = "NVX_KILL_AT_FILE_CHANGE";
inline constexpr int kKilledAtFileChangeStatus = 86;   // the exit status of a process ended that way

// Sets the kill point at the `n`th file change from now; 0 removes it.
void KillAtFileChange(uint64_t n);
// File changes counted in this process so far.
uint64_t FileChangeCalls();
// Reads kKillAtFileChangeVariable, once per process; the session calls it when it starts.
void KillAtFileChangeFromEnvironment();

// ---- Leftovers of ended processes ----------------------------------------------------------------------

// A file is written under a temporary name before it takes its real name: ".nvxtmp-<pid>-<serial>" in the
// target's own directory, a name DOS cannot see. A process that ends before the rename (killed, or the
// power went) leaves it behind.
inline constexpr char kTemporaryPrefix[] = ".nvxtmp-";

// Removes, in the drive's directories down to a bounded depth, the temporary files of processes that no
// longer exist. The file of a live process, a name of another form, and anything that is not a regular
// file stay. Returns the number of files removed. The session calls it for every drive when it starts.
unsigned RemoveLeftoverTemporaryFiles(const Drive& drive);

}  // namespace plat
