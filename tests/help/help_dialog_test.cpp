// The help dialog and the About box as a person sees them: DOHELP opens the topic of a command, the topic
// buttons switch topics in the open dialog, OK, Enter and Esc close it, and the failures leave the help
// closed.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <plat/input.h>
#include <plat/memory.h>
#include <plat/playback.h>
#include <plat/screen.h>

#include "help/help.h"
#include "help/help_fixture.h"
#include "support/box_watcher.h"

namespace {

using helptest::HelpTest;
using helptest::Label;
using helptest::ReadTopic;
using plat::screen::ControlInfo;
using plat::screen::WindowInfo;

// Spelled out in full in the callers test and in AboutBoxClosesWithOkOrEsc as well, so a change of
// caption must be made in all three.
constexpr const char* kAboutCaption = "About Setup and the NvxMode Video utility";

// Looks a control up by its dialog ID in a snapshot of the window; the result is nullopt when no
// control has that ID, so most callers assert on it first.
std::optional<ControlInfo> ControlById(const WindowInfo& window, int id)
{
  for (const ControlInfo& c : window.controls) {
    if (c.id == id) return c;
  }
  return std::nullopt;
}

std::string BodyOf(const char* resource)
{
  const auto topic = ReadTopic(resource);
  // The expected body comes straight from the library's resource, so these tests follow the topic
  // texts without copying them; a missing resource gives an empty string.
  return topic ? topic->body : std::string();
}

// Every help dialog and About box on screen.
int OpenDialogs()
{
  int count = 0;
  for (const WindowInfo& w : plat::screen::TopLevelWindows()) {
    // Message boxes are left out, so the 1002 box of the failure tests does not count as a help
    // dialog left open.
    if (w.visible && w.dialog && !w.messageBox) ++count;
  }
  return count;
}

// The read-only box and the topic buttons of the help dialog with that caption, as the set shows them.
void ExpectHelpDialog(const char* caption, const char* resource, const std::vector<std::string>& labels)
{
  // Checks the caption, the text box against the resource body, and for each slot button 168 +
  // slot either its label or, past the set's labels, that it is hidden.
  const auto help = plat::screen::FindWindow(caption);
  ASSERT_TRUE(help.has_value()) << plat::screen::Describe();
  EXPECT_TRUE(help->visible);
  EXPECT_TRUE(help->dialog);
  const auto text = ControlById(*help, kHelpTextId);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(text->className, "EDIT");
  EXPECT_EQ(text->text, BodyOf(resource));
  for (int slot = 0; slot < kHelpSlots; ++slot) {
    SCOPED_TRACE(testing::Message() << "button " << 168 + slot);
    const auto button = ControlById(*help, 168 + slot);
    ASSERT_TRUE(button.has_value());
    // Example: set 1 has seven labels, so slots 0 to 6 (ids 168 to 174) must show them in order
    // and any later slot must be hidden.
    if (slot < static_cast<int>(labels.size())) {
      EXPECT_TRUE(button->visible);
      EXPECT_EQ(button->text, labels[static_cast<std::size_t>(slot)]);
    } else {
      EXPECT_FALSE(button->visible);
    }
  }
}

// Labels in slot order with their & mnemonics; index n belongs to button 168 + n and, as the open
// cases show, to command n as well.
const std::vector<std::string> kSet1Labels = {"&Overview",     "&Video modes",  "&Fonts large and small",
                                              "&Refresh rates", "&Can't read screen?", "&Hand install the utility",
                                              "&Preview mode"};
const std::vector<std::string> kSet0Labels = {"&Overview",          "&Enter a directory", "&Video modes",
                                              "&Video Utility",     "&Problem with files", "&Deinstall",
                                              "&Install the utility"};

// ---- Opening a topic -----------------------------------------------------------------------------------

TEST_F(HelpTest, OverviewShowsItsTextAndTheSevenTopicButtons)
{
  plat::Playback play;
  // This step runs while the modal dialog is up, so the owner, style and snapshot checks see the
  // live dialog.
  play.Then([this] {
    EXPECT_EQ(g_helpOpen, 1);
    ExpectHelpDialog("VIDEO SELECT UTILITY", "NVXMODE", kSet1Labels);
    // The caller's window is the dialog's owner: it waits, disabled, while the help is up.
    EXPECT_FALSE(IsWindowEnabled(caller().m_hWnd));
    const auto help = plat::screen::FindWindow("VIDEO SELECT UTILITY");
    ASSERT_TRUE(help.has_value());
    const auto text = ControlById(*help, kHelpTextId);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->style & 0x0804u, 0x0804u);   // ES_MULTILINE | ES_READONLY
    const auto ok = ControlById(*help, IDOK);
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(ok->text, "OK");
    EXPECT_EQ(ok->style & 0x0Fu, 1u);   // BS_DEFPUSHBUTTON
    plat::screen::SavePng(std::string(NVX_HELP_SNAPSHOT_DIR) + "/help_dialog.png", help->hwnd);
  });
  play.Script("key ESC");
  // Command 168 is slot 0 of set 1, the overview; RunHelp returns only after Esc has closed the
  // modal dialog, and returns false if Esc was never taken.
  ASSERT_TRUE(RunHelp(168));
  EXPECT_TRUE(play.Finished());
  EXPECT_EQ(g_helpOpen, 0);
  // Closing frees the body and re-enables the owner.
  EXPECT_EQ(g_helpBody, nullptr);
  EXPECT_TRUE(IsWindowEnabled(caller().m_hWnd));
  EXPECT_EQ(OpenDialogs(), 0);
}

