// The end of a run whose owner window has gone first: a program that closes while its run is still open
// destroys its window, and with it the window object, before the run handles its own WM_CLOSE.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include <afxwin.h>
#include <plat/input.h>

#include "select/avidselwindow.h"
#include "select/globals.h"
#include "support/select_fixture.h"

namespace {

class RunOwnerTest : public selecttest::SelectTest {
protected:
  void SetUp() override
  {
    SelectTest::SetUp();
    std::filesystem::copy(NVX_DEMO_DRIVE, root(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    g_catalogueLoaded = 0;
  }
  void TearDown() override
  {
    g_currentWindow = nullptr;
    g_catalogueLoaded = 0;
    SelectTest::TearDown();
  }
};

TEST_F(RunOwnerTest, OwnerGoneBeforeTheRunClosesIsNotTold)
{
  // The owner as the program makes it: a frame window whose object is deleted with its window.
  auto* owner = new CFrameWnd;
  ASSERT_TRUE(owner->Create(nullptr, "Set Video Mode"));
  const HWND ownerHwnd = owner->m_hWnd;
  HWND otherHwnd = nullptr;
  std::vector<LPARAM> results;
  const int spy = plat::AddMessageSpy([&](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool) {
    if ((hwnd == ownerHwnd || hwnd == otherHwnd) && message == WM_COMMAND && wParam == 159) results.push_back(lParam);
  });

  // A minimized run: it waits as an icon, with nothing started.
  auto* run = new AVIDSELWINDOW(owner, WM_COMMAND, 159, 162, 0, 0, "/m");
  const HWND runHwnd = run->m_hWnd;
  ASSERT_TRUE(IsWindow(runHwnd));

  // The program closes first: the run is asked to close (its Exit), and the owner is destroyed before the
  // run's turn comes.
  ::PostMessage(runHwnd, WM_COMMAND, IDM_EXIT, 0);
  ::DestroyWindow(ownerHwnd);
  ASSERT_FALSE(IsWindow(ownerHwnd));
  // Another window made meanwhile, likely in the memory the owner's object had.
  auto* other = new CFrameWnd;
  ASSERT_TRUE(other->Create(nullptr, "Other"));
  otherHwnd = other->m_hWnd;

  selecttest::RunLoop([&] { return !IsWindow(runHwnd); });
  plat::RemoveMessageSpy(spy);
  other->DestroyWindow();

  // The run closed and destroyed itself; its notices went to the owner's handle, which no longer names a
  // window, and to nobody else.
  EXPECT_FALSE(IsWindow(runHwnd));
  EXPECT_EQ(g_windowAlive, 0);
  EXPECT_TRUE(results.empty()) << results.size() << " result notices reached a window";
}

}  // namespace
