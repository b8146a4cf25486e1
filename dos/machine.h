// The machine the DOS programs run on: what nvxtest needs of the video BIOS (INT 10h) and of DOS (INT 21h),
// and the further DOS services NVXSAFE needs.
//
// Each program's logic (nvxtest.h, nvxsafe.h) is written once over this interface. Two machines implement it: the real PC,
// by inline assembly in real mode (real/main.cpp), and an emulated PC on the host for the unit tests
// (host/emu_machine.h). Everything here must also compile freestanding for 16-bit real mode: no library
// headers beyond <stdint.h>, no constructors with side effects, no exceptions.
#pragma once

#include <stdint.h>

namespace nvx::dos {

// The general registers of one INT 10h call. A call passes all four in and takes all four back, so a
// register the program does not set carries what the previous call left in it.
struct Regs {
  uint16_t ax = 0;
  uint16_t bx = 0;
  uint16_t cx = 0;
  uint16_t dx = 0;

  constexpr uint8_t ah() const { return static_cast<uint8_t>(ax >> 8); }
  constexpr uint8_t al() const { return static_cast<uint8_t>(ax); }
  constexpr uint8_t bh() const { return static_cast<uint8_t>(bx >> 8); }
  constexpr uint8_t bl() const { return static_cast<uint8_t>(bx); }
  constexpr uint8_t ch() const { return static_cast<uint8_t>(cx >> 8); }
  constexpr uint8_t cl() const { return static_cast<uint8_t>(cx); }
  constexpr uint8_t dh() const { return static_cast<uint8_t>(dx >> 8); }
  constexpr uint8_t dl() const { return static_cast<uint8_t>(dx); }

  constexpr void setAh(uint8_t v) { ax = static_cast<uint16_t>((ax & 0x00FFu) | (unsigned{v} << 8u)); }
  constexpr void setAl(uint8_t v) { ax = static_cast<uint16_t>((ax & 0xFF00u) | v); }
  constexpr void setBh(uint8_t v) { bx = static_cast<uint16_t>((bx & 0x00FFu) | (unsigned{v} << 8u)); }
  constexpr void setBl(uint8_t v) { bx = static_cast<uint16_t>((bx & 0xFF00u) | v); }
  constexpr void setDh(uint8_t v) { dx = static_cast<uint16_t>((dx & 0x00FFu) | (unsigned{v} << 8u)); }
  constexpr void setDl(uint8_t v) { dx = static_cast<uint16_t>((dx & 0xFF00u) | v); }
};

// INT 21h function 2Ah: the date.
struct DosDate {
  uint16_t year = 1980;   // CX
  uint8_t month = 1;      // DH, 1 to 12
  uint8_t day = 1;        // DL, 1 to 31
};

// INT 21h function 2Ch: the time of day.
struct DosTime {
  uint8_t hour = 0;        // CH
  uint8_t minute = 0;      // CL
  uint8_t second = 0;      // DH
  uint8_t hundredths = 0;  // DL
};

// INT 21h function 36h: the free space of a drive.
struct DosDiskSpace {
  uint16_t sectorsPerCluster = 0;   // AX
  uint16_t freeClusters = 0;        // BX
  uint16_t bytesPerSector = 0;      // CX
  uint16_t totalClusters = 0;       // DX
};

// DOS error codes (AX after a call that set the carry flag).
inline constexpr uint16_t DOSERR_FILE_NOT_FOUND = 2;
inline constexpr uint16_t DOSERR_PATH_NOT_FOUND = 3;
inline constexpr uint16_t DOSERR_ACCESS_DENIED = 5;

// File attributes (INT 21h function 43h).
inline constexpr uint8_t ATTR_READ_ONLY = 0x01;
inline constexpr uint8_t ATTR_DIRECTORY = 0x10;
inline constexpr uint8_t ATTR_ARCHIVE = 0x20;

// What nvxtest asks of its machine. File handles are DOS handles (0 and above); -1 is an error.
template <class M>
concept Machine = requires(M m, Regs& regs, const char* path, char* buffer, const char* data, uint16_t count,
                           int16_t handle, uint8_t code, DosDate& date, DosTime& time) {
  m.int10(regs);                           // video BIOS, registers in and out
  static_cast<int16_t>(m.dosOpen(path));   // 3D00h: open for reading
  static_cast<int16_t>(m.dosCreate(path)); // 3Ch: create or truncate, normal attribute
  static_cast<int16_t>(m.dosRead(handle, buffer, count));   // 3Fh: bytes read, 0 at the end, -1 error
  static_cast<int16_t>(m.dosWrite(handle, data, count));    // 40h: bytes written, -1 error
  m.dosClose(handle);                      // 3Eh
  m.dosDelete(path);                       // 41h: 0, or the DOS error code
  static_cast<bool>(m.dosKeyWaiting());    // 0Bh
  static_cast<uint8_t>(m.dosReadKey());    // 08h: read a key without echo
  m.dosGetDate(date);                      // 2Ah
  m.dosGetTime(time);                      // 2Ch
  m.dosExit(code);                         // 4Ch: end with the return code in AL
};

// What NVXSAFE asks of its machine besides: the results of file removal, renaming, attributes, free space,
// and the program's own path.
template <class M>
concept SafeMachine = Machine<M> && requires(M m, const char* path, char* buffer, uint16_t count, uint8_t drive,
                                             DosDiskSpace& space) {
  static_cast<uint16_t>(m.dosDelete(path));          // 41h: 0, or the DOS error code
  static_cast<uint16_t>(m.dosRename(path, path));    // 56h: 0, or the DOS error code
  static_cast<int16_t>(m.dosAttributes(path));       // 4300h: the attributes, -1 when there is no such entry
  static_cast<bool>(m.dosDiskSpace(drive, space));   // 36h: drive 0 the current one, 1 A:, 3 C:; false: none
  // The program's own full path, which DOS puts after the environment strings; its length, 0 when unknown.
  static_cast<uint16_t>(m.dosProgramPath(buffer, count));
};

}  // namespace nvx::dos
