// The mode list dialog in a selection run on the demo drive: what it shows when it opens, the values it
// posts for the user's actions (played as keys and clicks), the refresh-rate part, and its failures.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>


#include "nvxmoded.h"
#include "select/catalogue.h"
#include "select/crtpane.h"
#include "support/box_watcher.h"
#include "support/drvlist_fixture.h"

namespace drvlisttest {
namespace {

std::string Text(int16_t number)
{
  char buffer[256] = {};
  DOLOADSTRING(number, buffer, sizeof buffer);
  return buffer;
}

// ---- Opening --------------------------------------------------------------------------------------------

TEST_F(DrvListTest, OpensWithTheCurrentModeInItsCaptionAndTheModesListed)
{
  ADRVLISTDIALOG* dialog = openRun();
  ASSERT_NE(dialog, nullptr) << plat::screen::Describe();
  const auto window = plat::screen::FindWindow(kDemoCaption);
  ASSERT_TRUE(window) << plat::screen::Describe();
  EXPECT_TRUE(window->visible);
  EXPECT_EQ(window->hwnd, dialog->m_hWnd);
  EXPECT_EQ(GetParent(dialog->m_hWnd), m_runWindow);

  // The demo's OEMn.INF offers ten modes with their drivers installed; row 0 was confirmed last.
  const auto modes = control(dialog, kIdModeList);
  ASSERT_EQ(modes.rows.size(), 10u);
  EXPECT_EQ(modes.rows[0].substr(0, 6), "NVR-24");
  EXPECT_NE(modes.rows[0].find('\t'), std::string::npos);
  EXPECT_EQ(modes.selection, 0);
  EXPECT_TRUE(modes.focused);

  // A row is selected, so the toggle shows; the rate part is off.
  const auto toggle = control(dialog, kIdRateToggle);
  EXPECT_TRUE(toggle.visible);
  EXPECT_EQ(toggle.text, Text(1046));
  EXPECT_FALSE(control(dialog, kIdRateList).visible);
  EXPECT_FALSE(control(dialog, kIdRateLabel).visible);
  EXPECT_TRUE(control(dialog, kIdLeftPane).visible);
  EXPECT_TRUE(control(dialog, kIdRightPane).visible);

  // The owner heard the rate mode first, then that the dialog is ready.
  EXPECT_EQ(takeValues(), (std::vector<Value>{Toggle(0), Selection(999)}));
  EXPECT_EQ(m_run->m_dialogReady, 1);
  EXPECT_EQ(m_run->m_chosenRateIndex, -1);

  // The current mode comes from the screen and system.ini's font-resolution triple.
  EXPECT_EQ(m_run->m_currentMode.width, 640);
  EXPECT_EQ(m_run->m_currentMode.height, 480);
  EXPECT_EQ(m_run->m_currentMode.aspect, 100);
  EXPECT_EQ(m_run->m_currentMode.logPixelsY, 96);
  EXPECT_EQ(m_run->m_iconTitleSize, 8);
  EXPECT_EQ(dialog->m_currentMode.width, 640);
  EXPECT_EQ(dialog->m_baseFontHeight, 11);
}

}  // namespace
}  // namespace drvlisttest