struct OpenCase {
  int16_t set;
  int16_t command;
  const char* caption;
  const char* resource;
};

// Worked mapping: 169 is index 1, SELECT MODES; 172 is index 4, "&Can't read screen?"; 3 is index
// 3, "&Refresh rates"; in set 0, 171 is index 3, "&Video Utility", and 173 is index 5,
// "&Deinstall".
constexpr OpenCase kOpenCases[] = {
    {1, 169, "SELECT MODES", "MODES"},
    {1, 172, "UNREADABLE SCREEN", "UNREAD"},
    {1, 174, "PREVIEW SELECTED MODE", "PREVIEW"},
    {1, 175, "VIDEO SELECT UTILITY", "NVXMODE"},   // the empty slot shows the set's first topic
    {1, 3, "REFRESH RATES", "RATES"},              // a slot number below 168 is taken as it is
    {1, 7, "VIDEO SELECT UTILITY", "NVXMODE"},
    {0, 168, "OVERVIEW OF HELP", "OVERVIEW"},
    {0, 171, "VIDEO SELECT UTILITY", "NVXMODE"},
    {0, 173, "DEINSTALLATION HELP", "DEINSTAL"},
    {0, 175, "OVERVIEW OF HELP", "OVERVIEW"},
};

TEST_F(HelpTest, EachCommandOpensTheTopicOfItsSlot)
{
  for (const OpenCase& c : kOpenCases) {
    SCOPED_TRACE(testing::Message() << "set " << c.set << " command " << c.command);
    plat::Playback play;
    play.Then([&c] {
      ExpectHelpDialog(c.caption, c.resource, c.set == 0 ? kSet0Labels : kSet1Labels);
      EXPECT_EQ(g_helpSet, c.set);
    });
    play.Script("key ESC");
    ASSERT_TRUE(RunHelp(c.command, c.set));
    EXPECT_TRUE(play.Finished());
    EXPECT_EQ(g_helpOpen, 0);
  }
}

