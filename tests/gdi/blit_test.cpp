#include <gtest/gtest.h>

#include "gdi_fixture.h"

namespace {

using namespace gditest;

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kTeal = RGB(0, 128, 128);

// A memory context with a bitmap of the screen's format selected, released at the end.
class MemoryBitmap {
public:
  MemoryBitmap(HDC screen, int width, int height)
      : m_dc(CreateCompatibleDC(screen)), m_bitmap(CreateCompatibleBitmap(screen, width, height))
  {
    m_old = SelectObject(m_dc, m_bitmap);
  }
  ~MemoryBitmap()
  {
    SelectObject(m_dc, m_old);
    DeleteObject(m_bitmap);
    DeleteDC(m_dc);
  }
  MemoryBitmap(const MemoryBitmap&) = delete;
  MemoryBitmap& operator=(const MemoryBitmap&) = delete;
  HDC dc() const { return m_dc; }
  HBITMAP bitmap() const { return m_bitmap; }

private:
  HDC m_dc;
  HBITMAP m_bitmap;
  HGDIOBJ m_old = nullptr;
};

// Colours of a test picture: a different colour in each quarter.
COLORREF Quarter(int x, int y, int size)
{
  const bool right = x >= size / 2;
  const bool bottom = y >= size / 2;
  return right ? (bottom ? kWhite : kRed) : (bottom ? kBlue : kTeal);
}

void PaintQuarters(HDC dc, int size)
{
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      SetPixel(dc, x, y, Quarter(x, y, size));
}

TEST(BitBlt, CopiesAMemoryBitmapToTheScreen)
{
  Screen screen(4);
  ScreenDc dc;
  MemoryBitmap mem(dc, 8, 8);
  PaintQuarters(mem.dc(), 8);
  ASSERT_TRUE(BitBlt(dc, 100, 50, 8, 8, mem.dc(), 0, 0, SRCCOPY));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      ASSERT_EQ(ScreenPixel(100 + x, 50 + y), Quarter(x, y, 8)) << x << "," << y;
  EXPECT_EQ(ScreenPixel(108, 50), kBlack);
  // A part of the source, to another place.
  ASSERT_TRUE(BitBlt(dc, 0, 0, 4, 4, mem.dc(), 4, 4, SRCCOPY));
  EXPECT_EQ(ScreenPixel(0, 0), kWhite);
  EXPECT_EQ(ScreenPixel(3, 3), kWhite);
  EXPECT_EQ(ScreenPixel(4, 4), kBlack);
}

TEST(BitBlt, RasterOperationsCombineSourceAndScreen)
{
  Screen screen(24);
  ScreenDc dc;
  MemoryBitmap mem(dc, 1, 1);
  SetPixel(mem.dc(), 0, 0, RGB(0x0F, 0xF0, 0x33));
  struct Case {
    DWORD rop;
    COLORREF screenBefore;
    COLORREF after;
  };
  constexpr Case kCases[] = {
    {SRCCOPY, RGB(1, 2, 3), RGB(0x0F, 0xF0, 0x33)},
    {SRCPAINT, RGB(0xF0, 0x0F, 0x00), RGB(0xFF, 0xFF, 0x33)},
    {SRCAND, RGB(0xFF, 0x30, 0x0F), RGB(0x0F, 0x30, 0x03)},
    {SRCINVERT, RGB(0xFF, 0xFF, 0xFF), RGB(0xF0, 0x0F, 0xCC)},
    {NOTSRCCOPY, RGB(1, 2, 3), RGB(0xF0, 0x0F, 0xCC)},
    {DSTINVERT, RGB(0x0F, 0, 0xFF), RGB(0xF0, 0xFF, 0x00)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.rop);
    SetPixel(dc, 0, 0, c.screenBefore);
    ASSERT_TRUE(BitBlt(dc, 0, 0, 1, 1, mem.dc(), 0, 0, c.rop));
    EXPECT_EQ(ScreenPixel(0, 0), c.after);
  }
}

TEST(BitBlt, OverlappingCopyOnOneSurfaceReadsTheOldPixels)
{
  Screen screen;
  ScreenDc dc;
  for (int x = 0; x < 8; ++x)
    SetPixel(dc, x, 0, x % 2 ? kWhite : kRed);
  ASSERT_TRUE(BitBlt(dc, 1, 0, 8, 1, dc, 0, 0, SRCCOPY));
  for (int x = 1; x < 9; ++x)
    EXPECT_EQ(ScreenPixel(x, 0), (x - 1) % 2 ? kWhite : kRed) << x;
}

TEST(BitBlt, MonochromeSourcesTakeTheDestinationsColours)
{
  Screen screen(4);
  ScreenDc dc;
  // The default bitmap of a memory context is monochrome, and so are bitmaps made compatible with it.
  HDC mono = CreateCompatibleDC(dc);
  HBITMAP bits = CreateCompatibleBitmap(mono, 2, 1);
  BITMAP bm{};
  ASSERT_EQ(GetObject(bits, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmBitsPixel, 1);
  EXPECT_EQ(bm.bmPlanes, 1);
  HGDIOBJ old = SelectObject(mono, bits);
  SetPixel(mono, 0, 0, kWhite);
  SetPixel(mono, 1, 0, kBlack);
  // White pixels become the background colour of the destination, black ones its text colour.
  SetBkColor(dc, kRed);
  SetTextColor(dc, kTeal);
  ASSERT_TRUE(BitBlt(dc, 0, 0, 2, 1, mono, 0, 0, SRCCOPY));
  EXPECT_EQ(ScreenPixel(0, 0), kRed);
  EXPECT_EQ(ScreenPixel(1, 0), kTeal);
  // Colour to monochrome: what matches the source's background colour becomes white, the rest black.
  SetPixel(dc, 5, 0, kBlue);
  SetPixel(dc, 6, 0, kRed);
  SetBkColor(dc, kBlue);
  ASSERT_TRUE(BitBlt(mono, 0, 0, 2, 1, dc, 5, 0, SRCCOPY));
  EXPECT_EQ(GetPixel(mono, 0, 0), kWhite);
  EXPECT_EQ(GetPixel(mono, 1, 0), kBlack);
  SelectObject(mono, old);
  DeleteObject(bits);
  DeleteDC(mono);
}

TEST(BitBlt, ABitmapIsSelectedIntoOneContextAtATime)
{
  Screen screen;
  ScreenDc dc;
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 4, 4);
  HDC a = CreateCompatibleDC(dc);
  HDC b = CreateCompatibleDC(dc);
  HGDIOBJ oldA = SelectObject(a, bitmap);
  EXPECT_NE(oldA, nullptr);
  EXPECT_EQ(SelectObject(b, bitmap), nullptr);
  EXPECT_FALSE(DeleteObject(bitmap));
  // A screen context takes no bitmap.
  EXPECT_EQ(SelectObject(dc, bitmap), nullptr);
  SelectObject(a, oldA);
  EXPECT_NE(SelectObject(b, bitmap), nullptr);
  DeleteDC(b);   // deleting the context lets go of its bitmap
  EXPECT_TRUE(DeleteObject(bitmap));
  DeleteDC(a);
}

TEST(StretchBlt, EnlargesEachPixelIntoABlock)
{
  Screen screen(4);
  ScreenDc dc;
  MemoryBitmap mem(dc, 2, 2);
  PaintQuarters(mem.dc(), 2);
  ASSERT_TRUE(StretchBlt(dc, 10, 10, 6, 6, mem.dc(), 0, 0, 2, 2, SRCCOPY));
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x)
      ASSERT_EQ(ScreenPixel(10 + x, 10 + y), Quarter(x / 3, y / 3, 2)) << x << "," << y;
  EXPECT_EQ(ScreenPixel(16, 10), kBlack);
  EXPECT_EQ(ScreenPixel(10, 16), kBlack);
}

