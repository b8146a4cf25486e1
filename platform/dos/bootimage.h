// NVXBOOT.COM, the DOS box's real-mode loader (platform/dos/loader), embedded in the platform library.
#pragma once

#include <span>

namespace plat::dos {

// The loader's flat image, as DOS loads it at offset 100h.
std::span<const unsigned char> LoaderImage();

}  // namespace plat::dos