TEST_F(HelpTest, CommandsOutsideTheSlotsOpenNothing)
{
  struct Case {
    int16_t command;
    int16_t set;
  };
  // 8 opens nothing while 7 opens the empty slot, so the numbers taken as they are stop at 7; 178
  // and 180 are left out of the list, and sets 2 and -1 open nothing even for 168.
  constexpr Case kCases[] = {{176, 1}, {177, 1}, {179, 1}, {181, 1}, {255, 1}, {8, 1},
                             {-1, 1},  {-168, 1}, {176, 0}, {168, 2}, {168, -1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "command " << c.command << " set " << c.set);
    // A dialog that opened would take these steps; they stay unused.
    plat::Playback play;
    play.Script("key ESC");
    ASSERT_TRUE(RunHelp(c.command, c.set));
    // One step left over shows that no dialog ever waited for input.
    EXPECT_EQ(play.Remaining(), 1u);
    EXPECT_EQ(g_helpOpen, 0);
    EXPECT_EQ(g_helpBody, nullptr);
    EXPECT_EQ(OpenDialogs(), 0);
  }
  // None of the rejected commands beeps.
  EXPECT_TRUE(plat::Beeps().empty());
}

// ---- The open dialog ------------------------------------------------------------------------------------

TEST_F(HelpTest, TopicButtonsSwitchTopicsInTheOpenDialog)
{
  std::vector<LPARAM> doubleClicks;
  HWND textBox = nullptr;
  // Only posted double clicks to the text box are counted; textBox is still null when the opening
  // click is posted, so that click is left out.
  const int spy = plat::AddMessageSpy([&](HWND hwnd, UINT message, WPARAM, LPARAM lParam, bool posted) {
    if (message == WM_LBUTTONDBLCLK && posted && hwnd == textBox) doubleClicks.push_back(lParam);
  });
  // The spy learns the text box once the dialog is up, so it counts the double clicks of the four topic
  // switches (the opening one has its own test).
  HWND helpWindow = nullptr;
  plat::Playback play;
  play.Then([&] {
    const auto help = plat::screen::FindWindow("VIDEO SELECT UTILITY");
    ASSERT_TRUE(help.has_value());
    helpWindow = help->hwnd;
    textBox = GetDlgItem(helpWindow, kHelpTextId);
  });
  // #170 clicks the button by its ID: slot 2, "&Fonts large and small".
  play.Script("click \"VIDEO SELECT UTILITY\" #170");
  play.Then([&] {
    EXPECT_FALSE(plat::screen::FindWindow("VIDEO SELECT UTILITY").has_value());
    ExpectHelpDialog("FONTS HELP", "FONTS", kSet1Labels);
    const auto help = plat::screen::FindWindow("FONTS HELP");
    ASSERT_TRUE(help.has_value());
    // The same handle: a topic button reloads the open dialog rather than opening a new one.
    EXPECT_EQ(help->hwnd, helpWindow);
    EXPECT_STREQ(g_helpTopic, "fonts");
    EXPECT_EQ(g_helpOpen, 1);
  });
  // A button can also be clicked by its label without the ampersand.
  play.Script("click \"FONTS HELP\" \"Refresh rates\"");
  play.Then([&] { ExpectHelpDialog("REFRESH RATES", "RATES", kSet1Labels); });
  play.Script("alt H");   // "&Hand install the utility"
  play.Then([&] { ExpectHelpDialog("INSTALLING THIS PROGRAM", "INSTALL", kSet1Labels); });
  // Back to slot 0 by ID; exactly one dialog is open after four switches.
  play.Script("click \"INSTALLING THIS PROGRAM\" #168");
  play.Then([&] {
    ExpectHelpDialog("VIDEO SELECT UTILITY", "NVXMODE", kSet1Labels);
    EXPECT_EQ(OpenDialogs(), 1);
  });
  // Enter would press the focused topic button again.
  play.Script("key ESC");
  ASSERT_TRUE(RunHelp(168));
  plat::RemoveMessageSpy(spy);
  EXPECT_TRUE(play.Finished());
  EXPECT_EQ(g_helpOpen, 0);
  // Closing clears the topic name as well as the body.
  EXPECT_STREQ(g_helpTopic, "");
  // Each topic loaded in the open dialog posts a double click at (0, 0) to the text box.
  EXPECT_EQ(doubleClicks, (std::vector<LPARAM>{0, 0, 0, 0}));
}

