/*
 * Checks the drawing calls of the GDI layer on a Screen fixture: fills, clipping and saved clip
 * state, inversion, focus and frame rectangles, lines and raster modes, pen-and-brush rectangles,
 * PatBlt, pattern brushes, shapes, object deletion rules, context attributes, MulDiv,
 * system-colour brushes and huge shapes. Each test draws through a ScreenDc and then reads pixels
 * back with ScreenPixel, often counting them with CountColor, so the assertions check exact pixel
 * coverage, not just success codes.
 */
#include <gtest/gtest.h>

#include "gdi_fixture.h"

namespace {

using namespace gditest;

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kTeal = RGB(0, 128, 128);
constexpr COLORREF kLightGrey = RGB(192, 192, 192);
constexpr COLORREF kDarkGrey = RGB(128, 128, 128);

// Counts the screen pixels of one colour inside a rectangle.
int CountColor(const RECT& r, COLORREF color)
{
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      n += ScreenPixel(x, y) == color;
  return n;
}

TEST(FillRect, PaintsTheRectangleWithoutItsRightAndBottomEdges)
{
  Screen screen;
  ScreenDc dc;
  HBRUSH brush = CreateSolidBrush(kTeal);
  const RECT r{10, 20, 14, 23};
  ASSERT_TRUE(FillRect(dc, &r, brush));
  // Columns 10..13 and rows 20..22 give 4 x 3 = 12 pixels.
  EXPECT_EQ(CountColor({0, 0, 40, 40}, kTeal), 4 * 3);
  EXPECT_EQ(ScreenPixel(10, 20), kTeal);
  EXPECT_EQ(ScreenPixel(13, 22), kTeal);
  EXPECT_EQ(ScreenPixel(14, 22), kBlack);
  EXPECT_EQ(ScreenPixel(13, 23), kBlack);
  EXPECT_EQ(ScreenPixel(9, 20), kBlack);
  DeleteObject(brush);
}

TEST(FillRect, QuantisesTheBrushToTheScreenColours)
{
  struct Case {
    int bpp;
    COLORREF brush;
    COLORREF shown;
  };
  // At 15 bits the low three bits of each channel are cleared: 250 becomes 248 and 10 becomes 8.
  // At 4 bits the VGA colour nearest the brush is shown, and at 8 bits the nearest of the static
  // colours.
  constexpr Case kCases[] = {
    {4, RGB(250, 10, 10), kRed},
    {4, RGB(200, 200, 190), kLightGrey},
    {8, RGB(160, 200, 240), RGB(166, 202, 240)},
    {15, RGB(250, 10, 10), RGB(248, 8, 8)},
    {24, RGB(250, 10, 10), RGB(250, 10, 10)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.bpp);
    Screen screen(c.bpp);
    ScreenDc dc;
    HBRUSH brush = CreateSolidBrush(c.brush);
    const RECT r{0, 0, 5, 5};
    FillRect(dc, &r, brush);
    EXPECT_EQ(CountColor(r, c.shown), 25);
    DeleteObject(brush);
  }
}

TEST(FillRect, StaysInsideTheClipOfAScreenContextAndMovesWithItsOrigin)
{
  Screen screen;
  // A context at (100, 50) that may draw only in two separate strips of the screen.
  const std::vector<RECT> clip = {RECT{100, 50, 110, 60}, RECT{120, 50, 130, 60}};
  // Logical (0, 0) sits at screen (100, 50), while the clip is in screen coordinates; the 40 x 20
  // fill would reach screen 140 x 70, but only the two 10 x 10 strips take it, 200 pixels.
  ScreenDc dc({100, 50}, clip);
  const RECT all{0, 0, 40, 20};
  FillRect(dc, &all, StockBrush(WHITE_BRUSH));
  EXPECT_EQ(CountColor({90, 40, 180, 80}, kWhite), 2 * 10 * 10);
  EXPECT_EQ(ScreenPixel(100, 50), kWhite);
  EXPECT_EQ(ScreenPixel(115, 55), kBlack);
  EXPECT_EQ(ScreenPixel(129, 59), kWhite);
  EXPECT_EQ(ScreenPixel(130, 59), kBlack);
  // An empty clip draws nothing at all.
  ScreenDc hidden({0, 0}, {});
  FillRect(hidden, &all, StockBrush(WHITE_BRUSH));
  EXPECT_EQ(CountColor({0, 0, 40, 20}, kWhite), 0);
}

TEST(Clipping, IntersectAndExcludeNarrowWhereAContextDraws)
{
  Screen screen;
  // With the origin at (10, 10), logical 0..20 is screen 10..30 and the hole 5..15 is screen
  // 15..25; the count is 400 - 100 = 300, and screen (20, 20) is logical (10, 10), inside the
  // hole.
  ScreenDc dc({10, 10});
  // One rectangle is a simple region; cutting a hole out of its middle makes the region complex.
  EXPECT_EQ(IntersectClipRect(dc, 0, 0, 20, 20), SIMPLEREGION);
  EXPECT_EQ(ExcludeClipRect(dc, 5, 5, 15, 15), COMPLEXREGION);
  RECT box{};
  EXPECT_EQ(GetClipBox(dc, &box), COMPLEXREGION);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.top, 0);
  EXPECT_EQ(box.right, 20);
  EXPECT_EQ(box.bottom, 20);
  const RECT all{-100, -100, 100, 100};
  FillRect(dc, &all, StockBrush(WHITE_BRUSH));
  EXPECT_EQ(CountColor({0, 0, 60, 60}, kWhite), 20 * 20 - 10 * 10);
  EXPECT_EQ(ScreenPixel(12, 12), kWhite);
  EXPECT_EQ(ScreenPixel(20, 20), kBlack);   // inside the excluded part
  EXPECT_FALSE(PtVisible(dc, 10, 10));
  EXPECT_TRUE(PtVisible(dc, 4, 4));
  // A saved state brings the earlier clip back.
  ScreenDc other;
  // SaveDC returns the level that RestoreDC takes to bring that state back.
  const int level = SaveDC(other);
  IntersectClipRect(other, 0, 0, 1, 1);
  EXPECT_FALSE(PtVisible(other, 5, 5));
  EXPECT_TRUE(RestoreDC(other, level));
  EXPECT_TRUE(PtVisible(other, 5, 5));
}

