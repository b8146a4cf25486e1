// The 3-D frames of the Windows 3.1 controls, drawn by a stateless painter: the control works out its
// state and asks for a frame; the frame knows nothing of the control.
#include "plat/gdi.h"
#include "raster.h"

namespace plat::gdi {

namespace {

constexpr COLORREF kFrame = RGB(0, 0, 0);
constexpr COLORREF kLight = RGB(255, 255, 255);
constexpr COLORREF kShadow = RGB(128, 128, 128);
constexpr COLORREF kFace = RGB(192, 192, 192);

class Painter {
public:
  Painter(Target& t, RECT r) : m_t(t), m_r(r) {}

  // A band of `color` in coordinates relative to the frame's rectangle; negative values count from the
  // right or bottom edge (-1 is the last column or row).
  void Band(int left, int top, int right, int bottom, COLORREF color)
  {
    const int l = Edge(left, m_r.left, m_r.right);
    const int tp = Edge(top, m_r.top, m_r.bottom);
    const int rt = Edge(right, m_r.left, m_r.right);
    const int bt = Edge(bottom, m_r.top, m_r.bottom);
    if (rt <= l || bt <= tp)
      return;
    Paint paint;
    paint.none = false;
    paint.value = m_t.Device(color);
    FillDevice(m_t, RECT{static_cast<int16_t>(l + m_t.origin.x), static_cast<int16_t>(tp + m_t.origin.y),
                         static_cast<int16_t>(rt + m_t.origin.x), static_cast<int16_t>(bt + m_t.origin.y)},
               paint, 0xF0);
  }

private:
  static int Edge(int v, int low, int high) { return v >= 0 ? low + v : high + v + 1; }

  Target& m_t;
  RECT m_r;
};

RECT Inset(RECT r, int n)
{
  return RECT{static_cast<int16_t>(r.left + n), static_cast<int16_t>(r.top + n), static_cast<int16_t>(r.right - n),
              static_cast<int16_t>(r.bottom - n)};
}

// The black outline of a push button: one pixel, the four corner pixels left out so the corners look round.
void Outline(Painter& p)
{
  p.Band(1, 0, -2, 1, kFrame);    // top edge, without the corners
  p.Band(1, -2, -2, -1, kFrame);  // bottom edge, without the corners
  p.Band(0, 1, 1, -2, kFrame);    // left edge, without the corners
  p.Band(-2, 1, -1, -2, kFrame);  // right edge, without the corners
}

// The raised bevel inside an outline `n` pixels thick.
void Raised(Painter& p, int n)
{
  p.Band(n, n, -1 - n, n + 1, kLight);            // light along the top, one pixel
  p.Band(n, n + 1, n + 1, -1 - n, kLight);        // light down the left, one pixel
  p.Band(n, -2 - n, -1 - n, -1 - n, kShadow);     // shadow along the bottom, outer row
  p.Band(n + 1, -3 - n, -1 - n, -2 - n, kShadow); // shadow along the bottom, inner row, under the light
  p.Band(-2 - n, n, -1 - n, -3 - n, kShadow);     // shadow down the right, outer column
  p.Band(-3 - n, n + 1, -2 - n, -3 - n, kShadow); // shadow down the right, inner column
}

// A button held down: a one-pixel shadow along the top and left, the rest is face.
void Pressed(Painter& p, int n)
{
  p.Band(n, n, -1 - n, n + 1, kShadow);      // shadow along the top
  p.Band(n, n + 1, n + 1, -1 - n, kShadow);  // shadow down the left
}

}  // namespace

RECT DrawFrame(HDC dc, RECT rect, Frame frame, bool fillFace)
{
  auto [lock, s] = Enter();
  auto t = Prepare(s, dc);
  rect = Normalized(rect);
  if (!t || IsEmpty(rect))
    return rect;
  Painter p(*t, rect);
  switch (frame) {
  case Frame::Button:
  case Frame::ButtonPressed: {
    if (fillFace)
      p.Band(1, 1, -2, -2, kFace);   // the face inside the outline
    Outline(p);
    if (frame == Frame::Button) {
      Raised(p, 1);
      return Inset(rect, 3);
    }
    Pressed(p, 1);
    // The caption of a pressed button moves one pixel right and down.
    RECT inner = Inset(rect, 3);
    ++inner.left;
    ++inner.top;
    return inner;
  }
  case Frame::DefaultButton:
  case Frame::DefaultPressed: {
    if (fillFace)
      p.Band(2, 2, -3, -3, kFace);   // the face inside the double outline
    Outline(p);
    p.Band(1, 1, -2, 2, kFrame);     // second black ring: top
    p.Band(1, -3, -2, -2, kFrame);   // second black ring: bottom
    p.Band(1, 2, 2, -3, kFrame);     // second black ring: left
    p.Band(-3, 2, -2, -3, kFrame);   // second black ring: right
    if (frame == Frame::DefaultButton) {
      Raised(p, 2);
      return Inset(rect, 4);
    }
    Pressed(p, 2);
    RECT inner = Inset(rect, 4);
    ++inner.left;
    ++inner.top;
    return inner;
  }
  case Frame::SunkenField:
    if (fillFace)
      p.Band(2, 2, -3, -3, kFace);   // the field's face
    p.Band(0, 0, -2, 1, kShadow);    // outer ring, top: shadow
    p.Band(0, 1, 1, -2, kShadow);    // outer ring, left: shadow
    p.Band(0, -2, -1, -1, kLight);   // outer ring, bottom: light
    p.Band(-2, 0, -1, -2, kLight);   // outer ring, right: light
    p.Band(1, 1, -3, 2, kFrame);     // inner ring, top: black
    p.Band(1, 2, 2, -3, kFrame);     // inner ring, left: black
    p.Band(1, -3, -2, -2, kFace);    // inner ring, bottom: face grey
    p.Band(-3, 1, -2, -3, kFace);    // inner ring, right: face grey
    return Inset(rect, 2);
  }
  return rect;
}

}  // namespace plat::gdi