namespace drvlisttest {
namespace {

using selecttest::Notice;

std::string Click(int id, int row)
{
  return "click \"" + std::string(kDemoCaption) + "\" #" + std::to_string(id) + " row " + std::to_string(row) + "\n";
}
std::string ClickControl(const char* control)
{
  return "click \"" + std::string(kDemoCaption) + "\" " + control + "\n";
}

Notice OwnerPosted(int32_t value) { return Notice{WM_COMMAND, 159, value, true}; }
Notice OwnerSent(int32_t value) { return Notice{WM_COMMAND, 159, value, false}; }

void ForgetDisplayIndex()
{
  WritePrivateProfileString("Norvo", "DisplayIndex", nullptr, "C:\\WINDOWS\\SYSTEM.INI");
}

// ---- Mode rows ------------------------------------------------------------------------------------------

TEST_F(DrvListTest, EachRowChoicePostsRowPlusOneAndSelectsItsMode)
{
  struct Case {
    const char* step;
    int32_t value;     // posted with 158
    int32_t width;     // of the mode the right pane now compares with
    int32_t height;
  };
  const std::string row3 = Click(kIdModeList, 3);
  const std::string row9 = Click(kIdModeList, 9);
  const Case cases[] = {
      {row3.c_str(), 4, 800, 600},     // NVR-24 800x600 256 colours
      {"key DOWN\n", 5, 800, 600},     // the large-font 800x600
      {"key DOWN\n", 6, 800, 600},
      {"key DOWN\n", 7, 1024, 768},
      {"key HOME\n", 1, 640, 480},
      {"key END\n", 10, 640, 480},     // the 16 million colour mode is listed last
      {row9.c_str(), 10, 640, 480},    // the same row again: no change, nothing posted
      {"key UP\n", 9, 1280, 1024},     // position 9: the row map skips the missing driver's mode
  };
  ADRVLISTDIALOG* dialog = openRun();
  ASSERT_NE(dialog, nullptr);
  takeValues();
  int32_t last = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    play(c.step);
    const std::vector<Value> values = takeValues();
    if (c.value == last) {
      EXPECT_TRUE(values.empty()) << Describe(values);
    } else {
      EXPECT_EQ(values, (std::vector<Value>{Selection(c.value)}));
    }
    last = c.value;
    EXPECT_EQ(dialog->GETSELECTION(0), c.value - 1);
    EXPECT_EQ(control(dialog, kIdModeList).selection, c.value - 1);
    EXPECT_EQ(dialog->m_selectedMode.width, c.width);
    EXPECT_EQ(dialog->m_selectedMode.height, c.height);
    EXPECT_EQ(dialog->m_rightPane->m_selectedWidth, c.width);
    EXPECT_EQ(dialog->m_rightPane->m_selectedHeight, c.height);
  }
  // The chosen row's text is the row as listed.
  char text[256] = {};
  dialog->GETSELECTEDMODETEXT(text);
  EXPECT_EQ(std::string(text), control(dialog, kIdModeList).rows[8]);
}

TEST_F(DrvListTest, OkEnterAndDoubleClickPostZeroAfterRereadingTheRows)
{
  struct Case {
    std::string script;
    std::vector<Value> values;
    int16_t modeRow;
  };
  const Case cases[] = {
      {ClickControl("OK"), {Selection(0)}, 0},
      {"key ENTER\n", {Selection(0)}, 0},
      {Click(kIdModeList, 2) + ClickControl("OK"), {Selection(3), Selection(0)}, 2},
      {"dblclick \"" + std::string(kDemoCaption) + "\" #106 row 4\n", {Selection(5), Selection(0)}, 4},
  };
  // Without register values for a preview the run asks the plain question to confirm the choice.
  WritePrivateProfileString("TRYDISPLAYS", nullptr, nullptr, "C:\\WINDOWS\\SYSTEM\\OEM0.INF");
  WritePrivateProfileString(nullptr, nullptr, nullptr, "C:\\WINDOWS\\SYSTEM\\OEM0.INF");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // The run then asks to confirm the choice; the answer No keeps the dialog open.
    testsupport::BoxWatcher answerer('N');
    ADRVLISTDIALOG* dialog = openRun();
    ASSERT_NE(dialog, nullptr);
    takeValues();
    play(c.script);
    EXPECT_EQ(takeValues(), c.values);
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].text, control(dialog, kIdModeList).rows[static_cast<size_t>(c.modeRow)]);
    EXPECT_EQ(dialog->GETSELECTION(0), c.modeRow);
    EXPECT_EQ(m_run->m_modeDialog, dialog);
    DestroyWindow(m_runWindow);
    plat::RemoveMessageSpy(m_spy);
    cataloguetest::ResetCatalogue();
  }
}

TEST_F(DrvListTest, OkWithNoRowChosenPostsZeroWithModeRowMinusOne)
{
  ForgetDisplayIndex();
  ADRVLISTDIALOG* dialog = openRun();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(control(dialog, kIdModeList).selection, -1);
  EXPECT_FALSE(control(dialog, kIdRateToggle).visible);   // hidden until a mode is chosen
  takeValues();
  dialog->SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_EQ(dialog->GETSELECTION(0), -1);
  drain();
  EXPECT_EQ(takeValues(), (std::vector<Value>{Selection(0)}));
  // With no row the run drops the dialog and waits for a new request.
  EXPECT_EQ(m_run->m_modeDialog, nullptr);
  EXPECT_TRUE(IsWindow(m_runWindow));
}

