// Owners of what the library's routines hold for the length of a scope: an open DOS file handle, a memory
// block of INEWSTR (a global block, locked for its whole life) and the quiet critical-error mode. Each is
// let go on every way out of the scope, the out-of-memory exception included.
#pragma once

#include <cstdint>
#include <utility>

#include <windows.h>

#include "nvxmoded.h"

// An open file handle of OpenFile or _lopen, closed with _lclose when the scope ends. HFILE_ERROR stands for
// no file.
class DosFile {
public:
  explicit DosFile(HFILE file) : m_file(file) {}
  ~DosFile() { close(); }
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;

  bool ok() const { return m_file != HFILE_ERROR; }
  HFILE get() const { return m_file; }
  // Closes the file now; false when _lclose failed. Without a file there is nothing to close: true.
  bool close()
  {
    if (m_file == HFILE_ERROR) return true;
    const bool closed = _lclose(m_file) != HFILE_ERROR;
    m_file = HFILE_ERROR;
    return closed;
  }

private:
  HFILE m_file;
};

// A block of INEWSTR, given back with DELSTR (GlobalUnlock and GlobalFree) when the scope ends. Made with a
// size it allocates at once, and like INEWSTR shows 1002 and raises the out-of-memory exception when it
// cannot; made empty it holds no block (null) until one is moved into it.
class GlobalBlock {
public:
  GlobalBlock() = default;
  explicit GlobalBlock(int32_t bytes) : m_data(INEWSTR(bytes)) {}
  ~GlobalBlock() { DELSTR(m_data); }
  GlobalBlock(const GlobalBlock&) = delete;
  GlobalBlock& operator=(const GlobalBlock&) = delete;
  GlobalBlock(GlobalBlock&& other) noexcept : m_data(std::exchange(other.m_data, nullptr)) {}
  GlobalBlock& operator=(GlobalBlock&& other) noexcept
  {
    if (this != &other) {
      DELSTR(m_data);
      m_data = std::exchange(other.m_data, nullptr);
    }
    return *this;
  }

  char* data() const { return m_data; }

private:
  char* m_data = nullptr;
};

// Suppresses critical-error prompts (SetErrorMode(SEM_FAILCRITICALERRORS)) while a routine probes or writes
// files; the previous mode comes back when the scope ends.
class ErrorModeScope {
public:
  ErrorModeScope() : m_previous(SetErrorMode(SEM_FAILCRITICALERRORS)) {}
  ~ErrorModeScope() { SetErrorMode(m_previous); }
  ErrorModeScope(const ErrorModeScope&) = delete;
  ErrorModeScope& operator=(const ErrorModeScope&) = delete;

private:
  UINT m_previous;
};
