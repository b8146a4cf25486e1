/*
 * Builds the help tests' harness. HelpCaller is a visible top-level window whose commands 168 to
 * 180 go to DOHELP with its own topic set, so it can own the help dialog. HelpTest resets the help
 * globals and beeps around each test, creates one caller in SetUp and deletes it in TearDown after
 * disarming the allocation failures. Run turns a dialog still waiting for input, or any step's
 * std::exception, into a recorded failure. ReadTopic splits a TEXT resource of NVXMODED the way
 * the tests expect the help to.
 */
#include "help/help_fixture.h"

#include <exception>

#include <plat/input.h>
#include <plat/memory.h>
#include <plat/module.h>
#include <plat/playback.h>

#include "help/help.h"
#include "nvxmoded.h"

namespace helptest {

BEGIN_MESSAGE_MAP(HelpCaller, CWnd)
  ON_COMMAND_RANGE(168, 180, OnHelpCommand)
END_MESSAGE_MAP()

HelpCaller::HelpCaller(int16_t topicSet) : m_topicSet(topicSet)
{
  CreateEx(0, AfxRegisterWndClass(0), "Help Caller", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
           nullptr);
}

HelpCaller::~HelpCaller()
{
  if (m_hWnd != nullptr) DestroyWindow();
}

void HelpCaller::OnHelpCommand(UINT id) { DOHELP(static_cast<int16_t>(id), m_hWnd, m_topicSet); }

std::optional<TopicText> ReadTopic(std::string_view resourceName)
{
  const std::string name(resourceName);
  const auto bytes = plat::ResourceBytes(GetModuleHandle("NVXMODED"), name.c_str(), "TEXT");
  // A missing resource gives nullopt; a text shorter than two characters gives a topic with an
  // empty title and body.
  if (bytes.empty()) return std::nullopt;
  TopicText topic;
  topic.size = bytes.size();
  for (uint8_t b : bytes) {
    if (b == 0) break;
    topic.raw.push_back(static_cast<char>(b));
  }
  if (topic.raw.size() < 2) return topic;
  const char separator = topic.raw[1];
  const std::size_t titleEnd = topic.raw.find(separator, 2);
  // Example: raw "l`T`B`r" gives separator '`', titleEnd 3, title "T", bodyEnd 5, body "B" and
  // rest "r"; with no second separator, substr clamps and the title runs to the end.
  topic.title = topic.raw.substr(2, titleEnd - 2);
  if (titleEnd == std::string::npos) return topic;
  const std::size_t bodyEnd = topic.raw.find(separator, titleEnd + 1);
  topic.body = topic.raw.substr(titleEnd + 1, bodyEnd - titleEnd - 1);
  if (bodyEnd != std::string::npos) topic.rest = topic.raw.substr(bodyEnd + 1);
  return topic;
}

std::string Label(int16_t number)
{
  char buffer[256] = {};
  DOLOADSTRING(number, buffer, 255);
  return buffer;
}

void ResetHelpState()
{
  g_helpOpen = 0;
  g_helpSet = 1;
  g_helpTopic[0] = '\0';
  g_helpTitle[0] = '\0';
  g_helpBody = DELSTR(g_helpBody);
  nvx::g_helpOutOfMemory = false;
}

void HelpTest::SetUp()
{
  SelectTest::SetUp();
  ResetHelpState();
  plat::ClearBeeps();
  m_caller = new HelpCaller;
}

void HelpTest::TearDown()
{
  // Disarm both failure injections first, so the caller's deletion and the next test allocate
  // normally.
  plat::FailNthAllocation(0);
  afx::FailObjectAllocation(0);
  delete m_caller;
  m_caller = nullptr;
  ResetHelpState();
  SelectTest::TearDown();
}

bool HelpTest::RunHelp(int16_t command, int16_t topicSet)
{
  return Run([&] { DOHELP(command, m_caller->m_hWnd, topicSet); });
}

bool HelpTest::Run(const std::function<void()>& action)
{
  try {
    action();
  } catch (const plat::InputExhausted&) {
    ADD_FAILURE() << "the help still waits for input after the last step";
    return false;
  } catch (const std::exception& e) {
    ADD_FAILURE() << "a step failed: " << e.what();
    return false;
  }
  return true;
}

}  // namespace helptest
