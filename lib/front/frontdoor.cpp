// The library's front door: the busy lock, opening, re-activating and closing the one video-select window,
// message pre-translation for the caller's loop, the version checks and the restart offer.
#include <new>

#include "front/front.h"
#include "nvxmoded.h"
#include "select/avidselwindow.h"
#include "select/globals.h"

int16_t g_ownerId = kNoOwner;
int16_t g_lockCount = 0;

namespace {

inline constexpr int16_t kMsgWindowsTooOld = 1029;
inline constexpr int16_t kMsgRestartWindows = 1037;

// Drops a recorded window that has no live window any more. An object whose constructor ended before it
// made its window is deleted here: the framework deletes only objects whose window it has destroyed.
void DropInvalidCurrentWindow()
{
  if (g_currentWindow == nullptr || g_currentWindow->VALIDVIDSEL() != 0) return;
  AVIDSELWINDOW* stale = g_currentWindow;
  g_currentWindow = nullptr;
  if (stale->m_hWnd == nullptr) delete stale;
}

}  // namespace

void CLEARCURRENTWINDOW() { g_currentWindow = nullptr; }

// LOCKVIDSELBUSY (NVXMODED)
int16_t LOCKVIDSELBUSY(int16_t id, int16_t take)
{
  if (take != 0) {
    if (g_ownerId == kNoOwner) g_ownerId = id;
    if (g_ownerId == id) ++g_lockCount;
  } else if (g_ownerId == id) {
    --g_lockCount;
  }
  if (g_lockCount <= 0) {
    g_lockCount = 0;
    g_ownerId = kNoOwner;
  }
  return g_lockCount > 0 && g_ownerId == id ? g_lockCount : 0;
}

// DLLVIDSEL (NVXMODED)
int16_t DLLVIDSEL(CWnd* ownerWindow, uint16_t resultMessage, uint16_t resultId, uint16_t busyId,
                  int16_t rateSelection, int16_t callerId, const char* commandLine)
{
  DropInvalidCurrentWindow();

  if (g_currentWindow != nullptr) {
    if (callerId != g_ownerId) return 0;
    // Starts the selection, or brings the open mode list dialog forward; the value is not read.
    ::PostMessage(g_currentWindow->m_hWnd, WM_COMMAND, IDM_SELECTMODE, static_cast<LPARAM>(rateSelection));
    return 0;
  }
  if (resultMessage == 0) return -1;   // re-activation only, and nothing to re-activate

  g_ownerId = callerId;
  // Only the object's own allocation is answered with -1; a lack of memory inside its construction
  // (the cached paths) reaches the caller as the out-of-memory exception, after message 1002.
  void* place = nullptr;
  try {
    place = AVIDSELWINDOW::operator new(sizeof(AVIDSELWINDOW));
  } catch (CMemoryException* e) {
    e->Delete();
    return -1;
  }
  AVIDSELWINDOW* window = nullptr;
  try {
    window = ::new (place) AVIDSELWINDOW(ownerWindow, resultMessage, resultId, busyId, rateSelection, callerId,
                                         commandLine);
  } catch (...) {
    AVIDSELWINDOW::operator delete(place);
    throw;
  }
  g_currentWindow = window;
  window->SETDESTROYCALLBACK(&CLEARCURRENTWINDOW);
  return 0;
}

// CLOSEVIDSEL (NVXMODED)
void CLOSEVIDSEL(int16_t callerId)
{
  if (g_currentWindow == nullptr || callerId != g_ownerId) return;
  if (g_currentWindow->m_hWnd != nullptr) ::PostMessage(g_currentWindow->m_hWnd, WM_CLOSE, 0, 0);
}

// PRETRANSLATE (NVXMODED)
int16_t PRETRANSLATE(MSG* msg)
{
  if (g_currentWindow == nullptr) return 0;
  return g_currentWindow->PRETRANSLATEMSG(msg) != 0 ? 1 : 0;
}

// GETDLLVERSION (NVXMODED)
int32_t GETDLLVERSION(int32_t version) { return version == kLibraryVersion ? 0 : kLibraryVersion; }

// CHECKWINVERSION (NVXMODED)
int32_t CHECKWINVERSION(int32_t required)
{
  const auto low = static_cast<uint16_t>(::GetVersion() & 0xFFFF);
  const auto major = static_cast<uint8_t>(low & 0xFF);
  const auto minor = static_cast<uint8_t>(low >> 8);
  // Only the tens of the minor version count: 3.10 and 3.11 are both 0x310.
  const int32_t version = major * 256 + static_cast<uint8_t>(minor / 10) * 16;
  if (version >= required) return version;
  RESMESSAGEBOX(kMsgWindowsTooOld, "", nullptr, MB_ICONHAND);
  return 0;
}

// OFFERRESTARTWINDOWS (NVXMODED)
int16_t OFFERRESTARTWINDOWS(CWnd*)
{
  while (true) {
    const int16_t answer = RESMESSAGEBOX(kMsgRestartWindows, "", nullptr, MB_YESNO);
    if (answer != IDYES) return answer;
    // Returns only when an application refused to end (0), or where the session's owner lets it return.
    const BOOL ok = ::ExitWindows(EW_RESTARTWINDOWS, 0);
    if (ok != 0) return static_cast<int16_t>(ok);
  }
}
