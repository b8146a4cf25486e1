// Drawing on a context's surface: clipping, brushes as device values, and the raster operations.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "gdiobj.h"

namespace plat::gdi {

RECT Intersect(const RECT& a, const RECT& b);
bool IsEmpty(const RECT& r);
RECT Normalized(RECT r);
// The parts of `rects` outside `cut`.
std::vector<RECT> Subtract(std::span<const RECT> rects, const RECT& cut);

// A context ready to draw: its surface, its clip in device coordinates (inside the surface), its origin.
struct Target {
  Dc* dc = nullptr;
  Surface* surface = nullptr;
  std::vector<RECT> clip;
  POINT origin{};

  int bpp() const { return surface->bpp; }
  bool Visible(int dx, int dy) const;
  // The box around the clip (empty when nothing is visible).
  RECT Bounds() const;
  // Device value of a colour on this surface.
  uint32_t Device(COLORREF c) const { return ToDevice(bpp(), Quantize(bpp(), RgbOf(c))); }
  uint32_t Read(int dx, int dy) const { return ToDevice(bpp(), surface->at(dx, dy)); }
  void Write(int dx, int dy, uint32_t value) { surface->at(dx, dy) = FromDevice(bpp(), value); }
  void Changed() { ++surface->version; }
};

// The context of a handle ready to draw, or nothing for a bad handle or a context without a surface.
std::optional<Target> Prepare(State& s, HDC dc);
Dc* FindDc(State& s, HDC dc);

// A brush as the device values it paints at each device position (patterns repeat every 8 pixels).
struct Paint {
  bool none = true;                  // null brush: paints nothing
  bool solid = true;
  uint32_t value = 0;
  std::array<uint32_t, 64> pattern{};

  uint32_t At(int dx, int dy) const { return solid ? value : pattern[static_cast<size_t>(((dy & 7) << 3) | (dx & 7))]; }
};
Paint BrushPaint(State& s, const Target& t, uint16_t brush);

// Fills a device rectangle through the clip with a brush and a ternary raster operation (high byte).
void FillDevice(Target& t, RECT device, const Paint& paint, uint8_t rop);
// One pixel of a pen through the clip with a binary raster operation.
void PlotDevice(Target& t, int dx, int dy, uint32_t value, int rop2);

}  // namespace plat::gdi
