/*
 * Checks the display layer's reading side: whole-screen and rectangle snapshots, single-pixel
 * reads, a PNG round trip, comparison against stored reference images, and the headless default
 * backend. Each test builds a Screen of a chosen depth and size, draws through a ScreenDc where it
 * needs content, and reads the result back through plat::display or the reference-image helper.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "gdi_fixture.h"
#include "refimage.h"

namespace {

using namespace gditest;
namespace display = plat::display;

TEST(Snapshot, ReadsTheScreenOrOneRectangleOfIt)
{
  Screen screen(8, 320, 200);
  ScreenDc dc;
  SetPixel(dc, 0, 0, RGB(255, 0, 0));
  SetPixel(dc, 319, 199, RGB(0, 0, 255));
  SetPixel(dc, 12, 7, RGB(255, 255, 0));
  // Snapshot packs pixels as 0xRRGGBB, so red reads 0xFF0000, while a COLORREF built with RGB
  // keeps red in its low byte.
  const display::Image whole = display::Snapshot();
  ASSERT_EQ(whole.width, 320);
  ASSERT_EQ(whole.height, 200);
  EXPECT_EQ(whole.at(0, 0), 0xFF0000u);
  EXPECT_EQ(whole.at(319, 199), 0x0000FFu);
  // The rectangle is half-open: {10, 5, 20, 10} yields 10 x 5, and image (2, 2) is screen (12, 7).
  const display::Image part = display::Snapshot(RECT{10, 5, 20, 10});
  ASSERT_EQ(part.width, 10);
  ASSERT_EQ(part.height, 5);
  EXPECT_EQ(part.at(2, 2), 0xFFFF00u);
  // A rectangle reaching past the screen is cut at its edge.
  const display::Image corner = display::Snapshot(RECT{310, 190, 400, 300});
  // Cut at 320 x 200, the rectangle keeps 310..319 by 190..199, so image (9, 9) is screen (319,
  // 199).
  EXPECT_EQ(corner.width, 10);
  EXPECT_EQ(corner.height, 10);
  EXPECT_EQ(corner.at(9, 9), 0x0000FFu);
  EXPECT_EQ(display::ReadPixel(12, 7), RGB(255, 255, 0));
  EXPECT_EQ(display::ReadPixel(320, 0), static_cast<COLORREF>(-1));
}

TEST(Png, SnapshotsSurviveARoundTrip)
{
  Screen screen(24, 64, 48);
  ScreenDc dc;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      SetPixel(dc, x, y, RGB(static_cast<BYTE>(x * 4), static_cast<BYTE>(y * 5), static_cast<BYTE>(x ^ y)));
  const std::filesystem::path file = screen.root() / "shot.png";
  ASSERT_TRUE(display::SavePng(file));
  const auto back = display::ReadPng(file);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, display::Snapshot());
  EXPECT_FALSE(display::ReadPng(screen.root() / "missing.png"));
  EXPECT_FALSE(display::WritePng(file, display::Image{}));
}

TEST(ReferenceImage, WritesAMissingReferenceAndAMismatchBesideIt)
{
  Screen screen(4, 16, 16);
  const std::filesystem::path refs = screen.root() / "refs";
  display::Image image = display::Snapshot();
  // First run: no reference; it is written and the comparison fails.
  EXPECT_FALSE(nvx::test::MatchesReference(image, refs, "sample"));
  ASSERT_TRUE(std::filesystem::exists(refs / "sample.png"));
  // Same image: a match.
  EXPECT_TRUE(nvx::test::MatchesReference(image, refs, "sample"));
  // One pixel off: a failure naming the pixel, and the image of this run beside the reference.
  image.pixels[17] = 0xFFFFFF;
  const auto result = nvx::test::MatchesReference(image, refs, "sample");
  EXPECT_FALSE(result);
  EXPECT_NE(std::string(result.message()).find("(1, 1)"), std::string::npos) << result.message();
  ASSERT_TRUE(std::filesystem::exists(refs / "sample-ACTUAL.png"));
  EXPECT_EQ(*display::ReadPng(refs / "sample-ACTUAL.png"), image);
  // A matching run removes the leftover mismatch image.
  image.pixels[17] = 0;
  EXPECT_TRUE(nvx::test::MatchesReference(image, refs, "sample"));
  EXPECT_FALSE(std::filesystem::exists(refs / "sample-ACTUAL.png"));
}

TEST(Display, HeadlessIsTheDefaultAndPumpsNothing)
{
  Screen screen;
  EXPECT_EQ(display::Current(), display::Backend::Headless);
  int calls = 0;
  display::SetInputCallback([&](const display::InputEvent&) { ++calls; });
  EXPECT_EQ(display::PumpEvents(0), 0);
  EXPECT_EQ(calls, 0);
  // Clearing the callback matters because the lambda captures the local counter by reference.
  display::SetInputCallback({});
}

}  // namespace
