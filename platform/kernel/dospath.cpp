/*
 * Turns DOS path text into upper-case names on a mapped drive, and then into a host path.
 * QualifyDosPath works on the text alone, under the session mutex: it picks the drive, starts
 * relative paths at the drive's current directory, applies "." and "..", and checks each name and
 * the total length. MapToHost then walks down from the drive root one name at a time, matching
 * host entries without regard to case and refusing a symbolic link whose target lies outside the
 * root. ResolveDosPath chains the two steps, and the two inside-drive checks compare path text
 * with the root.
 */
#include "kernel/dospath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <mutex>

#include "dosserv.h"
#include "kernel/session.h"

namespace fs = std::filesystem;

namespace plat {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Characters DOS does not allow in a file name.
constexpr std::string_view kIllegalNameChars = "\"+,/:;<=>[\\]|";

// Both separators split and empty pieces vanish, so "\A\\B\" gives "A" and "B"; the loop runs to i
// == size so that the last name is taken without a trailing separator.
std::vector<std::string_view> SplitNames(std::string_view text)
{
  std::vector<std::string_view> names;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || IsSeparator(text[i])) {
      if (i > start)   // empty names ("C:\\X", a trailing backslash) are skipped
        names.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return names;
}

// The host entry of `dir` whose name is `upperName` ignoring case; an exact spelling wins.
std::optional<std::string> FindEntryIgnoringCase(const fs::path& dir, const std::string& upperName)
{
  struct stat st {};
  // The exact spelling is tried first so the usual case needs no directory scan; lstat, not stat,
  // so a dangling link still counts as present.
  if (::lstat((dir / upperName).c_str(), &st) == 0)
    return upperName;
  std::error_code ec;
  std::optional<std::string> best;
  // When several entries differ only in case ("readme", "ReadMe"), the smallest in byte order
  // wins, so the choice is the same every time; an unreadable directory gives nothing, as if the
  // name were missing.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (DosUpper(name) == upperName && (!best || name < *best))
      best = std::move(name);
  }
  return best;
}

}  // namespace

std::string DosUpper(std::string_view text)
{
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(), UpperAscii);
  return upper;
}

bool IsLegalDosName(std::string_view name, bool allowWildcards)
{
  // A leading dot refuses "." and ".." as names, and also makes names beginning with a dot, such
  // as the temporary files' prefix, unreachable from DOS.
  if (name.empty() || name.size() > kMaxDosPath || name.front() == '.' || name.front() == ' ')
    return false;
  for (char c : name) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || kIllegalNameChars.find(c) != std::string_view::npos)
      return false;
    if (!allowWildcards && (c == '*' || c == '?'))
      return false;
  }
  return true;
}

bool IsBareName(std::string_view path)
{
  // "FILE.TXT" is bare; "C:FILE.TXT" and ".\FILE.TXT" are not.
  return !path.empty() && path.find_first_of("\\/:") == std::string_view::npos;
}

std::string QualifiedPath::dos() const
{
  // With no names this gives the root "C:\"; otherwise "C:\WINDOWS\SYSTEM".
  std::string text{drive, ':'};
  if (names.empty())
    text += '\\';
  for (const std::string& name : names)
    text += '\\' + name;
  return text;
}

