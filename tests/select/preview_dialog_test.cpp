// The dialog PREVIEW as a person sees it: its caption and controls, the text of the choice shown with tabs
// turned to blanks and nothing selected, the three ways out (Confirm 5, PREVIEW and Enter 1, Reject and Esc
// 2) and its Help button.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <plat/playback.h>
#include <plat/screen.h>

#include "help/help.h"
#include "select/preview.h"
#include "support/select_fixture.h"

namespace {

using plat::screen::ControlInfo;
using plat::screen::WindowInfo;

// FindWindow looks dialogs up by this caption, and the click scripts below spell the same caption
// out, so changing the dialog's caption means changing both places.
constexpr const char* kCaption = "Preview or Confirm your choice";

// Returns a copy of the first control with the given id, or nullopt if none has it; several
// statics share id -1, so only the first of them can be found this way.
std::optional<ControlInfo> ControlById(const WindowInfo& window, int id)
{
  for (const ControlInfo& c : window.controls)
    if (c.id == id) return c;
  return std::nullopt;
}

class PreviewDialogTest : public selecttest::SelectTest {
protected:
  // Shows the dialog for `text` while the playback steps are handed out; the dialog's answer, or -100
  // when a step failed or the dialog still waited at the end.
  static int Show(const char* text, plat::Playback& play)
  {
    // DoModal runs the dialog's message loop, and the playback steps run inside it; a step that
    // throws leaves DoModal by exception, so no answer is returned from that run.
    try {
      APREVIEWDIALOG dialog(text);
      const int answer = dialog.DoModal();
      // Checked after the dialog has ended, this catches a dialog that closed before every
      // scripted step was used.
      EXPECT_TRUE(play.Finished()) << play.LastStep();
      return answer;
    } catch (const plat::InputExhausted&) {
      ADD_FAILURE() << "the dialog still waits for input after the last step";
    } catch (const std::exception& e) {
      ADD_FAILURE() << "a step failed: " << e.what();
    }
    // None of the answers the tests expect (1, 2, 5 and IDCANCEL) is -100, so a failed run can
    // never match an expected answer.
    return -100;
  }
};

TEST_F(PreviewDialogTest, ConstructionTurnsTabsIntoBlanksAndKeeps255Characters)
{
  struct Case {
    std::string text;
    std::string kept;
  };
  // Each tab becomes exactly one blank, so the double tab gives two blanks. In the last case the
  // tab is the 255th character: 254 b's plus the tab and c make 256, and the blank is kept while c
  // is cut off.
  const Case kCases[] = {
      {"800x600\t256 colors\t\tsmall fonts", "800x600 256 colors  small fonts"},
      {"\t", " "},
      {"", ""},
      {std::string(300, 'a'), std::string(255, 'a')},
      {std::string(254, 'b') + "\tc", std::string(254, 'b') + " "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    APREVIEWDIALOG dialog(c.text.c_str());
    EXPECT_EQ(std::string(dialog.text()), c.kept);
  }
  // A null text is allowed and gives an empty string.
  APREVIEWDIALOG none(nullptr);
  EXPECT_EQ(std::string(none.text()), "");
}

TEST_F(PreviewDialogTest, ShowsTheTextUnselectedInASystemModalDialog)
{
  plat::Playback play;
  // This step runs while the dialog is up and waiting; the Escape scripted after it is what ends
  // the dialog.
  play.Then([] {
    const auto dialog = plat::screen::FindWindow(kCaption);
    ASSERT_TRUE(dialog.has_value()) << plat::screen::Describe();
    EXPECT_TRUE(dialog->visible);
    EXPECT_TRUE(dialog->dialog);
    const auto style = static_cast<DWORD>(GetWindowLong(dialog->hwnd, GWL_STYLE));
    EXPECT_EQ(style & (WS_POPUP | WS_CAPTION | DS_SYSMODAL | DS_MODALFRAME),
              WS_POPUP | WS_CAPTION | DS_SYSMODAL | DS_MODALFRAME);
    EXPECT_EQ(GetWindow(dialog->hwnd, GW_OWNER), nullptr);
    EXPECT_EQ(GetSysModalWindow(), dialog->hwnd);
    const auto box = ControlById(*dialog, kPreviewTextId);
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->className, "EDIT");
    // Tabs become blanks, while the CR LF pair is kept, so the multiline box shows two lines.
    EXPECT_EQ(box->text, "Mode: 1024x768 256 colors\r\nRefresh: 72 Hz");
    EXPECT_EQ(box->style & (ES_MULTILINE | ES_READONLY | WS_BORDER), ES_MULTILINE | ES_READONLY | WS_BORDER);
    EXPECT_TRUE(box->focused);
    // No selection: start and end are the same.
    const auto selection = static_cast<DWORD>(SendMessage(box->hwnd, EM_GETSEL, 0, 0));
    EXPECT_EQ(LOWORD(selection), HIWORD(selection));
  });
  play.Script("key ESC");
  // IDCANCEL is 2, the same answer the way-out cases expect for Escape and Reject.
  EXPECT_EQ(Show("Mode:\t1024x768\t256 colors\r\nRefresh:\t72 Hz", play), IDCANCEL);
}

TEST_F(PreviewDialogTest, EveryControlHasItsIdTextAndKind)
{
  struct Expected {
    int id;
    const char* className;
    const char* text;
    DWORD styleLow;   // the control's own style bits (low byte)
  };
  // Rows are compared by position, in the order plat::screen lists the controls, so a control
  // added to the dialog needs its row at the same place. A null text skips only the text check.
  // For PREVIEW, 0x01 is BS_DEFPUSHBUTTON, which is why Enter answers 1.
  constexpr Expected kControls[] = {
      {101, "EDIT", nullptr, 0x04},
      {-1, "STATIC", "Would you like to PREVIEW this video mode?", 0x00},
      {305, "STATIC", "", 0x04},
      {-1, "STATIC", "Select one of the following options:", 0x00},
      {5, "BUTTON", "&Confirm", 0x00},
      {-1, "STATIC", "Confirm the video mode you have chosen.", 0x00},
      {2, "BUTTON", "&Reject", 0x00},
      {-1, "STATIC", "Reject your choice, you wish to choose again.", 0x00},
      {1, "BUTTON", "&PREVIEW", 0x01},
      {-1, "STATIC",
       "Display a DOS box running in this mode with some text, so you can decide if this mode is readable enough "
       "for you.",
       0x00},
      {174, "BUTTON", "&Help", 0x00},
      {-1, "STATIC", nullptr, 0x03},   // the icon (SS_ICON)
  };
  plat::Playback play;
  play.Then([&kControls] {
    const auto dialog = plat::screen::FindWindow(kCaption);
    ASSERT_TRUE(dialog.has_value());
    ASSERT_EQ(dialog->controls.size(), std::size(kControls)) << plat::screen::Describe();
    for (std::size_t i = 0; i < std::size(kControls); ++i) {
      const Expected& e = kControls[i];
      const ControlInfo& c = dialog->controls[i];
      SCOPED_TRACE(testing::Message() << "control " << i << " id " << e.id);
      // The cast lets an id read back as 65535 compare equal to -1.
      EXPECT_EQ(static_cast<int16_t>(c.id), e.id);
      EXPECT_EQ(c.className, e.className);
      if (e.text != nullptr) {
        EXPECT_EQ(c.text, e.text);
      }
      EXPECT_EQ(c.style & 0x0Fu, e.styleLow);
      EXPECT_TRUE(c.visible);
    }
    // Laid out as the template says: the texts beside their buttons, Help at the bottom.
    const auto confirm = ControlById(*dialog, 5);
    const auto reject = ControlById(*dialog, 2);
    const auto preview = ControlById(*dialog, 1);
    const auto help = ControlById(*dialog, 174);
    ASSERT_TRUE(confirm && reject && preview && help);
    EXPECT_LT(confirm->rect.top, reject->rect.top);
    EXPECT_LT(reject->rect.top, preview->rect.top);
    EXPECT_LT(preview->rect.top, help->rect.top);
    EXPECT_GT(preview->rect.right - preview->rect.left, confirm->rect.right - confirm->rect.left);
  });
  play.Script("key ESC");
  EXPECT_EQ(Show("text", play), IDCANCEL);
}

TEST_F(PreviewDialogTest, EachWayOutEndsTheDialogWithItsValue)
{
  struct Case {
    const char* script;
    int answer;
  };
  // Clicks name the caption and then the button text without its ampersand, and "alt C" uses the
  // mnemonic of &Confirm.
  constexpr Case kCases[] = {
      {"click \"Preview or Confirm your choice\" Confirm", 5},
      {"alt C", 5},
      {"click \"Preview or Confirm your choice\" PREVIEW", 1},
      {"key ENTER", 1},
      {"click \"Preview or Confirm your choice\" Reject", 2},
      {"key ESC", 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.script);
    plat::Playback play;
    play.Script(c.script);
    EXPECT_EQ(Show("800x600 256 colors", play), c.answer);
    // Once the dialog has ended, its window must be gone or hidden; the second FindWindow looks it
    // up again so that visible is only read when it was found.
    EXPECT_FALSE(plat::screen::FindWindow(kCaption).has_value() && plat::screen::FindWindow(kCaption)->visible);
  }
}

TEST_F(PreviewDialogTest, HelpOpensThePreviewTopicOverTheDialog)
{
  plat::Playback play;
  play.Script("click \"Preview or Confirm your choice\" Help");
  play.Then([] {
    // g_helpOpen counts the help windows that are open, and g_helpTopic holds the topic that was
    // asked for.
    EXPECT_EQ(g_helpOpen, 1);
    EXPECT_STREQ(g_helpTopic, "preview");
    // The help dialog is owned by the preview dialog, which waits disabled beneath it.
    const auto dialog = plat::screen::FindWindow(kCaption);
    ASSERT_TRUE(dialog.has_value());
    EXPECT_FALSE(dialog->enabled);
    bool helpShown = false;
    // Any visible dialog other than the preview counts as the help, and each one must be owned by
    // the preview.
    for (const WindowInfo& w : plat::screen::TopLevelWindows()) {
      if (w.visible && w.dialog && w.hwnd != dialog->hwnd) {
        helpShown = true;
        EXPECT_EQ(GetWindow(w.hwnd, GW_OWNER), dialog->hwnd);
      }
    }
    EXPECT_TRUE(helpShown) << plat::screen::Describe();
  });
  // This first Escape goes to the help dialog, not to the preview.
  play.Script("key ESC");
  play.Then([] {
    EXPECT_EQ(g_helpOpen, 0);
    const auto dialog = plat::screen::FindWindow(kCaption);
    ASSERT_TRUE(dialog.has_value());
    EXPECT_TRUE(dialog->enabled);
    // The dialog takes all input again once the help is closed.
    EXPECT_EQ(GetSysModalWindow(), dialog->hwnd);
  });
  // The second Escape reaches the preview dialog itself and ends it.
  play.Script("key ESC");
  EXPECT_EQ(Show("800x600", play), IDCANCEL);
}

}  // namespace
