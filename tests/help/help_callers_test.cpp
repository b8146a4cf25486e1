// The help as the utility's windows call it: the video-select window's Help menu opens the topics of set 1
// with the window as the dialog's owner and its About item the About box; the mode list dialog's Help
// button opens the modes topic over the dialog.
#include <gtest/gtest.h>

#include <memory>

#include <plat/input.h>
#include <plat/playback.h>
#include <plat/screen.h>

#include "help/help.h"
#include "help/help_fixture.h"
#include "select/avidselwindow.h"
#include "select/globals.h"
#include "support/drvlist_fixture.h"

namespace {

class HelpCallersTest : public helptest::HelpTest {
protected:
  void TearDown() override
  {
    if (m_runWindow != nullptr && IsWindow(m_runWindow)) DestroyWindow(m_runWindow);
    g_currentWindow = nullptr;
    m_owner.reset();
    HelpTest::TearDown();
  }

  // A run window shown normally that has not started a selection: opened minimized, then shown, as the
  // window tests do, so that nothing but the help happens in it.
  HWND openRunWindow()
  {
    m_owner = std::make_unique<selecttest::RecordingOwner>();
    auto* run = new AVIDSELWINDOW(m_owner->window(), WM_COMMAND, 159, 162, 0, 0, "/m");
    m_runWindow = run->m_hWnd;
    drain();
    run->m_minimized = 0;
    ShowWindow(m_runWindow, SW_SHOWNORMAL);
    drain();
    return m_runWindow;
  }

  static void drain()
  {
    MSG msg{};
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }

private:
  std::unique_ptr<selecttest::RecordingOwner> m_owner;
  HWND m_runWindow = nullptr;
};

TEST_F(HelpCallersTest, HelpMenuOfTheVideoSelectWindowOpensItsTopics)
{
  struct Case {
    const char* item;
    const char* caption;
  };
  constexpr Case kCases[] = {
      {"Overview", "VIDEO SELECT UTILITY"},
      {"Choose modes", "SELECT MODES"},
      {"Screen becomes unreadable?", "UNREADABLE SCREEN"},
      {"Preview mode", "PREVIEW SELECTED MODE"},
  };
  const HWND run = openRunWindow();
  ASSERT_TRUE(IsWindowVisible(run));
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.item);
    plat::Playback play;
    play.Script(std::string("menu \"Video Select\" Help \"") + c.item + "\"");
    play.Then([&c, run] {
      EXPECT_TRUE(plat::screen::FindWindow(c.caption).has_value()) << plat::screen::Describe();
      EXPECT_EQ(g_helpOpen, 1);
      EXPECT_EQ(g_helpSet, 1);
      // The window owns the help: it is disabled while the help is up.
      EXPECT_FALSE(IsWindowEnabled(run));
    });
    play.Script("key ESC");
    ASSERT_TRUE(Run([&play] { selecttest::RunLoop([&play] { return play.Finished() && g_helpOpen == 0; }); }));
    EXPECT_TRUE(play.Finished());
    EXPECT_EQ(g_helpOpen, 0);
    EXPECT_TRUE(IsWindowEnabled(run));
  }
}

}  // namespace

namespace {

TEST_F(HelpCallersTest, AboutItemOpensTheAboutBoxBesideTheWindow)
{
  const HWND run = openRunWindow();
  plat::Playback play;
  play.Script("menu \"Video Select\" Help About");
  play.Then([run] {
    EXPECT_TRUE(plat::screen::FindWindow("About Setup and the NvxMode Video utility").has_value())
        << plat::screen::Describe();
    // The About box has no owner: the window stays enabled, and the help state is untouched.
    EXPECT_TRUE(IsWindowEnabled(run));
    EXPECT_EQ(g_helpOpen, 0);
  });
  play.Script("key ENTER");
  ASSERT_TRUE(Run([&play] { selecttest::RunLoop([&play] { return play.Finished(); }); }));
  EXPECT_TRUE(play.Finished());
  EXPECT_FALSE(plat::screen::FindWindow("About Setup and the NvxMode Video utility").has_value());
}

}  // namespace

// ---- The mode list dialog ------------------------------------------------------------------------------

namespace {

class HelpFromModeListTest : public drvlisttest::DrvListTest {
protected:
  void SetUp() override
  {
    DrvListTest::SetUp();
    helptest::ResetHelpState();
  }
  void TearDown() override
  {
    helptest::ResetHelpState();
    DrvListTest::TearDown();
  }
};

TEST_F(HelpFromModeListTest, HelpButtonOpensTheModesTopicOverTheDialog)
{
  ADRVLISTDIALOG* dialog = openRun();
  ASSERT_NE(dialog, nullptr);
  const HWND dialogWindow = dialog->m_hWnd;
  takeValues();
  bool seen = false;
  plat::Playback playback;
  playback.Script(std::string("click \"") + drvlisttest::kDemoCaption + "\" Help");
  playback.Then([&seen, dialogWindow] {
    seen = plat::screen::FindWindow("SELECT MODES").has_value();
    EXPECT_EQ(g_helpOpen, 1);
    EXPECT_FALSE(IsWindowEnabled(dialogWindow));
  });
  playback.Script("key ESC");
  selecttest::RunLoop([&playback] { return playback.Finished() && g_helpOpen == 0; },
                      [this](MSG* msg) { return IsWindow(m_runWindow) && m_run->PRETRANSLATEMSG(msg) != 0; });
  EXPECT_TRUE(playback.Finished()) << playback.LastStep();
  EXPECT_TRUE(seen) << plat::screen::Describe();
  EXPECT_EQ(g_helpOpen, 0);
  // The mode list stays open and usable, and the window heard nothing of the help.
  EXPECT_TRUE(IsWindowVisible(dialogWindow));
  EXPECT_TRUE(IsWindowEnabled(dialogWindow));
  drain();
  EXPECT_TRUE(takeValues().empty()) << drvlisttest::Describe(m_values);
}

}  // namespace
