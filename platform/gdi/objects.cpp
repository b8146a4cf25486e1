// Brushes, pens, stock objects, and the object calls that work on every kind: SelectObject, DeleteObject,
// GetObject.
#include <algorithm>
#include <cstring>

#include "raster.h"

using namespace plat::gdi;

namespace {

// A null buffer asks for the full structure size. Otherwise at most size bytes are copied, so a
// short buffer gets only the leading part, and the return value is the number of bytes written.
template <class T>
int CopyOut(const T& value, int size, void* buffer)
{
  if (!buffer)
    return static_cast<int>(sizeof(T));
  if (size <= 0)
    return 0;
  const size_t n = std::min(static_cast<size_t>(size), sizeof(T));
  std::memcpy(buffer, &value, n);
  return static_cast<int>(n);
}

// The context attribute each selectable kind occupies. Contexts and icons have none, so
// SelectObject refuses them.
uint16_t* Slot(Dc& dc, Kind kind)
{
  switch (kind) {
  case Kind::Brush:
    return &dc.attr.brush;
  case Kind::Pen:
    return &dc.attr.pen;
  case Kind::Font:
    return &dc.attr.font;
  case Kind::Bitmap:
    return &dc.attr.bitmap;
  default:
    return nullptr;
  }
}

}  // namespace

