/*
 * Clipping and filling for the drawing calls. Prepare turns a context handle into a Target: its
 * clip is the context's visible rectangles (screen) or its whole bitmap (memory), cut to the
 * surface and then to the program's clip. BrushPaint turns a brush into device values once per
 * call, either a single value or an 8 x 8 pattern indexed by device position. FillDevice combines
 * those values with the destination through a ternary raster operation, and PlotDevice does the
 * same for one pen pixel with a binary one; both write only inside the clip and raise the surface
 * version.
 */
#include "raster.h"

#include <algorithm>

namespace plat::gdi {

RECT Intersect(const RECT& a, const RECT& b)
{
  // Disjoint rectangles give a zero-width or zero-height result instead of inverted coordinates,
  // so IsEmpty catches them.
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  if (r.right < r.left)
    r.right = r.left;
  if (r.bottom < r.top)
    r.bottom = r.top;
  return r;
}

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT Normalized(RECT r)
{
  if (r.right < r.left)
    std::swap(r.left, r.right);
  if (r.bottom < r.top)
    std::swap(r.top, r.bottom);
  return r;
}

std::vector<RECT> Subtract(std::span<const RECT> rects, const RECT& cut)
{
  std::vector<RECT> out;
  for (const RECT& r : rects) {
    const RECT i = Intersect(r, cut);
    if (IsEmpty(i)) {
      out.push_back(r);
      continue;
    }
    // Up to four bands around the cut: above, below, then left and right of it.
    if (r.top < i.top)
      out.push_back({r.left, r.top, r.right, i.top});
    if (i.bottom < r.bottom)
      out.push_back({r.left, i.bottom, r.right, r.bottom});
    // The left and right bands cover only the cut's rows, so no two pieces overlap: {0,0,10,10}
    // minus {3,3,6,6} gives {0,0,10,3}, {0,6,10,10}, {0,3,3,6} and {6,3,10,6}.
    if (r.left < i.left)
      out.push_back({r.left, i.top, i.left, i.bottom});
    if (i.right < r.right)
      out.push_back({i.right, i.top, r.right, i.bottom});
  }
  return out;
}

bool Target::Visible(int dx, int dy) const
{
  // Right and bottom edges are exclusive.
  for (const RECT& r : clip)
    if (dx >= r.left && dx < r.right && dy >= r.top && dy < r.bottom)
      return true;
  return false;
}

RECT Target::Bounds() const
{
  if (clip.empty())
    return RECT{};
  // Starting from the first rectangle keeps the zero RECT out of the box.
  RECT box = clip.front();
  for (const RECT& r : clip) {
    box.left = std::min(box.left, r.left);
    box.top = std::min(box.top, r.top);
    box.right = std::max(box.right, r.right);
    box.bottom = std::max(box.bottom, r.bottom);
  }
  return box;
}

Dc* FindDc(State& s, HDC dc) { return s.Get<Dc>(FromHandle(dc), Kind::Dc); }

std::optional<Target> Prepare(State& s, HDC handle)
{
  Dc* dc = FindDc(s, handle);
  if (!dc)
    return std::nullopt;
  Surface* surface = s.Target(*dc);
  if (!surface)
    return std::nullopt;
  Target t;
  t.dc = dc;
  t.surface = surface;
  t.origin = dc->origin;
  // The surface size is narrowed to the 16-bit fields of RECT.
  const RECT bounds{0, 0, static_cast<int16_t>(surface->width), static_cast<int16_t>(surface->height)};
  std::vector<RECT> base;
  // A screen context with no visible rectangles gets an empty clip, so every draw on it is
  // skipped.
  if (dc->screen) {
    for (const RECT& r : dc->visible)
      if (const RECT i = Intersect(r, bounds); !IsEmpty(i))
        base.push_back(i);
  } else {
    base.push_back(bounds);
  }
  // The program's rectangles are cut with each base rectangle, so an empty clip list also hides
  // everything.
  if (dc->attr.clip) {
    for (const RECT& b : base)
      for (const RECT& c : *dc->attr.clip)
        if (const RECT i = Intersect(b, c); !IsEmpty(i))
          t.clip.push_back(i);
  } else {
    t.clip = std::move(base);
  }
  return t;
}

Paint BrushPaint(State& s, const Target& t, uint16_t handle)
{
  Paint p;
  auto* brush = s.Get<Brush>(handle, Kind::Brush);
  // A handle that is not a brush paints nothing, just like a null brush.
  if (!brush || brush->log.lbStyle == BS_NULL)
    return p;
  p.none = false;
  if (brush->log.lbStyle == BS_PATTERN && brush->pattern) {
    p.solid = false;
    for (size_t i = 0; i < 64; ++i) {
      const Rgb c = brush->pattern->pixels[i];
      // A monochrome pattern paints its white bits in the background colour and its black bits in the
      // text colour of the context.
      if (brush->pattern->monochrome)
        p.pattern[i] = t.Device(c == kWhite ? t.dc->attr.bkColor : t.dc->attr.textColor);
      else
        p.pattern[i] = ToDevice(t.bpp(), Quantize(t.bpp(), c));
    }
    return p;
  }
  // Solid (and hatched, drawn solid) brushes paint the nearest colour of the surface, undithered.
  p.value = t.Device(brush->log.lbColor);
  return p;
}

void FillDevice(Target& t, RECT device, const Paint& paint, uint8_t rop)
{
  device = Normalized(device);
  const bool usesPattern = RopUsesPattern(rop);
  // An operation that ignores the pattern still runs with a null brush.
  if (usesPattern && paint.none)
    return;
  const uint32_t mask = DeviceMask(t.bpp());
  const bool usesDest = RopUsesDest(rop);
  for (const RECT& c : t.clip) {
    const RECT r = Intersect(device, c);
    if (IsEmpty(r))
      continue;
    if (!usesDest && (!usesPattern || paint.solid)) {
      // One colour for the whole rectangle: the brush's, black or white.
      const Rgb color = FromDevice(t.bpp(), Rop3(rop, usesPattern ? paint.value : 0, 0, 0) & mask);
      for (int y = r.top; y < r.bottom; ++y)
        std::fill_n(&t.surface->at(r.left, y), r.right - r.left, color);
      continue;
    }
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) {
        const uint32_t p = usesPattern ? paint.At(x, y) : 0;
        // The destination is read only when the operation uses it.
        const uint32_t d = usesDest ? t.Read(x, y) : 0;
        t.Write(x, y, Rop3(rop, p, 0, d) & mask);
      }
    }
  }
  // The version rises even when the clip hid the whole rectangle.
  t.Changed();
}

void PlotDevice(Target& t, int dx, int dy, uint32_t value, int rop2)
{
  if (!t.Visible(dx, dy))
    return;
  // R2_COPYPEN skips reading the destination.
  const uint32_t result = rop2 == R2_COPYPEN ? value : Rop2(rop2, value, t.Read(dx, dy));
  t.Write(dx, dy, result & DeviceMask(t.bpp()));
  t.Changed();
}

}  // namespace plat::gdi
