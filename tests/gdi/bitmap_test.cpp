#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "gdi/dib.h"
#include "gdi_fixture.h"
#include "plat/module.h"

namespace {

using namespace gditest;

constexpr COLORREF kVga[16] = {
  RGB(0, 0, 0),     RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0), RGB(0, 0, 128),   RGB(128, 0, 128),
  RGB(0, 128, 128), RGB(192, 192, 192), RGB(128, 128, 128), RGB(255, 0, 0), RGB(0, 255, 0),   RGB(255, 255, 0),
  RGB(0, 0, 255),   RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255),
};

// The pictures of data/make_images.py.
COLORREF FourBit(int x, int y) { return kVga[(x + 2 * y) % 16]; }
COLORREF EightBit(int x, int y)
{
  const int i = (7 * x + 3 * y) % 256;
  return RGB(static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>((i * 5) % 256));
}
COLORREF MonoBit(int x, int y) { return (x + y) % 2 == 0 ? RGB(255, 255, 255) : RGB(0, 0, 0); }

struct Loaded {
  const char* name;
  int width;
  int height;
  int bitsPixel;   // as GetObject reports it
  bool monochrome;
  COLORREF (*pixel)(int, int);
};

void ExpectBitmap(HBITMAP bitmap, const Loaded& c, int screenBpp)
{
  ASSERT_NE(bitmap, nullptr);
  BITMAP bm{};
  ASSERT_EQ(GetObject(bitmap, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmWidth, c.width);
  EXPECT_EQ(bm.bmHeight, c.height);
  EXPECT_EQ(bm.bmBitsPixel, c.bitsPixel);
  EXPECT_EQ(bm.bmWidthBytes % 2, 0);
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, bitmap);
  ASSERT_NE(old, nullptr);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x)
      ASSERT_EQ(GetPixel(mem, x, y), plat::gdi::NearestColor(c.monochrome ? 1 : screenBpp, c.pixel(x, y)))
          << c.name << " at " << x << "," << y;
  SelectObject(mem, old);
  DeleteDC(mem);
}

TEST(LoadBitmap, ReadsOneFourAndEightBitResources)
{
  struct Mode {
    int bpp;
    int bitsPixel;   // of a colour bitmap on that screen
  };
  constexpr Mode kModes[] = {{4, 1}, {8, 8}, {24, 24}};
  for (const Mode& m : kModes) {
    SCOPED_TRACE(m.bpp);
    Screen screen(m.bpp);
    const Loaded kCases[] = {
      {"FOURBIT", 13, 7, m.bitsPixel, false, FourBit},
      {"EIGHTBIT", 10, 6, m.bitsPixel, false, EightBit},
      {"MONOBIT", 9, 5, 1, true, MonoBit},
    };
    for (const Loaded& c : kCases) {
      SCOPED_TRACE(c.name);
      HBITMAP bitmap = LoadBitmap(plat::ThisModule(), c.name);
      ExpectBitmap(bitmap, c, m.bpp);
      EXPECT_TRUE(DeleteObject(bitmap));
    }
  }
}

TEST(LoadBitmap, FailsForMissingResourcesAndNames)
{
  Screen screen;
  EXPECT_EQ(LoadBitmap(plat::ThisModule(), "NOSUCH"), nullptr);
  EXPECT_EQ(LoadBitmap(plat::ThisModule(), nullptr), nullptr);
  EXPECT_EQ(LoadBitmap(nullptr, "FOURBIT"), nullptr);
}

// A 4-bit DIB of 2 x 2 pixels with a colour table of `colors` entries.
std::vector<uint8_t> SmallDib(uint32_t colors, uint32_t compression = BI_RGB, int32_t width = 2)
{
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = width;
  h.biHeight = 2;
  h.biPlanes = 1;
  h.biBitCount = 4;
  h.biCompression = compression;
  h.biClrUsed = colors;
  std::vector<uint8_t> bytes(sizeof h);
  std::memcpy(bytes.data(), &h, sizeof h);
  for (uint32_t i = 0; i < colors; ++i) {
    const RGBQUAD q{0, 0, static_cast<BYTE>(255 - i), 0};
    bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&q), reinterpret_cast<const uint8_t*>(&q) + 4);
  }
  // Bottom row: indices 0 and 1; top row: indices 1 and 5. Rows are four bytes long.
  const uint8_t rows[8] = {0x01, 0, 0, 0, 0x15, 0, 0, 0};
  bytes.insert(bytes.end(), rows, rows + 8);
  return bytes;
}

