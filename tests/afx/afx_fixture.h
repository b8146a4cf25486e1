// Test support of the foundation-class tests: a session on a temporary drive and a log of what the
// handlers of the test classes did.
#pragma once

#include <string>
#include <vector>

#include "afxwin.h"
#include "plat/module.h"
#include "session_fixture.h"

namespace afxtest {

// What the handlers of the test classes did, in order.
std::vector<std::string>& Log();

// Appends one line to the log: the words joined with blanks.
template <class... Words>
void Note(const Words&... words)
{
  std::string line;
  auto add = [&line](const auto& word) {
    if (!line.empty()) {
      line += ' ';
    }
    if constexpr (std::is_arithmetic_v<std::decay_t<decltype(word)>>) {
      line += std::to_string(word);
    } else {
      line += word;
    }
  };
  (add(words), ...);
  Log().push_back(line);
}

class AfxTest : public testsupport::SessionTest {
protected:
  void SetUp() override
  {
    SessionTest::SetUp();
    Log().clear();
    // Outside a running application the framework finds templates, menus and bitmaps here.
    AfxSetResourceHandle(instance());
  }
  void TearDown() override
  {
    CWnd::DeleteTempMap();
    CDC::DeleteTempMap();
    CGdiObject::DeleteTempMap();
    AfxSetResourceHandle(nullptr);
    SessionTest::TearDown();
  }
  // The test executable's module, which holds the resources of data/afx_test.rc.
  static HINSTANCE instance() { return plat::ThisModule(); }
};

}  // namespace afxtest
