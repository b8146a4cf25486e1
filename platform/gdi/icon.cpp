// Icons: the images of ICON resources (an XOR image and an AND mask), the standard icons of message boxes,
// and DrawIcon (USER in Windows).
#include <algorithm>
#include <map>

#include "dib.h"
#include "font.h"
#include "plat/gdi.h"
#include "raster.h"
#include "win16/kernel.h"

namespace plat::gdi {

namespace {

uint16_t AddIcon(const DibImage& image)
{
  auto [lock, s] = Enter();
  auto icon = std::make_unique<Icon>();
  // Copies the decoded pixels and mask into a new Icon object and returns its handle, or 0 when
  // the handle table is full; the icon is neither stock nor tied to a standard icon number.
  icon->width = image.width;
  icon->height = image.height;
  icon->color = image.pixels;
  icon->mask = image.mask;
  return s.Add(std::move(icon));
}

// A standard icon: a round badge with a character on it, transparent around.
DibImage StandardIcon(Rgb fill, Rgb outline, char symbol, Rgb symbolColor)
{
  // The image starts fully transparent: every mask bit of 1 keeps the screen, and black XOR pixels
  // change nothing, so only the disc drawn below shows.
  DibImage image;
  image.width = kIconSize;
  image.height = kIconSize;
  image.pixels.assign(kIconSize * kIconSize, kBlack);
  image.mask.assign(kIconSize * kIconSize, 1);
  // The disc is centred between the middle pixels, and its radius leaves a one-pixel margin;
  // pixels within two pixels of its edge take the outline colour.
  const double c = (kIconSize - 1) / 2.0;
  const double r = kIconSize / 2.0 - 1;
  for (int y = 0; y < kIconSize; ++y) {
    for (int x = 0; x < kIconSize; ++x) {
      const double d2 = (x - c) * (x - c) + (y - c) * (y - c);
      const auto i = static_cast<size_t>(y * kIconSize + x);
      if (d2 <= r * r) {
        image.mask[i] = 0;
        image.pixels[i] = d2 >= (r - 2) * (r - 2) ? outline : fill;
      }
    }
  }
  // A negative height asks for a 22-pixel character height in bold. The glyph is centred on its
  // bitmap box, not its advance, and any glyph pixel outside the icon is dropped. If no font can
  // be realised, the badge has no symbol.
  LOGFONT log{};
  log.lfHeight = -22;
  log.lfWeight = FW_BOLD;
  if (auto font = FontInstance::Realise(log)) {
    const Glyph& g = font->glyph(static_cast<unsigned char>(symbol));
    const int left = (kIconSize - g.width) / 2;
    const int top = (kIconSize - g.height) / 2;
    for (int y = 0; y < g.height; ++y)
      for (int x = 0; x < g.width; ++x)
        if (g.bits[static_cast<size_t>(y * g.width + x)] && left + x >= 0 && left + x < kIconSize && top + y >= 0 &&
            top + y < kIconSize)
          image.pixels[static_cast<size_t>((top + y) * kIconSize + left + x)] = symbolColor;
  }
  return image;
}

// The application icon: a white window with a black frame and a blue caption.
DibImage ApplicationIcon()
{
  // Same transparent start as the badges. Columns 2 to 29 and rows 3 to 28 become opaque, with a
  // one-pixel black frame and rows 4 to 7 inside it as the caption.
  DibImage image;
  image.width = kIconSize;
  image.height = kIconSize;
  image.pixels.assign(kIconSize * kIconSize, kBlack);
  image.mask.assign(kIconSize * kIconSize, 1);
  for (int y = 3; y < 29; ++y)
    for (int x = 2; x < 30; ++x) {
      const auto i = static_cast<size_t>(y * kIconSize + x);
      image.mask[i] = 0;
      const bool frame = x == 2 || x == 29 || y == 3 || y == 28;
      image.pixels[i] = frame ? kBlack : y < 8 ? 0x000080 : kWhite;
    }
  return image;
}

// Little-endian 16-bit read; the caller keeps at + 1 inside the span.
uint16_t Read16(std::span<const uint8_t> b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

}  // namespace

HICON CreateIconFromBits(std::span<const uint8_t> bits)
{
  // Null when the bits do not decode; otherwise the icon holds copies of the decoded pixels and
  // mask.
  auto image = DecodeDib(bits, true);
  if (!image)
    return nullptr;
  return ToHandle<HICON>(AddIcon(*image));
}

HICON LoadIconResource(HINSTANCE instance, LPCSTR name)
{
  if (!instance || !name)
    return nullptr;
  HRSRC group = FindResource(instance, name, RT_GROUP_ICON);
  HGLOBAL groupData = group ? LoadResource(instance, group) : nullptr;
  const auto* groupBytes = groupData ? static_cast<const uint8_t*>(LockResource(groupData)) : nullptr;
  const DWORD groupSize = group ? SizeofResource(instance, group) : 0;
  // The group directory needs at least its 6-byte header, whose word at offset 4 is the entry
  // count.
  if (!groupBytes || groupSize < 6)
    return nullptr;
  const std::span<const uint8_t> dir(groupBytes, groupSize);
  const uint16_t count = Read16(dir, 4);
  int screenBits = 4;
  {
    auto [lock, s] = Enter();
    screenBits = s.screenBpp();
  }
  // The image nearest 32 x 32 with the most colours the screen shows; entries are 14 bytes each.
  int bestScore = -1;
  uint16_t bestId = 0;
  for (uint16_t i = 0; i < count; ++i) {
    const size_t at = 6 + static_cast<size_t>(i) * 14;
    if (at + 14 > dir.size())
      break;
    // A width byte of 0 means 256. An entry with no bit count gets one from its colour count,
    // where 0 colours means 8 bits.
    const int width = dir[at] == 0 ? 256 : dir[at];
    const int colors = dir[at + 2];
    int bits = Read16(dir, at + 6);
    if (bits == 0)
      bits = colors == 2 ? 1 : colors == 16 ? 4 : colors == 0 ? 8 : 4;
    const int sizeScore = width == kIconSize ? 2 : 0;
    const int depthScore = bits <= screenBits ? 1 : 0;
    // Size outweighs depth, and depth outweighs bit count. An entry as wide as kIconSize at 4 bits
    // on an 8-bit screen scores (2*2+1)*64+4 = 324; a narrower 8-bit entry scores (0+1)*64+8 = 72.
    // Ties keep the earlier entry.
    const int score = (sizeScore * 2 + depthScore) * 64 + std::min(bits, 32);
    if (score > bestScore) {
      bestScore = score;
      // The word at offset 12 of the entry is the id of its RT_ICON image.
      bestId = Read16(dir, at + 12);
    }
  }
  FreeResource(groupData);
  // Reached when the directory lists no entries or none fits inside the resource.
  if (bestScore < 0)
    return nullptr;
  HRSRC image = FindResource(instance, MAKEINTRESOURCE(bestId), RT_ICON);
  HGLOBAL imageData = image ? LoadResource(instance, image) : nullptr;
  const auto* imageBytes = imageData ? static_cast<const uint8_t*>(LockResource(imageData)) : nullptr;
  const DWORD imageSize = image ? SizeofResource(instance, image) : 0;
  if (!imageBytes)
    return nullptr;
  HICON icon = CreateIconFromBits({imageBytes, imageSize});
  FreeResource(imageData);
  return icon;
}

HICON StockIcon(uint16_t idi)
{
  auto [lock, s] = Enter();
  // The standard icons are made once per session and kept as stock objects.
  static std::map<std::pair<const State*, uint16_t>, uint16_t> made;
  // The state is one object for the process, and a session change clears its handle table. A
  // cached handle is therefore reused only while it still names an Icon marked with this number;
  // otherwise a new icon is made and the entry is overwritten.
  auto key = std::make_pair(static_cast<const State*>(&s), idi);
  if (auto it = made.find(key); it != made.end())
    if (auto* icon = s.Get<Icon>(it->second, Kind::Icon); icon && icon->stockId == idi)
      return ToHandle<HICON>(it->second);
  DibImage image;
  switch (idi) {
  case 32512:
    image = ApplicationIcon();
    break;
  case 32513:   // hand: a red stop badge
    image = StandardIcon(0xFF0000, 0x800000, 'X', kWhite);
    break;
  case 32514:   // question
    image = StandardIcon(kWhite, 0x000080, '?', 0x0000FF);
    break;
  case 32515:   // exclamation
    image = StandardIcon(0xFFFF00, kBlack, '!', kBlack);
    break;
  case 32516:   // asterisk (information)
    image = StandardIcon(kWhite, 0x0000FF, 'i', 0x0000FF);
    break;
  // Any other number yields null without making anything.
  default:
    return nullptr;
  }
  const uint16_t h = AddIcon(image);
  if (auto* icon = s.Get<Icon>(h, Kind::Icon)) {
    // Marking it stock makes DestroyIconHandle succeed without removing it, so the cache entry
    // stays valid.
    icon->stock = true;
    icon->stockId = idi;
  }
  made[key] = h;
  return ToHandle<HICON>(h);
}

bool DestroyIconHandle(HICON handle)
{
  auto [lock, s] = Enter();
  auto* icon = s.Get<Icon>(FromHandle(handle), Kind::Icon);
  if (!icon)
    return false;
  if (icon->stock)
    return true;
  return s.Remove(FromHandle(handle));
}

SIZE IconSize(HICON handle)
{
  auto [lock, s] = Enter();
  auto* icon = s.Get<Icon>(FromHandle(handle), Kind::Icon);
  if (!icon)
    return {0, 0};
  // An unknown or wrong-kind handle gives a zero size.
  return {static_cast<int16_t>(icon->width), static_cast<int16_t>(icon->height)};
}

}  // namespace plat::gdi

using namespace plat::gdi;

extern "C" {

// DrawIcon (USER): the screen is ANDed with the mask, then XORed with the image.
BOOL DrawIcon(HDC dc, int x, int y, HICON handle)
{
  auto [lock, s] = Enter();
  auto t = Prepare(s, dc);
  auto* icon = s.Get<Icon>(FromHandle(handle), Kind::Icon);
  if (!t || !icon)
    return FALSE;
  // Only bits that exist at the surface depth take part, and the result is masked so the XOR
  // cannot set bits beyond them.
  const uint32_t all = DeviceMask(t->bpp());
  for (int j = 0; j < icon->height; ++j) {
    for (int i = 0; i < icon->width; ++i) {
      // Icon pixels are moved into device coordinates by the context origin, and each one is
      // tested against the clip on its own.
      const int dx = x + i + t->origin.x;
      const int dy = y + j + t->origin.y;
      if (!t->Visible(dx, dy))
        continue;
      const auto k = static_cast<size_t>(j * icon->width + i);
      // An icon with no mask counts as fully opaque: ANDing with 0 clears the pixel and the XOR
      // image replaces it.
      const uint32_t andBits = icon->mask.empty() || icon->mask[k] == 0 ? 0 : all;
      const uint32_t xorBits = ToDevice(t->bpp(), Quantize(t->bpp(), icon->color[k]));
      t->Write(dx, dy, ((t->Read(dx, dy) & andBits) ^ xorBits) & all);
    }
  }
  // The version rises even when the clip hid every pixel.
  t->Changed();
  return TRUE;
}

}  // extern "C"
