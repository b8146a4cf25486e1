/*
 * Records message boxes from the screen and answers them. An input source registered in the
 * constructor is polled by the platform. Each poll records the active window's caption, owner and
 * control texts, then posts Enter down and up. The destructor removes the source.
 */
#include "msgbox_watch.h"

namespace libtest {

namespace {

std::string TextOf(HWND hwnd)
{
  char buffer[512] = {};
  GetWindowText(hwnd, buffer, sizeof buffer);
  return buffer;
}

}  // namespace

MessageBoxWatch::MessageBoxWatch()
{
  // The lambda captures this, so the source must be removed before the object is destroyed, as the
  // destructor does.
  m_source = plat::AddInputSource([this](uint32_t) { return answer(); });
}

MessageBoxWatch::~MessageBoxWatch() { plat::RemoveInputSource(m_source); }

plat::SourceResult MessageBoxWatch::answer()
{
  const HWND box = GetActiveWindow();
  if (!box) return plat::SourceResult::Done;
  // The Enter key of the last box is still on its way.
  if (!plat::SystemQueueEmpty()) return plat::SourceResult::Queued;
  if (m_boxes.size() >= 50) return plat::SourceResult::Done;   // boxes that do not close
  {
    ShownBox shown;
    shown.caption = TextOf(box);
    shown.owner = GetWindow(box, GW_OWNER);
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
      shown.texts.push_back(TextOf(child));
    m_boxes.push_back(shown);
  }
  plat::PostKeyEvent(VK_RETURN, true);
  plat::PostKeyEvent(VK_RETURN, false);
  return plat::SourceResult::Queued;
}

}  // namespace libtest
