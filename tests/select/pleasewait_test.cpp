// The please-wait indicator: nesting of requests, the hourglass, and its box.
#include <gtest/gtest.h>

#include <algorithm>

#include <plat/input.h>
#include <plat/screen.h>

#include "help/pleasewait.h"
#include "nvxmoded.h"
#include "support/select_fixture.h"

namespace {

constexpr uint16_t kArrow = 32512;
constexpr uint16_t kHourglass = 32514;

class PleaseWaitTest : public selecttest::SelectTest {
protected:
  void SetUp() override
  {
    SelectTest::SetUp();
    SetCursor(plat::StandardCursor(kArrow));
  }
  void TearDown() override
  {
    // A failed test must not leave the indicator up for the next one.
    while (nvx::PleaseWaitDepth() > 0) PLEASEWAIT(0);
    SelectTest::TearDown();
  }
};

TEST_F(PleaseWaitTest, NestedRequestsShowOneBoxUntilTheLastRelease)
{
  // Each step: the call, then the depth, whether the box is up and whether the hourglass shows.
  struct Step {
    int16_t show;
    int16_t depth;
    bool boxUp;
  };
  constexpr Step kSteps[] = {{1, 1, true}, {1, 2, true}, {0, 1, true}, {0, 0, false}};
  HWND firstBox = nullptr;
  int index = 0;
  for (const Step& step : kSteps) {
    SCOPED_TRACE("step " + std::to_string(index++));
    PLEASEWAIT(step.show);
    EXPECT_EQ(nvx::PleaseWaitDepth(), step.depth);
    const HWND box = nvx::PleaseWaitBox();
    EXPECT_EQ(box != nullptr && IsWindow(box), step.boxUp);
    if (step.boxUp) {
      if (firstBox == nullptr) firstBox = box;
      EXPECT_EQ(box, firstBox) << "a nested request made a second box";
      EXPECT_EQ(plat::CurrentCursor(), plat::StandardCursor(kHourglass));
    } else {
      EXPECT_FALSE(IsWindow(firstBox));
      EXPECT_EQ(plat::CurrentCursor(), plat::StandardCursor(kArrow));
    }
  }
}

TEST_F(PleaseWaitTest, ReleaseWithoutRequestIsIgnored)
{
  PLEASEWAIT(0);
  PLEASEWAIT(0);
  EXPECT_EQ(nvx::PleaseWaitDepth(), 0);
  EXPECT_EQ(nvx::PleaseWaitBox(), nullptr);
  EXPECT_EQ(plat::CurrentCursor(), plat::StandardCursor(kArrow));

  // The count did not go below 0: one request shows the box, one release removes it.
  PLEASEWAIT(1);
  EXPECT_NE(nvx::PleaseWaitBox(), nullptr);
  PLEASEWAIT(0);
  EXPECT_EQ(nvx::PleaseWaitBox(), nullptr);
  EXPECT_EQ(nvx::PleaseWaitDepth(), 0);
}

TEST_F(PleaseWaitTest, BoxSaysPleaseWaitWithTheIconAndHasNoOwner)
{
  PLEASEWAIT(1);
  const HWND box = nvx::PleaseWaitBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr);
  EXPECT_TRUE(IsWindowVisible(box));
  const auto style = static_cast<DWORD>(GetWindowLong(box, GWL_STYLE));
  EXPECT_NE(style & WS_CAPTION, WS_CAPTION) << "the box has no caption";

  const auto info = plat::screen::TopLevelWindows();
  const auto shown = std::find_if(info.begin(), info.end(), [box](const auto& w) { return w.hwnd == box; });
  ASSERT_NE(shown, info.end());
  bool text = false;
  bool icon = false;
  for (const auto& control : shown->controls) {
    if (control.text == "Preparing data, Please wait...") text = true;
    if (control.className == "STATIC" && (control.style & 0x0F) == SS_ICON) icon = true;
  }
  EXPECT_TRUE(text) << plat::screen::Describe();
  EXPECT_TRUE(icon) << plat::screen::Describe();

  // Placed at 80,100 dialog units from the top left of the screen.
  RECT expected{80, 100, 0, 0};
  MapDialogRect(box, &expected);
  EXPECT_EQ(shown->rect.left, expected.left);
  EXPECT_EQ(shown->rect.top, expected.top);
  PLEASEWAIT(0);
}

}  // namespace
