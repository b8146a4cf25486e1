#include "bootimage.h"

// NVX_BOOT_IMAGE is the build path of NVXBOOT.COM (platform/dos/CMakeLists.txt); the object depends on it,
// so a rebuilt loader is embedded again.
asm(".section .rodata.nvx_boot_image,\"a\",@progbits\n"
    ".globl nvx_boot_image_begin\n"
    ".hidden nvx_boot_image_begin\n"
    ".globl nvx_boot_image_end\n"
    ".hidden nvx_boot_image_end\n"
    "nvx_boot_image_begin:\n"
    ".incbin \"" NVX_BOOT_IMAGE "\"\n"
    "nvx_boot_image_end:\n"
    ".previous\n");

extern "C" {
extern const unsigned char nvx_boot_image_begin[] __attribute__((visibility("hidden")));
extern const unsigned char nvx_boot_image_end[] __attribute__((visibility("hidden")));
}

namespace plat::dos {

std::span<const unsigned char> LoaderImage()
{
  return {nvx_boot_image_begin, nvx_boot_image_end};
}

}  // namespace plat::dos
