// USER's per-session state, handle tables and the rectangle arithmetic the window manager uses.
#include <memory>

#include "kernel/session.h"
#include "kernel/task.h"
#include "plat/input.h"
#include "plat/session.h"
#include "user_paint.h"
#include "user_rect.h"
#include "user_state.h"
#include "user_window.h"

namespace user {

namespace {
plat::Session* g_owner = nullptr;
// A session that ends and a new one made at the same address are told apart by their drive too.
std::string g_ownerDrive;
std::unique_ptr<State> g_state;

std::string DriveOf(plat::Session* session)
{
  if (!session) return {};
  const auto& drives = plat::CurrentSettings().drives;
  return drives.empty() ? std::string() : drives.front().hostDir.native();
}

bool Current()
{
  plat::Session* now = plat::CurrentSession();
  if (!g_state || g_owner != now) return false;
  if (!now) return true;
  const auto& drives = plat::CurrentSettings().drives;
  return drives.empty() ? g_ownerDrive.empty() : drives.front().hostDir.native() == g_ownerDrive;
}

void Create()
{
  g_state = std::make_unique<State>();
  g_owner = plat::CurrentSession();
  g_ownerDrive = DriveOf(g_owner);
  RegisterSystemClasses();
  // The desktop: the parent of every top-level window, covering the screen.
  auto desktop = std::make_unique<Window>();
  desktop->handle = g_state->nextHandle++;
  desktop->cls = FindClass("#32769", nullptr);
  desktop->proc = desktop->cls ? desktop->cls->proc : nullptr;
  desktop->style = WS_VISIBLE | WS_CLIPCHILDREN;
  int w = 640, h = 480;
  if (plat::CurrentSession()) {
    w = plat::CurrentSettings().screen.width;
    h = plat::CurrentSettings().screen.height;
  }
  desktop->rect = MakeRect(0, 0, w, h);
  desktop->created = true;
  desktop->task = nullptr;   // the desktop belongs to no task: every task may send to it directly
  g_state->desktop = desktop.get();
  g_state->windows.emplace(desktop->handle, std::move(desktop));
}

// The desktop's background goes on the screen when the session's windowing starts.
void PaintFirstDesktop()
{
  if (plat::CurrentSession()) PaintDesktop(g_state->desktop->rect);
}
}  // namespace

State& S()
{
  if (!Current()) {
    g_state.reset();
    Create();
    PaintFirstDesktop();
  }
  return *g_state;
}

bool HaveState() { return Current(); }

Window* W(HWND hwnd)
{
  const auto value = reinterpret_cast<uintptr_t>(hwnd);
  if (value == 0 || value > 0xFFFF) return nullptr;
  auto& s = S();
  auto it = s.windows.find(static_cast<WORD>(value));
  if (it == s.windows.end()) return nullptr;
  return it->second.get();
}

Task* FindTask(unsigned kernelId)
{
  for (auto& t : S().tasks)
    if (t->kernelId == kernelId) return t.get();
  return nullptr;
}

Task* CurrentTask()
{
  const unsigned id = plat::tasks::CurrentTaskId();
  if (Task* t = FindTask(id)) return t;
  auto task = std::make_unique<Task>();
  task->kernelId = id;
  S().tasks.push_back(std::move(task));
  return S().tasks.back().get();
}

uint32_t Now() { return plat::CurrentSession() ? plat::SessionMilliseconds() : 0; }

std::vector<RECT> Subtract(const RECT& r, const RECT& hole)
{
  const RECT cut = Intersect(r, hole);
  if (RectEmpty(cut)) return RectEmpty(r) ? std::vector<RECT>{} : std::vector<RECT>{r};
  std::vector<RECT> out;
  if (cut.top > r.top) out.push_back(MakeRect(r.left, r.top, r.right, cut.top));
  if (cut.bottom < r.bottom) out.push_back(MakeRect(r.left, cut.bottom, r.right, r.bottom));
  if (cut.left > r.left) out.push_back(MakeRect(r.left, cut.top, cut.left, cut.bottom));
  if (cut.right < r.right) out.push_back(MakeRect(cut.right, cut.top, r.right, cut.bottom));
  return out;
}

std::vector<RECT> Subtract(const std::vector<RECT>& rs, const RECT& hole)
{
  std::vector<RECT> out;
  for (const auto& r : rs) {
    auto parts = Subtract(r, hole);
    out.insert(out.end(), parts.begin(), parts.end());
  }
  return out;
}

}  // namespace user

namespace plat {

void EndUserSession()
{
  user::g_state.reset();
  user::g_owner = nullptr;
  user::g_ownerDrive.clear();
}

namespace {
// A session's windows end with it, before its files close: their destruction may still use them.
[[maybe_unused]] const bool g_hooksSet = (SetSessionHooks(SessionPart::Windows, {.end = EndUserSession}), true);
}  // namespace

}  // namespace plat
