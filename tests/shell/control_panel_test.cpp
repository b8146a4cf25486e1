// The platform's Control Panel, CONTROL.EXE, as a person sees it: started with WinExec on a copy of the demo
// drive whose CONTROL.INI [MMCPL] names the library file C:\NORVO\NVXMODED.DLL, it shows the applet's icon
// with its name under it, and stands where CONTROL.INI puts it or in the middle of the screen. What is on
// the screen is read back: the window's place, its controls, and the pixels of a snapshot.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "plat/display.h"
#include "plat/input.h"
#include "plat/playback.h"
#include "plat/screen.h"
#include "plat/tasks.h"
#include "support/idle_loop.h"
#include "support/session_fixture.h"
#include "windows.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kControlFile = "C:\\WINDOWS\\CONTROL.EXE";
constexpr const char* kLibraryFile = "C:\\NORVO\\NVXMODED.DLL";
constexpr const char* kControlIni = "C:\\WINDOWS\\CONTROL.INI";
constexpr const char* kPanelCaption = "Control Panel";
constexpr const char* kAppletName = "Video Select";
constexpr int kIconSize = 32;

using AppletFn = LONG (*)(HWND, UINT, LPARAM, LPARAM);

class ControlPanelLook : public testsupport::SessionTest {
protected:
  void SetUp() override
  {
    SessionTest::SetUp();
    fs::copy(NVX_DEMO_DRIVE, root(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::copy_file(NVX_LIBRARY_FILE, hostPath(kLibraryFile), fs::copy_options::overwrite_existing);
    fs::copy_file(NVX_CONTROL_FILE, hostPath(kControlFile), fs::copy_options::overwrite_existing);
  }

  void TearDown() override
  {
    EXPECT_TRUE(plat::tasks::WaitForPrograms());
    if (m_library) FreeLibrary(m_library);
    SessionTest::TearDown();
  }

  // Starts Control Panel and waits in a message loop while the playback drives it.
  static void Run()
  {
    ASSERT_GE(WinExec(kControlFile, SW_SHOWNORMAL), 32u);
    testsupport::RunUntilIdle();
  }

  // The applet's icon as the library hands it to Control Panel (CPL_INQUIRE's idIcon), drawn on the window
  // colour: the pixels a person should see in the panel.
  std::vector<COLORREF> ExpectedIcon()
  {
    m_library = LoadLibrary(kLibraryFile);
    if (reinterpret_cast<uintptr_t>(m_library) < 32) return {};
    const auto applet = reinterpret_cast<AppletFn>(GetProcAddress(m_library, "CPLAPPLET"));
    if (!applet) return {};
    CPLINFO info{};
    applet(nullptr, CPL_INQUIRE, 0, reinterpret_cast<LPARAM>(&info));
    const HICON icon = LoadIcon(m_library, MAKEINTRESOURCE(static_cast<WORD>(info.idIcon)));
    if (!icon) return {};
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, kIconSize, kIconSize);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    const RECT all{0, 0, kIconSize, kIconSize};
    const HBRUSH window = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    FillRect(memory, &all, window);
    DeleteObject(window);
    DrawIcon(memory, 0, 0, icon);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < kIconSize; ++y)
      for (int x = 0; x < kIconSize; ++x) pixels.push_back(GetPixel(memory, x, y));
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
  }

  HINSTANCE m_library = nullptr;
};

// Where the 32 x 32 pixels lie in the image (its top left corner), if anywhere.
std::optional<POINT> Find(const plat::display::Image& image, const std::vector<COLORREF>& icon)
{
  for (int top = 0; top + kIconSize <= image.height; ++top) {
    for (int left = 0; left + kIconSize <= image.width; ++left) {
      bool same = true;
      for (int y = 0; same && y < kIconSize; ++y)
        for (int x = 0; same && x < kIconSize; ++x)
          same = image.at(left + x, top + y) ==
                 plat::display::ToRgb(icon[static_cast<std::size_t>(y * kIconSize + x)]);
      if (same) return POINT{static_cast<int16_t>(left), static_cast<int16_t>(top)};
    }
  }
  return std::nullopt;
}

// How many pixels of the image's rows [top, bottom) and columns [left, right) have the colour.
int Count(const plat::display::Image& image, int left, int top, int right, int bottom, COLORREF colour)
{
  int count = 0;
  for (int y = std::max(top, 0); y < std::min(bottom, image.height); ++y)
    for (int x = std::max(left, 0); x < std::min(right, image.width); ++x)
      count += image.at(x, y) == plat::display::ToRgb(colour) ? 1 : 0;
  return count;
}

