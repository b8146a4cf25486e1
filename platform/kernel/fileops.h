// What the two halves of the KERNEL's files share: the open-file table and the _l functions (file.cpp), and
// the operations on the drive behind them (fileops.cpp): DOS attributes, deleting, renaming and replacing
// files, the crash points of the tests and the room on a drive.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>

#include "dosserv.h"
#include "kernel/file.h"
#include "kernel/session.h"

namespace plat {

// The extended attribute that keeps a file's DOS attributes, and the attributes kept there.
inline constexpr const char* kAttributeName = "user.nvx.dosattrib";
inline constexpr uint8_t kStoredAttributes = _A_HIDDEN | _A_SYSTEM | _A_ARCH;
inline constexpr uint64_t kMaxFileSize = 0x7FFFFFFF;   // DOS file positions are signed 32-bit

// SetDosAttributes on a file already looked at, without counting a file change of its own.
uint16_t StoreDosAttributes(const std::filesystem::path& host, uint8_t attributes, const struct stat& st);

bool ParentExists(const std::filesystem::path& host);
Drive* DriveOf(char letter);   // the current session's drive of a letter, or null
// A file with a second name may share its content with a file outside the drive: nothing is written through
// it, and it is not replaced or deleted either.
bool HasOtherNames(const struct stat& st);
// A name DOS cannot see, in `dir`, for a file that is written before it takes its real name.
std::filesystem::path TemporaryName(const std::filesystem::path& dir);
// Counts a file change that is about to be made, and ends the process before it when it is the kill point.
void BeforeFileChange();

}  // namespace plat
