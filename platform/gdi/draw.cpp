// Pixels, lines, shapes and pattern fills; the rectangle helpers that Windows keeps in USER; MulDiv.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "raster.h"
#include "win16/user.h"

using namespace plat::gdi;

namespace {

constexpr uint8_t kPatCopy = 0xF0;
constexpr uint8_t kDstInvert = 0x55;
constexpr uint16_t kLastSystemColor = 20;   // COLOR_BTNHIGHLIGHT

// Saturates to the signed 16-bit range of Windows coordinates, so 40000 becomes 32767 and -40000
// becomes -32768.
int16_t Clamp16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// Moves a logical rectangle into device space by adding the target's origin to each edge and
// clamping each one to 16 bits; the edges are not reordered.
RECT DeviceRect(const Target& t, int left, int top, int right, int bottom)
{
  return RECT{Clamp16(left + t.origin.x), Clamp16(top + t.origin.y), Clamp16(right + t.origin.x),
              Clamp16(bottom + t.origin.y)};
}

// On/off run lengths of the styled pens, in pixels.
std::vector<int> DashPattern(UINT style)
{
  // Runs alternate on, off, on, off, starting with an on run. Any style without an entry, such as
  // PS_SOLID or PS_INSIDEFRAME, gets an empty pattern and is drawn solid.
  switch (style) {
  case PS_DASH:
    return {18, 6};
  case PS_DOT:
    return {3, 3};
  case PS_DASHDOT:
    return {9, 6, 3, 6};
  case PS_DASHDOTDOT:
    return {9, 3, 3, 3, 3, 3};
  default:
    return {};
  }
}

// Draws a pen line in device coordinates from (x0, y0) up to, not including, (x1, y1).
void PenLine(State& s, Target& t, int x0, int y0, int x1, int y1)
{
  // With no pen selected, or a PS_NULL pen, the line draws nothing.
  auto* pen = s.Get<Pen>(t.dc->attr.pen, Kind::Pen);
  if (!pen || pen->log.lopnStyle == PS_NULL)
    return;
  const uint32_t value = t.Device(pen->log.lopnColor);
  const uint32_t gapValue = t.Device(t.dc->attr.bkColor);
  const int width = std::max<int>(1, pen->log.lopnWidth.x);
  // Only one-pixel pens are dashed; a wider styled pen is drawn solid.
  const std::vector<int> dashes = width == 1 ? DashPattern(pen->log.lopnStyle) : std::vector<int>{};
  const int rop2 = t.dc->attr.rop2;
  const RECT bounds = t.Bounds();
  int dashIndex = 0;
  // dashLeft counts the pixels left in the current run. The pattern restarts with each call, so
  // each segment of a polyline begins on a fresh dash.
  int dashLeft = dashes.empty() ? 0 : dashes[0];

  auto plot = [&](int x, int y) {
    bool on = true;
    if (!dashes.empty()) {
      // Even run indices are on. For PS_DOT {3, 3}, pixels 0 to 2 are drawn, 3 to 5 are gaps, then
      // the pattern repeats.
      on = (dashIndex % 2) == 0;
      if (--dashLeft == 0) {
        dashIndex = (dashIndex + 1) % static_cast<int>(dashes.size());
        dashLeft = dashes[static_cast<size_t>(dashIndex)];
      }
    }
    if (!on) {
      // Gaps of a styled pen show the background colour in opaque mode.
      if (t.dc->attr.bkMode == OPAQUE)
        PlotDevice(t, x, y, gapValue, rop2);
      return;
    }
    if (width == 1) {
      PlotDevice(t, x, y, value, rop2);
      return;
    }
    // A wide pen paints a square around each point; only its visible part is worked on.
    const int half = width / 2;
    const int left = std::max(x - half, static_cast<int>(bounds.left));
    const int right = std::min(x - half + width, static_cast<int>(bounds.right));
    const int top = std::max(y - half, static_cast<int>(bounds.top));
    const int bottom = std::min(y - half + width, static_cast<int>(bounds.bottom));
    for (int py = top; py < bottom; ++py)
      for (int px = left; px < right; ++px)
        PlotDevice(t, px, py, value, rop2);
  };

  // This is Bresenham's integer line with dy kept negative. err tracks the step to the next pixel,
  // and each iteration may step x, y or both.
  const int dx = std::abs(x1 - x0);
  const int dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1;
  const int sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  int x = x0;
  int y = y0;
  // The loop stops on reaching (x1, y1) without plotting it. A line whose ends are equal therefore
  // draws nothing.
  while (x != x1 || y != y1) {
    plot(x, y);
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

// spans[i] is the half-open column range [from, to) of row top + i. Rows whose range is empty are
// skipped. Every row is filled with the current brush using kPatCopy.
void FillShape(State& s, Target& t, const std::vector<std::pair<int, int>>& spans, int top)
{
  const Paint paint = BrushPaint(s, t, t.dc->attr.brush);
  for (size_t i = 0; i < spans.size(); ++i) {
    const auto [from, to] = spans[i];
    if (to > from)
      FillDevice(t, RECT{Clamp16(from), Clamp16(top + static_cast<int>(i)), Clamp16(to),
                         Clamp16(top + static_cast<int>(i) + 1)},
                 paint, kPatCopy);
  }
}

}  // namespace

extern "C" {

// SetPixel (GDI)
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color)
{
  auto [lock, s] = Enter();
  auto t = Prepare(s, dc);
  if (!t)
    return static_cast<COLORREF>(-1);
  // Logical coordinates become device coordinates only by adding the origin.
  const int dx = x + t->origin.x;
  const int dy = y + t->origin.y;
  // A point outside the visible area writes nothing and returns -1 as the error value.
  if (!t->Visible(dx, dy))
    return static_cast<COLORREF>(-1);
  const uint32_t value = t->Device(color);
  t->Write(dx, dy, value);
  t->Changed();
  // The colour returned is the one stored: the device value converted back. It can differ from the
  // requested colour when the surface cannot hold that colour exactly.
  return ColorRefOf(FromDevice(t->bpp(), value));
}

// GetPixel (GDI)
COLORREF GetPixel(HDC dc, int x, int y)
{
  auto [lock, s] = Enter();
  auto t = Prepare(s, dc);
  if (!t)
    return static_cast<COLORREF>(-1);
  const int dx = x + t->origin.x;
  const int dy = y + t->origin.y;
  if (!t->Visible(dx, dy))
    return static_cast<COLORREF>(-1);
  return ColorRefOf(t->surface->at(dx, dy));
}

// MoveTo (GDI)
DWORD MoveTo(HDC handle, int x, int y)
{
  auto [lock, s] = Enter();
  Dc* dc = FindDc(s, handle);
  if (!dc)
    return 0;
  const POINT old = dc->attr.position;
  // The stored position is logical and clamped to 16 bits.
  dc->attr.position = {Clamp16(x), Clamp16(y)};
  // The old x goes in the low word and the old y in the high word, each as an unsigned 16-bit
  // value. For example, (-1, 2) packs to 0x0002FFFF.
  return static_cast<DWORD>(static_cast<uint16_t>(old.x)) | (static_cast<DWORD>(static_cast<uint16_t>(old.y)) << 16);
}

// MoveToEx (GDI)
BOOL MoveToEx(HDC handle, int x, int y, POINT* previous)
{
  auto [lock, s] = Enter();
  Dc* dc = FindDc(s, handle);
  if (!dc)
    return FALSE;
  if (previous)
    *previous = dc->attr.position;
  dc->attr.position = {Clamp16(x), Clamp16(y)};
  return TRUE;
}

// GetCurrentPosition (GDI)
DWORD GetCurrentPosition(HDC handle)
{
  auto [lock, s] = Enter();
  Dc* dc = FindDc(s, handle);
  if (!dc)
    return 0;
  return static_cast<DWORD>(static_cast<uint16_t>(dc->attr.position.x)) |
         (static_cast<DWORD>(static_cast<uint16_t>(dc->attr.position.y)) << 16);
}

// LineTo (GDI)
BOOL LineTo(HDC dc, int x, int y)
{
  auto [lock, s] = Enter();
  auto t = Prepare(s, dc);
  if (!t)
    return FALSE;
  const POINT from = t->dc->attr.position;
  // Both ends are shifted by the origin, because the current position is kept in logical
  // coordinates.
  PenLine(s, *t, from.x + t->origin.x, from.y + t->origin.y, x + t->origin.x, y + t->origin.y);
  // The position moves to the end point even though PenLine leaves that pixel undrawn.
  t->dc->attr.position = {Clamp16(x), Clamp16(y)};
  return TRUE;
}

// Polyline (GDI): the current position does not move.
BOOL Polyline(HDC dc, const POINT* points, int count)
{
  // Fewer than two points, or a null array, is rejected before the lock is taken.
  if (!points || count < 2)
    return FALSE;
  auto [lock, s] = Enter();
  auto t = Prepare(s, dc);
  if (!t)
    return FALSE;
  // Each segment excludes its own end, so a shared vertex is plotted once, by the segment that
  // starts there. The final point itself is never drawn.
  for (int i = 1; i < count; ++i)
    PenLine(s, *t, points[i - 1].x + t->origin.x, points[i - 1].y + t->origin.y, points[i].x + t->origin.x,
            points[i].y + t->origin.y);
  return TRUE;
}

// Rectangle (GDI): the pen frames the rectangle inside its bounds, the brush fills what the frame encloses.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom)
{
  auto [lock, s] = Enter();
  auto t = Prepare(s, dc);
  if (!t)
    return FALSE;
  RECT r = Normalized(DeviceRect(*t, left, top, right, bottom));
  if (IsEmpty(r))
    return TRUE;
  auto* pen = s.Get<Pen>(t->dc->attr.pen, Kind::Pen);
  const bool framed = pen && pen->log.lopnStyle != PS_NULL;
  // The frame is as thick as the pen, at least one pixel. An unframed rectangle has a frame width
  // of 0.
  const int w = framed ? std::max<int>(1, pen->log.lopnWidth.x) : 0;
  // The interior is the rectangle shrunk by w on every side. For example, (0,0,10,10) with w = 1
  // gives (1,1,9,9).
  const RECT inside{Clamp16(r.left + w), Clamp16(r.top + w), Clamp16(r.right - w), Clamp16(r.bottom - w)};
  // A rectangle without a frame fills one pixel less to the right and bottom, as in Windows.
  const RECT fill = framed ? inside : RECT{r.left, r.top, Clamp16(r.right - 1), Clamp16(r.bottom - 1)};
  if (!IsEmpty(fill))
    FillDevice(*t, fill, BrushPaint(s, *t, t->dc->attr.brush), kPatCopy);
  if (framed) {
    const uint32_t value = t->Device(pen->log.lopnColor);
    const int rop2 = t->dc->attr.rop2;
    // Solid, inside-frame and wide pens paint the frame as bands. Thin styled pens go through
    // PenLine so that their dashes and gaps appear.
    if (pen->log.lopnStyle == PS_SOLID || pen->log.lopnStyle == PS_INSIDEFRAME || w > 1) {
      const RECT bounds = t->Bounds();
      auto band = [&](const RECT& whole) {
        const RECT b = Intersect(whole, bounds);
        for (int y = b.top; y < b.bottom; ++y)
          for (int x = b.left; x < b.right; ++x)
            PlotDevice(*t, x, y, value, rop2);
      };
      // When the frame is thick enough to leave no interior, the whole rectangle is painted with
      // the pen.
      if (IsEmpty(inside)) {
        band(r);
      } else {
        // The top and bottom bands span the full width; the side bands cover only the rows between
        // them. No pixel is plotted twice, which matters for rop2 modes that combine with the
        // destination.
        band({r.left, r.top, r.right, inside.top});
        band({r.left, inside.bottom, r.right, r.bottom});
        band({r.left, inside.top, inside.left, inside.bottom});
        band({inside.right, inside.top, r.right, inside.bottom});
      }
    } else {
      // The edges run clockwise, each stopping short of the next corner, so each corner pixel is
      // plotted exactly once.
      PenLine(s, *t, r.left, r.top, r.right - 1, r.top);
      PenLine(s, *t, r.right - 1, r.top, r.right - 1, r.bottom - 1);
      PenLine(s, *t, r.right - 1, r.bottom - 1, r.left, r.bottom - 1);
      PenLine(s, *t, r.left, r.bottom - 1, r.left, r.top);
    }
  }
  return TRUE;
}

// Ellipse (GDI): the ellipse that fits the rectangle, framed by the pen and filled by the brush.
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom)
{
  auto [lock, s] = Enter();
  auto t = Prepare(s, dc);
  if (!t)
    return FALSE;
  const RECT r = Normalized(DeviceRect(*t, left, top, right, bottom));
  // Only the rows and columns that can be seen are worked out.
  const RECT visible = Intersect(r, t->Bounds());
  if (IsEmpty(r) || IsEmpty(visible))
    return TRUE;
  // The centre lies on pixel centres. For r = (0,0,10,6), cx is 4.5, cy is 2.5, a is 5 and b is 3.
  // Both semi-axes are at least 0.5 to avoid dividing by zero.
  const double cx = (r.left + r.right - 1) / 2.0;
  const double cy = (r.top + r.bottom - 1) / 2.0;
  const double a = std::max(0.5, (r.right - r.left) / 2.0);
  const double b = std::max(0.5, (r.bottom - r.top) / 2.0);
  auto inside = [&](int x, int y) {
    const double nx = (x - cx) / a;
    const double ny = (y - cy) / b;
    return nx * nx + ny * ny <= 1.0;
  };
  std::vector<std::pair<int, int>> spans;
  // Each visible row spans from its leftmost inside pixel to just past its rightmost one. A row
  // with no inside pixel keeps from > to, and FillShape skips it.
  for (int y = visible.top; y < visible.bottom; ++y) {
    int from = visible.right;
    int to = visible.left;
    for (int x = visible.left; x < visible.right; ++x)
      if (inside(x, y)) {
        from = std::min(from, x);
        to = std::max(to, x + 1);
      }
    spans.emplace_back(from, to);
  }
  // The brush fills first, so the outline pixels drawn next land on top of it.
  FillShape(s, *t, spans, visible.top);
  auto* pen = s.Get<Pen>(t->dc->attr.pen, Kind::Pen);
  if (pen && pen->log.lopnStyle != PS_NULL) {
    const uint32_t value = t->Device(pen->log.lopnColor);
    for (int y = visible.top; y < visible.bottom; ++y)
      for (int x = visible.left; x < visible.right; ++x)
        if (inside(x, y) && (!inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1)))
          PlotDevice(*t, x, y, value, t->dc->attr.rop2);
  }
  return TRUE;
}

