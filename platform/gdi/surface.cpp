#include "surface.h"

#include <array>
#include <limits>

namespace plat::gdi {

namespace {

// Palette order of the 16-colour VGA driver: the eight dim colours (light grey last), then dark grey and
// the seven bright ones.
constexpr std::array<Rgb, 16> kVga = {
  0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
  0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

// The static colours of the 256-colour palette: ten at the bottom (indices 0-9), ten at the top (246-255),
// arranged so that index ^ 0xFF is the inverse colour.
constexpr std::array<Rgb, 20> kStatic = {
  0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0, 0xC0DCC0, 0xA6CAF0,
  0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

constexpr int Red(Rgb c) { return static_cast<int>((c >> 16) & 0xFF); }
constexpr int Green(Rgb c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int Blue(Rgb c) { return static_cast<int>(c & 0xFF); }

// The nearest entry by squared distance in RGB space. On a tie the brighter entry wins (then the lower
// index): a light colour asked for on a dark one stays apart from it, as RGB(64,128,255) text on an
// RGB(0,128,128) background does at 16 colours (cyan, not dark cyan again).
size_t NearestIndex(std::span<const Rgb> palette, Rgb c)
{
  // Pixels of a surface are palette colours already: find those by equality first.
  for (size_t i = 0; i < palette.size(); ++i)
    if (palette[i] == c)
      return i;
  size_t best = 0;
  int bestDistance = std::numeric_limits<int>::max();
  for (size_t i = 0; i < palette.size(); ++i) {
    const int dr = Red(palette[i]) - Red(c);
    const int dg = Green(palette[i]) - Green(c);
    const int db = Blue(palette[i]) - Blue(c);
    const int distance = dr * dr + dg * dg + db * db;
    const bool brighter = Red(palette[i]) + Green(palette[i]) + Blue(palette[i]) >
                          Red(palette[best]) + Green(palette[best]) + Blue(palette[best]);
    if (distance < bestDistance || (distance == bestDistance && brighter)) {
      bestDistance = distance;
      best = i;
    }
  }
  return best;
}

}  // namespace

Surface::Surface(int w, int h, int bitsPerPixel, Rgb fill)
    : width(w), height(h), bpp(bitsPerPixel),
      pixels(static_cast<size_t>(w > 0 ? w : 0) * static_cast<size_t>(h > 0 ? h : 0), Quantize(bitsPerPixel, fill))
{
}

std::span<const Rgb> VgaColors() { return kVga; }
std::span<const Rgb> StaticColors() { return kStatic; }

Rgb Quantize(int bpp, Rgb c)
{
  c &= 0xFFFFFF;
  switch (bpp) {
  case 1:
    // Monochrome: white when the colour is at least half as bright as white (weights of the luminance).
    return (Red(c) * 30 + Green(c) * 59 + Blue(c) * 11) >= 128 * 100 ? kWhite : kBlack;
  case 4:
    return kVga[NearestIndex(kVga, c)];
  case 8:
    return kStatic[NearestIndex(kStatic, c)];
  case 15:
    // 5 bits per channel: the DAC keeps the top five bits of each.
    return c & 0xF8F8F8;
  case 16:
    // 5-6-5: green keeps six bits.
    return c & 0xF8FCF8;
  default:
    return c;
  }
}

uint32_t ToDevice(int bpp, Rgb c)
{
  switch (bpp) {
  case 1:
    return c == kWhite ? 1u : 0u;
  case 4:
    return static_cast<uint32_t>(NearestIndex(kVga, c));
  case 8: {
    const size_t i = NearestIndex(kStatic, c);
    return static_cast<uint32_t>(i < 10 ? i : i + 236);
  }
  default:
    return c & 0xFFFFFF;
  }
}

Rgb FromDevice(int bpp, uint32_t value)
{
  value &= DeviceMask(bpp);
  switch (bpp) {
  case 1:
    return value ? kWhite : kBlack;
  case 4:
    return kVga[value];
  case 8:
    // Entries that no program has realised stay black.
    if (value < 10)
      return kStatic[value];
    if (value >= 246)
      return kStatic[value - 236];
    return kBlack;
  default:
    return Quantize(bpp, value);
  }
}

uint32_t DeviceMask(int bpp)
{
  switch (bpp) {
  case 1:
    return 0x1;
  case 4:
    return 0xF;
  case 8:
    return 0xFF;
  default:
    return 0xFFFFFF;
  }
}

}  // namespace plat::gdi
