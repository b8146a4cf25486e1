// Test support: the message boxes a person sees while programs run, each recorded once as it comes up
// (caption and text). The watcher is an input source that only looks and leaves the input to the
// playback, so it sees every box the programs wait in.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include <windows.h>

namespace testsupport {

struct SeenBox {
  std::string caption;
  std::string text;
  bool operator==(const SeenBox&) const = default;
};
void PrintTo(const SeenBox& box, std::ostream* out);
// One line "[caption] text" a box, for failure messages.
std::string Describe(const std::vector<SeenBox>& boxes);

class BoxWatcher {
public:
  BoxWatcher();
  ~BoxWatcher();
  BoxWatcher(const BoxWatcher&) = delete;
  BoxWatcher& operator=(const BoxWatcher&) = delete;

  const std::vector<SeenBox>& boxes() const { return m_boxes; }

private:
  void look();

  int m_source = 0;
  HWND m_last = nullptr;
  std::vector<SeenBox> m_boxes;
};

}  // namespace testsupport