// Polygon (GDI): filled by the alternate (even-odd) rule, then outlined and closed by the pen.
BOOL Polygon(HDC dc, const POINT* points, int count)
{
  if (!points || count < 2)
    return FALSE;
  auto [lock, s] = Enter();
  auto t = Prepare(s, dc);
  if (!t)
    return FALSE;
  std::vector<std::pair<int, int>> pts;
  for (int i = 0; i < count; ++i)
    pts.emplace_back(points[i].x + t->origin.x, points[i].y + t->origin.y);
  // The vertical extent is taken over all the points, then limited to the drawable bounds.
  int top = pts[0].second;
  int bottom = pts[0].second;
  for (const auto& p : pts) {
    top = std::min(top, p.second);
    bottom = std::max(bottom, p.second);
  }
  const Paint paint = BrushPaint(s, *t, t->dc->attr.brush);
  const RECT bounds = t->Bounds();
  top = std::max(top, static_cast<int>(bounds.top));
  bottom = std::min(bottom, static_cast<int>(bounds.bottom));
  for (int y = top; y < bottom; ++y) {
    // Each row is sampled at its pixel centre. Because sy is never a whole number, horizontal
    // edges never match the crossing test and never divide by zero.
    const double sy = y + 0.5;
    std::vector<double> xs;
    for (size_t i = 0; i < pts.size(); ++i) {
      const auto [x0, y0] = pts[i];
      // The edge from the last point wraps to the first, which closes the polygon.
      const auto [x1, y1] = pts[(i + 1) % pts.size()];
      if ((y0 <= sy && y1 > sy) || (y1 <= sy && y0 > sy))
        xs.push_back(x0 + (sy - y0) * (x1 - x0) / static_cast<double>(y1 - y0));
    }
    std::sort(xs.begin(), xs.end());
    // Sorted crossings are paired: inside from the first to the second, and so on. This is the
    // even-odd rule.
    for (size_t i = 0; i + 1 < xs.size(); i += 2) {
      // A pixel is filled when its centre lies between the crossings. For crossings 2.3 and 7.5,
      // from = ceil(1.8) = 2 and to = ceil(7.0) = 7, filling pixels 2 to 6.
      const int from = static_cast<int>(std::ceil(xs[i] - 0.5));
      const int to = static_cast<int>(std::ceil(xs[i + 1] - 0.5));
      if (to > from)
        FillDevice(*t, RECT{Clamp16(from), Clamp16(y), Clamp16(to), Clamp16(y + 1)}, paint, kPatCopy);
    }
  }
  // The outline, including the closing edge, is drawn after the fill so it lies on top.
  for (size_t i = 0; i < pts.size(); ++i) {
    const auto [x0, y0] = pts[i];
    const auto [x1, y1] = pts[(i + 1) % pts.size()];
    PenLine(s, *t, x0, y0, x1, y1);
  }
  return TRUE;
}