TEST_F(ControlPanelLook, TheAppletsIconIsShownWithItsNameUnderIt)
{
  const std::vector<COLORREF> icon = ExpectedIcon();
  ASSERT_EQ(icon.size(), static_cast<std::size_t>(kIconSize * kIconSize));
  plat::Playback play;
  std::optional<plat::screen::WindowInfo> panel;
  std::optional<plat::screen::ControlInfo> cell;
  plat::display::Image image;
  play.Script("expect window \"Control Panel\"\n");
  play.Then([&] {
    panel = plat::screen::FindWindow(kPanelCaption);
    if (!panel) return;
    cell = plat::screen::Control(plat::screen::FindControl(panel->hwnd, kAppletName));
    image = plat::screen::Snapshot(panel->hwnd);
  });
  play.Script("key alt+F4\n");
  Run();

  EXPECT_TRUE(play.Finished()) << play.LastStep();
  ASSERT_TRUE(panel.has_value());
  ASSERT_TRUE(cell.has_value()) << plat::screen::Describe();
  EXPECT_TRUE(cell->visible);
  EXPECT_TRUE(cell->focused) << "the first applet is selected";
  ASSERT_EQ(image.width, panel->rect.right - panel->rect.left);
  // The cell in the snapshot's coordinates.
  const int left = cell->rect.left - panel->rect.left;
  const int top = cell->rect.top - panel->rect.top;
  const int right = cell->rect.right - panel->rect.left;
  const int bottom = cell->rect.bottom - panel->rect.top;

  const auto at = Find(image, icon);
  ASSERT_TRUE(at.has_value()) << "the applet's icon is not in the window";
  // In its cell, centred across it, at the top.
  EXPECT_GE(at->x, left);
  EXPECT_LE(at->x + kIconSize, right);
  EXPECT_LE(std::abs((at->x - left) - (right - at->x - kIconSize)), 1);
  EXPECT_GE(at->y, top);
  EXPECT_LT(at->y - top, 8);
  // The name under the icon: the selected applet's name is written on the highlight colour, in the
  // highlight text colour, below the icon and nowhere above its bottom.
  const int iconBottom = at->y + kIconSize;
  EXPECT_GT(Count(image, left, iconBottom, right, bottom, GetSysColor(COLOR_HIGHLIGHT)), 0);
  EXPECT_GT(Count(image, left, iconBottom, right, bottom, GetSysColor(COLOR_HIGHLIGHTTEXT)), 0);
  EXPECT_EQ(Count(image, left, top, right, iconBottom, GetSysColor(COLOR_HIGHLIGHT)), 0);
}

// The window's place: CONTROL.INI [MMCPL] X, Y, W and H, each of them when given; the size the grid needs
// and the middle of the screen otherwise.
struct Placement {
  const char* name;
  std::vector<std::pair<const char*, const char*>> keys;
  std::optional<POINT> origin;   // none: centred on the screen
  std::optional<SIZE> size;      // none: as large as the grid needs
};

void PrintTo(const Placement& c, std::ostream* out) { *out << c.name; }

const Placement kPlacements[] = {
    {"CentredWithoutPlacement", {}, std::nullopt, std::nullopt},
    {"PlacedByControlIni", {{"X", "20"}, {"Y", "30"}, {"W", "200"}, {"H", "150"}}, POINT{20, 30}, SIZE{200, 150}},
    {"SizedByControlIniAndCentred", {{"W", "300"}, {"H", "200"}}, std::nullopt, SIZE{300, 200}},
};

class ControlPanelPlacement : public ControlPanelLook, public ::testing::WithParamInterface<Placement> {};

TEST_P(ControlPanelPlacement, StandsWhereControlIniPutsItOrInTheMiddle)
{
  const Placement& c = GetParam();
  for (const auto& [key, value] : c.keys) ASSERT_TRUE(WritePrivateProfileString("MMCPL", key, value, kControlIni));
  plat::Playback play;
  std::optional<plat::screen::WindowInfo> panel;
  std::optional<plat::screen::ControlInfo> cell;
  play.Script("expect window \"Control Panel\"\n");
  play.Then([&] {
    panel = plat::screen::FindWindow(kPanelCaption);
    if (panel) cell = plat::screen::Control(plat::screen::FindControl(panel->hwnd, kAppletName));
  });
  play.Script("key alt+F4\n");
  Run();

  EXPECT_TRUE(play.Finished()) << play.LastStep();
  ASSERT_TRUE(panel.has_value());
  ASSERT_TRUE(cell.has_value());
  const RECT r = panel->rect;
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  if (c.size) {
    EXPECT_EQ(width, c.size->cx);
    EXPECT_EQ(height, c.size->cy);
  } else {
    // As large as the grid needs: the applet's cell lies inside it, and it takes a part of the screen only.
    EXPECT_GT(cell->rect.left, r.left);
    EXPECT_LT(cell->rect.right, r.right);
    EXPECT_LT(cell->rect.bottom, r.bottom);
    EXPECT_LT(width, screenWidth * 2 / 3);
    EXPECT_LT(height, screenHeight / 2);
  }
  if (c.origin) {
    EXPECT_EQ(r.left, c.origin->x);
    EXPECT_EQ(r.top, c.origin->y);
  } else {
    EXPECT_LE(std::abs(r.left - (screenWidth - r.right)), 1);
    EXPECT_LE(std::abs(r.top - (screenHeight - r.bottom)), 1);
  }
}

