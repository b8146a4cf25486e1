#include "box_watcher.h"

#include <plat/input.h>
#include <plat/screen.h>

namespace testsupport {

void PrintTo(const SeenBox& box, std::ostream* out) { *out << "[" << box.caption << "] " << box.text; }

std::string Describe(const std::vector<SeenBox>& boxes)
{
  std::string out;
  for (const SeenBox& b : boxes) out += "[" + b.caption + "] " + b.text + "\n";
  return out;
}

BoxWatcher::BoxWatcher()
{
  // Asked whenever a program waits for input.
  m_source = plat::AddInputSource([this](uint32_t) {
    look();
    return plat::SourceResult::Done;
  });
}

BoxWatcher::~BoxWatcher() { plat::RemoveInputSource(m_source); }

void BoxWatcher::look()
{
  const auto box = plat::screen::CurrentMessageBox();
  if (!box) {
    m_last = nullptr;
    return;
  }
  if (box->hwnd == m_last) return;
  m_last = box->hwnd;
  m_boxes.push_back(SeenBox{box->caption, box->text});
}

}  // namespace testsupport
