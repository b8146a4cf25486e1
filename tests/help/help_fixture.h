// Test support of the help viewer's tests: a session on a temporary drive with the library's resources at
// hand, the help state reset around each test, a caller window whose commands 168 to 180 call DOHELP as the
// utility's windows do, and the topic texts read straight from the library's resources.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <afxwin.h>

#include "support/select_fixture.h"

namespace helptest {

// A window of the utility as far as help goes: WM_COMMAND 168 to 180 call DOHELP(id, its window, set).
class HelpCaller : public CWnd {
public:
  explicit HelpCaller(int16_t topicSet = 1);
  ~HelpCaller() override;

private:
  afx_msg void OnHelpCommand(UINT id);
  int16_t m_topicSet;

  DECLARE_MESSAGE_MAP()
};

// The parts of a topic text, split at its separator (the text's second character).
struct TopicText {
  std::string raw;      // the resource's bytes up to the first NUL
  std::size_t size = 0; // the resource's size in bytes
  std::string title;
  std::string body;
  std::string rest;     // everything after the body's separator
};
std::optional<TopicText> ReadTopic(std::string_view resourceName);

// Closes the help state: no dialog recorded as open, no topic, no body.
void ResetHelpState();

// The label of a string-table number as a button shows it.
std::string Label(int16_t number);

class HelpTest : public selecttest::SelectTest {
protected:
  void SetUp() override;
  void TearDown() override;

  // Runs an action that shows dialogs while the playback steps are handed out; false (with the failure
  // recorded) when a dialog was still waiting for input at the end, or a step failed.
  static bool Run(const std::function<void()>& action);
  // Run of DOHELP(command, the caller window, set).
  bool RunHelp(int16_t command, int16_t topicSet = 1);

  HelpCaller& caller() { return *m_caller; }

private:
  HelpCaller* m_caller = nullptr;
};

}  // namespace helptest
