// Speed of the drawing paths the screens use most: whole-screen fills, a line of text, the mode list's
// picture stretch, a snapshot to PNG. Run build/<dir>/tests/bench/gdi_bench.
#include <benchmark/benchmark.h>

#include <cstring>

#include "support/gdi_fixture.h"

namespace {

using namespace gditest;

// Each pass fills the whole 640x480 rectangle with one brush, for each of the Screen arguments 4,
// 8, 16 and 24. Items are counted as pixels, so the reported rate is pixels per second and can be
// compared across arguments.
void BM_FillScreen(benchmark::State& state)
{
  Screen screen(static_cast<int>(state.range(0)));
  ScreenDc dc;
  // The brush is made once, outside the timed loop, so only FillRect is measured. It is deleted
  // after the loop, while the screen DC still exists.
  HBRUSH teal = CreateSolidBrush(RGB(0, 128, 128));
  const RECT all{0, 0, 640, 480};
  for (auto _ : state)
    FillRect(dc, &all, teal);
  DeleteObject(teal);
  // Each fill covers 640 * 480 = 307,200 pixels, so 100 iterations report 30,720,000 items.
  state.SetItemsProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(BM_FillScreen)->Arg(4)->Arg(8)->Arg(16)->Arg(24)->Unit(benchmark::kMillisecond);

// Uses the same whole-screen rectangle as BM_FillScreen, but InvertRect needs no brush; only the
// arguments 4 and 24 are measured.
void BM_InvertScreen(benchmark::State& state)
{
  Screen screen(static_cast<int>(state.range(0)));
  ScreenDc dc;
  const RECT all{0, 0, 640, 480};
  for (auto _ : state)
    InvertRect(dc, &all);
  state.SetItemsProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(BM_InvertScreen)->Arg(4)->Arg(24)->Unit(benchmark::kMillisecond);

void BM_TextLine(benchmark::State& state)
{
  Screen screen(4);
  ScreenDc dc;
  LOGFONT lf{};
  // A negative height asks for a character height of 11 rather than a cell height.
  lf.lfHeight = -11;
  std::strcpy(lf.lfFaceName, "Helv");
  HFONT font = CreateFontIndirect(&lf);
  // The previous object is kept so it can be selected back before the font is deleted.
  HGDIOBJ old = SelectObject(dc, font);
  const char* line = "QX7-H40  800x600  65535 col. (Large fonts)";
  for (auto _ : state)
    TextOut(dc, 10, 10, line, -1);
  SelectObject(dc, old);
  DeleteObject(font);
}
BENCHMARK(BM_TextLine)->Unit(benchmark::kMicrosecond);

void BM_DrawTextWrapped(benchmark::State& state)
{
  Screen screen(4);
  ScreenDc dc;
  const char* text = "The driver files are currently not installed. Run SETUP from the original video install "
                     "diskette to correct this problem.";
  for (auto _ : state) {
    // Each pass starts from the same 240-wide rectangle, so every call wraps the text at the same
    // width.
    RECT r{10, 10, 250, 200};
    DrawText(dc, text, -1, &r, DT_WORDBREAK);
  }
}
BENCHMARK(BM_DrawTextWrapped)->Unit(benchmark::kMicrosecond);

void BM_StretchPicture(benchmark::State& state)
{
  // The mode list pane: a 125 x 80 picture stretched over a 128 x 119 button.
  Screen screen(4);
  ScreenDc dc;
  // The source is a memory DC holding a 125x80 compatible bitmap, so each blit stretches 125 to
  // 128 across and 80 to 119 down.
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP picture = CreateCompatibleBitmap(dc, 125, 80);
  HGDIOBJ old = SelectObject(mem, picture);
  for (auto _ : state)
    StretchBlt(dc, 0, 0, 128, 119, mem, 0, 0, 125, 80, SRCCOPY);
  SelectObject(mem, old);
  DeleteObject(picture);
  DeleteDC(mem);
}
BENCHMARK(BM_StretchPicture)->Unit(benchmark::kMicrosecond);

void BM_SnapshotPng(benchmark::State& state)
{
  Screen screen(4);
  const auto file = screen.root() / "shot.png";
  // Every pass writes the same file, replacing the previous snapshot.
  for (auto _ : state)
    plat::display::SavePng(file);
}
BENCHMARK(BM_SnapshotPng)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