TEST_F(HelpTest, DialogOpensWithADoubleClickPostedToTheTextBox)
{
  std::vector<MSG> clicks;
  const int spy = plat::AddMessageSpy([&](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool posted) {
    // The posted flag is kept in the MSG's time field, 1 when posted and 0 when sent, which the
    // check below reads.
    if (message == WM_LBUTTONDBLCLK) clicks.push_back(MSG{hwnd, message, wParam, lParam, posted ? 1u : 0u, {0, 0}});
  });
  plat::Playback play;
  play.Then([&] {
    const auto help = plat::screen::FindWindow("VIDEO SELECT UTILITY");
    ASSERT_TRUE(help.has_value());
    // Exactly one double click has arrived by the time the dialog is up.
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].hwnd, GetDlgItem(help->hwnd, kHelpTextId));
    EXPECT_EQ(clicks[0].lParam, 0);
    EXPECT_EQ(clicks[0].time, 1u);   // posted, not sent
  });
  play.Script("key ESC");
  ASSERT_TRUE(RunHelp(168));
  plat::RemoveMessageSpy(spy);
  EXPECT_TRUE(play.Finished());
}

TEST_F(HelpTest, OkEnterAndEscCloseTheHelp)
{
  // #1 is IDOK by ID; Enter reaches OK because it is the default push button and no topic button
  // has been pressed.
  constexpr const char* kWays[] = {"click \"SELECT MODES\" OK", "key ENTER", "key ESC",
                                   "click \"SELECT MODES\" #1"};
  for (const char* way : kWays) {
    SCOPED_TRACE(way);
    plat::Playback play;
    play.Then([] { EXPECT_EQ(g_helpOpen, 1); });
    play.Script(way);
    // 169 opens SELECT MODES in set 1.
    ASSERT_TRUE(RunHelp(169));
    EXPECT_TRUE(play.Finished());
    EXPECT_EQ(g_helpOpen, 0);
    EXPECT_EQ(g_helpBody, nullptr);
    EXPECT_STREQ(g_helpTopic, "");
    EXPECT_FALSE(plat::screen::FindWindow("SELECT MODES").has_value());
    EXPECT_TRUE(IsWindowEnabled(caller().m_hWnd));
  }
}

TEST_F(HelpTest, SecondHelpWhileOpenDoesNothingButTheAboutBoxOpens)
{
  // A second window, of the installation program, asks for its own topics.
  helptest::HelpCaller setup(0);
  plat::Playback play;
  play.Then([this, &setup] {
    // Both commands are posted, so they arrive through the open dialog's message loop; 170 from
    // the owner and 168 from the set-0 caller must both leave the open help as it is.
    caller().PostMessage(WM_COMMAND, 170, 0);
    setup.PostMessage(WM_COMMAND, 168, 0);
  });
  play.Then([this] {
    EXPECT_EQ(OpenDialogs(), 1);
    EXPECT_TRUE(plat::screen::FindWindow("VIDEO SELECT UTILITY").has_value());
    // Topic and set are still those of the first call, not of set 0.
    EXPECT_STREQ(g_helpTopic, "nvxmode");
    EXPECT_EQ(g_helpSet, 1);
    // 180 opens the About box even while the help is open.
    caller().PostMessage(WM_COMMAND, 180, 0);
  });
  play.Then([] {
    const auto about = plat::screen::FindWindow(kAboutCaption);
    ASSERT_TRUE(about.has_value()) << plat::screen::Describe();
    // The About box takes activation over the help dialog.
    EXPECT_TRUE(about->active);
    EXPECT_TRUE(plat::screen::FindWindow("VIDEO SELECT UTILITY").has_value());
    EXPECT_EQ(g_helpOpen, 1);
  });
  // The first Esc closes only the About box, leaving g_helpOpen at 1; the second Esc closes the
  // help.
  play.Script("key ESC");
  play.Then([] {
    EXPECT_FALSE(plat::screen::FindWindow(kAboutCaption).has_value());
    EXPECT_TRUE(plat::screen::FindWindow("VIDEO SELECT UTILITY").has_value());
    EXPECT_EQ(g_helpOpen, 1);
  });
  play.Script("key ESC");
  ASSERT_TRUE(RunHelp(168));
  EXPECT_TRUE(play.Finished());
  EXPECT_EQ(g_helpOpen, 0);
  EXPECT_EQ(OpenDialogs(), 0);
}