TEST(Dib, DecodesRowsBottomUpAndChecksEverySize)
{
  const auto good = SmallDib(2);
  auto image = plat::gdi::DecodeDib(good);
  ASSERT_TRUE(image);
  ASSERT_EQ(image->width, 2);
  ASSERT_EQ(image->height, 2);
  EXPECT_EQ(image->pixels[0], 0xFE0000u);   // top left: index 1
  EXPECT_EQ(image->pixels[1], 0x000000u);   // top right: index 5, past the two-entry table, is black
  EXPECT_EQ(image->pixels[2], 0xFF0000u);   // bottom left: index 0
  EXPECT_EQ(image->pixels[3], 0xFE0000u);

  // Every byte short of the whole is refused.
  for (size_t n = 0; n < good.size(); ++n) {
    SCOPED_TRACE(n);
    EXPECT_FALSE(plat::gdi::DecodeDib(std::span(good.data(), n)));
  }
  EXPECT_FALSE(plat::gdi::DecodeDib(SmallDib(2, 7)));   // an unknown compression
  EXPECT_FALSE(plat::gdi::DecodeDib(SmallDib(2, BI_RGB, 0)));
  EXPECT_FALSE(plat::gdi::DecodeDib(SmallDib(2, BI_RGB, -2)));
  EXPECT_FALSE(plat::gdi::DecodeDib(SmallDib(2, BI_RGB, 1 << 30)));
  // A colour count larger than the bit depth can index is malformed.
  EXPECT_FALSE(plat::gdi::DecodeDib(SmallDib(1000)));
}

// A run-length encoded DIB: header, a table of `colors` grey entries (index i = RGB(i, i, i)), the runs.
std::vector<uint8_t> RleDib(uint16_t bits, uint32_t compression, int32_t width, int32_t height, uint32_t colors,
                            std::initializer_list<uint8_t> runs)
{
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = bits;
  h.biCompression = compression;
  h.biClrUsed = colors;
  std::vector<uint8_t> bytes(sizeof h);
  std::memcpy(bytes.data(), &h, sizeof h);
  for (uint32_t i = 0; i < colors; ++i) {
    const auto v = static_cast<uint8_t>(i);
    bytes.insert(bytes.end(), {v, v, v, 0});
  }
  bytes.insert(bytes.end(), runs);
  return bytes;
}

std::vector<uint32_t> Greys(std::initializer_list<uint32_t> indices)
{
  std::vector<uint32_t> out;
  for (uint32_t i : indices)
    out.push_back(i * 0x010101u);
  return out;
}

TEST(Dib, DecodesRunLengthEncodedBits)
{
  // 4 x 3, bottom row first: three pixels of 1 and a line end; an absolute run 2 0 2 (padded) and a line end;
  // a delta one to the right, two pixels of 2; the end of the bitmap. Skipped pixels are index 0.
  const auto rle8 = RleDib(8, BI_RLE8, 4, 3, 3, {3, 1, 0, 0, 0, 3, 2, 0, 2, 0, 0, 0, 0, 2, 1, 0, 2, 2, 0, 1});
  auto image = plat::gdi::DecodeDib(rle8);
  ASSERT_TRUE(image);
  EXPECT_EQ(std::vector<uint32_t>(image->pixels.begin(), image->pixels.end()),
            Greys({0, 2, 2, 0, 2, 0, 2, 0, 1, 1, 1, 0}));

  // RLE4: a run alternates the two nibbles of its byte; an absolute run takes nibbles in order.
  const auto rle4 = RleDib(4, BI_RLE4, 5, 1, 16, {4, 0x12, 0, 0, 0, 1});
  image = plat::gdi::DecodeDib(rle4);
  ASSERT_TRUE(image);
  EXPECT_EQ(std::vector<uint32_t>(image->pixels.begin(), image->pixels.end()), Greys({1, 2, 1, 2, 0}));
  const auto absolute4 = RleDib(4, BI_RLE4, 3, 1, 16, {0, 3, 0x34, 0x50, 0, 1});
  image = plat::gdi::DecodeDib(absolute4);
  ASSERT_TRUE(image);
  EXPECT_EQ(std::vector<uint32_t>(image->pixels.begin(), image->pixels.end()), Greys({3, 4, 5}));

  // Runs that leave the bitmap, or the data, are refused; so is a compression that does not fit the depth.
  EXPECT_FALSE(plat::gdi::DecodeDib(RleDib(8, BI_RLE8, 4, 1, 3, {5, 1, 0, 1})));
  EXPECT_FALSE(plat::gdi::DecodeDib(RleDib(8, BI_RLE8, 4, 1, 3, {0, 2, 0, 3, 1, 1, 0, 1})));
  EXPECT_FALSE(plat::gdi::DecodeDib(RleDib(8, BI_RLE8, 4, 1, 3, {0, 4, 1, 1})));
  EXPECT_FALSE(plat::gdi::DecodeDib(RleDib(4, BI_RLE8, 4, 1, 3, {2, 1, 0, 1})));
}

