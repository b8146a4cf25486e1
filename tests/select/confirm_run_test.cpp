// Whole runs on a copy of the demo drive through the window's own operations (FILLMODELIST, CONFIRMMODE):
// the row shown is the mode preselected, put to the user and recorded, also past the mode whose driver is
// missing (list rows 8 and 9 are [display] positions 9 and 10).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <plat/playback.h>
#include <plat/screen.h>

#include "select/avidselwindow.h"
#include "select/drvlistdialog.h"
#include "support/catalogue_fixture.h"

namespace {

using cataloguetest::kSystemIni;

constexpr const char* kDialogCaption = "Change Video Mode from: NVR-24 640x480 16 colors (Small fonts)";

class ConfirmRunTest : public cataloguetest::CatalogueTest {
protected:
  void SetUp() override
  {
    CatalogueTest::SetUp();
    // The run makes its own Windows paths.
    FreePaths();
    copyDemo();
    WritePrivateProfileString(nullptr, nullptr, nullptr, kSystemIni);
    m_owner = std::make_unique<selecttest::RecordingOwner>();
  }
  void TearDown() override
  {
    if (m_run != nullptr && IsWindow(m_runWindow)) DestroyWindow(m_runWindow);
    g_currentWindow = nullptr;
    m_owner.reset();
    CatalogueTest::TearDown();
  }

  void open()
  {
    m_run = new AVIDSELWINDOW(m_owner->window(), WM_COMMAND, 159, 162, 0, 0, "");
    m_runWindow = m_run->m_hWnd;
  }

  void runToResult()
  {
    selecttest::RunLoop([this] { return m_owner->resultArrived(); },
                        [this](MSG* msg) { return IsWindow(m_runWindow) && m_run->PRETRANSLATEMSG(msg) != 0; });
  }

  // The list box of the open dialog with the given id.
  static std::optional<plat::screen::ControlInfo> List(int id)
  {
    const auto dialog = plat::screen::FindWindow(kDialogCaption);
    if (!dialog) return std::nullopt;
    for (const auto& control : dialog->controls)
      if (control.id == id) return control;
    return std::nullopt;
  }