// ---- Texts the dialog cannot show as shipped ------------------------------------------------------------

struct ShownCase {
  const char* what;
  const char* topic;   // loaded from the library; null: `text` is used
  const char* text;
  const char* caption;
  // Expected caption and text-box contents; beeps lists the beeps expected during the case, empty
  // for none.
  const char* body;
  std::vector<UINT> beeps;
};

TEST_F(HelpTest, DialogShowsWhatTheLoadedTopicGives)
{
  // The separator is the text's second character, a backtick here; the 45-character title is cut
  // to its first 39 characters, the body ends at the next backtick, and the trailing x`y`` is not
  // shown.
  const ShownCase kCases[] = {
      {"missing topic: template caption and the placeholder", "nosuch", nullptr, "Help", kHelpNoText,
       {MB_ICONQUESTION}},
      {"title of 45 characters", nullptr, "l`TITLE OF FORTY-FIVE CHARACTERS, CUT AT 39 !!!`Body\r\n`x`y``",
       "TITLE OF FORTY-FIVE CHARACTERS, CUT AT ", "Body\r\n", {}},
      {"no separator after the title", nullptr, "l`NO BODY HERE", "NO BODY HERE", kHelpNoText, {}},
      {"empty title keeps the template caption", nullptr, "l``Body only", "Help", "Body only", {}},
  };
  for (const ShownCase& c : kCases) {
    SCOPED_TRACE(c.what);
    // Cleared per case so each compares only its own beeps.
    plat::ClearBeeps();
    plat::Playback play;
    play.Then([&c] {
      const auto help = plat::screen::FindWindow(c.caption);
      ASSERT_TRUE(help.has_value()) << plat::screen::Describe();
      const auto text = ControlById(*help, kHelpTextId);
      ASSERT_TRUE(text.has_value());
      EXPECT_EQ(text->text, c.body);
    });
    play.Script("key ESC");
    ASSERT_TRUE(Run([this, &c] {
      // A named topic goes through LoadHelpText from g_helpTopic; a literal text goes straight to
      // ParseHelpText.
      if (c.topic != nullptr) {
        std::strcpy(g_helpTopic, c.topic);
        nvx::LoadHelpText();
      } else {
        nvx::ParseHelpText(c.text);
      }
      // Built and run directly, without DOHELP; Esc ends it with IDCANCEL.
      HELP dialog("L", &caller());
      EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }));
    EXPECT_TRUE(play.Finished());
    EXPECT_EQ(plat::Beeps(), c.beeps);
    // The body is freed between cases, since no DOHELP close runs here to free it.
    g_helpBody = DELSTR(g_helpBody);
  }
}

TEST_F(HelpTest, TopicMissingInTheOpenDialogKeepsItsCaption)
{
  plat::Playback play;
  play.Then([] {
    const auto help = plat::screen::FindWindow("SELECT MODES");
    ASSERT_TRUE(help.has_value());
    // The MFC object of the live dialog, reached from its handle, so LOADHELP can be called on it.
    auto* dialog = dynamic_cast<HELP*>(CWnd::FromHandlePermanent(help->hwnd));
    ASSERT_NE(dialog, nullptr);
    // Loads a topic that has no resource into the open dialog: the body turns into kHelpNoText
    // with a question beep, but the caption stays SELECT MODES instead of the template's Help.
    std::strcpy(g_helpTopic, "gone");
    nvx::LoadHelpText();
    dialog->LOADHELP();
  });
  play.Then([] {
    const auto help = plat::screen::FindWindow("SELECT MODES");
    ASSERT_TRUE(help.has_value());
    EXPECT_EQ(ControlById(*help, kHelpTextId)->text, kHelpNoText);
    EXPECT_EQ(plat::Beeps(), std::vector<UINT>{MB_ICONQUESTION});
  });
  play.Script("key ESC");
  ASSERT_TRUE(RunHelp(169));
  EXPECT_TRUE(play.Finished());
  EXPECT_EQ(g_helpOpen, 0);
}

