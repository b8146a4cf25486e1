// Memory blocks: zero-filled global memory, locked for its whole life and handled by its address.

#include <cstring>

#include <afx.h>

#include "nvxmoded.h"
#include "services/msgnum.h"

// INEWSTR (NVXMODED)
// Never returns null: lack of memory shows 1002 and raises the framework's out-of-memory exception.
char* INEWSTR(int32_t bytes)
{
  HGLOBAL handle = bytes >= 0 ? GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<DWORD>(bytes)) : nullptr;
  void* block = handle ? GlobalLock(handle) : nullptr;
  if (!block) {
    if (handle) GlobalFree(handle);
    RESMESSAGEBOX(nvx::MSG_NO_MEMORY, "", nullptr, MB_ICONHAND);
    AfxThrowMemoryException();
  }
  return static_cast<char*>(block);
}

// NEWSTR (NVXMODED)
char* NEWSTR(const char* text)
{
  if (!text) text = "";
  const size_t length = strlen(text);
  char* block = INEWSTR(static_cast<int32_t>(length + 1));
  memcpy(block, text, length + 1);
  return block;
}

// DELSTR (NVXMODED)
// Returns null in every case, so that a caller clears its own pointer with the result.
char* DELSTR(void* block)
{
  if (block) {
    const HGLOBAL handle = GlobalHandle(block);
    if (handle) {
      GlobalUnlock(handle);
      GlobalFree(handle);
    }
  }
  return nullptr;
}
