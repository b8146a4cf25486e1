// The raster faces (System, MS Sans Serif and Helv, Courier) drawn from bitmap strikes: small text keeps a
// blank column between every two letters at 96 and 120 dpi, bold comes from the bold strike, and TrueType
// names and sizes without a strike stay outlines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gdi_fixture.h"

namespace {

using namespace gditest;

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// A font as the dialog manager makes one for a template's FONT line: the point size at the screen's
// resolution, bold unless the template says otherwise.
HFONT PointFont(HDC dc, int points, const char* face, int weight)
{
  return CreateFont(-MulDiv(points, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, 0, 0,
                    0, VARIABLE_PITCH | FF_SWISS, face);
}

// `text` drawn black on white at (8, 8); each run of columns with ink, left to right, as [first, last].
struct InkRun {
  int first;
  int last;
};

std::vector<InkRun> InkRuns(HDC dc, const std::string& text)
{
  const DWORD extent = GetTextExtent(dc, text.c_str(), static_cast<int>(text.size()));
  const int width = LOWORD(extent);
  const int height = HIWORD(extent);
  RECT area{0, 0, static_cast<int16_t>(width + 32), static_cast<int16_t>(height + 16)};
  FillRect(dc, &area, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetTextColor(dc, kBlack);
  SetBkMode(dc, TRANSPARENT);
  TextOut(dc, 8, 8, text.c_str(), static_cast<int>(text.size()));
  std::vector<InkRun> runs;
  bool inRun = false;
  for (int x = 0; x < area.right; ++x) {
    bool ink = false;
    for (int y = 0; y < area.bottom && !ink; ++y)
      ink = ScreenPixel(x, y) == kBlack;
    if (ink && !inRun)
      runs.push_back({x, x});
    if (ink)
      runs.back().last = x;
    inRun = ink;
  }
  return runs;
}

int Letters(const std::string& text)
{
  int n = 0;
  for (char c : text)
    n += c != ' ';
  return n;
}

std::string Describe(const std::vector<InkRun>& runs)
{
  std::string s;
  for (const InkRun& r : runs)
    s += "[" + std::to_string(r.first) + "," + std::to_string(r.last) + "] ";
  return s;
}

struct GapCase {
  int logPixels;
  const char* face;
  int points;
  int weight;
  const char* text;
};

// The mode list's resolutions and the help dialog's words, in the dialog fonts of the system's templates
// (8-point Helv, 6-point Helv for the help text, bold as templates without a weight are) and in the
// system font that message boxes use.
constexpr GapCase kGapCases[] = {
  {96, "Helv", 8, FW_BOLD, "800x600"},
  {96, "Helv", 8, FW_BOLD, "1280x1024"},
  {96, "Helv", 6, FW_BOLD, "number picture"},
  {96, "MS Sans Serif", 8, FW_NORMAL, "number picture 800x600"},
  {96, "System", 10, FW_BOLD, "number picture 800x600"},
  {120, "Helv", 8, FW_BOLD, "800x600"},
  {120, "Helv", 8, FW_BOLD, "1280x1024"},
  {120, "Helv", 6, FW_BOLD, "number picture"},
  {120, "MS Sans Serif", 8, FW_NORMAL, "number picture 800x600"},
  {120, "System", 10, FW_BOLD, "number picture 800x600"},
};

TEST(RasterFonts, EveryTwoLettersHaveABlankColumnBetweenThem)
{
  for (const GapCase& c : kGapCases) {
    SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.points) + "pt at " + std::to_string(c.logPixels) +
                 " dpi: " + c.text);
    Screen screen(4, 800, 600, c.logPixels);
    ScreenDc dc;
    HFONT font = PointFont(dc, c.points, c.face, c.weight);
    HGDIOBJ old = SelectObject(dc, font);
    const std::vector<InkRun> runs = InkRuns(dc, c.text);
    // One run of inked columns per letter: no two letters share or touch a column.
    EXPECT_EQ(static_cast<int>(runs.size()), Letters(c.text)) << Describe(runs);
    SelectObject(dc, old);
    DeleteObject(font);
  }
}

TEST(RasterFonts, BoldComesFromTheBoldStrikeWithTheSameCell)
{
  for (int logPixels : {96, 120}) {
    SCOPED_TRACE(logPixels);
    Screen screen(4, 800, 600, logPixels);
    ScreenDc dc;
    int ink[2] = {};
    TEXTMETRIC tm[2] = {};
    const int weights[2] = {FW_NORMAL, FW_BOLD};
    for (int i = 0; i < 2; ++i) {
      HFONT font = PointFont(dc, 8, "MS Sans Serif", weights[i]);
      HGDIOBJ old = SelectObject(dc, font);
      ASSERT_TRUE(GetTextMetrics(dc, &tm[i]));
      for (const InkRun& r : InkRuns(dc, "number"))
        for (int x = r.first; x <= r.last; ++x)
          for (int y = 0; y < 40; ++y)
            ink[i] += ScreenPixel(x, y) == kBlack;
      SelectObject(dc, old);
      DeleteObject(font);
    }
    EXPECT_EQ(tm[1].tmWeight, FW_BOLD);
    EXPECT_EQ(tm[0].tmHeight, tm[1].tmHeight);
    EXPECT_GT(ink[1], ink[0]);
  }
}

struct KindCase {
  const char* face;
  int height;
  bool raster;
};

// The raster faces at their sizes are bitmaps (neither TrueType nor vector); TrueType names, and raster names
// far above their largest size, are outlines.
constexpr KindCase kKindCases[] = {
  {"MS Sans Serif", -11, true}, {"Helv", -8, true},    {"System", 16, true},  {"Courier", -13, true},
  {"Arial", -11, false},        {"Courier New", -13, false}, {"Helv", -90, false},
};

TEST(RasterFonts, RasterNamesAreBitmapsAndTrueTypeNamesOutlines)
{
  Screen screen;
  ScreenDc dc;
  for (const KindCase& c : kKindCases) {
    SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.height));
    LOGFONT lf{};
    lf.lfHeight = static_cast<int16_t>(c.height);
    lf.lfWeight = FW_NORMAL;
    std::strncpy(lf.lfFaceName, c.face, LF_FACESIZE - 1);
    HFONT font = CreateFontIndirect(&lf);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(dc, &tm));
    EXPECT_EQ((tm.tmPitchAndFamily & (TMPF_TRUETYPE | TMPF_VECTOR)) == 0, c.raster);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    SelectObject(dc, old);
    DeleteObject(font);
  }
}

}  // namespace
