// DOS services on files: delete (41h), rename (56h), attributes (43h), find first and next (4Eh, 4Fh).
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "kernel/dospath.h"
#include "kernel/file.h"
#include "kernel/session.h"
#include "dosserv.h"

namespace fs = std::filesystem;

namespace plat {

namespace {

// A name in the 11-character form of a DOS directory entry: name padded to 8, extension padded to 3.
using FcbName = std::array<char, 11>;

// True when a host name is a DOS 8.3 name (one to eight characters, an optional extension of up to three).
bool IsShortName(std::string_view name)
{
  if (!IsLegalDosName(name) || name.find(' ') != std::string_view::npos)
    return false;
  size_t dot = name.find('.');
  if (dot == std::string_view::npos)
    return name.size() <= 8;
  return dot >= 1 && dot <= 8 && name.find('.', dot + 1) == std::string_view::npos && name.size() - dot - 1 <= 3;
}

// The entry form of a name or of a search pattern: "*" fills the rest of its part with "?". A pattern
// without a dot has an empty extension, so "*" alone finds only names without an extension, as in DOS.
FcbName ToFcb(std::string_view name)
{
  FcbName fcb;
  fcb.fill(' ');
  if (name == "." || name == "..") {
    std::copy(name.begin(), name.end(), fcb.begin());
    return fcb;
  }
  size_t dot = name.rfind('.');
  std::string_view base = name.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  auto fill = [&](std::string_view part, size_t start, size_t width) {
    for (size_t i = 0; i < width && i < part.size(); ++i) {
      if (part[i] == '*') {
        std::fill(fcb.begin() + static_cast<ptrdiff_t>(start + i), fcb.begin() + static_cast<ptrdiff_t>(start + width), '?');
        return;
      }
      fcb[start + i] = part[i];
    }
  };
  fill(base, 0, 8);
  fill(extension, 8, 3);
  return fcb;
}

bool Matches(const FcbName& pattern, const FcbName& name)
{
  for (size_t i = 0; i < pattern.size(); ++i)
    if (pattern[i] != '?' && pattern[i] != name[i])
      return false;
  return true;
}

struct FoundEntry {
  std::string name;
  BYTE attrib = 0;
  WORD time = 0;
  WORD date = 0;
  DWORD size = 0;
};

void DosTimeOf(time_t when, WORD& time, WORD& date)
{
  struct tm local {};
  localtime_r(&when, &local);
  if (local.tm_year < 80) {   // DOS dates begin in 1980
    time = 0;
    date = (1 << 5) | 1;
    return;
  }
  int year = std::min(local.tm_year - 80, 127);
  date = static_cast<WORD>((year << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
  time = static_cast<WORD>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
}

FoundEntry EntryFor(std::string name, const fs::path& host, const struct stat& st)
{
  FoundEntry entry;
  entry.name = std::move(name);
  entry.attrib = DosAttributes(host, st);
  entry.size = S_ISREG(st.st_mode) ? static_cast<DWORD>(std::min<off_t>(st.st_size, 0x7FFFFFFF)) : 0;
  DosTimeOf(st.st_mtime, entry.time, entry.date);
  return entry;
}

void Fill(find_t& found, const FoundEntry& entry)
{
  found.attrib = entry.attrib;
  found.wr_time = entry.time;
  found.wr_date = entry.date;
  found.size = entry.size;
  std::memset(found.name, 0, sizeof found.name);
  std::memcpy(found.name, entry.name.data(), std::min(entry.name.size(), sizeof found.name - 1));
}

// Searches in progress. DOS keeps a search's state in the caller's find_t; here the find_t holds a search
// number and the rest of the listing waits in this table. A search ends when it runs out; the oldest
// searches are forgotten when too many are left unfinished.
constexpr char kSearchMagic[4] = {'N', 'V', 'X', 'F'};
constexpr size_t kMaxSearches = 128;

struct Searches {
  std::mutex mutex;
  std::map<uint32_t, std::deque<FoundEntry>> pending;
  uint32_t nextId = 1;
};

Searches& AllSearches()
{
  static Searches searches;
  return searches;
}

void StoreSearchId(find_t& found, uint32_t id)
{
  std::memset(found.reserved, 0, sizeof found.reserved);
  std::memcpy(found.reserved, kSearchMagic, sizeof kSearchMagic);
  std::memcpy(found.reserved + sizeof kSearchMagic, &id, sizeof id);
}

bool ReadSearchId(const find_t& found, uint32_t& id)
{
  if (std::memcmp(found.reserved, kSearchMagic, sizeof kSearchMagic) != 0)
    return false;
  std::memcpy(&id, found.reserved + sizeof kSearchMagic, sizeof id);
  return true;
}

}  // namespace

void EndAllSearches()
{
  Searches& searches = AllSearches();
  std::lock_guard lock(searches.mutex);
  searches.pending.clear();
}

}  // namespace plat

using namespace plat;

extern "C" {

// _dos_delete (DOS 41h)
UINT _dos_delete(LPCSTR path)
{
  uint16_t error = DOSERR_FILE_NOT_FOUND;
  std::optional<ResolvedPath> resolved = path ? ResolveDosPath(path, error) : std::nullopt;
  if (!resolved)
    return error;
  return DeleteDosFile(*resolved);
}

// _dos_rename (DOS 56h)
UINT _dos_rename(LPCSTR oldPath, LPCSTR newPath)
{
  uint16_t error = DOSERR_FILE_NOT_FOUND;
  std::optional<ResolvedPath> from = oldPath ? ResolveDosPath(oldPath, error) : std::nullopt;
  if (!from)
    return error;
  std::optional<ResolvedPath> to = newPath ? ResolveDosPath(newPath, error) : std::nullopt;
  if (!to)
    return error == DOSERR_FILE_NOT_FOUND ? DOSERR_PATH_NOT_FOUND : error;
  return RenameDosFile(*from, *to);
}

// _dos_replace: rename over an existing file in one step
UINT _dos_replace(LPCSTR oldPath, LPCSTR newPath)
{
  uint16_t error = DOSERR_FILE_NOT_FOUND;
  std::optional<ResolvedPath> from = oldPath ? ResolveDosPath(oldPath, error) : std::nullopt;
  if (!from)
    return error;
  std::optional<ResolvedPath> to = newPath ? ResolveDosPath(newPath, error) : std::nullopt;
  if (!to)
    return error == DOSERR_FILE_NOT_FOUND ? DOSERR_PATH_NOT_FOUND : error;
  return ReplaceDosFile(*from, *to);
}

// _dos_mkdir (DOS 39h)
UINT _dos_mkdir(LPCSTR path)
{
  uint16_t error = DOSERR_PATH_NOT_FOUND;
  std::optional<ResolvedPath> resolved = path ? ResolveDosPath(path, error) : std::nullopt;
  if (!resolved)
    return error;
  struct stat parent {};
  if (::stat(resolved->host.parent_path().c_str(), &parent) != 0 || !S_ISDIR(parent.st_mode))
    return DOSERR_PATH_NOT_FOUND;
  if (!DirectoryWritable(resolved->host.parent_path()))
    return DOSERR_ACCESS_DENIED;
  if (::mkdir(resolved->host.c_str(), 0777) != 0)
    return errno == EEXIST ? DOSERR_ACCESS_DENIED : DosErrorFromErrno(errno, resolved->host);
  NoteFileChanged();
  return 0;
}

// _dos_getfileattr (DOS 43h, get)
UINT _dos_getfileattr(LPCSTR path, UINT* attributes)
{
  uint16_t error = DOSERR_FILE_NOT_FOUND;
  std::optional<ResolvedPath> resolved = path ? ResolveDosPath(path, error) : std::nullopt;
  if (!resolved)
    return error;
  struct stat st {};
  if (::stat(resolved->host.c_str(), &st) != 0)
    return DosErrorFromErrno(errno, resolved->host);
  if (attributes)
    *attributes = DosAttributes(resolved->host, st);
  return 0;
}

// _dos_setfileattr (DOS 43h, set)
UINT _dos_setfileattr(LPCSTR path, UINT attributes)
{
  uint16_t error = DOSERR_FILE_NOT_FOUND;
  std::optional<ResolvedPath> resolved = path ? ResolveDosPath(path, error) : std::nullopt;
  if (!resolved)
    return error;
  if (attributes > 0xFF)
    return DOSERR_ACCESS_DENIED;
  return SetDosAttributes(resolved->host, static_cast<uint8_t>(attributes));
}

// _dos_findfirst (DOS 4Eh): plain files (read-only and archived ones included) always; hidden, system and
// directory entries only when the mask names them.
UINT _dos_findfirst(LPCSTR pattern, UINT attributes, find_t* found)
{
  if (!pattern || !found)
    return DOSERR_FILE_NOT_FOUND;
  std::string_view text = pattern;
  size_t split = text.find_last_of("\\/:");
  std::string_view directory = split == std::string_view::npos ? std::string_view{} : text.substr(0, split + 1);
  std::string_view namePattern = split == std::string_view::npos ? text : text.substr(split + 1);
  if (namePattern.empty() || !IsLegalDosName(namePattern, true))
    return DOSERR_FILE_NOT_FOUND;
  if (attributes == _A_VOLID)   // the drives of the platform have no volume label
    return DOSERR_NO_MORE_FILES;

  uint16_t error = DOSERR_PATH_NOT_FOUND;
  std::optional<QualifiedPath> qualified = QualifyDosPath(directory.empty() ? std::string_view(".") : directory, error);
  std::optional<ResolvedPath> resolved = qualified ? MapToHost(*qualified, error) : std::nullopt;
  if (!resolved)
    return error;
  struct stat dirStat {};
  if (::stat(resolved->host.c_str(), &dirStat) != 0 || !S_ISDIR(dirStat.st_mode))
    return DOSERR_PATH_NOT_FOUND;

  FcbName wanted = ToFcb(DosUpper(namePattern));
  auto admitted = [&](BYTE attrib) { return ((attrib & (_A_HIDDEN | _A_SYSTEM | _A_SUBDIR)) & ~attributes) == 0; };
  std::vector<FoundEntry> entries;
  if (!qualified->names.empty() && (attributes & _A_SUBDIR)) {
    for (const char* dots : {".", ".."}) {
      if (Matches(wanted, ToFcb(dots)))
        entries.push_back(EntryFor(dots, resolved->host, dirStat));
    }
  }
  std::vector<FoundEntry> named;
  Session* session = CurrentSession();
  Drive* drive = session ? session->drive(resolved->drive) : nullptr;
  std::error_code ec;
  for (fs::directory_iterator it(resolved->host, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = DosUpper(it->path().filename().string());
    if (!IsShortName(name) || !Matches(wanted, ToFcb(name)))
      continue;
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0)
      continue;
    if (S_ISLNK(st.st_mode)) {   // a link is listed only when it stays on the drive
      fs::path real = fs::canonical(it->path(), ec);
      if (ec || !drive || !IsInsideDrive(*drive, real) || ::stat(real.c_str(), &st) != 0) {
        ec.clear();
        continue;
      }
    }
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
      continue;
    FoundEntry entry = EntryFor(name, it->path(), st);
    if (admitted(entry.attrib))
      named.push_back(std::move(entry));
  }
  std::sort(named.begin(), named.end(), [](const FoundEntry& a, const FoundEntry& b) { return a.name < b.name; });
  entries.insert(entries.end(), std::make_move_iterator(named.begin()), std::make_move_iterator(named.end()));
  if (entries.empty())
    return DOSERR_NO_MORE_FILES;

  Fill(*found, entries.front());
  Searches& searches = AllSearches();
  std::lock_guard lock(searches.mutex);
  uint32_t id = searches.nextId++;
  if (searches.nextId == 0)
    searches.nextId = 1;
  if (searches.pending.size() >= kMaxSearches)
    searches.pending.erase(searches.pending.begin());
  searches.pending[id] = std::deque<FoundEntry>(std::make_move_iterator(entries.begin() + 1),
                                                std::make_move_iterator(entries.end()));
  StoreSearchId(*found, id);
  return 0;
}

// _dos_findnext (DOS 4Fh)
UINT _dos_findnext(find_t* found)
{
  uint32_t id = 0;
  if (!found || !ReadSearchId(*found, id))
    return DOSERR_NO_MORE_FILES;
  Searches& searches = AllSearches();
  std::lock_guard lock(searches.mutex);
  auto it = searches.pending.find(id);
  if (it == searches.pending.end())
    return DOSERR_NO_MORE_FILES;
  if (it->second.empty()) {
    searches.pending.erase(it);
    return DOSERR_NO_MORE_FILES;
  }
  Fill(*found, it->second.front());
  it->second.pop_front();
  return 0;
}

// _dos_getdate and _dos_gettime (DOS 2Ah, 2Ch): the host's local time, as DOS keeps the machine's clock; a
// year outside DOS's range is held at its ends.
namespace {
std::tm LocalNow()
{
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (!localtime_r(&now, &local))
    local = std::tm{};
  return local;
}
}  // namespace

void _dos_getdate(dosdate_t* date)
{
  if (!date)
    return;
  const std::tm now = LocalNow();
  date->year = static_cast<WORD>(std::clamp(now.tm_year + 1900, 1980, 2099));
  date->month = static_cast<BYTE>(std::clamp(now.tm_mon + 1, 1, 12));
  date->day = static_cast<BYTE>(std::clamp(now.tm_mday, 1, 31));
  date->dayofweek = static_cast<BYTE>(std::clamp(now.tm_wday, 0, 6));
}

void _dos_gettime(dostime_t* time)
{
  if (!time)
    return;
  const std::tm now = LocalNow();
  time->hour = static_cast<BYTE>(std::clamp(now.tm_hour, 0, 23));
  time->minute = static_cast<BYTE>(std::clamp(now.tm_min, 0, 59));
  time->second = static_cast<BYTE>(std::clamp(now.tm_sec, 0, 59));
  time->hsecond = 0;
}

}  // extern "C"
