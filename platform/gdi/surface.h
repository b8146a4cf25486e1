// A drawing surface (the screen or a bitmap) and the colour model of the screen modes.
//
// Pixels are kept as 0x00RRGGBB, always a colour the surface's format can show. Raster operations work on
// device values, as the hardware does: palette indices for 4- and 8-bit surfaces (so that inverting light
// grey gives dark grey on a VGA), the bit itself for monochrome, the colour bits for direct-colour modes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "win16/types.h"

namespace plat::gdi {

using Rgb = uint32_t;   // 0x00RRGGBB

constexpr Rgb RgbOf(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
constexpr COLORREF ColorRefOf(Rgb c) { return RgbOf(c); }

inline constexpr Rgb kBlack = 0x000000;
inline constexpr Rgb kWhite = 0xFFFFFF;

struct Surface {
  int width = 0;
  int height = 0;
  int bpp = 1;                 // 1 (monochrome), 4, 8, 15, 16, 24 or 32
  std::vector<Rgb> pixels;
  uint64_t version = 0;        // counts changes; the display redraws when it moves

  Surface() = default;
  Surface(int w, int h, int bitsPerPixel, Rgb fill = kBlack);
  Rgb& at(int x, int y) { return pixels[Index(x, y)]; }
  Rgb at(int x, int y) const { return pixels[Index(x, y)]; }
  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }

private:
  size_t Index(int x, int y) const
  {
    return static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
  }
};

// The 16 colours of the VGA in palette order, and the 20 static colours of the 256-colour palette
// (indices 0 to 9 and 246 to 255).
std::span<const Rgb> VgaColors();
std::span<const Rgb> StaticColors();

// The colour a surface of `bpp` bits shows for `c`.
Rgb Quantize(int bpp, Rgb c);
// Device value of a colour the format shows, and back.
uint32_t ToDevice(int bpp, Rgb c);
Rgb FromDevice(int bpp, uint32_t value);
uint32_t DeviceMask(int bpp);

// A ternary raster operation (the code's high byte, bit index = pattern * 4 + source * 2 + destination)
// applied bit by bit to device values.
constexpr uint32_t Rop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d)
{
  uint32_t result = 0;
  for (unsigned i = 0; i < 8; ++i) {
    if (!(code & (1u << i)))
      continue;
    result |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return result;
}

// A binary raster operation of a pen (R2_ code 1 to 16; bit index = pen * 2 + destination).
constexpr uint32_t Rop2(int r2, uint32_t p, uint32_t d)
{
  const unsigned code = static_cast<unsigned>(r2 - 1) & 0xF;
  uint32_t result = 0;
  for (unsigned i = 0; i < 4; ++i) {
    if (!(code & (1u << i)))
      continue;
    result |= ((i & 2) ? p : ~p) & ((i & 1) ? d : ~d);
  }
  return result;
}

// Whether a ternary operation reads the source, the pattern, the destination.
constexpr bool RopUsesSource(uint8_t code) { return ((code >> 2) & 0x33) != (code & 0x33); }
constexpr bool RopUsesPattern(uint8_t code) { return ((code >> 4) & 0x0F) != (code & 0x0F); }
constexpr bool RopUsesDest(uint8_t code) { return ((code >> 1) & 0x55) != (code & 0x55); }

}  // namespace plat::gdi
