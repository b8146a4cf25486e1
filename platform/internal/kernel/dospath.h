// DOS path names on the session's drive map.
//
// A DOS path is a drive letter and colon (optional), then names separated by backslashes (forward slashes are
// accepted as DOS does). Relative paths start at the drive's current directory; "." and ".." are applied to
// the text and never climb above the drive's root. Each name is matched without regard to case against the
// entries of the host directory; a name that does not exist keeps its upper-case spelling for creation.
// Nothing resolved ever lies outside the drive's host directory: a symbolic link that leads out is refused.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct Drive;

struct ResolvedPath {
  std::filesystem::path host;   // the host file or directory (it may not exist yet)
  std::string dos;              // fully qualified DOS path in upper case: "C:\WINDOWS\SYSTEM.INI"
  char drive;                   // 'C'
};

// The longest fully qualified DOS path the platform accepts (the 256-byte path buffers of the system).
inline constexpr size_t kMaxDosPath = 255;

// Resolves a DOS path of the current session. Returns nothing when there is no session, the drive is not
// mapped, a name is not a legal DOS name (wildcards included), or a symbolic link leads outside the drive;
// `dosError` then holds the DOS error (15 invalid drive, 3 path not found, 5 access denied).
std::optional<ResolvedPath> ResolveDosPath(std::string_view dosPath);
std::optional<ResolvedPath> ResolveDosPath(std::string_view dosPath, uint16_t& dosError);

// The drive letter and upper-case names of a DOS path after the current directory, "." and ".." are
// applied, without touching the host. Wildcards are allowed in the last name when `allowWildcards`.
struct QualifiedPath {
  char drive = 0;
  std::vector<std::string> names;
  std::string dos() const;   // "C:\NAME\NAME"
};
std::optional<QualifiedPath> QualifyDosPath(std::string_view dosPath, uint16_t& dosError,
                                            bool allowWildcards = false);

// Maps a qualified path onto the host; see ResolveDosPath.
std::optional<ResolvedPath> MapToHost(const QualifiedPath& path, uint16_t& dosError);

// True when `name` may be one name of a DOS path (no separators, wildcards or illegal characters).
bool IsLegalDosName(std::string_view name, bool allowWildcards = false);

// True when the path names no drive and no directory, so that OpenFile searches for it.
bool IsBareName(std::string_view path);

// ASCII upper case, as DOS folds file names.
std::string DosUpper(std::string_view text);

// True when the host path `real` (already free of symbolic links) lies inside the drive's root.
bool IsInsideDrive(const Drive& drive, const std::filesystem::path& real);

// True when the open host descriptor refers to a file inside the drive (checked on the descriptor itself, so
// a link swapped in after resolution cannot lead out).
bool DescriptorInsideDrive(int fd, const Drive& drive);

}  // namespace plat