TEST(InvertRect, InvertsPaletteIndicesOnTheVga)
{
  // On a 16-colour screen inversion works on the palette index: light grey (7) becomes dark grey (8),
  // teal (6) becomes red (9); inverting twice restores the colours.
  Screen screen(4);
  ScreenDc dc;
  HBRUSH grey = CreateSolidBrush(kLightGrey);
  HBRUSH teal = CreateSolidBrush(kTeal);
  const RECT left{0, 0, 4, 4};
  const RECT right{4, 0, 8, 4};
  FillRect(dc, &left, grey);
  FillRect(dc, &right, teal);
  const RECT both{0, 0, 8, 4};
  InvertRect(dc, &both);
  EXPECT_EQ(ScreenPixel(1, 1), kDarkGrey);
  EXPECT_EQ(ScreenPixel(5, 1), kRed);
  EXPECT_EQ(ScreenPixel(9, 1), kBlack);   // outside the rectangle: untouched
  InvertRect(dc, &both);
  EXPECT_EQ(ScreenPixel(1, 1), kLightGrey);
  EXPECT_EQ(ScreenPixel(5, 1), kTeal);
  DeleteObject(grey);
  DeleteObject(teal);
}

TEST(InvertRect, InvertsColourBitsInDirectColour)
{
  Screen screen(15);
  ScreenDc dc;
  const RECT r{0, 0, 2, 2};
  InvertRect(dc, &r);
  // Five-bit channels: black inverts to the brightest 5-bit white.
  EXPECT_EQ(ScreenPixel(0, 0), RGB(248, 248, 248));
  InvertRect(dc, &r);
  EXPECT_EQ(ScreenPixel(0, 0), kBlack);
}