TEST(CreateBitmap, TakesMonochromeRowsOfWholeWords)
{
  Screen screen;
  const uint8_t bits[] = {0x80, 0x00, 0x40, 0x00};   // 3 x 2: (0,0) and (1,1) white
  HBITMAP bitmap = CreateBitmap(3, 2, 1, 1, bits);
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, bitmap);
  EXPECT_EQ(GetPixel(mem, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(mem, 1, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(mem, 1, 1), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(mem, 3, 0), static_cast<COLORREF>(-1));   // outside the bitmap
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(bitmap);
  EXPECT_EQ(CreateBitmap(-1, 2, 1, 1, nullptr), nullptr);
}

TEST(Icons, DrawIconMasksAndInverts)
{
  Screen screen(24);
  ScreenDc dc;
  HICON icon = plat::gdi::LoadIconResource(plat::ThisModule(), "SQUARE");
  ASSERT_NE(icon, nullptr);
  const SIZE size = plat::gdi::IconSize(icon);
  EXPECT_EQ(size.cx, 32);
  EXPECT_EQ(size.cy, 32);
  HBRUSH teal = CreateSolidBrush(RGB(0, 128, 128));
  const RECT r{0, 0, 100, 100};
  FillRect(dc, &r, teal);
  ASSERT_TRUE(DrawIcon(dc, 10, 20, icon));
  EXPECT_EQ(ScreenPixel(10 + 8, 20 + 8), RGB(255, 0, 0));     // inside the square
  EXPECT_EQ(ScreenPixel(10 + 23, 20 + 23), RGB(255, 0, 0));
  EXPECT_EQ(ScreenPixel(10 + 24, 20 + 23), RGB(0, 128, 128)); // transparent around it
  EXPECT_EQ(ScreenPixel(10, 20), RGB(0, 128, 128));
  EXPECT_EQ(ScreenPixel(10 + 2, 20 + 2), RGB(255, 127, 127)); // white over a set mask bit inverts
  EXPECT_TRUE(plat::gdi::DestroyIconHandle(icon));
  EXPECT_FALSE(DrawIcon(dc, 0, 0, icon));
  EXPECT_EQ(plat::gdi::LoadIconResource(plat::ThisModule(), "NOSUCH"), nullptr);
  DeleteObject(teal);
}

TEST(Icons, StandardIconsAreMadeOnceAndStay)
{
  Screen screen(4);
  ScreenDc dc;
  for (int id : {32512, 32513, 32514, 32515, 32516}) {
    SCOPED_TRACE(id);
    HICON icon = plat::gdi::StockIcon(static_cast<uint16_t>(id));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(plat::gdi::StockIcon(static_cast<uint16_t>(id)), icon);
    EXPECT_TRUE(plat::gdi::DestroyIconHandle(icon));
    const SIZE size = plat::gdi::IconSize(icon);
    EXPECT_EQ(size.cx, 32);
    const RECT r{0, 0, 40, 40};
    FillRect(dc, &r, StockBrush(GRAY_BRUSH));
    ASSERT_TRUE(DrawIcon(dc, 0, 0, icon));
    EXPECT_EQ(ScreenPixel(0, 0), RGB(128, 128, 128));   // the corner is transparent
    EXPECT_NE(ScreenPixel(16, 16), RGB(128, 128, 128)); // the middle is drawn
  }
  EXPECT_NE(plat::gdi::StockIcon(32513), plat::gdi::StockIcon(32514));
  EXPECT_EQ(plat::gdi::StockIcon(1), nullptr);
}

}  // namespace
