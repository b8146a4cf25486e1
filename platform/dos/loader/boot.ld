/* NVXBOOT.COM: the DOS box's loader, a flat real-mode image that DOS loads at offset 100h of one segment
   (COM layout). CS = DS = ES = SS; code, data and the loader's own stack share the segment, and the loader
   keeps only that much memory, so that the program it starts gets the rest. */
OUTPUT_ARCH(i386)
ENTRY(_start)
/* One segment for everything; its ELF flags mean nothing to DOS, they only keep ld from warning about a
   writable code segment. */
PHDRS { image PT_LOAD FLAGS(5); }
SECTIONS
{
  . = 0x100;
  .text : { KEEP(*(.text.start)) *(.text .text.*) } :image
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  /* DOS does not clear the memory after the image: the start code zeroes this range. */
  .bss (NOLOAD) : { __bss_start = .; *(.bss .bss.*) *(COMMON) __bss_end = .; }
  /* The stack the loader moves to before it gives back the memory above it. */
  .stack (NOLOAD) : { . = ALIGN(16); . += 0x800; __stack_top = .; }
  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.got .got.plt .igot.plt) }
}
ASSERT(__stack_top <= 0x8000, "NVXBOOT.COM keeps more than 32 KB")
