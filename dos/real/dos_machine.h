// The real PC under the DOS programs: the machine interface over the video BIOS (INT 10h) and DOS (INT 21h),
// the few library functions gcc may call, and the entry at offset 100h, which calls program_entry().
//
// Built with g++ -m16 as a flat image loaded at offset 100h (COM layout, see com.ld): the code runs in real
// mode with 32-bit operand prefixes, and code, data and stack share one 64 KB segment (CS = DS = ES = SS),
// so a near pointer's offset is its address in the segment. Nothing here has a constructor with side
// effects or needs a runtime library. Each program's source includes this header once.
#pragma once

#include <stdint.h>

#include "machine.h"

namespace {

using nvx::dos::DosDate;
using nvx::dos::DosDiskSpace;
using nvx::dos::DosTime;
using nvx::dos::Regs;

// DS:DX for a near pointer: its offset in the program's segment.
inline uint16_t nearOffset(const void* p) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p));
}

// One byte of another segment, through FS, which the compiled code never uses.
inline uint8_t farByte(uint16_t segment, uint32_t offset) {
  uint8_t value;
  asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0" : "=q"(value) : "r"(segment), "r"(offset) : "memory");
  return value;
}

class DosMachine {
 public:
  // Some BIOSes change BP, SI, DI or ES on INT 10h; all are kept or declared changed.
  void int10(Regs& regs) {
    asm volatile(
        "pushw %%es\n\t"
        "push %%ebp\n\t"
        "int $0x10\n\t"
        "pop %%ebp\n\t"
        "popw %%es"
        : "+a"(regs.ax), "+b"(regs.bx), "+c"(regs.cx), "+d"(regs.dx)
        :
        : "si", "di", "cc", "memory");
  }

  int16_t dosOpen(const char* path) {
    uint16_t ax = 0x3D00;   // read access, compatibility sharing
    bool failed;
    asm volatile("int $0x21" : "+a"(ax), "=@ccc"(failed) : "d"(nearOffset(path)) : "memory");
    return failed ? -1 : static_cast<int16_t>(ax);
  }

  int16_t dosCreate(const char* path) {
    uint16_t ax = 0x3C00;
    bool failed;
    asm volatile("int $0x21" : "+a"(ax), "=@ccc"(failed) : "c"(uint16_t{0}), "d"(nearOffset(path)) : "memory");
    return failed ? -1 : static_cast<int16_t>(ax);
  }

  int16_t dosRead(int16_t handle, char* buffer, uint16_t count) {
    uint16_t ax = 0x3F00;
    bool failed;
    asm volatile("int $0x21"
                 : "+a"(ax), "=@ccc"(failed)
                 : "b"(handle), "c"(count), "d"(nearOffset(buffer))
                 : "memory");
    return failed ? -1 : static_cast<int16_t>(ax);
  }

  int16_t dosWrite(int16_t handle, const char* data, uint16_t count) {
    uint16_t ax = 0x4000;
    bool failed;
    asm volatile("int $0x21"
                 : "+a"(ax), "=@ccc"(failed)
                 : "b"(handle), "c"(count), "d"(nearOffset(data))
                 : "memory");
    return failed ? -1 : static_cast<int16_t>(ax);
  }

  void dosClose(int16_t handle) {
    uint16_t ax = 0x3E00;
    asm volatile("int $0x21" : "+a"(ax) : "b"(handle) : "cc");
  }

  uint16_t dosDelete(const char* path) {
    uint16_t ax = 0x4100;
    bool failed;
    asm volatile("int $0x21" : "+a"(ax), "=@ccc"(failed) : "d"(nearOffset(path)) : "memory");
    return failed ? ax : uint16_t{0};
  }

  uint16_t dosRename(const char* from, const char* to) {
    uint16_t ax = 0x5600;   // DS:DX the old name, ES:DI the new one (ES = DS)
    bool failed;
    asm volatile("int $0x21"
                 : "+a"(ax), "=@ccc"(failed)
                 : "d"(nearOffset(from)), "D"(uint32_t{nearOffset(to)})
                 : "memory");
    return failed ? ax : uint16_t{0};
  }

  int16_t dosAttributes(const char* path) {
    uint16_t ax = 0x4300;
    uint16_t cx = 0;
    bool failed;
    asm volatile("int $0x21" : "+a"(ax), "+c"(cx), "=@ccc"(failed) : "d"(nearOffset(path)) : "memory");
    return failed ? int16_t{-1} : static_cast<int16_t>(cx & 0xFF);
  }

