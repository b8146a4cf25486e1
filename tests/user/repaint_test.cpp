// Painting what a window uncovers: minimized, restored, maximized, moved, sent down or hidden, a window
// leaves the desktop and the windows beneath it to be painted again, as a fresh paint of the screen draws
// them (no ghost of the window behind its icon, no ghost of the icon after a restore).
#include <functional>
#include <memory>
#include <sstream>

#include "plat/display.h"
#include "user_fixture.h"

namespace usertest {
namespace {

class RepaintTest : public UserTest {
protected:
  // The program's loop until the script ends.
  static void Run(plat::Playback& play)
  {
    play.Then([] { PostQuitMessage(0); });
    try {
      Loop();
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what() << " at " << play.LastStep();
    }
    EXPECT_TRUE(play.Finished()) << play.LastStep();
  }
};

// Where two snapshots of the screen differ, for failure messages.
std::string Differences(const plat::display::Image& got, const plat::display::Image& fresh)
{
  if (got.width != fresh.width || got.height != fresh.height) return "different sizes";
  int count = 0;
  std::ostringstream first;
  for (int y = 0; y < got.height; ++y)
    for (int x = 0; x < got.width; ++x)
      if (got.at(x, y) != fresh.at(x, y) && count++ == 0)
        first << " first at (" << x << ", " << y << "): 0x" << std::hex << got.at(x, y) << " instead of 0x" << fresh.at(x, y);
  return std::to_string(count) + " pixels differ;" + first.str();
}

TEST_F(RepaintTest, UncoveredScreenIsPaintedAsAFreshPaintWouldDrawIt)
{
  struct Case {
    const char* what;
    const char* script;             // what a person does to the window "Top"
    std::function<void(HWND)> act;  // or what the program does to it
  };
  const Case cases[] = {
      {"minimize by the system menu", "alt SPACE\nkey N", nullptr},
      {"minimize by the program", nullptr, [](HWND top) { ShowWindow(top, SW_MINIMIZE); }},
      {"restore the icon", "alt SPACE\nkey N\ndblclick \"Top\"", nullptr},
      {"maximize and restore", nullptr, [](HWND top) {
         ShowWindow(top, SW_SHOWMAXIMIZED);
         ShowWindow(top, SW_RESTORE);
       }},
      {"move", nullptr, [](HWND top) { MoveWindow(top, 300, 250, 200, 150, TRUE); }},
      {"move the icon", nullptr, [](HWND top) {
         ShowWindow(top, SW_MINIMIZE);
         SetWindowPos(top, nullptr, 200, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
       }},
      {"send to the bottom", nullptr, [](HWND top) { SetWindowPos(top, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE); }},
      {"hide", nullptr, [](HWND top) { ShowWindow(top, SW_HIDE); }},
  };
  // A window beneath, partly covered by the one the cases move.
  ASSERT_TRUE(CreateWindow("UserTestWindow", "Beneath", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 420, 320, nullptr,
                           nullptr, Instance(), nullptr));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HWND top = CreateWindow("UserTestWindow", "Top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 120, 260, 200, nullptr,
                            nullptr, Instance(), nullptr);
    ASSERT_TRUE(top);
    plat::Playback play;
    if (c.script) play.Script(c.script);
    if (c.act) play.Then([&c, top] { c.act(top); });
    // What the screen shows now, then the same after everything has been painted afresh.
    auto got = std::make_shared<plat::display::Image>();
    play.Then([got] {
      *got = plat::display::Snapshot();
      InvalidateRect(GetDesktopWindow(), nullptr, TRUE);
    });
    play.Then([got] {
      const auto fresh = plat::display::Snapshot();
      EXPECT_TRUE(*got == fresh) << Differences(*got, fresh);
    });
    Run(play);
    DestroyWindow(top);
  }
}

}  // namespace
}  // namespace usertest