TEST(DrawFocusRect, DrawsADottedFrameThatASecondCallRemoves)
{
  Screen screen;
  ScreenDc dc;
  const RECT r{10, 10, 20, 16};
  // The frame sets every other pixel from (10, 10) onward, and drawing it again on the same pixels
  // takes it away.
  DrawFocusRect(dc, &r);
  EXPECT_EQ(ScreenPixel(10, 10), kWhite);
  EXPECT_EQ(ScreenPixel(11, 10), kBlack);
  EXPECT_EQ(ScreenPixel(12, 10), kWhite);
  EXPECT_EQ(ScreenPixel(15, 13), kBlack);   // inside stays
  // The border of 10 x 6 has 28 pixels; every other one is well over 10.
  EXPECT_GT(CountColor({10, 10, 20, 16}, kWhite), 10);
  DrawFocusRect(dc, &r);
  EXPECT_EQ(CountColor({10, 10, 20, 16}, kWhite), 0);
}

TEST(FrameRect, DrawsAOnePixelBorderInsideTheRectangle)
{
  Screen screen;
  ScreenDc dc;
  const RECT r{5, 5, 10, 9};
  FrameRect(dc, &r, StockBrush(WHITE_BRUSH));
  // Top and bottom rows give 5 pixels each and the side columns 2 each between them, 14 in all;
  // (9, 8) is the last pixel inside the half-open rectangle.
  EXPECT_EQ(CountColor({0, 0, 20, 20}, kWhite), 2 * 5 + 2 * 2);
  EXPECT_EQ(ScreenPixel(7, 7), kBlack);
  EXPECT_EQ(ScreenPixel(9, 8), kWhite);
}

TEST(Lines, LineToLeavesOutTheEndPointAndMovesThePosition)
{
  Screen screen;
  ScreenDc dc;
  SelectObject(dc, GetStockObject(WHITE_PEN));
  MoveTo(dc, 2, 3);
  LineTo(dc, 8, 3);
  // From x = 2 up to, but not including, 8 is 6 pixels.
  EXPECT_EQ(CountColor({0, 0, 20, 20}, kWhite), 6);
  EXPECT_EQ(ScreenPixel(2, 3), kWhite);
  EXPECT_EQ(ScreenPixel(8, 3), kBlack);
  // The position packs x into the low word and y into the high word.
  EXPECT_EQ(GetCurrentPosition(dc), static_cast<DWORD>(8 | (3 << 16)));
  LineTo(dc, 8, 9);
  // The second line starts at the old end point, so (8, 3) is painted now.
  EXPECT_EQ(ScreenPixel(8, 3), kWhite);
  EXPECT_EQ(ScreenPixel(8, 8), kWhite);
  EXPECT_EQ(ScreenPixel(8, 9), kBlack);
  // A diagonal has one pixel per step.
  MoveTo(dc, 20, 20);
  LineTo(dc, 25, 25);
  // Five steps from (20, 20) toward (25, 25), without the end point.
  EXPECT_EQ(CountColor({20, 20, 26, 26}, kWhite), 5);
  // R2_XORPEN takes the line away again.
  SetROP2(dc, R2_XORPEN);
  MoveTo(dc, 20, 20);
  LineTo(dc, 25, 25);
  // A white pen XORed onto white gives black, so redrawing the same pixels clears them.
  EXPECT_EQ(CountColor({20, 20, 26, 26}, kWhite), 0);
}

