// The two preview panes of the mode list dialog, read back from the screen: where the icon lies and how
// large it is, and how high its title is drawn, compared with the same text drawn by GDI in a font of a
// known height. The demo drive runs 640 x 480 at 96 dpi with IconTitleSize 8.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "select/crtpane.h"
#include "support/drvlist_fixture.h"

#if __has_include("refimage.h")
#include "refimage.h"
#define NVX_HAVE_REFIMAGE 1
#endif

namespace drvlisttest {
namespace {

constexpr uint32_t kTeal = 0x008080;    // the monitor's screen
constexpr uint32_t kBlack = 0x000000;   // the icon title; the icon itself has no black

struct Box {
  int left = INT_MAX;
  int top = INT_MAX;
  int right = -1;    // exclusive
  int bottom = -1;
  bool empty() const { return right < 0; }
  int width() const { return empty() ? 0 : right - left; }
  int height() const { return empty() ? 0 : bottom - top; }
};

Box BoxOf(const plat::display::Image& image, const Box& within, const std::function<bool(uint32_t)>& wanted)
{
  Box box;
  for (int y = std::max(within.top, 0); y < std::min(within.bottom, image.height); ++y) {
    for (int x = std::max(within.left, 0); x < std::min(within.right, image.width); ++x) {
      if (!wanted(image.at(x, y) & 0xFFFFFF)) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x + 1);
      box.bottom = std::max(box.bottom, y + 1);
    }
  }
  return box;
}

// What a pane shows on its monitor's screen: the icon (every colour but teal and black) and the title
// (black), in the pane's coordinates.
struct PaneLook {
  Box screen;
  Box icon;
  Box text;
};

PaneLook Look(HWND pane)
{
  const plat::display::Image image = plat::screen::Snapshot(pane);
  const Box whole{0, 0, image.width, image.height};
  const Box screen = BoxOf(image, whole, [](uint32_t p) { return p == kTeal; });
  return PaneLook{screen, BoxOf(image, screen, [](uint32_t p) { return p != kTeal && p != kBlack; }),
                  BoxOf(image, screen, [](uint32_t p) { return p == kBlack; })};
}

// The ink of a text drawn by GDI in Arial of a character height of `height` pixels.
Box ReferenceInk(const char* text, int height)
{
  const HDC screen = GetDC(nullptr);
  const HDC memory = CreateCompatibleDC(screen);
  const HBITMAP bitmap = CreateCompatibleBitmap(screen, 300, 80);
  const HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
  PatBlt(memory, 0, 0, 300, 80, WHITENESS);
  const HFONT font = CreateFont(-height, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  const HGDIOBJ oldFont = SelectObject(memory, font);
  SetBkMode(memory, TRANSPARENT);
  SetTextColor(memory, RGB(0, 0, 0));
  TextOut(memory, 10, 10, text, static_cast<int>(strlen(text)));
  Box box;
  for (int y = 0; y < 80; ++y) {
    for (int x = 0; x < 300; ++x) {
      if (GetPixel(memory, x, y) != RGB(0, 0, 0)) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x + 1);
      box.bottom = std::max(box.bottom, y + 1);
    }
  }
  SelectObject(memory, oldFont);
  DeleteObject(font);
  SelectObject(memory, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return box;
}

std::string ClickRow(int row)
{
  return "click \"" + std::string(kDemoCaption) + "\" #106 row " + std::to_string(row) + "\n";
}

// The title's ink is as high as GDI's in that font, and as wide where the monitor's screen has room for it
// (a long title runs on over the black bezel).
void ExpectTitleInFont(const PaneLook& look, const char* title, int height)
{
  SCOPED_TRACE(std::string(title) + " at " + std::to_string(height) + " pixels");
  const Box reference = ReferenceInk(title, height);
  ASSERT_FALSE(reference.empty());
  ASSERT_FALSE(look.text.empty());
  EXPECT_EQ(look.text.height(), reference.height());
  if (look.text.left + reference.width() < look.screen.right) {
    EXPECT_EQ(look.text.width(), reference.width());
  }
}

class PanesTest : public DrvListTest {};

TEST_F(PanesTest, RightPaneShowsIconAndTitleAsLargeAsInTheChosenMode)
{
  struct Case {
    int row;
    const char* mode;
    int iconWidth;    // MulDiv(32, 640, width)
    int iconHeight;   // MulDiv(32, 480, height)
    int font;         // dpi x 11 x 480 / height / 96
  };
  constexpr Case kCases[] = {
      {6, "1024x768 at 120 dpi", 20, 20, 8},
      {0, "640x480 at 96 dpi, the mode of now", 32, 32, 11},
      {2, "800x600 at 96 dpi", 26, 26, 8},
      {4, "800x600 at 120 dpi", 26, 26, 11},
      {8, "1280x1024 at 120 dpi", 16, 15, 6},
  };
  ADRVLISTDIALOG* dialog = openRun();
  ASSERT_NE(dialog, nullptr);
  const HWND left = GetDlgItem(dialog->m_hWnd, kIdLeftPane);
  const HWND right = GetDlgItem(dialog->m_hWnd, kIdRightPane);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.mode);
    play(ClickRow(c.row));
    const PaneLook now = Look(left);
    EXPECT_EQ(now.icon.left, kPaneIconOffset);
    EXPECT_EQ(now.icon.top, kPaneIconOffset);
    EXPECT_EQ(now.icon.width(), 32);
    EXPECT_EQ(now.icon.height(), 32);
    ExpectTitleInFont(now, "Compare ICON, text", 11);

    const PaneLook chosen = Look(right);
    EXPECT_EQ(chosen.icon.left, kPaneIconOffset);
    EXPECT_EQ(chosen.icon.top, kPaneIconOffset);
    EXPECT_EQ(chosen.icon.width(), c.iconWidth);
    EXPECT_EQ(chosen.icon.height(), c.iconHeight);
    ExpectTitleInFont(chosen, "to selected size", c.font);
  }
}

