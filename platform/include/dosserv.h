// DOS services (INT 21h) of the platform, on the current session's drives.
//
// Every service returns 0 on success or a DOS error code: 2 file not found, 3 path not found, 5 access
// denied, 15 invalid drive, 17 not same device, 18 no more files. The same codes fill OFSTRUCT.nErrCode.
#pragma once

#include "win16/types.h"

extern "C" {

inline constexpr UINT DOSERR_FILE_NOT_FOUND = 2;
inline constexpr UINT DOSERR_PATH_NOT_FOUND = 3;
inline constexpr UINT DOSERR_ACCESS_DENIED = 5;
inline constexpr UINT DOSERR_TOO_MANY_OPEN_FILES = 4;
inline constexpr UINT DOSERR_INVALID_HANDLE = 6;
inline constexpr UINT DOSERR_INSUFFICIENT_MEMORY = 8;   // also: a caller's buffer is too small
inline constexpr UINT DOSERR_INVALID_DRIVE = 15;
inline constexpr UINT DOSERR_NOT_SAME_DEVICE = 17;
inline constexpr UINT DOSERR_NO_MORE_FILES = 18;
inline constexpr UINT DOSERR_SHARING_VIOLATION = 32;
inline constexpr UINT DOSERR_HANDLE_DISK_FULL = 39;

// Attributes of directory entries and of the find-first mask.
inline constexpr BYTE _A_NORMAL = 0x00;
inline constexpr BYTE _A_RDONLY = 0x01;
inline constexpr BYTE _A_HIDDEN = 0x02;
inline constexpr BYTE _A_SYSTEM = 0x04;
inline constexpr BYTE _A_VOLID = 0x08;
inline constexpr BYTE _A_SUBDIR = 0x10;
inline constexpr BYTE _A_ARCH = 0x20;

struct find_t {
  char reserved[21];
  BYTE attrib;
  WORD wr_time;
  WORD wr_date;
  DWORD size;
  char name[13];   // 8.3 name, upper case
};

struct dosdate_t {
  BYTE day;        // 1 to 31
  BYTE month;      // 1 to 12
  WORD year;       // 1980 to 2099
  BYTE dayofweek;  // 0 Sunday to 6 Saturday
};

struct dostime_t {
  BYTE hour;       // 0 to 23
  BYTE minute;
  BYTE second;
  BYTE hsecond;    // hundredths
};

struct diskfree_t {
  WORD total_clusters;
  WORD avail_clusters;
  WORD sectors_per_cluster;
  WORD bytes_per_sector;
};

UINT _dos_delete(LPCSTR path);                          // 41h
UINT _dos_rename(LPCSTR oldPath, LPCSTR newPath);
// Renames a file over an existing one in a single step, so the new name is never missing: the target must
// be a plain file, not read-only and not open anywhere (else 5). Without a target it is _dos_rename.
UINT _dos_replace(LPCSTR oldPath, LPCSTR newPath);       // 56h
// 39h: makes a directory; 5 when its parent is read-only or the name is taken, 3 when the parent is missing.
UINT _dos_mkdir(LPCSTR path);
UINT _dos_setdrive(UINT drive, UINT* driveCount);      // 0Eh; drive 1 = A:
UINT _dos_getdrive(UINT* drive);                        // 19h; drive 1 = A:
UINT _dos_chdir(LPCSTR path);                           // 3Bh; also changes the drive's current directory
// 47h: the current directory of a drive (0 = current, 1 = A:) in full form "C:\DIR", bounded by size.
UINT _dos_getdcwd(UINT drive, LPSTR buffer, int size);
UINT _dos_findfirst(LPCSTR pattern, UINT attributes, find_t* found);   // 4Eh
UINT _dos_findnext(find_t* found);                                     // 4Fh
UINT _dos_getdiskfree(UINT drive, diskfree_t* space);                  // 36h; drive 0 = current
// 43h: attributes of a file or directory. Read-only is the host file's write permission; hidden, system and
// archive are kept beside the host file. Setting _A_SUBDIR or _A_VOLID is refused with 5.
UINT _dos_getfileattr(LPCSTR path, UINT* attributes);
// 2Ah and 2Ch: the date and time of day of the machine's clock (the host's local time).
void _dos_getdate(dosdate_t* date);
void _dos_gettime(dostime_t* time);
UINT _dos_setfileattr(LPCSTR path, UINT attributes);

}  // extern "C"
