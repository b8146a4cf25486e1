// Ending the session: every top-level window is asked, then told.
#include "plat/input.h"
#include "user_message.h"
#include "user_state.h"

namespace {
std::function<void(uint16_t)>& Handler()
{
  static std::function<void(uint16_t)> handler;
  return handler;
}
}  // namespace

namespace plat {
void SetExitWindowsHandler(std::function<void(uint16_t returnCode)> handler) { Handler() = std::move(handler); }
}  // namespace plat

using namespace user;

// ExitWindows (USER): WM_QUERYENDSESSION to every top-level window; when one answers FALSE, those that
// agreed get WM_ENDSESSION(FALSE) and FALSE comes back. Otherwise all get WM_ENDSESSION(TRUE) and the
// session's handler ends or restarts the session.
BOOL ExitWindows(DWORD returnCode, UINT reserved)
{
  (void)reserved;
  std::vector<WORD> tops;
  for (Window* t : S().desktop->children) tops.push_back(t->handle);
  std::vector<WORD> agreed;
  for (WORD h : tops) {
    Window* w = W(HWND_FROM_WORD(h));
    if (!w) continue;
    if (!SendMsg(w, WM_QUERYENDSESSION, 0, 0)) {
      for (WORD a : agreed)
        if (Window* aw = W(HWND_FROM_WORD(a))) SendMsg(aw, WM_ENDSESSION, FALSE, 0);
      return FALSE;
    }
    agreed.push_back(h);
  }
  for (WORD a : agreed)
    if (Window* aw = W(HWND_FROM_WORD(a))) SendMsg(aw, WM_ENDSESSION, TRUE, 0);
  if (Handler()) Handler()(static_cast<uint16_t>(LOWORD(returnCode)));
  return TRUE;
}
