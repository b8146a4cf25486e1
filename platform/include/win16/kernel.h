// The KERNEL subset: files, private profiles, global memory, resources, modules and tasks, time, version.
//
// Every function works on the current session (see plat/session.h): DOS paths are resolved through its drive
// map, the Windows and system directories and the version come from its settings.
#pragma once

#include <cstdarg>

#include "win16/types.h"

extern "C" {

// ---- Files ------------------------------------------------------------------------------------------------

struct OFSTRUCT {
  BYTE cBytes;        // length of the structure
  BYTE fFixedDisk;    // non-zero when the file is on a fixed disk
  UINT nErrCode;      // DOS error code when the open failed
  BYTE reserved[4];
  char szPathName[128];  // fully qualified DOS path of the file
};
using LPOFSTRUCT = OFSTRUCT*;

inline constexpr UINT OF_READ = 0x0000;
inline constexpr UINT OF_WRITE = 0x0001;
inline constexpr UINT OF_READWRITE = 0x0002;
inline constexpr UINT OF_SHARE_COMPAT = 0x0000;
inline constexpr UINT OF_SHARE_EXCLUSIVE = 0x0010;
inline constexpr UINT OF_SHARE_DENY_WRITE = 0x0020;
inline constexpr UINT OF_SHARE_DENY_READ = 0x0030;
inline constexpr UINT OF_SHARE_DENY_NONE = 0x0040;
inline constexpr UINT OF_PARSE = 0x0100;
inline constexpr UINT OF_DELETE = 0x0200;
inline constexpr UINT OF_VERIFY = 0x0400;
inline constexpr UINT OF_CANCEL = 0x0800;
inline constexpr UINT OF_CREATE = 0x1000;
inline constexpr UINT OF_PROMPT = 0x2000;
inline constexpr UINT OF_EXIST = 0x4000;
inline constexpr UINT OF_REOPEN = 0x8000;

// Modes of _lopen, combined with the OF_SHARE_ flags.
inline constexpr int READ = 0;
inline constexpr int WRITE = 1;
inline constexpr int READ_WRITE = 2;

// Origins of _llseek.
inline constexpr int SEEK_SET_ = 0;
inline constexpr int SEEK_CUR_ = 1;
inline constexpr int SEEK_END_ = 2;

// OpenFile: a name without drive or directory is searched in the current directory, the Windows directory,
// the system directory, the program's directory and PATH (not for OF_CREATE or OF_PARSE). OF_EXIST opens and
// closes the file and returns the number its handle had; OF_DELETE returns 1; OF_PARSE returns 0 and only
// fills the structure. On failure nErrCode holds the DOS error (2, 3, 4, 5, 15, or 32 for a file another
// handle shares in a conflicting way). OF_CREATE always opens for reading and writing.
HFILE OpenFile(LPCSTR fileName, LPOFSTRUCT reOpenBuff, UINT style);
HFILE _lopen(LPCSTR pathName, int readWrite);
HFILE _lcreat(LPCSTR pathName, int attribute);
UINT _lread(HFILE file, void* buffer, UINT bytes);          // HFILE_ERROR (0xFFFF) on failure
UINT _lwrite(HFILE file, const void* buffer, UINT bytes);   // HFILE_ERROR (0xFFFF) on failure
LONG _llseek(HFILE file, LONG offset, int origin);          // -1 on failure
HFILE _lclose(HFILE file);                                  // 0, or HFILE_ERROR

// SetErrorMode: 1 (SEM_FAILCRITICALERRORS) suppresses the critical-error prompt. Returns the previous mode.
inline constexpr UINT SEM_FAILCRITICALERRORS = 0x0001;
UINT SetErrorMode(UINT mode);

// ---- Private profiles -------------------------------------------------------------------------------------

int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size,
                            LPCSTR fileName);
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR fileName);
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);
// The same on win.ini in the Windows directory.
int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size);
UINT GetProfileInt(LPCSTR section, LPCSTR key, int defaultValue);
BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value);

// ---- Global memory ----------------------------------------------------------------------------------------

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GMEM_SHARE = 0x2000;      // not freed when the allocating task ends
inline constexpr UINT GMEM_DDESHARE = 0x2000;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);
void* GlobalLock(HGLOBAL mem);
BOOL GlobalUnlock(HGLOBAL mem);
HGLOBAL GlobalFree(HGLOBAL mem);         // null on success, the handle on failure
HGLOBAL GlobalHandle(const void* address);
DWORD GlobalSize(HGLOBAL mem);

// ---- Resources --------------------------------------------------------------------------------------------

#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_FONTDIR MAKEINTRESOURCE(7)
#define RT_FONT MAKEINTRESOURCE(8)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)

HRSRC FindResource(HINSTANCE instance, LPCSTR name, LPCSTR type);
HGLOBAL LoadResource(HINSTANCE instance, HRSRC resource);
void* LockResource(HGLOBAL resource);
BOOL FreeResource(HGLOBAL resource);
DWORD SizeofResource(HINSTANCE instance, HRSRC resource);
int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax);

// ---- Modules and tasks ------------------------------------------------------------------------------------

HINSTANCE LoadLibrary(LPCSTR libFileName);   // < 32 (as a number) on failure
void FreeLibrary(HINSTANCE module);
FARPROC GetProcAddress(HINSTANCE module, LPCSTR procName);
HMODULE GetModuleHandle(LPCSTR moduleName);
int GetModuleFileName(HINSTANCE module, LPSTR fileName, int size);
UINT WinExec(LPCSTR cmdLine, UINT cmdShow);  // >= 32 on success, else the Windows 3.1 error value
void Yield();

// ---- System information and time --------------------------------------------------------------------------

DWORD GetVersion();   // low byte: major version, next byte: minor version (3.10 is 0x0A03)
UINT GetWindowsDirectory(LPSTR buffer, UINT size);
UINT GetSystemDirectory(LPSTR buffer, UINT size);
DWORD GetCurrentTime();   // milliseconds of the session clock
DWORD GetTickCount();

// ---- Strings (KERNEL and USER) ----------------------------------------------------------------------------

int lstrlen(LPCSTR string);
LPSTR lstrcpy(LPSTR destination, LPCSTR source);
LPSTR lstrcat(LPSTR destination, LPCSTR source);
int lstrcmp(LPCSTR a, LPCSTR b);
int lstrcmpi(LPCSTR a, LPCSTR b);
LPSTR AnsiUpper(LPSTR string);
LPSTR AnsiLower(LPSTR string);
// wsprintf (USER): %d %i %u %x %X %s %c with flags, width and precision; "l" sizes (%ld, %lu, %lx) take a
// LONG or DWORD (32 bits). Output at most 1024 bytes including the terminator; returns the length written.
int wsprintf(LPSTR buffer, LPCSTR format, ...);
int wvsprintf(LPSTR buffer, LPCSTR format, va_list args);

}  // extern "C"
