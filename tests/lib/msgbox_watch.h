// Reads message boxes back from the screen: while a box waits for input, its caption, its texts and its
// owner are recorded and the box is answered with Enter.
#pragma once

#include <string>
#include <vector>

#include <plat/input.h>
#include <windows.h>

namespace libtest {

struct ShownBox {
  std::string caption;
  std::vector<std::string> texts;   // the texts of its controls: the message and the button labels
  HWND owner = nullptr;
};

class MessageBoxWatch {
public:
  MessageBoxWatch();
  ~MessageBoxWatch();
  MessageBoxWatch(const MessageBoxWatch&) = delete;
  MessageBoxWatch& operator=(const MessageBoxWatch&) = delete;

  const std::vector<ShownBox>& boxes() const { return m_boxes; }

private:
  plat::SourceResult answer();

  int m_source = 0;
  std::vector<ShownBox> m_boxes;
};

}  // namespace libtest