TEST(Rectangle, FramesWithThePenAndFillsWithTheBrush)
{
  Screen screen;
  ScreenDc dc;
  HPEN pen = CreatePen(PS_SOLID, 1, kRed);
  HBRUSH brush = CreateSolidBrush(kTeal);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  Rectangle(dc, 0, 0, 6, 5);
  // The pen frames 0..5 by 0..4: two rows of 6 and two columns of 3 between them make 18; the
  // brush fills the 4 x 3 inside.
  EXPECT_EQ(CountColor({0, 0, 10, 10}, kRed), 2 * 6 + 2 * 3);
  EXPECT_EQ(CountColor({0, 0, 10, 10}, kTeal), 4 * 3);
  EXPECT_EQ(ScreenPixel(5, 4), kRed);
  EXPECT_EQ(ScreenPixel(6, 4), kBlack);
  // Objects in use cannot be deleted; once deselected they can.
  EXPECT_FALSE(DeleteObject(pen));
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_TRUE(DeleteObject(brush));
  // A deleted handle is refused afterwards.
  EXPECT_EQ(SelectObject(dc, brush), nullptr);
}

TEST(PatBlt, CombinesTheBrushWithTheScreen)
{
  Screen screen(4);
  ScreenDc dc;
  SelectObject(dc, GetStockObject(LTGRAY_BRUSH));
  EXPECT_TRUE(PatBlt(dc, 0, 0, 4, 4, PATCOPY));
  EXPECT_EQ(ScreenPixel(3, 3), kLightGrey);
  // DSTINVERT over the left half turns light grey, VGA index 7, into dark grey, index 8.
  EXPECT_TRUE(PatBlt(dc, 0, 0, 2, 4, DSTINVERT));
  EXPECT_EQ(ScreenPixel(1, 0), kDarkGrey);
  EXPECT_TRUE(PatBlt(dc, 0, 0, 4, 4, BLACKNESS));
  EXPECT_EQ(CountColor({0, 0, 4, 4}, kBlack), 16);
  EXPECT_TRUE(PatBlt(dc, 0, 0, 4, 4, WHITENESS));
  EXPECT_EQ(CountColor({0, 0, 4, 4}, kWhite), 16);
  // Operations that need a source are refused.
  EXPECT_FALSE(PatBlt(dc, 0, 0, 4, 4, SRCCOPY));
}

TEST(PatternBrush, RepeatsEveryEightPixelsAndTakesContextColoursWhenMonochrome)
{
  Screen screen(4);
  ScreenDc dc;
  // A monochrome checkerboard: set bits white.
  const WORD rows[8] = {0xAA00, 0x5500, 0xAA00, 0x5500, 0xAA00, 0x5500, 0xAA00, 0x5500};
  uint8_t bits[16];
  for (int i = 0; i < 8; ++i) {
    bits[i * 2] = static_cast<uint8_t>(rows[i] >> 8);
    bits[i * 2 + 1] = 0;
  }
  HBITMAP pattern = CreateBitmap(8, 8, 1, 1, bits);
  HBRUSH brush = CreatePatternBrush(pattern);
  ASSERT_NE(brush, nullptr);
  SetBkColor(dc, kRed);
  SetTextColor(dc, kTeal);
  const RECT r{0, 0, 16, 16};
  FillRect(dc, &r, brush);
  EXPECT_EQ(ScreenPixel(0, 0), kRed);    // set bit: background colour
  EXPECT_EQ(ScreenPixel(1, 0), kTeal);   // clear bit: text colour
  EXPECT_EQ(ScreenPixel(8, 0), kRed);
  // The pattern repeats every 8 pixels: (9, 1) matches (1, 1), where row 0x55 has its bit set.
  EXPECT_EQ(ScreenPixel(9, 1), kRed);
  // Half of the 16 x 16 checkerboard bits are set, 128 pixels.
  EXPECT_EQ(CountColor(r, kRed), 128);
  DeleteObject(brush);
  DeleteObject(pattern);
}