  std::unique_ptr<selecttest::RecordingOwner> m_owner;
  AVIDSELWINDOW* m_run = nullptr;
  HWND m_runWindow = nullptr;
};

TEST_F(ConfirmRunTest, RecordedModePastTheMissingDriverIsPreselectedAndConfirmedWithItsRate)
{
  // The mode last put to confirmation is nvx1280b, the tenth [display] key.
  WritePrivateProfileString("Norvo", "DisplayIndex", "10", kSystemIni);
  open();
  std::string question;
  plat::Playback play;
  play.Then([&] {
    const auto modes = List(106);
    ASSERT_TRUE(modes.has_value()) << plat::screen::Describe();
    ASSERT_EQ(modes->rows.size(), 10u);
    // Row 8 shows the recorded mode.
    EXPECT_EQ(modes->selection, 8);
    EXPECT_EQ(modes->rows[8], "NVR-24\t1280x1024\t256 colors\t(Large fonts)");
  });
  play.Script("menu \"Video Select\" \"Choose Refresh Rate\"");
  play.Then([&] {
    const auto rates = List(107);
    ASSERT_TRUE(rates.has_value());
    // Its set "43, -60, 70": the hidden rate is not offered.
    EXPECT_EQ(rates->rows, (std::vector<std::string>{"43 Hz", "70 Hz"}));
  });
  // The person picks 70 Hz and confirms.
  play.Script(std::string("click \"") + kDialogCaption + "\" #107 row 1\nclick \"" + kDialogCaption + "\" OK");
  play.Then([&] {
    const auto box = plat::screen::CurrentMessageBox();
    ASSERT_TRUE(box.has_value());
    question = box->text;
    // DisplayIndex is written before the question.
    EXPECT_EQ(Profile("Norvo", "DisplayIndex"), "10");
    EXPECT_EQ(Profile("Norvo", "refresh1280"), "<missing>");
  });
  play.Script("key Y");
  runToResult();
  EXPECT_TRUE(play.Finished()) << play.LastStep();
  EXPECT_NE(question.find("1280x1024"), std::string::npos) << question;
  EXPECT_NE(question.find("256 colors"), std::string::npos) << question;
  EXPECT_NE(question.find("at Refresh Rate: 70 Hz."), std::string::npos) << question;
  EXPECT_EQ(Profile("Norvo", "DisplayIndex"), "10");
  EXPECT_EQ(Profile("Norvo", "refresh1280"), "70");
  EXPECT_EQ(Profile("Norvo", "frequency"), "2");
  EXPECT_EQ(Profile("Norvo", "refresh640"), "72");
}

TEST_F(ConfirmRunTest, RejectedModeKeepsTheDialogAndRecordsOnlyDisplayIndex)
{
  open();
  plat::Playback play;
  play.Then([&] {
    const auto modes = List(106);
    ASSERT_TRUE(modes.has_value()) << plat::screen::Describe();
    // DisplayIndex=1 on the demo drive: the first row.
    EXPECT_EQ(modes->selection, 0);
  });
  // The person picks the last row (16 million colours, [display] position 10), confirms it and answers No.
  play.Script(std::string("click \"") + kDialogCaption + "\" #106 row 9\nclick \"" + kDialogCaption + "\" OK");
  play.Script("key N");
  play.Then([&] {
    const auto dialog = plat::screen::FindWindow(kDialogCaption);
    ASSERT_TRUE(dialog.has_value());
    EXPECT_TRUE(dialog->visible);
    EXPECT_EQ(Profile("Norvo", "DisplayIndex"), "11");
    EXPECT_EQ(Profile("Norvo", "frequency"), "1");
  });
  play.Script(std::string("click \"") + kDialogCaption + "\" Cancel");
  runToResult();
  EXPECT_TRUE(play.Finished()) << play.LastStep();
  EXPECT_EQ(Profile("Norvo", "DisplayIndex"), "11");
  EXPECT_EQ(Profile("Norvo", "frequency"), "1");
  EXPECT_EQ(Profile("Norvo", "refresh640_24"), "<missing>");
}

TEST_F(ConfirmRunTest, ChoosingARateWithNothingRecordedSelectsTheFirstRowAndItsRecordedRate)
{
  WritePrivateProfileString("Norvo", "DisplayIndex", nullptr, kSystemIni);
  open();
  plat::Playback play;
  play.Then([&] {
    const auto modes = List(106);
    ASSERT_TRUE(modes.has_value()) << plat::screen::Describe();
    // Selecting a mode with nothing recorded: no row.
    EXPECT_EQ(modes->selection, -1);
    // Drop the dialog, so that choosing a rate opens and fills a new one.
    m_run->PostMessage(WM_COMMAND, 158, 200);
  });
  play.Then([&] { EXPECT_FALSE(plat::screen::FindWindow(kDialogCaption).has_value()); });
  play.Script("menu \"Video Select\" \"Choose Refresh Rate\"");
  play.Then([&] {
    const auto modes = List(106);
    ASSERT_TRUE(modes.has_value()) << plat::screen::Describe();
    EXPECT_EQ(modes->selection, 0);
    const auto rates = List(107);
    ASSERT_TRUE(rates.has_value());
    EXPECT_TRUE(rates->visible);
    EXPECT_EQ(rates->rows, (std::vector<std::string>{"60 Hz", "72 Hz", "75 Hz"}));
    // refresh640=72 is the set's current rate.
    EXPECT_EQ(rates->selection, 1);
  });
  play.Script(std::string("click \"") + kDialogCaption + "\" Cancel");
  runToResult();
  EXPECT_TRUE(play.Finished()) << play.LastStep();
}

}  // namespace
