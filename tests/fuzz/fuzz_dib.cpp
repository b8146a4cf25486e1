// libFuzzer target: device-independent bitmaps as BITMAP and ICON resources hold them. Every input must be
// decoded or refused without reading outside it, and a decoded image must have the pixels it claims.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "gdi/dib.h"
#include "plat/gdi.h"
#include "windows.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::span<const uint8_t> bytes(data, size);
  for (bool icon : {false, true}) {
    auto image = plat::gdi::DecodeDib(bytes, icon);
    if (!image)
      continue;
    const auto count = static_cast<size_t>(image->width) * static_cast<size_t>(image->height);
    if (image->pixels.size() != count || (icon && image->mask.size() != count))
      std::abort();
  }
  if (const uint16_t bitmap = plat::gdi::BitmapFromDib(bytes))
    DeleteObject(reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(bitmap)));
  if (HICON icon = plat::gdi::CreateIconFromBits(bytes))
    plat::gdi::DestroyIconHandle(icon);
  return 0;
}