TEST(Shapes, EllipseAndPolygonFillInsideTheirOutline)
{
  Screen screen;
  ScreenDc dc;
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  // The null pen keeps the outline off, so only the brush fill is counted.
  SelectObject(dc, GetStockObject(NULL_PEN));
  Ellipse(dc, 0, 0, 21, 21);
  EXPECT_EQ(ScreenPixel(10, 10), kWhite);
  EXPECT_EQ(ScreenPixel(0, 0), kBlack);
  EXPECT_EQ(ScreenPixel(20, 20), kBlack);
  EXPECT_EQ(ScreenPixel(10, 0), kWhite);
  const int area = CountColor({0, 0, 21, 21}, kWhite);
  // A 21 x 21 box has radius 10.5, an area of about 346 pixels, allowed 25 either way.
  EXPECT_NEAR(area, 3.14159 * 10.5 * 10.5, 25.0);

  const POINT triangle[] = {{40, 0}, {60, 20}, {40, 20}};
  // The right angle is at (40, 20) with legs of 20, an area of 200; (58, 2) lies above the slanted
  // side from (40, 0) to (60, 20), (42, 18) below it.
  Polygon(dc, triangle, 3);
  EXPECT_EQ(ScreenPixel(42, 18), kWhite);
  EXPECT_EQ(ScreenPixel(58, 2), kBlack);
  EXPECT_NEAR(CountColor({40, 0, 61, 21}, kWhite), 200, 20);
}

TEST(Objects, StockObjectsSurviveDeletionAndGetObjectDescribesThem)
{
  Screen screen;
  HGDIOBJ white = GetStockObject(WHITE_BRUSH);
  // Deleting a stock object reports success, yet the object still describes itself afterwards.
  EXPECT_TRUE(DeleteObject(white));
  LOGBRUSH lb{};
  EXPECT_EQ(GetObject(white, sizeof lb, &lb), static_cast<int>(sizeof lb));
  EXPECT_EQ(lb.lbStyle, BS_SOLID);
  EXPECT_EQ(lb.lbColor, kWhite);
  EXPECT_EQ(GetStockObject(99), nullptr);
  LOGPEN lp{};
  HPEN pen = CreatePen(PS_DOT, 1, kRed);
  EXPECT_EQ(GetObject(pen, sizeof lp, &lp), static_cast<int>(sizeof lp));
  EXPECT_EQ(lp.lopnStyle, PS_DOT);
  EXPECT_EQ(lp.lopnColor, kRed);
  DeleteObject(pen);
  // Once the pen is deleted, GetObject returns 0.
  EXPECT_EQ(GetObject(pen, sizeof lp, &lp), 0);
}

TEST(Contexts, AttributesAreSetAndRestored)
{
  Screen screen;
  ScreenDc dc;
  EXPECT_EQ(GetBkColor(dc), kWhite);
  EXPECT_EQ(GetTextColor(dc), kBlack);
  EXPECT_EQ(GetBkMode(dc), OPAQUE);
  const int level = SaveDC(dc);
  EXPECT_EQ(SetBkColor(dc, kRed), kWhite);
  EXPECT_EQ(SetTextColor(dc, kTeal), kBlack);
  EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
  // A mode number that is neither OPAQUE nor TRANSPARENT returns 0.
  EXPECT_EQ(SetBkMode(dc, 7), 0);
  // -1 restores the most recent save; with none left, the second -1 fails.
  EXPECT_TRUE(RestoreDC(dc, -1));
  EXPECT_EQ(level, 1);
  EXPECT_EQ(GetBkColor(dc), kWhite);
  EXPECT_EQ(GetTextColor(dc), kBlack);
  EXPECT_EQ(GetBkMode(dc), OPAQUE);
  EXPECT_FALSE(RestoreDC(dc, -1));
  // Reset puts a reused context back to its defaults.
  SetBkColor(dc, kRed);
  EXPECT_TRUE(plat::gdi::ResetDC(dc));
  EXPECT_EQ(GetBkColor(dc), kWhite);
  // A deleted context is refused, not used.
  HDC mem = CreateCompatibleDC(nullptr);
  EXPECT_TRUE(DeleteDC(mem));
  EXPECT_FALSE(DeleteDC(mem));
  // A call on a deleted context returns -1 as a COLORREF.
  EXPECT_EQ(SetBkColor(mem, kRed), static_cast<COLORREF>(-1));
}

