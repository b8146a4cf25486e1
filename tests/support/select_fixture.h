// Test support of the tests that run the library in process (selection run, front door, help, program): a
// session on a temporary drive with the library's resources at hand, an owner window that records what the
// run tells it, and a message loop that runs the way the utility program's loop does. Message boxes are read
// back and answered by testsupport::BoxWatcher (box_watcher.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <afxwin.h>
#include <plat/input.h>

#include "session_fixture.h"

namespace selecttest {

// One notification the owner window received.
struct Notice {
  UINT message = 0;
  WPARAM command = 0;
  int32_t value = 0;
  bool posted = false;   // false: sent (SendMessage)
  bool operator==(const Notice&) const = default;
};
std::string Describe(const std::vector<Notice>& notices);

// The owner window of a run, as the program's hidden window "Set Video Mode" is: it records every
// WM_COMMAND it receives, with how it came.
class RecordingOwner {
public:
  RecordingOwner();
  ~RecordingOwner();
  RecordingOwner(const RecordingOwner&) = delete;
  RecordingOwner& operator=(const RecordingOwner&) = delete;

  CWnd* window() { return &m_window; }
  HWND hwnd() const { return m_window.m_hWnd; }
  const std::vector<Notice>& notices() const { return m_notices; }
  // True once a posted value (the final result) has arrived.
  bool resultArrived() const;

private:
  CWnd m_window;
  int m_spy = 0;
  std::vector<Notice> m_notices;
};

class SelectTest : public testsupport::SessionTest {
protected:
  void SetUp() override;
  void TearDown() override;

  // The library's module, which holds the templates, menus and icons of the run.
  static HINSTANCE library();
};

// Runs the message loop of the current task until `done` answers true or no message and no input can come
// any more. Each message is first offered to `pretranslate` (the run's PRETRANSLATEMSG), as the program's
// loop does through PRETRANSLATE.
void RunLoop(const std::function<bool()>& done, const std::function<bool(MSG*)>& pretranslate = {});

}  // namespace selecttest
