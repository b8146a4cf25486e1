// Where the help text stands when the help opens on a topic: at its first line, the heading in view,
// nothing selected, however long the topic is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include <plat/playback.h>
#include <plat/screen.h>

#include "help/help.h"
#include "help_fixture.h"
#include "nvxmoded.h"

namespace {

using helptest::HelpTest;

struct TextBoxState {
  int firstLine = -1;
  int lines = 0;
  int selStart = -1;
  int selEnd = -1;
  std::string topRows;    // the text of the first three visible lines
};

TextBoxState ReadTextBox(const char* caption)
{
  TextBoxState state;
  const auto help = plat::screen::FindWindow(caption);
  if (!help) {
    ADD_FAILURE() << "no window \"" << caption << "\"\n" << plat::screen::Describe();
    return state;
  }
  const HWND box = GetDlgItem(help->hwnd, kHelpTextId);
  state.firstLine = static_cast<int>(SendMessage(box, EM_GETFIRSTVISIBLELINE, 0, 0));
  state.lines = static_cast<int>(SendMessage(box, EM_GETLINECOUNT, 0, 0));
  const auto sel = static_cast<DWORD>(SendMessage(box, EM_GETSEL, 0, 0));
  state.selStart = LOWORD(sel);
  state.selEnd = HIWORD(sel);
  for (int line = state.firstLine; line < state.firstLine + 3; ++line) {
    char row[256] = {};
    const WORD size = sizeof row - 1;
    std::memcpy(row, &size, sizeof size);
    const auto n = SendMessage(box, EM_GETLINE, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(row));
    state.topRows.append(row, static_cast<size_t>(std::max<LRESULT>(0, n))).append("\n");
  }
  return state;
}

void ExpectAtTheTopWithNothingSelected(const char* caption, const char* heading)
{
  const TextBoxState state = ReadTextBox(caption);
  EXPECT_EQ(state.firstLine, 0) << caption;
  EXPECT_EQ(state.selStart, state.selEnd) << caption << ": selection " << state.selStart << ".." << state.selEnd;
  EXPECT_NE(state.topRows.find(heading), std::string::npos) << caption << ": top rows \"" << state.topRows << "\"";
  // The topic is longer than the box, so the view could have stood elsewhere.
  const auto help = plat::screen::FindWindow(caption);
  ASSERT_TRUE(help.has_value());
  SendDlgItemMessage(help->hwnd, kHelpTextId, WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_GT(ReadTextBox(caption).firstLine, 0) << caption;
}

TEST_F(HelpTest, TopicOpensAtItsFirstLineWithNothingSelected)
{
  struct Case {
    int16_t command;
    const char* caption;
    const char* heading;   // on one of the topic's first lines
  };
  static constexpr Case kCases[] = {
      {168, "VIDEO SELECT UTILITY", "VIDEO SELECT UTILITY:"},
      {169, "SELECT MODES", "SELECT MODES:"},
      {172, "UNREADABLE SCREEN", "UNREADABLE SCREEN:"},
      {173, "INSTALLING THIS PROGRAM", "INSTALLING THIS PROGRAM:"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.caption);
    plat::Playback play;
    play.Then([&c] { ExpectAtTheTopWithNothingSelected(c.caption, c.heading); });
    play.Script("key ESC");
    ASSERT_TRUE(RunHelp(c.command));
    EXPECT_TRUE(play.Finished());
  }
}

}  // namespace
