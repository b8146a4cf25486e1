/*
 * Checks the frame styles of plat::gdi::DrawFrame by pixel. Each style is drawn as a 20 x 10 frame
 * over a teal fill, and single screen pixels at labelled places are read back for the colour
 * expected there. The inner rectangle that DrawFrame returns is checked too, since captions are
 * laid out in it. The last test draws a small dialog scene and compares the whole area with a
 * stored reference image.
 */
#include <gtest/gtest.h>

#include <string>

#include "gdi_fixture.h"
#include "refimage.h"

namespace {

using namespace gditest;
using plat::gdi::Frame;

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kShadow = RGB(128, 128, 128);
constexpr COLORREF kFace = RGB(192, 192, 192);
constexpr COLORREF kTeal = RGB(0, 128, 128);

struct Pixel {
  int x;
  int y;
  COLORREF color;
  const char* what;
};

void ExpectPixels(std::initializer_list<Pixel> pixels)
{
  // EXPECT rather than ASSERT, so a failing test reports every wrong pixel with its label and
  // coordinates, not only the first.
  for (const Pixel& p : pixels)
    EXPECT_EQ(ScreenPixel(p.x, p.y), p.color) << p.what << " at " << p.x << "," << p.y;
}

// A 20 x 10 frame on a teal background at the top left of the screen.
RECT DrawOnTeal(Frame frame)
{
  ScreenDc dc;
  HBRUSH teal = CreateSolidBrush(kTeal);
  // The fill is larger than the frame, so a pixel the frame leaves alone reads teal, such as 20,5
  // or the corners.
  const RECT all{0, 0, 40, 20};
  FillRect(dc, &all, teal);
  DeleteObject(teal);
  return plat::gdi::DrawFrame(dc, RECT{0, 0, 20, 10}, frame);
}

TEST(Bevel, RaisedButton)
{
  Screen screen;
  const RECT inside = DrawOnTeal(Frame::Button);
  // The outline skips the four corner pixels, so they stay teal. The bevel is white light on the
  // top and left and a two-pixel grey shadow on the bottom and right.
  ExpectPixels({
    {0, 0, kTeal, "corner left out"},     {19, 0, kTeal, "corner left out"},
    {0, 9, kTeal, "corner left out"},     {19, 9, kTeal, "corner left out"},
    {1, 0, kBlack, "outline top"},        {18, 0, kBlack, "outline top"},
    {0, 1, kBlack, "outline left"},       {19, 8, kBlack, "outline right"},
    {10, 9, kBlack, "outline bottom"},    {20, 5, kTeal, "outside"},
    {1, 1, kWhite, "light top-left"},     {17, 1, kWhite, "light top"},
    {1, 7, kWhite, "light left"},         {5, 8, kShadow, "shadow bottom"},
    {5, 7, kShadow, "shadow bottom, inner"}, {18, 3, kShadow, "shadow right"},
    {17, 3, kShadow, "shadow right, inner"}, {18, 1, kShadow, "shadow right, top"},
    {10, 4, kFace, "face"},               {3, 3, kFace, "face"},
  });
  // One outline pixel plus two bevel pixels on each side: 0 + 3 = 3, 20 - 3 = 17, 10 - 3 = 7.
  EXPECT_EQ(inside.left, 3);
  EXPECT_EQ(inside.top, 3);
  EXPECT_EQ(inside.right, 17);
  EXPECT_EQ(inside.bottom, 7);
}

TEST(Bevel, PressedButton)
{
  Screen screen;
  const RECT inside = DrawOnTeal(Frame::ButtonPressed);
  // Pressed, only the top and left show shadow, and the bottom and right show face where the
  // raised button had its shadow.
  ExpectPixels({
    {0, 0, kTeal, "corner left out"}, {1, 0, kBlack, "outline top"},    {0, 5, kBlack, "outline left"},
    {1, 1, kShadow, "shadow top"},    {17, 1, kShadow, "shadow top"},   {1, 7, kShadow, "shadow left"},
    {5, 8, kFace, "no shadow below"}, {18, 4, kFace, "no shadow right"}, {10, 4, kFace, "face"},
  });
  // The caption moves one pixel right and down.
  EXPECT_EQ(inside.left, 4);
  // One more than the raised button's 3, from the shadow.
  EXPECT_EQ(inside.top, 4);
}

TEST(Bevel, DefaultButtonHasADoubleOutline)
{
  Screen screen;
  const RECT inside = DrawOnTeal(Frame::DefaultButton);
  // A second black outline one pixel inside moves the whole bevel in by one: light at 2, shadow at
  // 7 and 17.
  ExpectPixels({
    {0, 0, kTeal, "corner left out"}, {1, 0, kBlack, "outer outline"}, {1, 1, kBlack, "inner outline"},
    {18, 8, kBlack, "inner outline"}, {10, 8, kBlack, "inner outline"}, {2, 2, kWhite, "light"},
    {10, 2, kWhite, "light"},         {10, 7, kShadow, "shadow"},       {17, 4, kShadow, "shadow"},
    {10, 5, kFace, "face"},
  });
  EXPECT_EQ(inside.left, 4);
  // 10 - 1 - 1 - 2 = 6 for the two outlines and the shadow.
  EXPECT_EQ(inside.bottom, 6);
}

TEST(Bevel, SunkenField)
{
  Screen screen;
  const RECT inside = DrawOnTeal(Frame::SunkenField);
  // Two pixels on every side (grey then black on top and left, white then face on bottom and
  // right), so the inside is 2 to 18.
  ExpectPixels({
    {0, 0, kShadow, "outer top-left"}, {10, 0, kShadow, "outer top"},  {0, 5, kShadow, "outer left"},
    {19, 9, kWhite, "outer bottom-right"}, {10, 9, kWhite, "outer bottom"}, {19, 5, kWhite, "outer right"},
    {1, 1, kBlack, "inner top-left"}, {10, 1, kBlack, "inner top"},    {1, 5, kBlack, "inner left"},
    {10, 8, kFace, "inner bottom"},   {18, 5, kFace, "inner right"},   {10, 5, kFace, "field"},
  });
  EXPECT_EQ(inside.left, 2);
  EXPECT_EQ(inside.right, 18);
}

TEST(Bevel, FramesOnTheScreenMatchTheReference)
{
  // A small dialog-like scene: three buttons in their states with captions, and a sunken field.
  Screen screen(4);
  ScreenDc dc;
  HBRUSH face = CreateSolidBrush(kFace);
  const RECT panel{0, 0, 200, 60};
  FillRect(dc, &panel, face);
  LOGFONT lf{};
  lf.lfHeight = -11;
  // At most LF_FACESIZE - 1 characters, so the zeroed LOGFONT keeps a terminating NUL.
  std::string("Helv").copy(lf.lfFaceName, LF_FACESIZE - 1);
  HFONT font = CreateFontIndirect(&lf);
  HGDIOBJ old = SelectObject(dc, font);
  // Transparent, so captions leave the face colour around their letters.
  SetBkMode(dc, TRANSPARENT);
  struct Button {
    RECT rect;
    Frame frame;
    const char* caption;
  };
  const Button kButtons[] = {
    {{6, 6, 62, 28}, Frame::DefaultButton, "&OK"},
    {{70, 6, 126, 28}, Frame::Button, "&Help"},
    {{134, 6, 190, 28}, Frame::ButtonPressed, "&CANCEL"},
  };
  for (const Button& b : kButtons) {
    RECT inside = plat::gdi::DrawFrame(dc, b.rect, b.frame);
    // Without DT_NOPREFIX, '&' underlines the next letter rather than being drawn.
    DrawText(dc, b.caption, -1, &inside, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  }
  RECT field = plat::gdi::DrawFrame(dc, RECT{6, 34, 190, 54}, Frame::SunkenField, false);
  // The field's inside is painted white before its text.
  FillRect(dc, &field, StockBrush(WHITE_BRUSH));
  DrawText(dc, "Make a selection:", -1, &field, DT_SINGLELINE | DT_VCENTER);
  // The old font goes back in before the new one is deleted, so the font is no longer selected
  // when it is deleted.
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteObject(face);
  EXPECT_TRUE(nvx::test::MatchesReference(plat::display::Snapshot(panel), NVX_GDI_REFS, "frames"));
}

}  // namespace
