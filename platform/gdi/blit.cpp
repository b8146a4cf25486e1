// BitBlt and StretchBlt: source pixels combined with the brush and the destination by a raster operation.
//
// Colours cross between formats as in Windows: a monochrome source paints its white pixels in the
// destination's background colour and its black pixels in the destination's text colour; a colour source
// becomes white in a monochrome destination where it matches the source's background colour, black
// elsewhere. Stretching takes the nearest source pixel (colour-on-colour mode), so no colours are mixed.
#include <cstdlib>
#include <vector>

#include "raster.h"

using namespace plat::gdi;

namespace {

// The source region read out first, so that overlapping copies on one surface see the old pixels.
struct SourceBlock {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<uint32_t> values;   // device values in the destination's format
  std::vector<bool> present;      // false outside the source surface

  bool Get(int x, int y, uint32_t& value) const
  {
    const int bx = x - left;
    const int by = y - top;
    if (bx < 0 || by < 0 || bx >= width || by >= height)
      return false;
    const size_t i = static_cast<size_t>(by) * static_cast<size_t>(width) + static_cast<size_t>(bx);
    if (!present[i])
      return false;
    value = values[i];
    return true;
  }
};

SourceBlock ReadSource(const Target& src, const Target& dst, int left, int top, int width, int height)
{
  SourceBlock b;
  b.left = left;
  b.top = top;
  b.width = width;
  b.height = height;
  const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
  b.values.assign(n, 0);
  b.present.assign(n, false);
  const int sb = src.bpp();
  const int db = dst.bpp();
  const Rgb srcBk = Quantize(sb, RgbOf(src.dc->attr.bkColor));
  const uint32_t monoWhite = dst.Device(dst.dc->attr.bkColor);
  const uint32_t monoBlack = dst.Device(dst.dc->attr.textColor);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int sx = left + x;
      const int sy = top + y;
      if (!src.surface->contains(sx, sy))
        continue;
      const Rgb c = src.surface->at(sx, sy);
      uint32_t v;
      if (sb == 1 && db != 1)
        v = c == kWhite ? monoWhite : monoBlack;
      else if (sb != 1 && db == 1)
        v = c == srcBk ? 1u : 0u;
      else
        v = ToDevice(db, Quantize(db, c));
      const size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
      b.values[i] = v;
      b.present[i] = true;
    }
  }
  return b;
}

BOOL Blit(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
          int srcHeight, DWORD rop)
{
  const auto code = static_cast<uint8_t>((rop >> 16) & 0xFF);
  auto [lock, s] = Enter();
  auto d = Prepare(s, dest);
  if (!d)
    return FALSE;
  if (width == 0 || height == 0)
    return TRUE;
  const bool usesSource = RopUsesSource(code);
  std::optional<Target> sr;
  if (usesSource) {
    sr = Prepare(s, src);
    if (!sr || srcWidth == 0 || srcHeight == 0)
      return FALSE;
  }
  const Paint paint = RopUsesPattern(code) ? BrushPaint(s, *d, d->dc->attr.brush) : Paint{};
  if (RopUsesPattern(code) && paint.none)
    return TRUE;

  const int aw = std::abs(width);
  const int ah = std::abs(height);
  const int asw = std::abs(srcWidth);
  const int ash = std::abs(srcHeight);
  // Mirroring: a negative extent on one side only flips the image along that axis.
  const bool flipX = (width < 0) != (srcWidth < 0);
  const bool flipY = (height < 0) != (srcHeight < 0);
  const int dLeft = (width < 0 ? x + width : x) + d->origin.x;
  const int dTop = (height < 0 ? y + height : y) + d->origin.y;

  SourceBlock block;
  if (usesSource) {
    const int sLeft = (srcWidth < 0 ? srcX + srcWidth : srcX) + sr->origin.x;
    const int sTop = (srcHeight < 0 ? srcY + srcHeight : srcY) + sr->origin.y;
    block = ReadSource(*sr, *d, sLeft, sTop, asw, ash);
  }
  const uint32_t mask = DeviceMask(d->bpp());
  const bool usesDest = RopUsesDest(code);
  for (int j = 0; j < ah; ++j) {
    const int dy = dTop + j;
    int sj = static_cast<int>((2LL * j + 1) * ash / (2LL * ah));
    if (flipY)
      sj = ash - 1 - sj;
    for (int i = 0; i < aw; ++i) {
      const int dx = dLeft + i;
      if (!d->Visible(dx, dy))
        continue;
      uint32_t sv = 0;
      if (usesSource) {
        int si = static_cast<int>((2LL * i + 1) * asw / (2LL * aw));
        if (flipX)
          si = asw - 1 - si;
        if (!block.Get(block.left + si, block.top + sj, sv))
          continue;
      }
      const uint32_t p = paint.none ? 0 : paint.At(dx, dy);
      const uint32_t dv = usesDest ? d->Read(dx, dy) : 0;
      d->Write(dx, dy, Rop3(code, p, sv, dv) & mask);
    }
  }
  d->Changed();
  return TRUE;
}

}  // namespace

extern "C" {

// BitBlt (GDI)
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop)
{
  return Blit(dest, x, y, width, height, src, srcX, srcY, width, height, rop);
}

// StretchBlt (GDI)
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop)
{
  return Blit(dest, x, y, width, height, src, srcX, srcY, srcWidth, srcHeight, rop);
}

}  // extern "C"
