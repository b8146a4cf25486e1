// Device-independent bitmaps as resources hold them: a BITMAPINFOHEADER (or the older 12-byte core
// header), the colour table and the rows of bits, bottom row first. Every size is checked against the
// bytes at hand.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "surface.h"

namespace plat::gdi {

struct DibImage {
  int width = 0;
  int height = 0;
  int bitCount = 0;
  bool blackAndWhite = false;       // 1-bit with a black and a white entry: a monochrome bitmap
  std::vector<Rgb> pixels;          // top row first
  std::vector<uint8_t> mask;        // icons: the AND mask, 1 = transparent, top row first
};

// `icon`: the header's height counts the colour image and the AND mask that follows it.
std::optional<DibImage> DecodeDib(std::span<const uint8_t> bytes, bool icon = false);

// A bitmap object of the screen's format (or monochrome) from DIB bytes; 0 when they are malformed.
uint16_t BitmapFromDib(std::span<const uint8_t> bytes);

}  // namespace plat::gdi