// PatBlt (GDI): raster operations of the brush and the destination only.
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop)
{
  // Only bits 16 to 23 of the raster operation are used, as its ternary code.
  const auto code = static_cast<uint8_t>((rop >> 16) & 0xFF);
  // PatBlt has no source bitmap, so any code that reads a source fails.
  if (RopUsesSource(code))
    return FALSE;
  auto [lock, s] = Enter();
  auto t = Prepare(s, dc);
  if (!t)
    return FALSE;
  FillDevice(*t, DeviceRect(*t, x, y, x + width, y + height), BrushPaint(s, *t, t->dc->attr.brush), code);
  return TRUE;
}

// FillRect (USER): the brush over the rectangle, right and bottom edges excluded. As in Windows, the brush
// may also be a system colour number plus one (COLOR_WINDOW + 1), which paints that colour.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
  if (!rect)
    return 0;
  // Handles 1 to kLastSystemColor + 1 are always taken as system colours. A brush object with such
  // a handle is never looked up here. COLOR_WINDOW + 1, for example, paints
  // GetSysColor(COLOR_WINDOW).
  const uint16_t handle = FromHandle(brush);
  const bool systemColor = handle >= 1 && handle <= kLastSystemColor + 1;
  const COLORREF color = systemColor ? GetSysColor(handle - 1) : 0;
  auto [lock, s] = Enter();
  auto t = Prepare(s, dc);
  // Any other handle must name a live brush; if it does not, the call returns 0.
  if (!t || (!systemColor && !s.Get<Brush>(handle, Kind::Brush)))
    return 0;
  // An empty or inverted rectangle draws nothing but still returns success. The test is made on
  // the logical coordinates.
  if (rect->right <= rect->left || rect->bottom <= rect->top)
    return 1;
  Paint paint;
  if (systemColor) {
    paint.none = false;
    paint.value = t->Device(color);
  } else {
    paint = BrushPaint(s, *t, handle);
  }
  FillDevice(*t, DeviceRect(*t, rect->left, rect->top, rect->right, rect->bottom), paint, kPatCopy);
  return 1;
}