TEST_F(DrvListTest, CancelAndEscapePost32767AndTheRunEndsCancelled)
{
  for (const std::string& script : {ClickControl("CANCEL"), std::string("key ESC\n")}) {
    SCOPED_TRACE(script);
    m_owner = std::make_unique<selecttest::RecordingOwner>();
    ASSERT_NE(openRun(), nullptr);
    takeValues();
    play(script);
    EXPECT_EQ(takeValues(), (std::vector<Value>{Selection(32767)}));
    EXPECT_FALSE(IsWindow(m_runWindow));
    EXPECT_EQ(m_owner->notices(), (std::vector<Notice>{OwnerSent(-10), OwnerPosted(1040)}))
        << selecttest::Describe(m_owner->notices());
    plat::RemoveMessageSpy(m_spy);
    cataloguetest::ResetCatalogue();
  }
}

// ---- The refresh-rate part ------------------------------------------------------------------------------

TEST_F(DrvListTest, ToggleShowsTheRatesOfTheChosenModeAndHidesThemAgain)
{
  ADRVLISTDIALOG* dialog = openRun();
  ASSERT_NE(dialog, nullptr);
  takeValues();

  play(ClickControl("#166"));
  EXPECT_EQ(takeValues(), (std::vector<Value>{Toggle(1)}));
  EXPECT_EQ(dialog->m_rateMode, 1);
  EXPECT_EQ(m_run->m_rateSelection, 1);
  auto rates = control(dialog, kIdRateList);
  EXPECT_TRUE(rates.visible);
  EXPECT_TRUE(control(dialog, kIdRateLabel).visible);
  EXPECT_EQ(control(dialog, kIdRateToggle).text, Text(1047));
  // 640 x 480 offers 60, 72 and 75 Hz; system.ini records 72 Hz for it.
  EXPECT_EQ(rates.rows, (std::vector<std::string>{"60 Hz", "72 Hz", "75 Hz"}));
  EXPECT_EQ(rates.selection, 1);
  EXPECT_EQ(dialog->GETSELECTION(1), 1);

  // A choice in the rate list is remembered and posts nothing.
  play(Click(kIdRateList, 2));
  EXPECT_TRUE(takeValues().empty());
  EXPECT_EQ(dialog->GETSELECTION(1), 2);

  play(ClickControl("#166"));
  EXPECT_EQ(takeValues(), (std::vector<Value>{Toggle(0)}));
  EXPECT_EQ(m_run->m_rateSelection, 0);
  EXPECT_FALSE(control(dialog, kIdRateList).visible);
  EXPECT_FALSE(control(dialog, kIdRateLabel).visible);
  EXPECT_TRUE(control(dialog, kIdRateToggle).visible);
  EXPECT_EQ(control(dialog, kIdRateToggle).text, Text(1046));
}

TEST_F(DrvListTest, HiddenRateListKeepsItsRowsUntilTurnedOnAgain)
{
  ADRVLISTDIALOG* dialog = openRun();
  ASSERT_NE(dialog, nullptr);
  play(ClickControl("#166") + ClickControl("#166") + Click(kIdModeList, 6));
  EXPECT_EQ(control(dialog, kIdRateList).rows, (std::vector<std::string>{"60 Hz", "72 Hz", "75 Hz"}));
  takeValues();
  // 1024 x 768 at 256 colours: 43, 60, 70 and 72 Hz offered, -75 not; nothing recorded, so the first.
  play(ClickControl("#166"));
  EXPECT_EQ(takeValues(), (std::vector<Value>{Toggle(1)}));
  const auto rates = control(dialog, kIdRateList);
  EXPECT_EQ(rates.rows, (std::vector<std::string>{"43 Hz", "60 Hz", "70 Hz", "72 Hz"}));
  EXPECT_EQ(rates.selection, 0);
  // While on, a new mode refills the list at once: 800 x 600 at 65536 colours has 56 and 60 Hz.
  play(Click(kIdModeList, 5));
  EXPECT_EQ(control(dialog, kIdRateList).rows, (std::vector<std::string>{"56 Hz", "60 Hz"}));
}

