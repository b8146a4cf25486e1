// Bitmaps: CreateBitmap, CreateCompatibleBitmap, and LoadBitmap of BITMAP resources.
#include <array>
#include <cstring>

#include "dib.h"
#include "raster.h"
#include "win16/kernel.h"

namespace plat::gdi {

namespace {

constexpr int kMaxDimension = 8192;

uint32_t Read32(std::span<const uint8_t> b, size_t at)
{
  return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
         (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t Read16(std::span<const uint8_t> b, size_t at)
{
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

// Run-length encoded bits (RLE8, or RLE4 with two pixels per byte): the palette index of every pixel, top
// row first. Pixels the runs skip keep index 0. Runs that leave the bitmap or the data are refused.
std::optional<std::vector<uint8_t>> DecodeRle(std::span<const uint8_t> data, size_t w, size_t h, bool four)
{
  std::vector<uint8_t> out(w * h, 0);
  size_t x = 0;
  size_t y = 0;   // counted from the bottom row
  size_t at = 0;
  auto put = [&](uint8_t index) {
    if (x >= w || y >= h)
      return false;
    out[(h - 1 - y) * w + x] = index;
    ++x;
    return true;
  };
  while (at + 2 <= data.size()) {
    const uint8_t count = data[at];
    const uint8_t value = data[at + 1];
    at += 2;
    if (count > 0) {
      // An encoded run: `count` pixels of one index, or of two alternating nibbles.
      for (unsigned i = 0; i < count; ++i)
        if (!put(four ? static_cast<uint8_t>(i % 2 ? value & 0xF : value >> 4) : value))
          return std::nullopt;
      continue;
    }
    switch (value) {
    case 0:   // end of line
      x = 0;
      ++y;
      break;
    case 1:   // end of bitmap
      return out;
    case 2:   // delta: move right and up
      if (at + 2 > data.size())
        return std::nullopt;
      x += data[at];
      y += data[at + 1];
      at += 2;
      if (y > h)
        return std::nullopt;
      break;
    default: {
      // An absolute run of `value` pixels, padded to a whole 16-bit word.
      const size_t bytesUsed = four ? (value + 1u) / 2 : value;
      if (at + bytesUsed > data.size())
        return std::nullopt;
      for (unsigned i = 0; i < value; ++i) {
        const uint8_t b = data[at + (four ? i / 2 : i)];
        if (!put(four ? static_cast<uint8_t>(i % 2 ? b & 0xF : b >> 4) : b))
          return std::nullopt;
      }
      at += bytesUsed + (bytesUsed % 2);
      break;
    }
    }
  }
  return out;   // data ended without an end-of-bitmap mark: what was decoded stands
}

}  // namespace

std::optional<DibImage> DecodeDib(std::span<const uint8_t> bytes, bool icon)
{
  if (bytes.size() < 12)
    return std::nullopt;
  const uint32_t headerSize = Read32(bytes, 0);
  int64_t width = 0;
  int64_t height = 0;
  unsigned bitCount = 0;
  uint32_t compression = BI_RGB;
  uint32_t colorsUsed = 0;
  size_t entrySize = 4;
  if (headerSize == 12) {
    // The older core header: 16-bit sizes and three-byte colour entries.
    width = Read16(bytes, 4);
    height = static_cast<int16_t>(Read16(bytes, 6));
    bitCount = Read16(bytes, 10);
    entrySize = 3;
  } else if (headerSize >= 40 && headerSize <= bytes.size()) {
    width = static_cast<int32_t>(Read32(bytes, 4));
    height = static_cast<int32_t>(Read32(bytes, 8));
    bitCount = Read16(bytes, 14);
    compression = Read32(bytes, 16);
    colorsUsed = Read32(bytes, 32);
  } else {
    return std::nullopt;
  }
  const bool rle = (compression == BI_RLE8 && bitCount == 8) || (compression == BI_RLE4 && bitCount == 4);
  if (compression != BI_RGB && !rle)
    return std::nullopt;
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
    return std::nullopt;
  const bool topDown = height < 0;
  if (topDown)
    height = -height;
  if (icon) {
    height /= 2;
    if (topDown || rle)
      return std::nullopt;
  }
  if (rle && topDown)
    return std::nullopt;   // run-length bitmaps are always stored bottom-up
  if (width <= 0 || height <= 0 || width > kMaxDimension || height > kMaxDimension)
    return std::nullopt;

  size_t colors = 0;
  if (bitCount <= 8) {
    const size_t full = size_t{1} << bitCount;
    if (colorsUsed > full)
      return std::nullopt;   // more colours than the depth can index: a malformed header
    colors = colorsUsed == 0 ? full : colorsUsed;
  }
  const size_t tableAt = headerSize;
  const size_t bitsAt = tableAt + colors * entrySize;
  const auto w = static_cast<size_t>(width);
  const auto h = static_cast<size_t>(height);
  const size_t stride = (w * bitCount + 31) / 32 * 4;
  const size_t maskStride = (w + 31) / 32 * 4;
  const size_t needed = rle ? bitsAt : bitsAt + stride * h + (icon ? maskStride * h : 0);
  if (needed > bytes.size())
    return std::nullopt;

  std::vector<Rgb> table(colors);
  for (size_t i = 0; i < colors; ++i) {
    const size_t at = tableAt + i * entrySize;
    table[i] = (static_cast<Rgb>(bytes[at + 2]) << 16) | (static_cast<Rgb>(bytes[at + 1]) << 8) | bytes[at];
  }

  DibImage image;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.bitCount = static_cast<int>(bitCount);
  image.blackAndWhite = bitCount == 1 && colors == 2 &&
                        ((table[0] == kBlack && table[1] == kWhite) || (table[0] == kWhite && table[1] == kBlack));
  image.pixels.resize(w * h);
  if (rle) {
    const auto indices = DecodeRle(bytes.subspan(bitsAt), w, h, bitCount == 4);
    if (!indices)
      return std::nullopt;
    for (size_t i = 0; i < w * h; ++i)
      image.pixels[i] = (*indices)[i] < table.size() ? table[(*indices)[i]] : kBlack;
    return image;
  }
  for (size_t row = 0; row < h; ++row) {
    const size_t srcRow = topDown ? row : h - 1 - row;
    const size_t at = bitsAt + srcRow * stride;
    for (size_t x = 0; x < w; ++x) {
      Rgb c = kBlack;
      size_t index = 0;
      switch (bitCount) {
      case 1:
        index = (bytes[at + x / 8] >> (7 - x % 8)) & 1;
        break;
      case 4:
        index = (bytes[at + x / 2] >> (x % 2 ? 0 : 4)) & 0xF;
        break;
      case 8:
        index = bytes[at + x];
        break;
      case 24:
      case 32: {
        const size_t p = at + x * (bitCount / 8);
        c = (static_cast<Rgb>(bytes[p + 2]) << 16) | (static_cast<Rgb>(bytes[p + 1]) << 8) | bytes[p];
        break;
      }
      default:
        break;
      }
      if (bitCount <= 8)
        c = index < table.size() ? table[index] : kBlack;   // an index past the table reads as black
      image.pixels[row * w + x] = c;
    }
  }
  if (icon) {
    const size_t maskAt = bitsAt + stride * h;
    image.mask.resize(w * h);
    for (size_t row = 0; row < h; ++row) {
      const size_t at = maskAt + (h - 1 - row) * maskStride;
      for (size_t x = 0; x < w; ++x)
        image.mask[row * w + x] = static_cast<uint8_t>((bytes[at + x / 8] >> (7 - x % 8)) & 1);
    }
  }
  return image;
}

uint16_t BitmapFromDib(std::span<const uint8_t> bytes)
{
  auto image = DecodeDib(bytes);
  if (!image)
    return 0;
  auto [lock, s] = Enter();
  const int bpp = image->blackAndWhite ? 1 : s.screenBpp();
  auto bitmap = std::make_unique<Bitmap>();
  bitmap->surface = Surface(image->width, image->height, bpp);
  // A bitmap holds few colours, often in long runs (a run-length encoded one can fill 8192 x 8192 pixels
  // from a few bytes): each colour is matched to the screen's once, through a small cache, not per pixel.
  struct Cached {
    Rgb from = 0;
    Rgb to = 0;
    bool used = false;
  };
  std::array<Cached, 256> cache{};
  for (size_t i = 0; i < image->pixels.size(); ++i) {
    const Rgb colour = image->pixels[i];
    Cached& slot = cache[(colour ^ (colour >> 8) ^ (colour >> 16)) & 0xFF];
    if (!slot.used || slot.from != colour) slot = Cached{colour, Quantize(bpp, colour), true};
    bitmap->surface.pixels[i] = slot.to;
  }
  return s.Add(std::move(bitmap));
}

}  // namespace plat::gdi

using namespace plat::gdi;

extern "C" {

// CreateBitmap (GDI): one plane of one bit is monochrome, anything else has the screen's format. Initial
// bits, when given, are Win16 rows (top first, each a whole number of 16-bit words): 1 bit per pixel (set
// = white) or 8 bits per pixel (palette indices).
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
  if (width < 0 || height < 0 || width > kMaxDimension || height > kMaxDimension)
    return nullptr;
  auto [lock, s] = Enter();
  const bool mono = planes * bitsPerPixel == 1;
  const int bpp = mono ? 1 : s.screenBpp();
  auto bitmap = std::make_unique<Bitmap>();
  bitmap->surface = Surface(width == 0 ? 1 : width, height == 0 ? 1 : height, bpp);
  if (bits && width > 0 && height > 0 && (mono || (planes == 1 && bitsPerPixel == 8))) {
    const auto* b = static_cast<const uint8_t*>(bits);
    const size_t rowBytes = (static_cast<size_t>(width) * (mono ? 1 : 8) + 15) / 16 * 2;
    for (int y = 0; y < height; ++y) {
      const uint8_t* row = b + static_cast<size_t>(y) * rowBytes;
      for (int x = 0; x < width; ++x) {
        const auto ux = static_cast<size_t>(x);
        bitmap->surface.at(x, y) = mono ? (((row[ux / 8] >> (7 - ux % 8)) & 1) ? kWhite : kBlack)
                                        : Quantize(bpp, FromDevice(8, row[ux]));
      }
    }
  }
  return ToHandle<HBITMAP>(s.Add(std::move(bitmap)));
}

// CreateCompatibleBitmap (GDI): a memory context still holding its monochrome bitmap makes monochrome
// bitmaps, as on Windows; a zero size gives a 1 x 1 monochrome bitmap.
HBITMAP CreateCompatibleBitmap(HDC handle, int width, int height)
{
  if (width < 0 || height < 0 || width > kMaxDimension || height > kMaxDimension)
    return nullptr;
  auto [lock, s] = Enter();
  Dc* dc = FindDc(s, handle);
  if (!dc)
    return nullptr;
  int bpp = s.screenBpp();
  if (!dc->screen) {
    Surface* surface = s.Target(*dc);
    bpp = surface ? surface->bpp : 1;
  }
  if (width == 0 || height == 0) {
    width = 1;
    height = 1;
    bpp = 1;
  }
  auto bitmap = std::make_unique<Bitmap>();
  bitmap->surface = Surface(width, height, bpp);
  return ToHandle<HBITMAP>(s.Add(std::move(bitmap)));
}

// LoadBitmap (USER)
HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name)
{
  if (!instance || !name)
    return nullptr;
  HRSRC resource = FindResource(instance, name, RT_BITMAP);
  if (!resource)
    return nullptr;
  HGLOBAL data = LoadResource(instance, resource);
  const DWORD size = SizeofResource(instance, resource);
  const void* bytes = data ? LockResource(data) : nullptr;
  if (!bytes || size == 0)
    return nullptr;
  const uint16_t bitmap = BitmapFromDib({static_cast<const uint8_t*>(bytes), size});
  FreeResource(data);
  return ToHandle<HBITMAP>(bitmap);
}

}  // extern "C"