TEST(StretchBlt, ShrinksAnIconBitmapFrom32To20KeepingItsFrame)
{
  // The mode list's right pane draws the 32 x 32 icon bitmap at 20 x 20 for 1024 x 768.
  Screen screen(4);
  ScreenDc dc;
  MemoryBitmap icon(dc, 32, 32);
  const RECT all{0, 0, 32, 32};
  FillRect(icon.dc(), &all, StockBrush(WHITE_BRUSH));
  FrameRect(icon.dc(), &all, StockBrush(BLACK_BRUSH));
  HBRUSH red = CreateSolidBrush(kRed);
  const RECT inner{8, 8, 24, 24};
  FillRect(icon.dc(), &inner, red);
  SetBkColor(dc, kTeal);
  const RECT pane{0, 0, 40, 40};
  HBRUSH teal = CreateSolidBrush(kTeal);
  FillRect(dc, &pane, teal);
  const int w = MulDiv(32, 640, 1024);
  const int h = MulDiv(32, 480, 768);
  ASSERT_EQ(w, 20);
  ASSERT_EQ(h, 20);
  ASSERT_TRUE(StretchBlt(dc, 10, 10, w, h, icon.dc(), 0, 0, 32, 32, SRCCOPY));
  int red20 = 0;
  for (int y = 10; y < 30; ++y)
    for (int x = 10; x < 30; ++x) {
      const COLORREF c = ScreenPixel(x, y);
      const bool edge = x == 10 || x == 29 || y == 10 || y == 29;
      // The one-pixel frame survives on all four sides; nothing inside is black.
      if (edge)
        ASSERT_EQ(c, kBlack) << x << "," << y;
      else
        ASSERT_NE(c, kBlack) << x << "," << y;
      red20 += c == kRed;
    }
  // The red middle half stays half as wide: 10 x 10 pixels.
  EXPECT_EQ(red20, 100);
  // Nothing is drawn outside the 20 x 20 rectangle.
  EXPECT_EQ(ScreenPixel(9, 9), kTeal);
  EXPECT_EQ(ScreenPixel(30, 30), kTeal);
  EXPECT_EQ(ScreenPixel(30, 15), kTeal);
  DeleteObject(red);
  DeleteObject(teal);
}

TEST(StretchBlt, ANegativeWidthMirrors)
{
  Screen screen;
  ScreenDc dc;
  MemoryBitmap mem(dc, 4, 1);
  SetPixel(mem.dc(), 0, 0, kRed);
  ASSERT_TRUE(StretchBlt(dc, 4, 0, -4, 1, mem.dc(), 0, 0, 4, 1, SRCCOPY));
  EXPECT_EQ(ScreenPixel(3, 0), kRed);
  EXPECT_EQ(ScreenPixel(0, 0), kBlack);
}

}  // namespace
