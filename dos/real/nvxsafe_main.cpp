// NVXSAFE.EXE for the real PC: the recovery command's logic over DOS (INT 21h).
#include <stdint.h>

#include "nvxsafe.h"
#include "real/dos_machine.h"

[[noreturn]] __attribute__((used)) void program_entry() {
  // The command tail's length at 80h of the program segment prefix, its text at 81h, ended by a carriage
  // return. The address is taken through asm so that it is not a known constant.
  const char* psp;
  asm("xorl %k0, %k0" : "=r"(psp));
  DosMachine machine;
  // The program's state (the manifest and a copy buffer, about 9 KB) is on the stack, which DOS starts at
  // the top of the segment, far above the image.
  nvx::dos::NVXSAFEMAIN(machine, psp + 0x81, static_cast<uint8_t>(psp[0x80]));
  __builtin_unreachable();
}
