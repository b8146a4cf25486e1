#include <gtest/gtest.h>

#include "gdi_fixture.h"

namespace {

using namespace gditest;

struct NearestCase {
  int bpp;
  COLORREF asked;
  COLORREF expected;
};

// The window's background and text colours at every depth a mode can have.
constexpr NearestCase kNearest[] = {
  // 16 colours: the VGA palette. (64,128,255) is as far from dark cyan, cyan and dark grey; the brightest,
  // cyan, wins, so the text colour never falls onto the dark cyan background.
  {4, RGB(0, 128, 128), RGB(0, 128, 128)},
  {4, RGB(64, 128, 255), RGB(0, 255, 255)},
  // 256 colours: the 20 static colours; sky blue (166,202,240) is the nearest.
  {8, RGB(0, 128, 128), RGB(0, 128, 128)},
  {8, RGB(64, 128, 255), RGB(166, 202, 240)},
  // 32768 colours: five bits per channel, low bits cleared.
  {15, RGB(0, 128, 128), RGB(0, 128, 128)},
  {15, RGB(64, 128, 255), RGB(64, 128, 248)},
  // 65536 colours: 5-6-5.
  {16, RGB(0, 128, 128), RGB(0, 128, 128)},
  {16, RGB(64, 128, 255), RGB(64, 128, 248)},
  {16, RGB(7, 3, 7), RGB(0, 0, 0)},
  {16, RGB(7, 4, 8), RGB(0, 4, 8)},
  // 16777216 colours: every colour is its own.
  {24, RGB(0, 128, 128), RGB(0, 128, 128)},
  {24, RGB(64, 128, 255), RGB(64, 128, 255)},
};

TEST(NearestColor, FollowsTheScreenDepth)
{
  for (const NearestCase& c : kNearest) {
    SCOPED_TRACE(testing::Message() << c.bpp << " bits, colour " << std::hex << c.asked);
    Screen screen(c.bpp);
    ScreenDc dc;
    EXPECT_EQ(GetNearestColor(dc, c.asked), c.expected);
  }
}

TEST(NearestColor, OfAMemoryContextFollowsItsBitmap)
{
  Screen screen(8);
  ScreenDc screenDc;
  HDC mem = CreateCompatibleDC(screenDc);
  // A fresh memory context holds a monochrome bitmap: only black and white.
  EXPECT_EQ(GetNearestColor(mem, RGB(200, 200, 200)), RGB(255, 255, 255));
  EXPECT_EQ(GetNearestColor(mem, RGB(40, 40, 40)), RGB(0, 0, 0));
  HBITMAP bitmap = CreateCompatibleBitmap(screenDc, 4, 4);
  HGDIOBJ old = SelectObject(mem, bitmap);
  EXPECT_EQ(GetNearestColor(mem, RGB(64, 128, 255)), RGB(166, 202, 240));
  SelectObject(mem, old);
  DeleteObject(bitmap);
  DeleteDC(mem);
}

TEST(NearestColor, PaletteDevicesReportTheirColours)
{
  struct Caps {
    int bpp;
    int numColors;
    int bitsPixel;
    int planes;
  };
  constexpr Caps kCaps[] = {{4, 16, 1, 4}, {8, 20, 8, 1}, {16, -1, 16, 1}, {24, -1, 24, 1}};
  for (const Caps& c : kCaps) {
    SCOPED_TRACE(c.bpp);
    Screen screen(c.bpp, 800, 600);
    ScreenDc dc;
    EXPECT_EQ(GetDeviceCaps(dc, NUMCOLORS), c.numColors);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), c.bitsPixel);
    EXPECT_EQ(GetDeviceCaps(dc, PLANES), c.planes);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 800);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 600);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    EXPECT_EQ((GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0, c.bpp == 8);
  }
}

// The logical pixels per inch follow the screen mode (large fonts give 120); a figure no driver gives
// keeps 96.
TEST(NearestColor, LogicalPixelsFollowTheScreenMode)
{
  constexpr int kCases[][2] = {{96, 96}, {120, 120}, {0, 96}, {100000, 96}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c[0]);
    Screen screen(4, 640, 480, c[0]);
    ScreenDc dc;
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), c[1]);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), c[1]);
  }
}

}  // namespace