// FrameRect (USER): a one-pixel border of the brush just inside the rectangle.
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush)
{
  if (!rect)
    return 0;
  auto [lock, s] = Enter();
  auto t = Prepare(s, dc);
  if (!t || !s.Get<Brush>(FromHandle(brush), Kind::Brush))
    return 0;
  const RECT r = DeviceRect(*t, rect->left, rect->top, rect->right, rect->bottom);
  if (IsEmpty(r))
    return 1;
  const Paint paint = BrushPaint(s, *t, FromHandle(brush));
  // The top and bottom rows span the full width. The side columns cover only the rows between
  // them, so each border pixel is painted once in a rectangle at least two pixels tall.
  FillDevice(*t, RECT{r.left, r.top, r.right, Clamp16(r.top + 1)}, paint, kPatCopy);
  FillDevice(*t, RECT{r.left, Clamp16(r.bottom - 1), r.right, r.bottom}, paint, kPatCopy);
  FillDevice(*t, RECT{r.left, Clamp16(r.top + 1), Clamp16(r.left + 1), Clamp16(r.bottom - 1)}, paint, kPatCopy);
  FillDevice(*t, RECT{Clamp16(r.right - 1), Clamp16(r.top + 1), r.right, Clamp16(r.bottom - 1)}, paint, kPatCopy);
  return 1;
}

