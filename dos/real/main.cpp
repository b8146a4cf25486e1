// NVXTEST.EXE for the real PC: nvxtest's logic over the video BIOS (INT 10h) and DOS (INT 21h).
#include <stdint.h>

#include "nvxtest.h"
#include "real/dos_machine.h"

[[noreturn]] __attribute__((used)) void program_entry() {
  // The program segment prefix starts at offset 0: the command tail's length at 80h, its text at 81h,
  // ended by a carriage return. The address is taken through asm so that it is not a known constant.
  const char* psp;
  asm("xorl %k0, %k0" : "=r"(psp));
  DosMachine machine;
  nvx::dos::NVXTESTMAIN(machine, psp + 0x81, static_cast<uint8_t>(psp[0x80]));
  __builtin_unreachable();
}