TEST_F(DrvListTest, RunForARefreshRateOpensWithTheRatePartOn)
{
  // A minimized run for a refresh rate starts its selection when it is restored.
  openRun(1, "/m");
  ShowWindow(m_runWindow, SW_SHOWNORMAL);
  drain();
  ADRVLISTDIALOG* dialog = m_run->m_modeDialog;
  ASSERT_NE(dialog, nullptr);
  // (167, 0) from the dialog's construction, then ready, then the toggle that the catalogue asked for.
  EXPECT_EQ(takeValues(), (std::vector<Value>{Toggle(0), Selection(999), Toggle(1)}));
  EXPECT_EQ(m_run->m_rateSelection, 1);
  const auto rates = control(dialog, kIdRateList);
  EXPECT_TRUE(rates.visible);
  EXPECT_EQ(rates.rows, (std::vector<std::string>{"60 Hz", "72 Hz", "75 Hz"}));
  EXPECT_EQ(rates.selection, 1);
  EXPECT_EQ(control(dialog, kIdRateToggle).text, Text(1047));
  // The menu's requests only switch the open dialog's rate part.
  PostMessage(m_runWindow, WM_COMMAND, 161, 0);
  drain();
  EXPECT_EQ(takeValues(), (std::vector<Value>{Toggle(0)}));
  EXPECT_EQ(m_run->m_modeDialog, dialog);
  PostMessage(m_runWindow, WM_COMMAND, 161, 0);
  drain();
  EXPECT_TRUE(takeValues().empty());
}

TEST_F(DrvListTest, RateModeWithNoRowChosenTakesTheFirstRow)
{
  ForgetDisplayIndex();
  ADRVLISTDIALOG* dialog = openRun();
  ASSERT_NE(dialog, nullptr);
  takeValues();
  ASSERT_EQ(dialog->GETSELECTION(0), -1);
  dialog->SETRATEMODE(1);
  EXPECT_EQ(dialog->GETSELECTION(0), 0);
  EXPECT_EQ(control(dialog, kIdModeList).selection, 0);
  EXPECT_TRUE(control(dialog, kIdRateList).visible);
  dialog->SETRATEMODE(1);   // no change: nothing toggles
  drain();
  EXPECT_EQ(takeValues(), (std::vector<Value>{Toggle(1)}));
  EXPECT_EQ(control(dialog, kIdRateList).rows, (std::vector<std::string>{"60 Hz", "72 Hz", "75 Hz"}));
}

TEST_F(DrvListTest, RateListOffersOnlyLabelsWithoutMinusAndSelectsTheCurrentOne)
{
  struct Case {
    const char* name;
    int16_t width;
    std::vector<std::string> labels;
    int16_t currentRate;
    std::vector<std::string> rows;
    int selection;
  };
  const Case cases[] = {
      {"hidden first label", 640, {"-60 Hz", "72 Hz", "75 Hz"}, 2, {"72 Hz", "75 Hz"}, 1},
      {"hidden middle label", 1024, {"43 Hz", "-60 Hz", "70 Hz"}, 2, {"43 Hz", "70 Hz"}, 1},
      {"all offered", 800, {"56 Hz", "60 Hz", "72 Hz"}, 0, {"56 Hz", "60 Hz", "72 Hz"}, 0},
      {"no set for the mode", 0, {"60 Hz"}, 0, {}, -1},
  };
  ADRVLISTDIALOG* dialog = openRun();
  ASSERT_NE(dialog, nullptr);
  dialog->SETRATEMODE(1);
  drain();
  const int16_t entry = EntryOfRow(ModeRow{0}).value;
  ASSERT_GE(entry, 0);
  RateSet& set = g_rateTable[g_rateSetIndex[entry]];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set = RateSet{};
    set.width = c.width;
    set.currentRate = c.currentRate;
    for (size_t i = 0; i < c.labels.size(); ++i) strcpy(set.labels[i], c.labels[i].c_str());
    dialog->SETSELECTION(1, -1);
    m_run->FILLRATELIST(0);
    const auto rates = control(dialog, kIdRateList);
    EXPECT_EQ(rates.rows, c.rows);
    EXPECT_EQ(rates.selection, c.selection);
  }
  // With the rate part switched off by its button the list is left as it is, whatever the set holds now.
  set = RateSet{};
  set.width = 640;
  strcpy(set.labels[0], "60 Hz");
  m_run->FILLRATELIST(0);
  ASSERT_EQ(control(dialog, kIdRateList).rows, (std::vector<std::string>{"60 Hz"}));
  play(ClickControl("#166"));
  drain();
  strcpy(set.labels[1], "72 Hz");
  m_run->FILLRATELIST(0);
  EXPECT_EQ(control(dialog, kIdRateList).rows, (std::vector<std::string>{"60 Hz"}));
}

// ---- Failures -------------------------------------------------------------------------------------------

TEST_F(DrvListTest, DialogThatCannotBeAllocatedTellsTheOwner1036)
{
  openRun(0, "/m");   // a minimized run opens no dialog by itself
  ASSERT_EQ(m_run->m_modeDialog, nullptr);
  afx::FailObjectAllocation(1);
  m_run->OPENDRVLIST();
  afx::FailObjectAllocation(0);
  EXPECT_EQ(m_run->m_modeDialog, nullptr);
  EXPECT_FALSE(plat::screen::FindWindow(kDemoCaption));
  drain();
  EXPECT_EQ(m_owner->notices(), (std::vector<Notice>{OwnerPosted(1036)})) << selecttest::Describe(m_owner->notices());
}

