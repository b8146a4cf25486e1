// NVXTEST.EXE for the real PC: nvxtest's logic over the video BIOS (INT 10h) and DOS (INT 21h).
//
// Built with g++ -m16 as a flat image loaded at offset 100h (COM layout, see com.ld): the code runs in real
// mode with 32-bit operand prefixes, and code, data and stack share one 64 KB segment (CS = DS = ES = SS),
// so a near pointer's offset is its address in the segment. Nothing here has a constructor with side
// effects or needs a runtime library.
#include <stdint.h>

#include "nvxtest.h"

namespace {

using nvx::dos::DosDate;
using nvx::dos::DosTime;
using nvx::dos::Regs;

// DS:DX for a near pointer: its offset in the program's segment.
inline uint16_t nearOffset(const void* p) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p));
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

  void dosDelete(const char* path) {
    uint16_t ax = 0x4100;
    asm volatile("int $0x21" : "+a"(ax) : "d"(nearOffset(path)) : "cc", "memory");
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

static_assert(nvx::dos::Machine<DosMachine>);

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

// Called by _start with a clean stack; never returns.
[[noreturn]] __attribute__((used)) void nvxtest_entry() {
  // The program segment prefix starts at offset 0: the command tail's length at 80h, its text at 81h,
  // ended by a carriage return. The address is taken through asm so that it is not a known constant.
  const char* psp;
  asm("xorl %k0, %k0" : "=r"(psp));
  DosMachine machine;
  nvx::dos::NVXTESTMAIN(machine, psp + 0x81, static_cast<uint8_t>(psp[0x80]));
  __builtin_unreachable();
}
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
    "  calll nvxtest_entry\n"
    ".previous\n");
