// System information and time of the KERNEL: version, the Windows directories, the session clock.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include "kernel/session.h"
#include "win16/kernel.h"

namespace {

// Copies a directory name into a caller's buffer. Returns the length of the name; when the buffer is too
// small nothing but an empty string is stored and the length needed (with the terminator) is returned.
UINT CopyDirectory(const std::string& directory, LPSTR buffer, UINT size)
{
  if (buffer && size > 0)
    buffer[0] = '\0';
  if (directory.size() >= size || !buffer)
    return static_cast<UINT>(std::min<size_t>(directory.size() + 1, 0xFFFF));
  std::memcpy(buffer, directory.data(), directory.size());
  buffer[directory.size()] = '\0';
  return static_cast<UINT>(directory.size());
}

std::string SessionDirectory(bool system)
{
  plat::Session* session = plat::CurrentSession();
  if (!session)
    return {};
  return system ? session->settings().systemDir : session->settings().windowsDir;
}

}  // namespace

extern "C" {

// GetVersion (KERNEL): Windows version in the low word (major in the low byte), DOS version in the high
// word (major in the high byte): DOS 5.0 is reported.
DWORD GetVersion()
{
  plat::Session* session = plat::CurrentSession();
  WORD windows = session ? session->settings().version : WORD{0x0A03};
  return static_cast<DWORD>(windows) | (DWORD{0x0500} << 16);
}

// GetWindowsDirectory (KERNEL)
UINT GetWindowsDirectory(LPSTR buffer, UINT size) { return CopyDirectory(SessionDirectory(false), buffer, size); }

// GetSystemDirectory (KERNEL)
UINT GetSystemDirectory(LPSTR buffer, UINT size) { return CopyDirectory(SessionDirectory(true), buffer, size); }

// GetCurrentTime (USER) and GetTickCount (USER): milliseconds of the session clock.
DWORD GetCurrentTime() { return plat::SessionMilliseconds(); }
DWORD GetTickCount() { return plat::SessionMilliseconds(); }

}  // extern "C"