TEST_F(PanesTest, TitleFontFollowsIconTitleSize)
{
  struct Case {
    const char* size;
    int left;    // 96 x size / 72 + 1
    int right;   // for 1024x768 at 120 dpi
  };
  constexpr Case kCases[] = {{"10", 14, 10}, {"6", 9, 7}, {nullptr, 11, 8}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.size ? c.size : "missing");
    WritePrivateProfileString("desktop", "IconTitleSize", c.size, "C:\\WINDOWS\\WIN.INI");
    ADRVLISTDIALOG* dialog = openRun();
    ASSERT_NE(dialog, nullptr);
    play(ClickRow(6));
    ExpectTitleInFont(Look(GetDlgItem(dialog->m_hWnd, kIdLeftPane)), "Compare ICON, text", c.left);
    ExpectTitleInFont(Look(GetDlgItem(dialog->m_hWnd, kIdRightPane)), "to selected size", c.right);
    DestroyWindow(m_runWindow);
    plat::RemoveMessageSpy(m_spy);
    cataloguetest::ResetCatalogue();
  }
}

TEST_F(PanesTest, RightPaneShowsOnlyTheMonitorUntilAModeIsChosen)
{
  WritePrivateProfileString("Norvo", "DisplayIndex", nullptr, "C:\\WINDOWS\\SYSTEM.INI");
  ADRVLISTDIALOG* dialog = openRun();
  ASSERT_NE(dialog, nullptr);
  const PaneLook chosen = Look(GetDlgItem(dialog->m_hWnd, kIdRightPane));
  EXPECT_TRUE(chosen.icon.empty());
  EXPECT_TRUE(chosen.text.empty());
  const PaneLook now = Look(GetDlgItem(dialog->m_hWnd, kIdLeftPane));
  EXPECT_EQ(now.icon.width(), 32);
  EXPECT_FALSE(now.text.empty());

  play(ClickRow(6));
  EXPECT_EQ(Look(GetDlgItem(dialog->m_hWnd, kIdRightPane)).icon.width(), 20);
}

TEST_F(PanesTest, ResolutionsRepaintOnlyWhenTheyChange)
{
  ADRVLISTDIALOG* dialog = openRun();
  ASSERT_NE(dialog, nullptr);
  ACRTPANE* pane = dialog->m_rightPane;
  ASSERT_NE(pane, nullptr);
  ASSERT_EQ(pane->m_drawn, 1);
  int draws = 0;
  const HWND dialogWindow = dialog->m_hWnd;
  const int spy = plat::AddMessageSpy([&draws, dialogWindow](HWND hwnd, UINT message, WPARAM wParam, LPARAM, bool) {
    if (hwnd == dialogWindow && message == WM_DRAWITEM && wParam == static_cast<WPARAM>(kIdRightPane)) ++draws;
  });

  struct Case {
    const char* name;
    int16_t values[4];
    int draws;
    int16_t selectedWidth;   // afterwards
  };
  constexpr Case kCases[] = {
      {"current width 0", {0, 480, 1024, 768}, 0, 640},
      {"current height negative", {640, -1, 1024, 768}, 0, 640},
      {"selected width 0", {640, 480, 0, 768}, 0, 640},
      {"selected height negative", {640, 480, 1024, -768}, 0, 640},
      {"the values it has", {640, 480, 640, 480}, 0, 640},
      {"a new mode", {640, 480, 1024, 768}, 1, 1024},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    draws = 0;
    pane->SETRESOLUTIONS(c.values[0], c.values[1], c.values[2], c.values[3]);
    drain();
    EXPECT_EQ(draws, c.draws);
    EXPECT_EQ(pane->m_selectedWidth, c.selectedWidth);
  }
  // A new font repaints with the same resolutions.
  draws = 0;
  pane->MAKEFONT(13);
  pane->SETRESOLUTIONS(640, 480, 1024, 768);
  EXPECT_EQ(draws, 1);
  EXPECT_EQ(pane->m_fontChanged, 0);
  // The font of that height is there already: nothing is made, nothing repaints.
  pane->MAKEFONT(13);
  EXPECT_EQ(pane->m_fontChanged, 0);
  pane->SETRESOLUTIONS(640, 480, 1024, 768);
  EXPECT_EQ(draws, 1);
  plat::RemoveMessageSpy(spy);
}