  bool dosDiskSpace(uint8_t drive, DosDiskSpace& space) {
    uint16_t ax = 0x3600;
    uint16_t bx;
    uint16_t cx;
    uint16_t dx = drive;
    asm volatile("int $0x21" : "+a"(ax), "=b"(bx), "=c"(cx), "+d"(dx) : : "cc");
    if (ax == 0xFFFF) return false;   // no such drive
    space.sectorsPerCluster = ax;
    space.freeClusters = bx;
    space.bytesPerSector = cx;
    space.totalClusters = dx;
    return true;
  }

  // The environment's segment is at 2Ch of the program segment prefix (DS). Its strings end with an empty
  // one (a lone 0 when there are none); then comes a count of further strings (1) and the program's full
  // path.
  uint16_t dosProgramPath(char* out, uint16_t size) {
    uint16_t environment;
    asm volatile("movw 0x2c, %0" : "=r"(environment));
    uint16_t end = 0;   // the 0 that ends the strings
    if (farByte(environment, 0) != 0) {
      // Environments hold at most 32 KB; a block without its end is not read further.
      while (end < 0x8000 && (farByte(environment, end) != 0 || farByte(environment, end + 1u) != 0)) ++end;
      ++end;
    }
    if (end >= 0x8000 || farByte(environment, end + 1u) == 0) return 0;
    uint16_t at = static_cast<uint16_t>(end + 3u);
    uint16_t n = 0;
    for (char c; n + 1u < size && (c = static_cast<char>(farByte(environment, at + n))) != '\0'; ++n) out[n] = c;
    out[n] = '\0';
    return n;
  }

  bool dosKeyWaiting() {
    uint16_t ax = 0x0B00;
    asm volatile("int $0x21" : "+a"(ax) : : "cc");
    return static_cast<uint8_t>(ax) != 0;
  }

  uint8_t dosReadKey() {
    uint16_t ax = 0x0800;
    asm volatile("int $0x21" : "+a"(ax) : : "cc");
    return static_cast<uint8_t>(ax);
  }

  void dosGetDate(DosDate& date) {
    uint16_t ax = 0x2A00;
    uint16_t cx;
    uint16_t dx;
    asm volatile("int $0x21" : "+a"(ax), "=c"(cx), "=d"(dx) : : "cc");
    date.year = cx;
    date.month = static_cast<uint8_t>(dx >> 8);
    date.day = static_cast<uint8_t>(dx);
  }

  void dosGetTime(DosTime& time) {
    uint16_t ax = 0x2C00;
    uint16_t cx;
    uint16_t dx;
    asm volatile("int $0x21" : "+a"(ax), "=c"(cx), "=d"(dx) : : "cc");
    time.hour = static_cast<uint8_t>(cx >> 8);
    time.minute = static_cast<uint8_t>(cx);
    time.second = static_cast<uint8_t>(dx >> 8);
    time.hundredths = static_cast<uint8_t>(dx);
  }

  [[noreturn]] void dosExit(uint8_t code) {
    asm volatile("int $0x21" : : "a"(static_cast<uint16_t>(0x4C00 | code)));
    __builtin_unreachable();
  }
};

static_assert(nvx::dos::SafeMachine<DosMachine>);

}  // namespace

// gcc may turn structure copies and clearing into calls to these.
extern "C" {
__attribute__((used)) void* memset(void* dest, int value, unsigned int count) {
  auto* d = static_cast<unsigned char*>(dest);
  while (count-- != 0) *d++ = static_cast<unsigned char>(value);
  return dest;
}

__attribute__((used)) void* memcpy(void* dest, const void* src, unsigned int count) {
  auto* d = static_cast<unsigned char*>(dest);
  const auto* s = static_cast<const unsigned char*>(src);
  while (count-- != 0) *d++ = *s++;
  return dest;
}

__attribute__((used)) void* memmove(void* dest, const void* src, unsigned int count) {
  auto* d = static_cast<unsigned char*>(dest);
  const auto* s = static_cast<const unsigned char*>(src);
  if (d < s) {
    while (count-- != 0) *d++ = *s++;
  } else {
    while (count-- != 0) d[count] = s[count];
  }
  return dest;
}

// The program's own start: called by _start with a clean stack; never returns.
[[noreturn]] void program_entry();
}

// Entry at offset 100h: the upper halves of ESP and EBP must be 0 because the compiler addresses the
// stack with 32-bit registers; DOS leaves the memory after the image uncleared.
asm(".section .text.start,\"ax\",@progbits\n"
    ".globl _start\n"
    "_start:\n"
    "  cld\n"
    "  movzwl %sp, %esp\n"
    "  xorl %ebp, %ebp\n"
    "  movl $__bss_start, %edi\n"
    "  movl $__bss_end, %ecx\n"
    "  subl %edi, %ecx\n"
    "  xorl %eax, %eax\n"
    "  rep stosb\n"
    "  calll program_entry\n"
    ".previous\n");
