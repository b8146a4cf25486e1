// The library's front door: the busy lock shared by the utility and SETUP, and the library's own
// application object. One copy of each in the whole system, shared by every program that loads the library.
#pragma once

#include <cstdint>

#include <afxwin.h>

// The caller id that holds the busy lock (-1: none); DLLVIDSEL also sets it to the id of the caller that
// opens a window.
extern int16_t g_ownerId;
// How many times the owner id holds the busy lock.
extern int16_t g_lockCount;

inline constexpr int16_t kNoOwner = -1;

// Forgets the current window; registered as the destroy callback of every window DLLVIDSEL creates.
void CLEARCURRENTWINDOW();

// The library's application object: no application name, so its name is the library's module file name.
class ModeLibraryApp : public CWinApp {
public:
  ModeLibraryApp() = default;

  // The library's start: the busy lock free, no current window.
  BOOL InitInstance() override;
  // The library's end: a recorded window object that never got a window is deleted here, since nothing
  // else would.
  int ExitInstance() override;
  // The current window's PRETRANSLATEMSG first, then the standard pre-translation.
  BOOL PreTranslateMessage(MSG* pMsg) override;
};

// The library's application object (AfxGetApp() is the running program's, not this one). It is reached
// through this function only, so that it stays inside the library's own module even when a program that
// links the library directly refers to it.
ModeLibraryApp& LibraryApp();
