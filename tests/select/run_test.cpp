// Whole selection runs on a copy of the demo drive, driven as a person would: the mode list dialog opens,
// keys and menu commands reach it through the window's pre-translation, and the owner is told how the run
// ended.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <plat/playback.h>
#include <plat/screen.h>

#include "help/pleasewait.h"
#include "nvxmoded.h"
#include "select/avidselwindow.h"
#include "select/globals.h"
#include "support/select_fixture.h"

namespace {

using selecttest::Notice;

constexpr UINT kResultMessage = WM_COMMAND;
constexpr WPARAM kResultId = 159;
constexpr const char* kDialogCaption = "Change Video Mode from: NVR-24 640x480 16 colors (Small fonts)";

Notice Sent(int32_t value) { return Notice{kResultMessage, kResultId, value, false}; }
Notice Posted(int32_t value) { return Notice{kResultMessage, kResultId, value, true}; }

class RunTest : public selecttest::SelectTest {
protected:
  void SetUp() override
  {
    SelectTest::SetUp();
    std::filesystem::copy(NVX_DEMO_DRIVE, root(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    // Each run reads the catalogue of its own drive.
    g_catalogueLoaded = 0;
    m_owner = std::make_unique<selecttest::RecordingOwner>();
  }
  void TearDown() override
  {
    if (m_run != nullptr && IsWindow(m_runWindow)) DestroyWindow(m_runWindow);
    g_currentWindow = nullptr;
    g_catalogueLoaded = 0;
    m_owner.reset();
    SelectTest::TearDown();
  }

  AVIDSELWINDOW* open(const char* commandLine, int16_t rateSelection = 0)
  {
    m_run = new AVIDSELWINDOW(m_owner->window(), kResultMessage, kResultId, 162, rateSelection, 0, commandLine);
    m_runWindow = m_run->m_hWnd;
    return m_run;
  }

  // The program's loop: every message is offered to the run's pre-translation first.
  void runToResult()
  {
    selecttest::RunLoop([this] { return m_owner->resultArrived(); },
                        [this](MSG* msg) { return IsWindow(m_runWindow) && m_run->PRETRANSLATEMSG(msg) != 0; });
  }

  const std::vector<Notice>& told() const { return m_owner->notices(); }

  std::unique_ptr<selecttest::RecordingOwner> m_owner;
  AVIDSELWINDOW* m_run = nullptr;
  HWND m_runWindow = nullptr;
};

bool DialogShown()
{
  const auto dialog = plat::screen::FindWindow(kDialogCaption);
  return dialog.has_value() && dialog->visible;
}

TEST_F(RunTest, EscapeInTheModeListCancels)
{
  open("");
  plat::Playback play;
  play.Then([this] {
    EXPECT_TRUE(DialogShown()) << plat::screen::Describe();
    EXPECT_EQ(m_run->m_dialogReady, 1);
    // The wait box went once the list was filled.
    EXPECT_EQ(nvx::PleaseWaitBox(), nullptr);
  });
  play.Script("key ESCAPE");
  runToResult();
  EXPECT_TRUE(play.Finished()) << play.LastStep();
  EXPECT_EQ(told(), (std::vector<Notice>{Sent(-10), Posted(1040)})) << selecttest::Describe(told());
  EXPECT_FALSE(DialogShown());
  EXPECT_FALSE(IsWindow(m_runWindow));
}

TEST_F(RunTest, ExitFromTheMenuWhileTheDialogIsOpen)
{
  open("");
  plat::Playback play;
  play.Then([] { EXPECT_TRUE(DialogShown()); });
  play.Script("menu \"Video Select\" Exit");
  runToResult();
  EXPECT_TRUE(play.Finished()) << play.LastStep();
  EXPECT_EQ(told(), (std::vector<Notice>{Sent(-10), Posted(0)})) << selecttest::Describe(told());
  EXPECT_FALSE(DialogShown());
}

TEST_F(RunTest, RejectedChoiceKeepsTheDialogAndAConfirmedOneEndsTheRun)
{
  open("");
  plat::Playback play;
  // Row 2 (640x480, 256 colours), OK, and Reject in the preview question: the dialog stays for another
  // choice.
  play.Script("key DOWN\nkey ENTER");
  play.Then([] {
    const auto question = plat::screen::FindWindow("Preview or Confirm your choice");
    ASSERT_TRUE(question.has_value()) << plat::screen::Describe();
    const HWND box = plat::screen::FindControl(question->hwnd, "#101");
    const auto text = plat::screen::Control(box);
    ASSERT_TRUE(text.has_value());
    EXPECT_NE(text->text.find("640x480"), std::string::npos) << text->text;
  });
  play.Script("alt R");
  play.Then([] { EXPECT_TRUE(DialogShown()); });
  // The person clicks OK in the dialog this time and confirms without a preview.
  play.Script(std::string("click \"") + kDialogCaption + "\" OK\nalt C");
  runToResult();
  EXPECT_TRUE(play.Finished()) << play.LastStep();
  // The row was confirmed and written into the configuration between the two busy notices; the owner is
  // told 1, a new mode.
  const Notice busy{kResultMessage, 162, 1, false};
  const Notice idle{kResultMessage, 162, 0, false};
  EXPECT_EQ(told(), (std::vector<Notice>{busy, idle, Sent(-10), Posted(1)})) << selecttest::Describe(told());
  char index[16] = {};
  GetPrivateProfileString("Norvo", "DisplayIndex", "", index, sizeof index, "C:\\WINDOWS\\SYSTEM.INI");
  EXPECT_STREQ(index, "2");
}

TEST_F(RunTest, LargeRowValueDropsTheDialogAndSelectVideoModeOpensANewOne)
{
  open("");
  plat::Playback play;
  play.Then([this] { m_run->PostMessage(WM_COMMAND, 158, 200); });
  play.Then([this] {
    EXPECT_EQ(m_run->m_modeDialog, nullptr);
    EXPECT_FALSE(DialogShown());
    EXPECT_TRUE(IsWindow(m_runWindow));
  });
  play.Script("menu \"Video Select\" \"Select video mode\"");
  play.Then([] { EXPECT_TRUE(DialogShown()); });
  play.Script("key ESCAPE");
  runToResult();
  EXPECT_TRUE(play.Finished()) << play.LastStep();
  EXPECT_EQ(told(), (std::vector<Notice>{Sent(-10), Posted(1040)})) << selecttest::Describe(told());
}

TEST_F(RunTest, ChooseRefreshRateWhileTheDialogIsOpenShowsTheRateList)
{
  open("");
  plat::Playback play;
  play.Then([] {
    const HWND rates = plat::screen::FindControl(plat::screen::FindWindow(kDialogCaption)->hwnd, "#107");
    ASSERT_NE(rates, nullptr);
    EXPECT_FALSE(IsWindowVisible(rates));
  });
  play.Script("menu \"Video Select\" \"Choose Refresh Rate\"");
  play.Then([this] {
    const HWND rates = plat::screen::FindControl(plat::screen::FindWindow(kDialogCaption)->hwnd, "#107");
    EXPECT_TRUE(IsWindowVisible(rates));
    EXPECT_EQ(m_run->m_rateSelection, 1);
  });
  // The menu made the window active; the person clicks CANCEL in the dialog.
  play.Script(std::string("click \"") + kDialogCaption + "\" CANCEL");
  runToResult();
  EXPECT_TRUE(play.Finished()) << play.LastStep();
  EXPECT_EQ(told(), (std::vector<Notice>{Sent(-10), Posted(1040)})) << selecttest::Describe(told());
}

TEST_F(RunTest, NoInstalledDriverTellsTheOwner1042)
{
  for (const auto& entry : std::filesystem::directory_iterator(hostPath("C:\\WINDOWS\\SYSTEM"))) {
    if (entry.path().extension() == ".DRV") std::filesystem::remove(entry.path());
  }
  open("");
  runToResult();
  EXPECT_EQ(told(), (std::vector<Notice>{Sent(-10), Posted(1042)})) << selecttest::Describe(told());
  EXPECT_EQ(nvx::PleaseWaitDepth(), 0);
}

TEST_F(RunTest, UnreadableCatalogueEndsTheRunAsCancelled)
{
  // A rate of 300 Hz is out of range: the catalogue cannot be loaded.
  std::string inf = readFile("C:\\WINDOWS\\SYSTEM\\OEM0.INF");
  const auto at = inf.find("640, 0, 60, 72, 75");
  ASSERT_NE(at, std::string::npos);
  inf.replace(at, 18, "640, 0, 60, 300, 75");
  writeFile("C:\\WINDOWS\\SYSTEM\\OEM0.INF", inf);
  open("");
  runToResult();
  EXPECT_EQ(told(), (std::vector<Notice>{Sent(-10), Posted(1040)})) << selecttest::Describe(told());
  EXPECT_EQ(nvx::PleaseWaitDepth(), 0);
}

TEST_F(RunTest, CancelInAMinimizedRunReturnsToTheIcon)
{
  open("/m");
  const auto icon = plat::screen::FindWindow("Video Select");
  ASSERT_TRUE(icon.has_value());
  const int x = (icon->rect.left + icon->rect.right) / 2;
  const int y = (icon->rect.top + icon->rect.bottom) / 2;
  plat::Playback play;
  play.Script("dblclickat " + std::to_string(x) + " " + std::to_string(y));
  play.Then([] { EXPECT_TRUE(DialogShown()); });
  play.Script("key ESCAPE");
  play.Then([this] {
    EXPECT_TRUE(IsIconic(m_runWindow));
    EXPECT_FALSE(DialogShown());
    EXPECT_TRUE(told().empty()) << selecttest::Describe(told());
    m_run->PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
  });
  runToResult();
  EXPECT_TRUE(play.Finished()) << play.LastStep();
  EXPECT_EQ(told(), (std::vector<Notice>{Sent(-10), Posted(0)})) << selecttest::Describe(told());
}

}  // namespace
