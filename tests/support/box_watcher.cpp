/*
 * Reads message boxes off the screen into ShownBox records and runs the two modes of BoxWatcher as
 * a platform input source. Each constructor registers a lambda holding this, so the watcher must
 * outlive its registration, which the destructor removes. answer records the active box and posts
 * one key press and release for it once the system queue is empty; look only records a box whose
 * handle differs from the last one and always returns Done. Both stop recording at kMostBoxes.
 */
#include "box_watcher.h"

#include <sstream>

#include <plat/screen.h>

namespace testsupport {

namespace {

// A box that does not close would be answered forever.
constexpr size_t kMostBoxes = 50;

// The icon control of a window on screen, kNoIcon when it has none.
std::string IconOf(HWND box)
{
  for (const auto& window : plat::screen::TopLevelWindows()) {
    if (window.hwnd != box) continue;
    for (const auto& control : window.controls)
      if (control.className == "STATIC" && (control.style & 0x0Fu) == SS_ICON) return control.text;
  }
  return kNoIcon;
}

ShownBox Shown(const plat::screen::MessageBoxInfo& box)
{
  // The owner comes from GW_OWNER and is null for a box without one.
  return ShownBox{box.caption, box.text, box.buttons, IconOf(box.hwnd), GetWindow(box.hwnd, GW_OWNER)};
}

}  // namespace

void PrintTo(const ShownBox& box, std::ostream* out)
{
  *out << "[" << box.caption << "] " << box.text << " icon(" << box.icon << ") buttons(";
  for (const std::string& b : box.buttons) *out << b << ";";
  *out << ")";
}

std::string Describe(const std::vector<ShownBox>& boxes)
{
  std::ostringstream out;
  for (const ShownBox& box : boxes) {
    PrintTo(box, &out);
    out << "\n";
  }
  return out.str();
}

std::optional<ShownBox> CurrentBox()
{
  const auto box = plat::screen::CurrentMessageBox();
  if (!box) return std::nullopt;
  return Shown(*box);
}

BoxWatcher::BoxWatcher(int answerKey) : m_key(answerKey)
{
  m_source = plat::AddInputSource([this](uint32_t) { return answer(); });
}

BoxWatcher::BoxWatcher(LookOnly)
{
  m_source = plat::AddInputSource([this](uint32_t) { return look(); });
}

BoxWatcher::~BoxWatcher() { plat::RemoveInputSource(m_source); }

plat::SourceResult BoxWatcher::answer()
{
  // The key for the last box is still on its way.
  if (!plat::SystemQueueEmpty()) return plat::SourceResult::Queued;
  const auto box = plat::screen::CurrentMessageBox();
  // A box that is not yet active gets no key, since a key sent before it is active would go to
  // another window.
  if (!box || box->hwnd != GetActiveWindow()) return plat::SourceResult::Done;
  // After 50 boxes no more keys are sent, so a box that reopens after every answer cannot keep the
  // run going forever.
  if (m_boxes.size() >= kMostBoxes) return plat::SourceResult::Done;
  m_boxes.push_back(Shown(*box));
  plat::PostKeyEvent(m_key, true);
  plat::PostKeyEvent(m_key, false);
  return plat::SourceResult::Queued;
}

plat::SourceResult BoxWatcher::look()
{
  const auto box = plat::screen::CurrentMessageBox();
  if (!box) {
    // Clearing the handle when no box is up lets a later box that reuses the same handle be
    // recorded again.
    m_last = nullptr;
    return plat::SourceResult::Done;
  }
  if (box->hwnd != m_last && m_boxes.size() < kMostBoxes) {
    m_last = box->hwnd;
    m_boxes.push_back(Shown(*box));
  }
  return plat::SourceResult::Done;
}

}  // namespace testsupport
