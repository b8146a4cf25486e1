// Input through the system queue: key and character messages in order with their values, Alt keys as
// system keys, mouse clicks and double clicks with client coordinates.
#include "user_fixture.h"

namespace usertest {
namespace {

using InputTest = UserTest;

constexpr LPARAM kDown = 1;
constexpr LPARAM kUp = static_cast<LPARAM>(static_cast<int32_t>(0xC0000001u));
constexpr LPARAM kAltDown = 0x20000001;
constexpr LPARAM kAltUp = static_cast<LPARAM>(static_cast<int32_t>(0xE0000001u));

// Runs the program's loop with the script until it ends, recording the window's messages.
std::vector<Msg> Keys(HWND w, std::string_view script)
{
  Recorder rec;
  rec.Watch(w);
  plat::Playback play;
  play.Script(script);
  play.Then([] { PostQuitMessage(0); });
  UserTest::Loop();
  std::vector<Msg> out;
  for (const auto& m : rec.Log())
    if ((m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) || (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST))
      out.push_back(m);
  return out;
}

TEST_F(InputTest, TypedTextGivesKeyAndCharMessagesInOrder)
{
  HWND w = MakeWindow("Keys", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  const std::vector<Msg> want = {
      {w, WM_KEYDOWN, 'A', kDown, true},       {w, WM_CHAR, 'a', kDown, true},
      {w, WM_KEYUP, 'A', kUp, true},           {w, WM_KEYDOWN, VK_SHIFT, kDown, true},
      {w, WM_KEYDOWN, 'B', kDown, true},       {w, WM_CHAR, 'B', kDown, true},
      {w, WM_KEYUP, 'B', kUp, true},           {w, WM_KEYUP, VK_SHIFT, kUp, true},
  };
  EXPECT_EQ(Keys(w, "type aB"), want);
}

TEST_F(InputTest, AltKeysAreSystemKeys)
{
  HWND w = MakeWindow("Alt", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  // A system character nobody takes asks the menu (there is none): a beep.
  const std::vector<Msg> want = {
      {w, WM_SYSKEYDOWN, VK_MENU, kAltDown, true}, {w, WM_SYSKEYDOWN, 'X', kAltDown, true},
      {w, WM_SYSCHAR, 'x', kAltDown, true},        {w, WM_SYSKEYUP, 'X', kAltUp, true},
      {w, WM_SYSKEYUP, VK_MENU, kUp, true},
  };
  EXPECT_EQ(Keys(w, "alt X"), want);
}

TEST_F(InputTest, ClicksGoToTheWindowUnderTheMouseInClientCoordinates)
{
  HWND w = MakeWindow("Mouse", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  POINT p{30, 40};
  ClientToScreen(w, &p);
  const std::string at = std::to_string(p.x) + " " + std::to_string(p.y);
  const auto got = Keys(w, "clickat " + at + "\nwait 1000\ndblclickat " + at);
  std::vector<UINT> kinds;
  for (const auto& m : got) {
    kinds.push_back(m.message);
    EXPECT_EQ(m.lParam, MAKELPARAM(30, 40));
    EXPECT_TRUE(m.posted);
  }
  // The class has CS_DBLCLKS: the second press of the double click is WM_LBUTTONDBLCLK.
  const std::vector<UINT> want = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEMOVE,
                                  WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP};
  EXPECT_EQ(kinds, want);
  EXPECT_EQ(got[1].wParam, MK_LBUTTON);
}

TEST_F(InputTest, DisabledWindowGetsNoClicks)
{
  HWND w = MakeWindow("Off", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  EnableWindow(w, FALSE);
  POINT p{10, 10};
  ClientToScreen(w, &p);
  plat::ClearBeeps();
  const auto got = Keys(w, "clickat " + std::to_string(p.x) + " " + std::to_string(p.y));
  for (const auto& m : got) EXPECT_NE(m.message, WM_LBUTTONDOWN);
  EXPECT_EQ(plat::Beeps().size(), 1u);
}

}  // namespace
}  // namespace usertest