// ---- Failures ------------------------------------------------------------------------------------------

TEST_F(HelpTest, NoMemoryForTheBodyShows1002AndLeavesTheHelpClosed)
{
  // Collects the message boxes shown while it lives; here only the 1002 box is expected.
  testsupport::BoxWatcher boxes;
  // Armed before DOHELP: the help shows box 1002 and lets a CMemoryException out, which the catch
  // frees with Delete as MFC exceptions require.
  plat::FailNthAllocation(1);
  bool raised = false;
  ASSERT_TRUE(Run([&] {
    try {
      DOHELP(168, caller().m_hWnd, 1);
    } catch (CMemoryException* e) {
      e->Delete();
      raised = true;
    }
  }));
  EXPECT_TRUE(raised);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, Label(1002));
  EXPECT_EQ(g_helpOpen, 0);
  EXPECT_EQ(g_helpBody, nullptr);
  EXPECT_EQ(OpenDialogs(), 0);

  // The help opens again afterwards.
  plat::Playback play;
  // A second run shows the failure left nothing half open.
  play.Then([] { EXPECT_TRUE(plat::screen::FindWindow("VIDEO SELECT UTILITY").has_value()); });
  play.Script("key ESC");
  ASSERT_TRUE(RunHelp(168));
  EXPECT_TRUE(play.Finished());
}

TEST_F(HelpTest, NoMemoryWhileSwitchingTopicsEndsTheHelpWithTheException)
{
  plat::Playback play;
  // Armed inside the first step, so the failing allocation is the one made when the #169 click
  // switches topics, not the opening one.
  play.Then([] { plat::FailNthAllocation(1); });
  play.Script("click \"VIDEO SELECT UTILITY\" #169");
  testsupport::BoxWatcher boxes;
  bool raised = false;
  ASSERT_TRUE(Run([&] {
    try {
      DOHELP(168, caller().m_hWnd, 1);
    } catch (CMemoryException* e) {
      e->Delete();
      raised = true;
    }
  }));
  EXPECT_TRUE(play.Finished());
  EXPECT_TRUE(raised);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, Label(1002));
  EXPECT_EQ(g_helpOpen, 0);
  EXPECT_EQ(g_helpBody, nullptr);
  EXPECT_EQ(OpenDialogs(), 0);
  // The owner is enabled again although the dialog ended by an exception.
  EXPECT_TRUE(IsWindowEnabled(caller().m_hWnd));
}

TEST_F(HelpTest, DialogObjectThatCannotBeMadeShowsNothing)
{
  plat::Playback play;
  play.Script("key ESC");
  // The dialog object itself cannot be made, so DOHELP returns without a dialog and the Esc step
  // stays unused.
  afx::FailObjectAllocation(1);
  ASSERT_TRUE(RunHelp(168));
  EXPECT_EQ(play.Remaining(), 1u);
  EXPECT_EQ(g_helpOpen, 0);
  EXPECT_EQ(g_helpBody, nullptr);
  EXPECT_EQ(OpenDialogs(), 0);
}

// ---- The About box -------------------------------------------------------------------------------------

TEST_F(HelpTest, AboutBoxShowsItsLinesWithoutOwner)
{
  plat::Playback play;
  play.Then([this] {
    const auto about = plat::screen::FindWindow(kAboutCaption);
    ASSERT_TRUE(about.has_value()) << plat::screen::Describe();
    std::vector<std::string> lines;
    for (const ControlInfo& c : about->controls) {
      if (c.className == "STATIC" && (c.style & 0x0Fu) != 3u && !c.text.empty()) lines.push_back(c.text);   // not SS_ICON
    }
    // Four text lines; the third is only required to be non-empty.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Norvo SETUP and the Nvxmode video utility:");
    EXPECT_EQ(lines[1], "install and switch between video drivers.");
    EXPECT_FALSE(lines[2].empty());
    EXPECT_EQ(lines[3], "Version 1.2");
    const auto ok = ControlById(*about, IDOK);
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(ok->style & 0x0Fu, 1u);   // BS_DEFPUSHBUTTON
    // No owner: the caller's window stays usable, and the help state is not touched.
    EXPECT_TRUE(IsWindowEnabled(caller().m_hWnd));
    EXPECT_EQ(g_helpOpen, 0);
    // 200 x 75 dialog units: wider than high, in that ratio within the rounding of the base units.
    const int width = about->rect.right - about->rect.left;
    const int height = about->rect.bottom - about->rect.top;
    // 200 / 75 is about 2.67, so width above twice the height leaves room for the rounding.
    EXPECT_GT(width, 2 * height);
    plat::screen::SavePng(std::string(NVX_HELP_SNAPSHOT_DIR) + "/about_box.png", about->hwnd);
  });
  play.Script("key ENTER");
  ASSERT_TRUE(RunHelp(180));
  EXPECT_TRUE(play.Finished());
  EXPECT_EQ(OpenDialogs(), 0);
}