TEST(MulDiv, RoundsToTheNearestAndReportsOverflow)
{
  struct Case {
    int number;
    int numerator;
    int denominator;
    int result;
  };
  constexpr Case kCases[] = {
    {32, 640, 1024, 20},      // the icon of the right pane at 1024 x 768
    {32, 480, 768, 20},
    {11, 3, 2, 17},           // 16.5 rounds away from zero
    {-11, 3, 2, -17},
    {7, 1, 3, 2},             // 2.33
    {8, 1, 3, 3},             // 2.67
    {30000, 30000, 30000, 30000},   // the product needs 32 bits
    {30000, 2, 1, -32768},    // the result does not fit in 16 bits
    {5, 5, 0, -32768},        // no denominator
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.number << " * " << c.numerator << " / " << c.denominator);
    // The cases show MulDiv multiplying in 32 bits, rounding, and returning -32768 when the result
    // leaves 16 bits or the denominator is 0.
    EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.result);
  }
}

}  // namespace

namespace {

TEST(FillRect, TakesASystemColourNumberPlusOneForABrush)
{
  using namespace gditest;
  Screen screen(4);
  ScreenDc dc;
  for (int index : {COLOR_WINDOW, COLOR_BTNFACE, COLOR_BTNSHADOW, COLOR_HIGHLIGHT}) {
    SCOPED_TRACE(index);
    const RECT r{0, 0, 3, 3};
    // A system colour index plus one is accepted as a brush; the +1 keeps index 0 from being a
    // null handle.
    ASSERT_TRUE(FillRect(dc, &r, reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(index + 1))));
    // The expected colour goes through GetNearestColor because the 16-colour screen quantises the
    // system colour.
    EXPECT_EQ(ScreenPixel(2, 2), GetNearestColor(dc, GetSysColor(index)));
  }
  // Numbers past the system colours are not brushes.
  const RECT r{0, 0, 3, 3};
  // 200 lies past the system colour indices, so FillRect refuses it.
  EXPECT_FALSE(FillRect(dc, &r, reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(200))));
}

}  // namespace

namespace {

TEST(Shapes, HugeShapesCostOnlyWhatIsVisible)
{
  // Shapes far larger than the screen, with a wide pen, must finish at once and paint just the screen.
  using namespace gditest;
  Screen screen(4, 64, 48);
  ScreenDc dc;
  HPEN wide = CreatePen(PS_SOLID, 1000, RGB(255, 0, 0));
  HGDIOBJ old = SelectObject(dc, wide);
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  // The ±32000 ellipse and its 1000-wide pen outline both lie far outside the 64 x 48 screen, so
  // the visible part is all fill.
  EXPECT_TRUE(Ellipse(dc, -32000, -32000, 32000, 32000));
  EXPECT_EQ(ScreenPixel(10, 10), RGB(255, 255, 255));
  EXPECT_TRUE(Rectangle(dc, -32000, -32000, 32000, 32000));
  EXPECT_EQ(ScreenPixel(10, 10), RGB(255, 255, 255));
  MoveTo(dc, -32000, 20);
  EXPECT_TRUE(LineTo(dc, 32000, 20));
  EXPECT_EQ(ScreenPixel(30, 20), RGB(255, 0, 0));
  const POINT big[] = {{-32000, -32000}, {32000, -32000}, {0, 32000}};
  EXPECT_TRUE(Polygon(dc, big, 3));
  SelectObject(dc, old);
  DeleteObject(wide);
}

}  // namespace