std::optional<QualifiedPath> QualifyDosPath(std::string_view dosPath, uint16_t& dosError, bool allowWildcards)
{
  Session* session = CurrentSession();
  if (!session) {
    dosError = DOSERR_INVALID_DRIVE;
    return std::nullopt;
  }
  std::lock_guard lock(session->mutex());
  QualifiedPath result;
  std::string_view rest = dosPath;
  // Only the second character marks a drive prefix; a letter that is not mapped is caught by
  // drive() below.
  if (rest.size() >= 2 && rest[1] == ':') {
    result.drive = UpperAscii(rest[0]);
    rest.remove_prefix(2);
  } else {
    result.drive = session->currentDrive();
  }
  const Drive* drive = session->drive(result.drive);
  if (!drive) {
    dosError = DOSERR_INVALID_DRIVE;
    return std::nullopt;
  }
  if (rest.empty() && dosPath.size() != 2) {   // "" names nothing; "C:" is the drive's current directory
    dosError = DOSERR_PATH_NOT_FOUND;
    return std::nullopt;
  }
  // Paths without a leading separator, bare "C:" included, continue from the drive's current
  // directory; "C:\X" starts at the root.
  if (rest.empty() || !IsSeparator(rest.front()))
    for (std::string_view name : SplitNames(drive->currentDir))
      result.names.emplace_back(name);

  std::vector<std::string_view> names = SplitNames(rest);
  for (size_t i = 0; i < names.size(); ++i) {
    std::string_view name = names[i];
    if (name == ".")
      continue;
    if (name == "..") {
      if (!result.names.empty())   // ".." at the root stays at the root
        result.names.pop_back();
      continue;
    }
    // "NAME." is "NAME" with an empty extension, and trailing blanks are padding, as DOS reads them.
    while (name.size() > 1 && (name.back() == '.' || name.back() == ' '))
      name.remove_suffix(1);
    // Wildcards pass only in the final name: "X\*.TXT" may be accepted, but "*\X" never is.
    bool last = i + 1 == names.size();
    if (!IsLegalDosName(name, allowWildcards && last)) {
      dosError = DOSERR_PATH_NOT_FOUND;
      return std::nullopt;
    }
    result.names.push_back(DosUpper(name));
  }
  // The length is checked on the assembled path, so a current directory plus a relative tail that
  // together exceed 255 characters is refused.
  if (result.dos().size() > kMaxDosPath) {
    dosError = DOSERR_PATH_NOT_FOUND;
    return std::nullopt;
  }
  return result;
}

std::optional<ResolvedPath> MapToHost(const QualifiedPath& path, uint16_t& dosError)
{
  Session* session = CurrentSession();
  const Drive* drive = session ? session->drive(path.drive) : nullptr;
  if (!drive) {
    dosError = DOSERR_INVALID_DRIVE;
    return std::nullopt;
  }
  fs::path host = drive->root;
  bool missing = false;
  for (const std::string& name : path.names) {
    // Once one name is missing, the ones below it cannot exist, so they are appended without
    // looking.
    if (missing) {
      host /= name;
      continue;
    }
    std::optional<std::string> entry = FindEntryIgnoringCase(host, name);
    if (!entry) {
      missing = true;   // the rest is kept as written, for creation (or a "not found" later)
      host /= name;
      continue;
    }
    host /= *entry;
    struct stat st {};
    // The host path keeps the link's own name and the walk goes on through it; a link that leads
    // out of the drive, or that cannot be resolved, gives access denied.
    if (::lstat(host.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      std::error_code ec;
      fs::path real = fs::canonical(host, ec);
      if (ec || !IsInsideDrive(*drive, real)) {
        dosError = DOSERR_ACCESS_DENIED;
        return std::nullopt;
      }
    }
  }
  return ResolvedPath{std::move(host), path.dos(), path.drive};
}

std::optional<ResolvedPath> ResolveDosPath(std::string_view dosPath, uint16_t& dosError)
{
  std::optional<QualifiedPath> qualified = QualifyDosPath(dosPath, dosError);
  if (!qualified)
    return std::nullopt;
  return MapToHost(*qualified, dosError);
}

std::optional<ResolvedPath> ResolveDosPath(std::string_view dosPath)
{
  uint16_t ignored = 0;
  return ResolveDosPath(dosPath, ignored);
}

bool IsInsideDrive(const Drive& drive, const fs::path& real)
{
  const std::string& root = drive.root.native();
  const std::string& text = real.native();
  if (text.size() < root.size() || text.compare(0, root.size(), root) != 0)
    return false;
  // The character after the prefix must be a slash, so a root "/d/C" does not contain "/d/CX"; a
  // root of "/" contains every absolute path.
  return text.size() == root.size() || text[root.size()] == '/' || root == "/";
}

bool DescriptorInsideDrive(int fd, const Drive& drive)
{
  std::array<char, 4096> target{};
  std::string link = "/proc/self/fd/" + std::to_string(fd);
  // /proc/self/fd/N names the file the descriptor refers to now, so a link swapped in after
  // resolution is seen; a failed read counts as outside.
  ssize_t length = ::readlink(link.c_str(), target.data(), target.size() - 1);
  if (length <= 0)
    return false;
  return IsInsideDrive(drive, fs::path(std::string(target.data(), static_cast<size_t>(length))));
}

}  // namespace plat
