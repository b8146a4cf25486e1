// Paths: the Windows directories, joining a directory and a name, completing file and directory paths.

#include "services/paths.h"

#include <cstring>

#include <dosserv.h>

#include "nvxmoded.h"

namespace nvx {

bool JoinPath(char (&out)[kPathBufSize], const char* directory, const char* fileName, Separator separator)
{
  if (!directory) directory = "";
  if (!fileName) fileName = "";
  const size_t dirLength = strlen(directory);
  const bool addSlash = separator == Separator::Always
                        || (dirLength && directory[dirLength - 1] != '\\');
  const size_t nameLength = strlen(fileName);
  const size_t total = dirLength + (addSlash ? 1 : 0) + nameLength;
  if (total >= kPathBufSize) {
    out[0] = '\0';
    return false;
  }
  memmove(out, directory, dirLength);
  if (addSlash) out[dirLength] = '\\';
  memmove(out + dirLength + (addSlash ? 1 : 0), fileName, nameLength);
  out[total] = '\0';
  return true;
}

int16_t DriveNumber(char letter)
{
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return -1;
  return static_cast<int16_t>(letter - 64);
}

}  // namespace nvx

// MYGETWINDOWSDIRECTORY (NVXMODED)
int16_t MYGETWINDOWSDIRECTORY(char* destination, int16_t size)
{
  if (!destination || size <= 0) return 0;
  return static_cast<int16_t>(GetWindowsDirectory(destination, static_cast<UINT>(size)));
}

// MYGETSYSTEMDIRECTORY (NVXMODED)
int16_t MYGETSYSTEMDIRECTORY(char* destination, int16_t size)
{
  if (!destination || size <= 0) return 0;
  return static_cast<int16_t>(GetSystemDirectory(destination, static_cast<UINT>(size)));
}

// PATH2 (NVXMODED)
// The destination may be the directory's own buffer. A result over 255 characters is refused as every path
// the library joins is: cut, it would name another file, so the destination receives the empty text.
char* PATH2(char* destination, const char* directory, const char* fileName)
{
  if (!destination) return nullptr;
  char joined[nvx::kPathBufSize];
  nvx::JoinPath(joined, directory, fileName, nvx::Separator::WhenMissing);   // empty when too long
  memcpy(destination, joined, strlen(joined) + 1);
  return destination;
}

// BACKSLASHTERM (NVXMODED)
void BACKSLASHTERM(char* path)
{
  if (!path || !*path) return;
  const size_t length = strlen(path);
  if (path[length - 1] != '\\') {
    path[length] = '\\';
    path[length + 1] = '\0';
  }
}

// SKIPDRIVE (NVXMODED)
// Strips a drive letter, and the disk number in front of a file name of an INF file ("2:WIN.CNF").
char* SKIPDRIVE(const char* text)
{
  if (text && text[0] && text[1] == ':') return const_cast<char*>(text + 2);
  return const_cast<char*>(text);
}

// EXISTSINDIR (NVXMODED)
// The backslash is always inserted: a root directory "C:\" tests "C:\\NAME".
int16_t EXISTSINDIR(const char* directory, const char* fileName)
{
  char path[nvx::kPathBufSize];
  if (!nvx::JoinPath(path, directory, fileName, nvx::Separator::Always)) return 0;
  OFSTRUCT of{};
  return OpenFile(path, &of, OF_EXIST) != HFILE_ERROR ? 1 : 0;
}

// FILLOUTFILEPATH (NVXMODED)
// A name that is not found leaves the path unchanged.
int16_t FILLOUTFILEPATH(char* path)
{
  if (!path) return 0;
  OFSTRUCT of{};
  if (OpenFile(path, &of, OF_EXIST) == HFILE_ERROR) return 0;
  const size_t length = strnlen(of.szPathName, sizeof(of.szPathName) - 1);
  memcpy(path, of.szPathName, length);
  path[length] = '\0';
  return 1;
}

// FILLOUTDIRPATH (NVXMODED)
// The named directory stays current on its drive afterwards.
int16_t FILLOUTDIRPATH(char* path, int16_t noExpansion)
{
  if (!path) return 0;
  UINT drive = 0;
  const char* rest = path;
  if (path[0] && path[1] == ':') {
    const int16_t number = nvx::DriveNumber(path[0]);
    if (number < 0) return 0;
    drive = static_cast<UINT>(number);
    rest = path + 2;
  }
  if (!noExpansion && *rest != '\\') {
    char current[nvx::kPathBufSize];
    if (_dos_getdcwd(drive, current, nvx::kPathBufSize - 1) == 0) {
      char joined[nvx::kPathBufSize];
      if (!*rest)
        strcpy(joined, current);   // "D:" alone names the drive's current directory
      else if (!nvx::JoinPath(joined, current, rest, nvx::Separator::WhenMissing))
        return 0;
      memcpy(path, joined, strlen(joined) + 1);
    }
  }
  if (_dos_chdir(path) != 0) return 0;
  return _dos_getdcwd(drive, path, nvx::kPathBufSize - 1) == 0 ? 1 : 0;
}