extern "C" {

// CreateSolidBrush (GDI)
HBRUSH CreateSolidBrush(COLORREF color)
{
  auto [lock, s] = Enter();
  auto b = std::make_unique<Brush>();
  b->log.lbStyle = BS_SOLID;
  // The high byte of the COLORREF is dropped, keeping only red, green and blue.
  b->log.lbColor = color & 0xFFFFFF;
  return ToHandle<HBRUSH>(s.Add(std::move(b)));
}

// CreateBrushIndirect (GDI)
HBRUSH CreateBrushIndirect(const LOGBRUSH* log)
{
  // Only solid, null and hatched styles are accepted; BS_PATTERN brushes need the pattern that
  // CreatePatternBrush supplies.
  if (!log || (log->lbStyle != BS_SOLID && log->lbStyle != BS_NULL && log->lbStyle != BS_HATCHED))
    return nullptr;
  auto [lock, s] = Enter();
  auto b = std::make_unique<Brush>();
  b->log = *log;
  b->log.lbColor &= 0xFFFFFF;
  return ToHandle<HBRUSH>(s.Add(std::move(b)));
}

// CreatePatternBrush (GDI): the brush keeps a copy of the bitmap's top-left 8 x 8 pixels.
HBRUSH CreatePatternBrush(HBITMAP bitmap)
{
  auto [lock, s] = Enter();
  auto* source = s.Get<Bitmap>(FromHandle(bitmap), Kind::Bitmap);
  if (!source || source->surface.width < 1 || source->surface.height < 1)
    return nullptr;
  auto pattern = std::make_shared<Pattern>();
  pattern->monochrome = source->surface.bpp == 1;
  // Bitmaps smaller than 8 x 8 are tiled: a 3-pixel-wide bitmap fills columns with its pixels
  // 0,1,2,0,1,2,0,1.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      pattern->pixels[static_cast<size_t>(y * 8 + x)] =
          source->surface.at(x % source->surface.width, y % source->surface.height);
  auto b = std::make_unique<Brush>();
  b->log.lbStyle = BS_PATTERN;
  b->pattern = std::move(pattern);
  return ToHandle<HBRUSH>(s.Add(std::move(b)));
}

// CreatePen (GDI)
HPEN CreatePen(int style, int width, COLORREF color)
{
  // Styles from 0 to PS_INSIDEFRAME are accepted, the width is clamped to 0..1000, and only the
  // width's x part is kept.
  if (style < 0 || style > static_cast<int>(PS_INSIDEFRAME))
    return nullptr;
  auto [lock, s] = Enter();
  auto p = std::make_unique<Pen>();
  p->log.lopnStyle = static_cast<UINT>(style);
  p->log.lopnWidth = {static_cast<int16_t>(std::clamp(width, 0, 1000)), 0};
  p->log.lopnColor = color & 0xFFFFFF;
  return ToHandle<HPEN>(s.Add(std::move(p)));
}

// CreatePenIndirect (GDI)
HPEN CreatePenIndirect(const LOGPEN* log)
{
  if (!log)
    return nullptr;
  // lopnWidth.y is ignored.
  return CreatePen(static_cast<int>(log->lopnStyle), log->lopnWidth.x, log->lopnColor);
}

// GetStockObject (GDI)
HGDIOBJ GetStockObject(int index)
{
  auto [lock, s] = Enter();
  // An index out of range, or one no stock object was made for, gives 0, which becomes a null
  // handle.
  return ToHandle<HGDIOBJ>(s.Stock(index));
}

// SelectObject (GDI): a bitmap goes only into a memory context, and into one at a time.
HGDIOBJ SelectObject(HDC handle, HGDIOBJ object)
{
  auto [lock, s] = Enter();
  Dc* dc = FindDc(s, handle);
  const uint16_t h = FromHandle(object);
  Object* o = s.Find(h);
  if (!dc || !o)
    return nullptr;
  uint16_t* slot = Slot(*dc, o->kind);
  if (!slot)
    return nullptr;
  if (o->kind == Kind::Bitmap) {
    if (dc->screen)
      return nullptr;
    // A bitmap already selected into another context is refused. Reselecting it into the same
    // context is allowed, and so is the stock monochrome bitmap, which any number of memory
    // contexts may hold.
    if (*slot != h && o->selectCount > 0 && h != s.MonoBitmap())
      return nullptr;
  }
  // The count moves from the old object to the new one; reselecting the same object leaves its
  // count unchanged. The first selection into an empty slot returns a null handle.
  const uint16_t previous = *slot;
  if (Object* old = s.Find(previous))
    --old->selectCount;
  ++o->selectCount;
  *slot = h;
  return ToHandle<HGDIOBJ>(previous);
}

// DeleteObject (GDI): stock objects stay; an object still selected into a context is refused.
BOOL DeleteObject(HGDIOBJ object)
{
  auto [lock, s] = Enter();
  const uint16_t h = FromHandle(object);
  Object* o = s.Find(h);
  // Contexts and icons are not deleted through this call.
  if (!o || o->kind == Kind::Dc || o->kind == Kind::Icon)
    return FALSE;
  if (o->stock)
    return TRUE;
  if (o->selectCount > 0)
    return FALSE;
  return s.Remove(h) ? TRUE : FALSE;
}

// GetObject (GDI)
int GetObject(HGDIOBJ object, int size, void* buffer)
{
  auto [lock, s] = Enter();
  Object* o = s.Find(FromHandle(object));
  if (!o)
    return 0;
  switch (o->kind) {
  case Kind::Brush:
    return CopyOut(static_cast<Brush*>(o)->log, size, buffer);
  case Kind::Pen:
    return CopyOut(static_cast<Pen*>(o)->log, size, buffer);
  case Kind::Font:
    return CopyOut(static_cast<Font*>(o)->log, size, buffer);
  case Kind::Bitmap: {
    const Surface& surface = static_cast<Bitmap*>(o)->surface;
    BITMAP bm{};
    bm.bmWidth = static_cast<int16_t>(surface.width);
    bm.bmHeight = static_cast<int16_t>(surface.height);
    // A 4-bit surface is reported as four planes of one bit each. Row bytes round up to whole
    // 16-bit words: width 10 at 1 bit gives (10+15)/16*2 = 2, and at 8 bits (80+15)/16*2 = 10.
    const int bitsPixel = surface.bpp == 4 ? 1 : surface.bpp;
    bm.bmPlanes = static_cast<BYTE>(surface.bpp == 4 ? 4 : 1);
    bm.bmBitsPixel = static_cast<BYTE>(bitsPixel);
    bm.bmWidthBytes = static_cast<int16_t>((surface.width * bitsPixel + 15) / 16 * 2);
    return CopyOut(bm, size, buffer);
  }
  default:
    return 0;
  }
}

}  // extern "C"