TEST_F(HelpTest, AboutBoxClosesWithOkOrEsc)
{
  constexpr const char* kWays[] = {"key ESC", "click \"About Setup and the NvxMode Video utility\" OK"};
  for (const char* way : kWays) {
    SCOPED_TRACE(way);
    plat::Playback play;
    play.Then([] { EXPECT_EQ(OpenDialogs(), 1); });
    play.Script(way);
    // Set 0 callers get the same About box from 180.
    ASSERT_TRUE(RunHelp(180, 0));
    EXPECT_TRUE(play.Finished());
    EXPECT_EQ(OpenDialogs(), 0);
  }
}

// ---- Layout --------------------------------------------------------------------------------------------

TEST_F(HelpTest, TopicButtonsStandInAColumnBesideTheText)
{
  plat::Playback play;
  play.Then([] {
    const auto help = plat::screen::FindWindow("VIDEO SELECT UTILITY");
    ASSERT_TRUE(help.has_value());
    const auto text = ControlById(*help, kHelpTextId);
    const auto first = ControlById(*help, 168);
    const auto second = ControlById(*help, 169);
    const auto ok = ControlById(*help, IDOK);
    ASSERT_TRUE(text && first && second && ok);
    // Spacing is measured between the first two buttons and must exceed a button's height, so the
    // buttons do not overlap.
    const int step = second->rect.top - first->rect.top;
    EXPECT_GT(step, first->rect.bottom - first->rect.top);
    // Seeding one step above the first button makes that button's own gap equal to step exactly.
    int previousTop = first->rect.top - step;
    // Ids 168 to 175: every slot button, shown or hidden, stands in the column with the same size.
    for (int id = 168; id <= 175; ++id) {
      SCOPED_TRACE(id);
      const auto b = ControlById(*help, id);
      ASSERT_TRUE(b.has_value());
      EXPECT_EQ(b->rect.left, first->rect.left);
      EXPECT_EQ(b->rect.right - b->rect.left, first->rect.right - first->rect.left);
      EXPECT_EQ(b->rect.bottom - b->rect.top, first->rect.bottom - first->rect.top);
      // Evenly spaced: each position in dialog units is rounded to pixels on its own, so two gaps differ
      // by a pixel at most.
      EXPECT_NEAR(b->rect.top - previousTop, step, 1);
      previousTop = b->rect.top;
      // Each button lies to the right of the text box.
      EXPECT_GT(b->rect.left, text->rect.right);
    }
    // OK at the lower right, below the column; the icon at the lower left, below the text.
    EXPECT_GT(ok->rect.top, ControlById(*help, 175)->rect.bottom);
    EXPECT_GE(ok->rect.left, text->rect.right);
    bool icon = false;
    for (const ControlInfo& c : help->controls) {
      if (c.className == "STATIC" && (c.style & 0x0Fu) == 3u) {   // SS_ICON
        icon = true;
        EXPECT_GT(c.rect.top, text->rect.bottom);
        EXPECT_LT(c.rect.right, text->rect.right);
      }
    }
    EXPECT_TRUE(icon);
  });
  play.Script("key ESC");
  ASSERT_TRUE(RunHelp(168));
  EXPECT_TRUE(play.Finished());
}

}  // namespace