// The keyboard moves the selection through the grid and opens the selected applet. Beside the utility's
// applet, a recording library with two more: three cells, in one row of a window that Control Panel sizes
// itself, in one column of a narrow one.
struct KeyWalk {
  const char* name;
  const char* width;   // [MMCPL] W, or null for the panel's own size
  const char* script;  // keys and expectations; Enter at the end opens the applet that has the focus
  const char* opened;  // what the recording library heard after its start: "" when none of its applets opened
};

void PrintTo(const KeyWalk& c, std::ostream* out) { *out << c.name; }

const KeyWalk kKeyWalks[] = {
    {"RightAndLeftInARow", nullptr,
     "key RIGHT\nexpect focus \"Control Panel\" \"First Recorder\"\n"
     "expect text \"Control Panel\" #102 \"Records the first applet\"\n"
     "key RIGHT\nkey RIGHT\nexpect focus \"Control Panel\" \"Second Recorder\"\n"
     "key LEFT\nexpect focus \"Control Panel\" \"First Recorder\"\n"
     "key DOWN\nexpect focus \"Control Panel\" \"First Recorder\"\n",
     "select 0 100 select 1 101 select 0 100 dblclk 0 100"},
    {"HomeAndEnd", nullptr,
     "key END\nexpect focus \"Control Panel\" \"Second Recorder\"\n"
     "key HOME\nexpect focus \"Control Panel\" \"Video Select\"\n"
     "expect text \"Control Panel\" #102 \"Select a video driver\"\n"
     "key END\n",
     "select 1 101 select 1 101 dblclk 1 101"},
    {"DownAndUpInAColumn", "120",
     "key DOWN\nkey DOWN\nkey DOWN\nexpect focus \"Control Panel\" \"Second Recorder\"\n"
     "key UP\nexpect focus \"Control Panel\" \"First Recorder\"\n",
     "select 0 100 select 1 101 select 0 100 dblclk 0 100"},
    {"ClickSelectsAndDoubleClickOpens", nullptr,
     "click \"Control Panel\" \"Second Recorder\"\nexpect focus \"Control Panel\" \"Second Recorder\"\n"
     "dblclick \"Control Panel\" \"First Recorder\"\nexpect focus \"Control Panel\" \"First Recorder\"\n",
     "select 1 101 select 0 100 dblclk 0 100 dblclk 0 100"},
};

class ControlPanelKeys : public ControlPanelLook, public ::testing::WithParamInterface<KeyWalk> {};

TEST_P(ControlPanelKeys, MoveThroughTheGridAndOpenTheApplet)
{
  const KeyWalk& c = GetParam();
  fs::create_directories(root() / "CPL");
  fs::copy_file(NVX_RECORDER_FILE, hostPath("C:\\CPL\\RECORDER.DLL"));
  ASSERT_TRUE(WritePrivateProfileString("MMCPL", "rec", "C:\\CPL\\RECORDER.DLL", kControlIni));
  if (c.width) {
    ASSERT_TRUE(WritePrivateProfileString("MMCPL", "W", c.width, kControlIni));
  }
  // Held by the test too, so that its record outlives Control Panel's use of it.
  const HINSTANCE recorder = LoadLibrary("C:\\CPL\\RECORDER.DLL");
  ASSERT_GE(reinterpret_cast<uintptr_t>(recorder), 32u);
  const auto log = reinterpret_cast<const char* (*)()>(GetProcAddress(recorder, "CplRecorderLog"));
  ASSERT_NE(log, nullptr);

  plat::Playback play;
  play.Script("expect focus \"Control Panel\" \"Video Select\"\n");
  play.Script(c.script);
  play.Script("key ENTER\nkey alt+F4\n");
  Run();

  EXPECT_TRUE(play.Finished()) << play.LastStep();
  const std::string heard = log();
  const std::string start = "init count inquire 0 inquire 1 inquire 2 ";
  ASSERT_EQ(heard.substr(0, start.size()), start) << heard;
  const std::string end = " stop 0 100 stop 1 101 stop 2 102 exit";
  ASSERT_GE(heard.size(), start.size() + end.size()) << heard;
  EXPECT_EQ(heard.substr(start.size(), heard.size() - start.size() - end.size()), c.opened) << heard;
  FreeLibrary(recorder);
}

INSTANTIATE_TEST_SUITE_P(Grid, ControlPanelKeys, ::testing::ValuesIn(kKeyWalks),
                         [](const ::testing::TestParamInfo<KeyWalk>& param) { return std::string(param.param.name); });

INSTANTIATE_TEST_SUITE_P(ControlIni, ControlPanelPlacement, ::testing::ValuesIn(kPlacements),
                         [](const ::testing::TestParamInfo<Placement>& param) { return std::string(param.param.name); });

}  // namespace