TEST_F(DrvListTest, TemplateWithoutTheModeListPosts1036)
{
  struct Case {
    const char* templateName;
  };
  // PLEASEWAIT is a template of the library without a list; NOSUCH is no template at all.
  constexpr Case kCases[] = {{"PLEASEWAIT"}, {"NOSUCH"}};
  openRun(0, "/m");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.templateName);
    auto* dialog = new ADRVLISTDIALOG(c.templateName, m_run, 158, 167);
    drain();
    const std::vector<Value> values = takeValues();
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.back(), Selection(1036)) << Describe(values);
    delete dialog;
  }
}

TEST_F(DrvListTest, ModeListOutOfRoomPosts1002AndTheRunEndsCancelled)
{
  ADRVLISTDIALOG* dialog = openRun();
  ASSERT_NE(dialog, nullptr);
  takeValues();
  const std::string row(250, 'x');
  for (int i = 0; i < 400; ++i) dialog->ADDROW(0, row.c_str());
  EXPECT_LT(control(dialog, kIdModeList).rows.size(), 400u);
  drain();
  const std::vector<Value> values = takeValues();
  ASSERT_FALSE(values.empty());
  EXPECT_EQ(values.front(), Selection(1002));
  EXPECT_FALSE(IsWindow(m_runWindow));
  EXPECT_EQ(m_owner->notices(), (std::vector<Notice>{OwnerSent(-10), OwnerPosted(1040)}))
      << selecttest::Describe(m_owner->notices());
}

TEST_F(DrvListTest, CloseRequestRemovesThePanesAndTheListsKeepWorking)
{
  ADRVLISTDIALOG* dialog = openRun();
  ASSERT_NE(dialog, nullptr);
  takeValues();
  dialog->SendMessage(WM_CLOSE);
  drain();
  EXPECT_TRUE(takeValues().empty());
  EXPECT_EQ(dialog->m_leftPane, nullptr);
  EXPECT_EQ(dialog->m_rightPane, nullptr);
  EXPECT_EQ(GetDlgItem(dialog->m_hWnd, kIdLeftPane), nullptr);
  EXPECT_EQ(GetDlgItem(dialog->m_hWnd, kIdRightPane), nullptr);
  EXPECT_TRUE(IsWindowVisible(dialog->m_hWnd));

  play(Click(kIdModeList, 6) + ClickControl("#166"));
  EXPECT_EQ(takeValues(), (std::vector<Value>{Selection(7), Toggle(1)}));
  EXPECT_EQ(dialog->m_selectedMode.width, 1024);
  EXPECT_EQ(control(dialog, kIdRateList).rows.size(), 4u);
}

TEST_F(DrvListTest, CaptionTakesTheDescriptionUpTo255Characters)
{
  struct Case {
    size_t descriptionLength;
    size_t captionLength;
  };
  const std::string prefix = "Change Video Mode from: ";
  const Case cases[] = {{10, prefix.size() + 10}, {255 - prefix.size(), 255}, {250, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.descriptionLength);
    const std::string description(c.descriptionLength, 'd');
    WritePrivateProfileString("boot.description", "display.drv", description.c_str(), "C:\\WINDOWS\\SYSTEM.INI");
    ADRVLISTDIALOG* dialog = openRun();
    ASSERT_NE(dialog, nullptr);
    char caption[400] = {};
    GetWindowText(dialog->m_hWnd, caption, sizeof caption);
    EXPECT_EQ(strlen(caption), c.captionLength);
    EXPECT_EQ(std::string(caption).substr(0, prefix.size()), prefix);
    DestroyWindow(m_runWindow);
    plat::RemoveMessageSpy(m_spy);
    cataloguetest::ResetCatalogue();
  }
  // Without a description the caption stays as the template has it.
  WritePrivateProfileString("boot.description", "display.drv", nullptr, "C:\\WINDOWS\\SYSTEM.INI");
  ADRVLISTDIALOG* dialog = openRun();
  ASSERT_NE(dialog, nullptr);
  char caption[400] = {};
  GetWindowText(dialog->m_hWnd, caption, sizeof caption);
  EXPECT_EQ(std::string(caption), prefix);
}

}  // namespace
}  // namespace drvlisttest