// InvertRect (USER)
void InvertRect(HDC dc, const RECT* rect)
{
  if (!rect)
    return;
  auto [lock, s] = Enter();
  auto t = Prepare(s, dc);
  if (!t)
    return;
  // Inversion reads only the destination, so a default Paint is enough.
  FillDevice(*t, DeviceRect(*t, rect->left, rect->top, rect->right, rect->bottom), Paint{}, kDstInvert);
}

// DrawFocusRect (USER): every other pixel of the border inverted, so that drawing it again removes it.
void DrawFocusRect(HDC dc, const RECT* rect)
{
  if (!rect)
    return;
  auto [lock, s] = Enter();
  auto t = Prepare(s, dc);
  if (!t)
    return;
  const RECT r = Normalized(DeviceRect(*t, rect->left, rect->top, rect->right, rect->bottom));
  if (IsEmpty(r))
    return;
  // The mask keeps the inverted value within the surface's bit depth.
  const uint32_t mask = DeviceMask(t->bpp());
  auto invert = [&](int x, int y) {
    // Pixels are chosen by the parity of x + y in device coordinates. Inverting the same pixels a
    // second time restores them.
    if (((x + y) & 1) == 0 && t->Visible(x, y))
      t->Write(x, y, ~t->Read(x, y) & mask);
  };
  for (int x = r.left; x < r.right; ++x) {
    invert(x, r.top);
    // A one-row rectangle inverts its single row once; inverting it again would cancel the first
    // pass.
    if (r.bottom - 1 > r.top)
      invert(x, r.bottom - 1);
  }
  // The sides cover only the rows between the top and bottom edges, so the corner pixels are not
  // inverted a second time.
  for (int y = r.top + 1; y < r.bottom - 1; ++y) {
    invert(r.left, y);
    if (r.right - 1 > r.left)
      invert(r.right - 1, y);
  }
  t->Changed();
}

// MulDiv (KERNEL): 16-bit operands, a 32-bit product, rounded to the nearest (halves away from zero).
int MulDiv(int number, int numerator, int denominator)
{
  // Each argument is first cut to 16 bits, so 70000 acts as 4464.
  const auto n = static_cast<int16_t>(number);
  const auto m = static_cast<int16_t>(numerator);
  const auto d = static_cast<int16_t>(denominator);
  // A zero denominator and a result beyond 16 bits both return -32768.
  if (d == 0)
    return -32768;
  const int32_t product = static_cast<int32_t>(n) * static_cast<int32_t>(m);
  const int32_t absD = d < 0 ? -d : d;
  const bool negative = (product < 0) != (d < 0);
  const int64_t absP = product < 0 ? -static_cast<int64_t>(product) : product;
  // Adding half the divisor rounds halves away from zero. MulDiv(5, 3, 2) = (15 + 1) / 2 = 8, and
  // with a negative numerator the result is -8.
  const int64_t q = (absP + absD / 2) / absD;
  const int64_t result = negative ? -q : q;
  if (result < -32768 || result > 32767)
    return -32768;
  return static_cast<int>(result);
}

}  // extern "C"
