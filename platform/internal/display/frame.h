// The screen as the display reads it. The GDI owns the session's framebuffer and draws into it under its own
// lock; it registers a reader with the display when it is loaded, so the display, below the GDI, shows and
// snapshots the screen without knowing the GDI's objects or taking its lock itself.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace plat::display {

// One look at the screen: pixels row by row from the top, each 0x00RRGGBB; `version` moves whenever the
// pixels change, so a window need not copy an unchanged screen again.
struct Frame {
  int width = 0;
  int height = 0;
  std::span<const uint32_t> pixels;
  uint64_t version = 0;

  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

// Calls `look` with the screen, which stays unchanged until `look` returns.
using FrameReader = void (*)(const std::function<void(const Frame&)>& look);

void SetFrameReader(FrameReader reader);

}  // namespace plat::display
