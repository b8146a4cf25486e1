// Rectangle arithmetic of the window manager, in the 16-bit coordinates of RECT.
#pragma once

#include <algorithm>
#include <vector>

#include "windows.h"

namespace user {

// Each value is cut to 16 bits, so a coordinate beyond the int16_t range wraps around.
inline RECT MakeRect(int l, int t, int r, int b)
{
  return RECT{static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r), static_cast<int16_t>(b)};
}
// Right and bottom are exclusive: (5,5,5,9) has zero width and is empty.
inline bool RectEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
inline RECT Intersect(const RECT& a, const RECT& b)
{
  RECT r = MakeRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                    std::min(a.bottom, b.bottom));
  // No overlap gives an all-zero RECT, which callers test with RectEmpty.
  if (RectEmpty(r)) return RECT{};
  return r;
}
// The bounding box; an empty side is ignored, so (0,0,10,10) and (20,5,30,15) give (0,0,30,15).
inline RECT Union(const RECT& a, const RECT& b)
{
  if (RectEmpty(a)) return b;
  if (RectEmpty(b)) return a;
  return MakeRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                  std::max(a.bottom, b.bottom));
}
inline RECT Offset(const RECT& r, int dx, int dy) { return MakeRect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy); }
// Half-open: with r = (0,0,10,10), the point (10,3) is outside.
inline bool Contains(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }
inline int Width(const RECT& r) { return r.right - r.left; }
inline int Height(const RECT& r) { return r.bottom - r.top; }
// The parts of `r` not covered by `hole` (at most four rectangles).
std::vector<RECT> Subtract(const RECT& r, const RECT& hole);
// Each rectangle loses the hole in turn, and the pieces are joined in input order.
std::vector<RECT> Subtract(const std::vector<RECT>& rs, const RECT& hole);

}  // namespace user
