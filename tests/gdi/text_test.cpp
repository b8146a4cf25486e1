/*
 * Checks the text half of the GDI layer: font metrics and face substitution, extent measurement,
 * TextOut ink placement, background mode, alignment and clipping, tabbed output and DrawText
 * layout. Each test builds a Screen and a ScreenDc, selects a font through Selected, draws, and
 * reads pixels back with ScreenPixel through Find, which boxes every pixel of one colour in an
 * area. Expected boxes are derived from GetTextExtent and TEXTMETRIC, so the measuring and the
 * drawing paths have to agree to the pixel. Selected restores the context's font when it goes out
 * of scope, so later checks see the default font again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "gdi_fixture.h"

namespace {

using namespace gditest;

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kTeal = RGB(0, 128, 128);

// The LOGFONT starts zeroed, so every field but height, weight and face keeps its default; copying
// at most LF_FACESIZE - 1 characters keeps the last byte zero, so a long name is cut but stays
// terminated.
HFONT MakeFont(int height, const char* face = "Arial", int weight = FW_NORMAL)
{
  LOGFONT lf{};
  lf.lfHeight = static_cast<int16_t>(height);
  lf.lfWeight = static_cast<int16_t>(weight);
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

// A font selected into a context for the length of a test.
class Selected {
public:
  // The members are declared dc, font, old, so m_old is initialised last, by selecting the font
  // into the context at construction.
  Selected(HDC dc, HFONT font) : m_dc(dc), m_font(font), m_old(SelectObject(dc, font)) {}
  ~Selected()
  {
    // The old object goes back in before DeleteObject, so the font is never deleted while it is
    // still selected; copying is deleted so this runs only once per font.
    SelectObject(m_dc, m_old);
    DeleteObject(m_font);
  }
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;

private:
  HDC m_dc;
  HFONT m_font;
  HGDIOBJ m_old;
};

struct Box {
  // The box starts inverted so the first matching pixel sets all four edges through min and max;
  // right and bottom are exclusive, so one pixel at (5, 7) gives 5, 7, 6, 8. With count 0 the
  // edges keep these starting values.
  int left = 1 << 30;
  int top = 1 << 30;
  int right = -1;
  int bottom = -1;
  int count = 0;
};

struct Area {
  // A half-open area: the scan below stops before right and bottom.
  int left;
  int top;
  int right;
  int bottom;
};

// The pixels of one colour inside an area of the screen and the box around them.
Box Find(const Area& area, COLORREF color)
{
  Box b;
  // Row by row over the area, one ScreenPixel read for each pixel.
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x)
      if (ScreenPixel(x, y) == color) {
        ++b.count;
        b.left = std::min(b.left, x);
        b.top = std::min(b.top, y);
        b.right = std::max(b.right, x + 1);
        b.bottom = std::max(b.bottom, y + 1);
      }
  return b;
}

Box Find(const RECT& r, COLORREF color) { return Find(Area{r.left, r.top, r.right, r.bottom}, color); }
Box Find(std::initializer_list<int> a, COLORREF color)
{
  // The four values are read as left, top, right, bottom; each caller passes exactly four.
  const auto* v = a.begin();
  return Find(Area{v[0], v[1], v[2], v[3]}, color);
}

TEST(Fonts, HeightsFollowTheSignOfLfHeight)
{
  Screen screen;
  ScreenDc dc;
  // Negative and positive heights both appear so each branch of the check below runs.
  for (int height : {-8, -11, -13, -16, 11, 13, 16, 20}) {
    SCOPED_TRACE(height);
    Selected font(dc, MakeFont(height));
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(dc, &tm));
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    if (height < 0)   // the character height: the cell less its internal leading
      EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, -height);
    else              // the cell height
      EXPECT_EQ(tm.tmHeight, height);
    EXPECT_GT(tm.tmAveCharWidth, 0);
    EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
    EXPECT_EQ(tm.tmWeight, FW_NORMAL);
    // A variable-pitch font has the "fixed pitch" bit set, as in Windows.
    EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH);
  }
}

TEST(Fonts, FacesAreSubstitutedAndWeightsKept)
{
  struct Case {
    const char* face;
    const char* family;
  };
  // "courier new" shows the lookup ignores case; Times New Roman shows a name without its own
  // mapping falling to the sans family.
  constexpr Case kCases[] = {
    {"Arial", "Liberation Sans"},      {"Helv", "Liberation Sans"},   {"MS Sans Serif", "Liberation Sans"},
    {"System", "Liberation Sans"},     {"Courier", "Liberation Mono"}, {"courier new", "Liberation Mono"},
    {"Times New Roman", "Liberation Sans"}, {"", "Liberation Sans"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.face);
    EXPECT_EQ(plat::gdi::SubstituteFace(c.face), c.family);
  }
  Screen screen;
  ScreenDc dc;
  {
    Selected font(dc, MakeFont(-12, "Courier"));
    // Monospaced: every character has the same advance.
    EXPECT_EQ(LOWORD(GetTextExtent(dc, "iiii", 4)), LOWORD(GetTextExtent(dc, "MMMM", 4)));
    char face[LF_FACESIZE] = {};
    // The function returns 7, the length of "Courier": the face as asked for, not the Liberation
    // family it was drawn with.
    EXPECT_EQ(GetTextFace(dc, sizeof face, face), 7);
    EXPECT_STREQ(face, "Courier");
  }
  // Kept outside the block so the bold width can be compared with it once this font has been
  // released.
  DWORD normal = 0;
  {
    Selected font(dc, MakeFont(-12, "Arial"));
    normal = GetTextExtent(dc, "Video Select", -1);
    EXPECT_NE(LOWORD(GetTextExtent(dc, "iiii", 4)), LOWORD(GetTextExtent(dc, "MMMM", 4)));
  }
  {
    Selected font(dc, MakeFont(-12, "Arial", FW_BOLD));
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    EXPECT_EQ(tm.tmWeight, FW_BOLD);
    EXPECT_GT(LOWORD(GetTextExtent(dc, "Video Select", -1)), LOWORD(normal));
  }
  // The stock system font is bold, in the one size the screen's system font has, whatever cell it asks for.
  TEXTMETRIC tm{};
  // Every Selected above has restored the context, so these are the metrics of the font the
  // context started with.
  ASSERT_TRUE(GetTextMetrics(dc, &tm));
  EXPECT_EQ(tm.tmWeight, FW_BOLD);
  // Heights of 12, 20 and -30 all give the same cell as the default system font.
  for (int height : {12, 20, -30}) {
    SCOPED_TRACE(height);
    Selected font(dc, MakeFont(height, "System", FW_BOLD));
    TEXTMETRIC other{};
    ASSERT_TRUE(GetTextMetrics(dc, &other));
    EXPECT_EQ(other.tmHeight, tm.tmHeight);
  }
}

TEST(TextExtent, AddsTheAdvancesOfTheCharacters)
{
  Screen screen;
  ScreenDc dc;
  Selected font(dc, MakeFont(-11));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  const char* text = "Compare ICON, text";
  const DWORD whole = GetTextExtent(dc, text, -1);
  int sum = 0;
  // Each character is measured alone; the equality below holds only if nothing is added or taken
  // between adjacent characters.
  for (const char* p = text; *p; ++p)
    sum += LOWORD(GetTextExtent(dc, p, 1));
  EXPECT_EQ(LOWORD(whole), sum);
  EXPECT_EQ(HIWORD(whole), tm.tmHeight);
  // A count of -1 measures up to the terminator, a count of 0 measures nothing.
  EXPECT_EQ(LOWORD(GetTextExtent(dc, text, 0)), 0);
  // A count shorter than the string measures only that many characters.
  EXPECT_LT(LOWORD(GetTextExtent(dc, text, 7)), LOWORD(whole));
  SIZE size{};
  ASSERT_TRUE(GetTextExtentPoint(dc, text, -1, &size));
  EXPECT_EQ(size.cx, LOWORD(whole));
  EXPECT_EQ(size.cy, tm.tmHeight);
  // Larger fonts are wider.
  Selected larger(dc, MakeFont(-22));
  // -22 asks for twice the character height of -11; more than 1.5 times the width allows for
  // rounding.
  EXPECT_GT(LOWORD(GetTextExtent(dc, text, -1)), LOWORD(whole) * 3 / 2);
}

TEST(TextOut, InkStaysInsideTheTextBox)
{
  Screen screen(4);
  ScreenDc dc;
  Selected font(dc, MakeFont(-11));
  SetTextColor(dc, kWhite);
  SetBkMode(dc, TRANSPARENT);
  const char* text = "Hdgy";
  const DWORD extent = GetTextExtent(dc, text, -1);
  ASSERT_TRUE(TextOut(dc, 50, 40, text, -1));
  // The text starts at (50, 40), so its whole box lies inside this 200 by 100 area.
  const Box ink = Find({0, 0, 200, 100}, kWhite);
  ASSERT_GT(ink.count, 20);
  EXPECT_GE(ink.left, 50);
  EXPECT_LE(ink.right, 50 + LOWORD(extent));
  EXPECT_GE(ink.top, 40);
  EXPECT_LE(ink.bottom, 40 + HIWORD(extent));
  // Descenders go below the baseline.
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  // tmAscent from the top reaches the baseline; ink below it comes from the descenders of g and y.
  EXPECT_GT(ink.bottom, 40 + tm.tmAscent);
  // Monochrome rendering: the only colours are the ink and the untouched black.
  EXPECT_EQ(Find({0, 0, 200, 100}, kBlack).count + ink.count, 200 * 100);
  // A capital stands on the baseline, below the internal leading.
  const RECT all{0, 0, 200, 100};
  FillRect(dc, &all, StockBrush(BLACK_BRUSH));
  TextOut(dc, 50, 40, "H", 1);
  const Box h = Find(all, kWhite);
  // Box bottoms are exclusive, so the H's lowest inked row is 40 + tmAscent - 1, directly above
  // the baseline.
  EXPECT_EQ(h.bottom, 40 + tm.tmAscent);
  EXPECT_GE(h.top, 40 + tm.tmInternalLeading);
}

TEST(TextOut, OpaqueFillsTheTextBoxTransparentLeavesIt)
{
  Screen screen(4);
  ScreenDc dc;
  Selected font(dc, MakeFont(-11));
  HBRUSH teal = CreateSolidBrush(kTeal);
  const RECT all{0, 0, 200, 100};
  FillRect(dc, &all, teal);
  SetTextColor(dc, kBlack);
  SetBkColor(dc, kWhite);
  const char* text = "Video";
  const DWORD extent = GetTextExtent(dc, text, -1);
  const int w = LOWORD(extent);
  const int h = HIWORD(extent);

  SetBkMode(dc, OPAQUE);
  TextOut(dc, 10, 10, text, -1);
  const Box bk = Find(all, kWhite);
  const Box ink = Find(all, kBlack);
  // For example, w = 30 and h = 13 give 390: with no teal left inside the box and nothing white or
  // black outside it.
  EXPECT_EQ(bk.count + ink.count, w * h);   // the whole box is background or ink
  EXPECT_EQ(bk.left, 10);
  EXPECT_EQ(bk.top, 10);
  EXPECT_EQ(bk.right, 10 + w);
  EXPECT_EQ(bk.bottom, 10 + h);

  FillRect(dc, &all, teal);
  SetBkMode(dc, TRANSPARENT);
  TextOut(dc, 10, 10, text, -1);
  EXPECT_EQ(Find(all, kWhite).count, 0);
  // ink.count is reused from the opaque pass: the glyph pixels must be the same whatever the
  // background mode.
  EXPECT_EQ(Find(all, kBlack).count, ink.count);   // the same glyphs, on the old background
  // Everything but the glyphs keeps the teal fill.
  EXPECT_EQ(Find(all, kTeal).count, 200 * 100 - ink.count);
  DeleteObject(teal);
}

TEST(TextOut, AlignmentMovesTheTextAroundThePoint)
{
  Screen screen;
  ScreenDc dc;
  Selected font(dc, MakeFont(-11));
  SetTextColor(dc, kRed);
  SetBkColor(dc, kWhite);
  const char* text = "Select";
  const int w = LOWORD(GetTextExtent(dc, text, -1));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  struct Case {
    UINT align;
    int left;
    int top;
  };
  // The expected top-left of the white background box for each alignment around the point (100,
  // 50); for an odd width such as 33, TA_CENTER gives 100 - 16 = 84.
  const Case kCases[] = {
    {TA_LEFT | TA_TOP, 100, 50},
    {TA_RIGHT | TA_TOP, 100 - w, 50},
    {TA_CENTER | TA_TOP, 100 - w / 2, 50},
    {TA_LEFT | TA_BOTTOM, 100, 50 - tm.tmHeight},
    {TA_LEFT | TA_BASELINE, 100, 50 - tm.tmAscent},
  };
  // The context's background colour is white and the background mode is left as it was, so Find on
  // white returns the text box.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.align);
    const RECT all{0, 0, 300, 120};
    FillRect(dc, &all, StockBrush(BLACK_BRUSH));
    SetTextAlign(dc, c.align);
    TextOut(dc, 100, 50, text, -1);
    const Box bk = Find(all, kWhite);
    EXPECT_EQ(bk.left, c.left);
    EXPECT_EQ(bk.top, c.top);
  }
  // TA_UPDATECP draws at the current position and moves it past the text.
  SetTextAlign(dc, TA_UPDATECP);
  MoveTo(dc, 5, 5);
  TextOut(dc, 0, 0, text, -1);
  // The low word is the x of the current position; the 0, 0 given to TextOut are not where it
  // draws.
  EXPECT_EQ(LOWORD(GetCurrentPosition(dc)), 5 + w);
}

TEST(TextOut, IsClippedLikeEveryOtherDrawing)
{
  Screen screen;
  // The context is clipped to a 20-pixel-wide strip, narrower than eight W's at this size.
  ScreenDc dc({0, 0}, {RECT{0, 0, 20, 100}});
  Selected font(dc, MakeFont(-16));
  SetTextColor(dc, kWhite);
  SetBkMode(dc, TRANSPARENT);
  TextOut(dc, 5, 5, "WWWWWWWW", -1);
  const Box ink = Find({0, 0, 200, 100}, kWhite);
  EXPECT_GT(ink.count, 0);
  // right is exclusive, so 20 means no ink at x 20 or beyond.
  EXPECT_LE(ink.right, 20);
}

TEST(TabbedTextOut, PutsColumnsAtTheTabStops)
{
  Screen screen;
  ScreenDc dc;
  Selected font(dc, MakeFont(-11));
  SetBkColor(dc, kWhite);
  SetTextColor(dc, kRed);
  const int16_t stops[] = {80, 160};
  // The last argument, 10, is the origin the stops count from, so "bb" starts at x 90 and "c" at x
  // 170; the returned width is measured from x 10.
  const LONG extent = TabbedTextOut(dc, 10, 10, "a\tbb\tc", -1, 2, stops, 10);
  const int cWidth = LOWORD(GetTextExtent(dc, "c", 1));
  EXPECT_EQ(LOWORD(static_cast<DWORD>(extent)), 160 + cWidth);
  const DWORD measured = GetTabbedTextExtent(dc, "a\tbb\tc", -1, 2, stops);
  EXPECT_EQ(LOWORD(measured), 160 + cWidth);
  // "bb" starts at the first stop, "c" at the second, with only background between them.
  const int bbWidth = LOWORD(GetTextExtent(dc, "bb", 2));
  // The search starts 10 pixels before the second stop to catch any "c" drawn too early.
  const Box c = Find({10 + 150, 10, 10 + 200, 30}, kRed);
  EXPECT_GE(c.left, 10 + 160);
  EXPECT_LT(c.left, 10 + 160 + cWidth);
  // The gap between the end of "bb" and the second stop must be background only.
  EXPECT_EQ(Find({10 + 80 + bbWidth, 10, 10 + 160, 30}, kRed).count, 0);
  EXPECT_GT(Find({10 + 80, 10, 10 + 80 + bbWidth, 30}, kRed).count, 0);
  // One stop repeats; no stops means every eight average widths.
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  const int16_t every[] = {30};
  // A single stop of 30 repeats, so two tabs end at 30 and then 60.
  EXPECT_EQ(LOWORD(GetTabbedTextExtent(dc, "\t\t", 2, 1, every)), 60);
  // With no stops, for example an average width of 5 puts the first tab at 40.
  EXPECT_EQ(LOWORD(GetTabbedTextExtent(dc, "\t", 1, 0, nullptr)), 8 * tm.tmAveCharWidth);
}

TEST(DrawText, CalcRectMeasuresSingleAndBrokenLines)
{
  Screen screen;
  ScreenDc dc;
  Selected font(dc, MakeFont(-11));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  const char* text = "The video mode will not be changed.";
  const int width = LOWORD(GetTextExtent(dc, text, -1));

  // A 1 by 1 rectangle: DT_CALCRECT keeps left and top and sets right and bottom from the text,
  // returning the height.
  RECT single{10, 20, 11, 21};
  EXPECT_EQ(DrawText(dc, text, -1, &single, DT_SINGLELINE | DT_CALCRECT), tm.tmHeight);
  EXPECT_EQ(single.left, 10);
  EXPECT_EQ(single.right, 10 + width);
  EXPECT_EQ(single.bottom, 20 + tm.tmHeight);

  // Broken at blanks into lines no wider than the rectangle.
  RECT broken{0, 0, static_cast<int16_t>(width / 2), 0};
  const int height = DrawText(dc, text, -1, &broken, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_GE(height, 2 * tm.tmHeight);
  EXPECT_EQ(height % tm.tmHeight, 0);
  EXPECT_LE(broken.right, width / 2);
  EXPECT_EQ(broken.bottom, height);

  // CR LF starts a new line; the widest line sets the width.
  RECT lines{0, 0, 500, 0};
  // Both "\r\n" and a lone "\n" break lines, giving three lines; "abcd" is the widest.
  EXPECT_EQ(DrawText(dc, "ab\r\nabcd\nc", -1, &lines, DT_CALCRECT), 3 * tm.tmHeight);
  EXPECT_EQ(lines.right, LOWORD(GetTextExtent(dc, "abcd", 4)));

  // A word wider than the rectangle keeps a line of its own.
  RECT narrow{0, 0, 5, 0};
  // Each word is wider than 5 pixels, so each gets its own line: two lines in all.
  EXPECT_EQ(DrawText(dc, "Preparing data", -1, &narrow, DT_WORDBREAK | DT_CALCRECT), 2 * tm.tmHeight);
}

TEST(DrawText, AlignsInsideTheRectangleAndClipsToIt)
{
  Screen screen;
  ScreenDc dc;
  Selected font(dc, MakeFont(-11));
  SetBkColor(dc, kWhite);
  SetTextColor(dc, kRed);
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  const char* text = "OK";
  const int w = LOWORD(GetTextExtent(dc, text, -1));
  const RECT r{100, 100, 200, 140};
  struct Case {
    UINT format;
    int left;
    int top;
  };
  const Case kCases[] = {
    {DT_SINGLELINE, 100, 100},
    {DT_SINGLELINE | DT_RIGHT, 200 - w, 100},
    {DT_SINGLELINE | DT_CENTER | DT_VCENTER, 100 + (100 - w) / 2, 100 + (40 - tm.tmHeight) / 2},
    {DT_SINGLELINE | DT_BOTTOM, 100, 140 - tm.tmHeight},
  };
  const RECT all{0, 0, 300, 200};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.format);
    // Cleared before each case so only this case's background is found.
    FillRect(dc, &all, StockBrush(BLACK_BRUSH));
    RECT box = r;
    DrawText(dc, text, -1, &box, c.format);
    const Box bk = Find(all, kWhite);
    EXPECT_EQ(bk.left, c.left);
    EXPECT_EQ(bk.top, c.top);
  }
  // Text longer than the rectangle is cut at its edge, unless DT_NOCLIP.
  const char* longText = "A long line of text that does not fit";
  FillRect(dc, &all, StockBrush(BLACK_BRUSH));
  RECT small{10, 10, 40, 30};
  DrawText(dc, longText, -1, &small, DT_SINGLELINE);
  // The exclusive right edge is exactly 40: background is drawn up to the edge and not past it.
  EXPECT_EQ(Find(all, kWhite).right, 40);
  FillRect(dc, &all, StockBrush(BLACK_BRUSH));
  DrawText(dc, longText, -1, &small, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_GT(Find(all, kWhite).right, 40);
}

TEST(DrawText, UnderlinesTheMnemonicAndDropsTheAmpersand)
{
  Screen screen;
  ScreenDc dc;
  Selected font(dc, MakeFont(-11));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kWhite);
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  const RECT all{0, 0, 300, 100};

  RECT plain{10, 10, 290, 40};
  // Drawn onto the screen's initial black, as the marked version is after its refill.
  DrawText(dc, "OK", -1, &plain, DT_SINGLELINE);
  const Box plainInk = Find(all, kWhite);

  FillRect(dc, &all, StockBrush(BLACK_BRUSH));
  RECT marked{10, 10, 290, 40};
  DrawText(dc, "&OK", -1, &marked, DT_SINGLELINE);
  const Box markedInk = Find(all, kWhite);
  // The same letters, plus a line under the O only.
  const int oWidth = LOWORD(GetTextExtent(dc, "O", 1));
  EXPECT_EQ(markedInk.left, plainInk.left);
  // The marked text has at least the plain ink plus an underline about one O wide.
  EXPECT_GE(markedInk.count, plainInk.count + oWidth - 1);
  int underline = 0;
  for (int x = 0; x < 300; ++x)
    underline += ScreenPixel(x, 10 + tm.tmAscent + 1) == kWhite;
  EXPECT_GE(underline, oWidth - 1);
  EXPECT_LE(underline, oWidth);

  // "&&" shows one ampersand and underlines nothing; DT_NOPREFIX shows the text as it is.
  RECT calc{0, 0, 300, 0};
  DrawText(dc, "a&&b", -1, &calc, DT_SINGLELINE | DT_CALCRECT);
  // "a&&b" measures the same as "a&b".
  EXPECT_EQ(calc.right, LOWORD(GetTextExtent(dc, "a&b", 3)));
  RECT raw{0, 0, 300, 0};
  DrawText(dc, "&OK", -1, &raw, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
  EXPECT_EQ(raw.right, LOWORD(GetTextExtent(dc, "&OK", 3)));
}

TEST(DrawText, ExpandsTabsEveryEightAverageWidthsOrAsDtTabstopSays)
{
  Screen screen;
  ScreenDc dc;
  Selected font(dc, MakeFont(-11));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  RECT r{0, 0, 500, 0};
  DrawText(dc, "\tx", -1, &r, DT_SINGLELINE | DT_CALCRECT | DT_EXPANDTABS);
  const int x = LOWORD(GetTextExtent(dc, "x", 1));
  // For example, an average width of 5 puts the x at 40, so r.right is 40 plus its width.
  EXPECT_EQ(r.right, 8 * tm.tmAveCharWidth + x);
  // With DT_TABSTOP the high byte is the tab size; DT_CALCRECT cannot go with it, so draw and look.
  SetBkColor(dc, kWhite);
  RECT four{0, 0, 500, 40};
  // (4 << 8) puts a tab size of 4 in the high byte of the format.
  DrawText(dc, "\tx", -1, &four, DT_SINGLELINE | DT_EXPANDTABS | DT_TABSTOP | (4 << 8));
  const Box bk = Find({0, 0, 500, 40}, kWhite);
  EXPECT_EQ(bk.left, 0);
  // With an average width of 5 the x starts at 20, and the white box ends at 20 plus its width.
  EXPECT_EQ(bk.right, 4 * tm.tmAveCharWidth + x);
}

}  // namespace
