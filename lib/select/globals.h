// Library globals of the selection run: one copy in the whole system, shared by every program that loads
// the library (the program, the Control Panel applet, SETUP).
#pragma once

#include <cstdint>

class AVIDSELWINDOW;

// The Windows paths that every part of a selection run uses. Made by the first AVIDSELWINDOW that finds
// them missing, freed (DELSTR) by its destructor; none (null) in between.
struct WindowsPathSet {
  char* systemDir = nullptr;    // the Windows system directory (at most 255 characters)
  char* windowsDir = nullptr;   // the Windows directory (at most 255 characters)
  char* systemIni = nullptr;    // windowsDir + "\\system.ini"
  char* progmanIni = nullptr;   // windowsDir + "\\progman.ini"
  char* winIni = nullptr;       // windowsDir + "\\win.ini"
};

extern WindowsPathSet WindowsPaths;

// The window opened by DLLVIDSEL and not yet ended; none (null) at load. DLLVIDSEL records it, the
// window's destroy callback (CLEARCURRENTWINDOW) forgets it.
extern AVIDSELWINDOW* g_currentWindow;

// 1 from the successful creation of a video-select window until its run ends or it is destroyed.
extern int16_t g_windowAlive;

// Makes the WindowsPaths when they are missing (a video-select window's construction does, and code that runs
// the selection's steps without a window, the project's tools); frees them (DELSTR) again, as the window's
// destruction does.
void MakeWindowsPaths();
void FreeWindowsPaths();