TEST_F(PanesTest, ScaledTitleHeightWorksInSixteenAndThirtyTwoBits)
{
  struct Case {
    int16_t base;
    int16_t currentDpi;
    int32_t currentHeight;
    int16_t selectedDpi;
    int32_t selectedHeight;
    int16_t expected;
  };
  constexpr Case kCases[] = {
      {11, 96, 480, 120, 768, 8},      // 120 x 11 x 480 / 768 / 96
      {11, 96, 480, 96, 480, 11},
      {11, 0, 480, 120, 768, 11},      // no current dpi: the base height
      {11, 96, 480, 120, 0, 11},       // no selected height: the base height
      {-11, 96, 480, 120, 768, -8},    // divisions truncate toward zero
      // 120000 x 3000000 wraps in 32 bits to -777252864; / 1 / 96 = -8096384, whose low 16 bits are 30080.
      {1000, 96, 3000000, 120, 1, 30080},
  };
  ADRVLISTDIALOG* dialog = openRun();
  ASSERT_NE(dialog, nullptr);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.expected);
    dialog->m_baseFontHeight = c.base;
    dialog->m_currentMode.logPixelsY = c.currentDpi;
    dialog->m_currentMode.height = c.currentHeight;
    dialog->m_selectedMode.logPixelsY = c.selectedDpi;
    dialog->m_selectedMode.height = c.selectedHeight;
    EXPECT_EQ(dialog->ScaledFontHeight(), c.expected);
  }
}

#ifdef NVX_HAVE_REFIMAGE
TEST_F(PanesTest, DialogLooksAsItsReference)
{
  ADRVLISTDIALOG* dialog = openRun();
  ASSERT_NE(dialog, nullptr);
  play(ClickRow(6));
  const auto refs = std::filesystem::path(__FILE__).parent_path() / "refs";
  EXPECT_TRUE(nvx::test::MatchesReference(plat::screen::Snapshot(dialog->m_hWnd), refs, "drvlist_1024x768"));
}

// The dialog on a 1024 x 768 screen of 96 and of 120 pixels per inch (small and large fonts), with a row in
// the middle chosen and with the last row (the longest colour text) chosen: the template's font, its dialog
// units and the list's tab stops follow the screen.
struct SnapshotCase {
  int logPixels;
  const char* script;
  const char* reference;
};

void PrintTo(const SnapshotCase& c, std::ostream* out) { *out << c.reference; }

class DialogSnapshotTest : public DrvListTest, public ::testing::WithParamInterface<SnapshotCase> {
protected:
  void adjustSettings(plat::SessionSettings& settings) override
  {
    settings.screen.width = 1024;
    settings.screen.height = 768;
    settings.screen.logPixels = GetParam().logPixels;
  }
};

TEST_P(DialogSnapshotTest, DialogLooksAsItsReference)
{
  ADRVLISTDIALOG* dialog = openRun();
  ASSERT_NE(dialog, nullptr);
  play(GetParam().script == std::string("row 6") ? ClickRow(6) : std::string(GetParam().script));
  const auto refs = std::filesystem::path(__FILE__).parent_path() / "refs";
  EXPECT_TRUE(nvx::test::MatchesReference(plat::screen::Snapshot(dialog->m_hWnd), refs, GetParam().reference));
}

INSTANTIATE_TEST_SUITE_P(SmallAndLargeFonts, DialogSnapshotTest,
                         ::testing::Values(SnapshotCase{96, "key END\n", "drvlist_last_96dpi"},
                                           SnapshotCase{120, "row 6", "drvlist_1024x768_120dpi"},
                                           SnapshotCase{120, "key END\n", "drvlist_last_120dpi"}),
                         [](const ::testing::TestParamInfo<SnapshotCase>& param) {
                           return std::string(param.param.reference);
                         });
#endif

}  // namespace
}  // namespace drvlisttest
