/* NVXTEST.EXE and NVXSAFE.EXE: flat real-mode images that DOS loads at offset 100h of one segment (COM layout).
   CS = DS = ES = SS; code, constants and data share the segment with the stack. */
OUTPUT_ARCH(i386)
ENTRY(_start)
SECTIONS
{
  . = 0x100;
  .text : { KEEP(*(.text.start)) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  /* DOS does not clear the memory after the image: the start code zeroes this range. */
  .bss (NOLOAD) : { __bss_start = .; *(.bss .bss.*) *(COMMON) __bss_end = .; }
  __image_end = .;
  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.got .got.plt .igot.plt) }
}
/* The image, its data and a stack of a few kilobytes must fit below FFFEh. */
ASSERT(__image_end <= 0xC000, "The image does not fit its segment")
