// Test support: the message boxes a person sees, read back from the screen and recorded once each as it
// comes up. The watcher is an input source, asked whenever the programs wait for input. It either answers
// each box with a key, as a person at the keyboard would, or only looks and leaves the input to the
// playback or to the test's own person:
//
//   testsupport::BoxWatcher boxes('N');                          // answers every box with N
//   testsupport::BoxWatcher seen(testsupport::kLookOnly);        // answers nothing
//   EXPECT_EQ(boxes.boxes()[0].text, "The video mode will not be changed.");
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <plat/input.h>
#include <windows.h>

namespace testsupport {

// Icons of a message box, as its static icon control names them (the system's icon resources).
inline constexpr char kNoIcon[] = "";
inline constexpr char kStopIcon[] = "#32513";
inline constexpr char kQuestionIcon[] = "#32514";
inline constexpr char kExclamationIcon[] = "#32515";
inline constexpr char kInformationIcon[] = "#32516";

// A message box as a person saw it.
struct ShownBox {
  std::string caption;
  std::string text;
  std::vector<std::string> buttons;   // their labels, '&' removed, in order
  std::string icon = kNoIcon;
  HWND owner = nullptr;               // the window the box belongs to, null when none
  // The same box on the screen: the owner is not compared, it cannot be seen.
  bool operator==(const ShownBox& other) const
  {
    return caption == other.caption && text == other.text && buttons == other.buttons && icon == other.icon;
  }
};
void PrintTo(const ShownBox& box, std::ostream* out);
// One line "[caption] text icon(..) buttons(..)" a box, for failure messages.
std::string Describe(const std::vector<ShownBox>& boxes);

struct LookOnly {};
inline constexpr LookOnly kLookOnly;

class BoxWatcher {
public:
  // Answers each box with `answerKey` once it is the active window and waits for input (a key played
  // earlier, while another program runs, would be lost).
  explicit BoxWatcher(int answerKey = VK_RETURN);
  // Records each box once and answers none.
  explicit BoxWatcher(LookOnly);
  ~BoxWatcher();
  BoxWatcher(const BoxWatcher&) = delete;
  BoxWatcher& operator=(const BoxWatcher&) = delete;

  const std::vector<ShownBox>& boxes() const { return m_boxes; }
  // The key for the boxes still to come.
  void setKey(int answerKey) { m_key = answerKey; }

private:
  plat::SourceResult answer();
  plat::SourceResult look();

  int m_source = 0;
  int m_key = VK_RETURN;
  HWND m_last = nullptr;   // the box seen last while looking only
  std::vector<ShownBox> m_boxes;
};

// The message box on the screen as a person sees it, if one is up.
std::optional<ShownBox> CurrentBox();

}  // namespace testsupport
