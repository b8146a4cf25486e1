// Message queues: sent and posted messages, WM_PAINT and WM_TIMER when the queue is otherwise empty, and the
// wait for something to do. Keyboard and mouse input reach the queue through input.cpp.
#include <chrono>
#include <thread>

#include "kernel/task.h"
#include "plat/input.h"
#include "plat/session.h"
#include "user_menu.h"
#include "user_message.h"
#include "user_paint.h"
#include "user_rect.h"
#include "user_state.h"
#include "user_window.h"

namespace user {

MSG MakeMsg(Window* w, UINT message, WPARAM wParam, LPARAM lParam)
{
  MSG m{};
  m.hwnd = H(w);
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = Now();
  m.pt = S().cursorPos;
  return m;
}

namespace {

struct SpyEntry {
  int id;
  plat::MessageSpy spy;
};
std::vector<SpyEntry>& Spies()
{
  static std::vector<SpyEntry> spies;
  return spies;
}
int g_nextSpy = 1;

void Spy(Window* w, UINT message, WPARAM wParam, LPARAM lParam, bool posted)
{
  if (Spies().empty()) return;
  auto copy = Spies();
  for (auto& e : copy) e.spy(H(w), message, wParam, lParam, posted);
}

bool Matches(const MSG& m, Window* filter, UINT lo, UINT hi)
{
  if (filter && m.hwnd && !IsDescendant(filter, W(m.hwnd))) return false;
  if (filter && !m.hwnd) return false;
  if (lo == 0 && hi == 0) return true;
  return m.message >= lo && m.message <= hi;
}

// The first window of the task (in z-order, parents before children) that needs painting.
Window* FindPaint(Window* w, Task* task, Window* filter)
{
  for (Window* c : w->children) {
    if (!(c->style & WS_VISIBLE)) continue;
    if (c->task == task && (!RectEmpty(c->update) || c->frameDirty) && (!filter || IsDescendant(filter, c)))
      return c;
    if (Window* d = FindPaint(c, task, filter)) return d;
  }
  return nullptr;
}

// The next time a timer comes due: of the task, or of any task when `task` is null.
std::optional<uint32_t> NextTimerDue(Task* task)
{
  std::optional<uint32_t> due;
  for (auto& t : S().timers)
    if ((!task || t.task == task) && (!due || static_cast<int32_t>(t.due - *due) < 0)) due = t.due;
  return due;
}

// True when some task has something to do: input waiting, a posted or sent message, WM_QUIT, a window to
// paint or a timer come due. The session is idle, and a virtual clock may jump ahead, only when none has.
bool AnyTaskHasWork()
{
  auto& s = S();
  if (!s.systemQueue.empty()) return true;
  for (auto& t : s.tasks) {
    if (!t->posted.empty() || !t->incoming.empty() || t->quit) return true;
    if (t->awaiting && t->awaiting->replied) return true;
    if (FindPaint(s.desktop, t.get(), nullptr)) return true;
  }
  const uint32_t now = Now();
  for (auto& t : s.timers)
    if (static_cast<int32_t>(now - t.due) >= 0) return true;
  return false;
}

// Input for a window of another task goes to that task's queue; true when `m` was handed on so.
bool HandOnToOwner(const MSG& m, Task* self)
{
  Window* w = W(m.hwnd);
  if (!w || !w->task || w->task == self) return false;
  w->task->posted.push_back(m);
  return true;
}

// One look at the queue: posted messages, then input, then WM_QUIT, then WM_PAINT, then WM_TIMER.
bool Look(MSG& out, Window* filter, UINT lo, UINT hi, bool remove)
{
  auto& s = S();
  Task* task = CurrentTask();
  for (auto it = task->posted.begin(); it != task->posted.end(); ++it) {
    if (it->hwnd && !W(it->hwnd)) continue;
    if (!Matches(*it, filter, lo, hi)) continue;
    out = *it;
    if (remove) task->posted.erase(it);
    return true;
  }
  // Stale posted messages to destroyed windows are dropped.
  std::erase_if(task->posted, [](const MSG& m) { return m.hwnd && !W(m.hwnd); });
  while (!s.systemQueue.empty()) {
    MSG m{};
    if (!ConvertInput(m)) continue;
    if (HandOnToOwner(m, task)) continue;
    if (!Matches(m, filter, lo, hi) || !remove) {
      // Input that the filter does not take waits at the head of the posted queue in its order.
      task->posted.push_front(m);
      if (Matches(m, filter, lo, hi)) {
        out = m;
        return true;
      }
      continue;
    }
    out = m;
    return true;
  }
  if (task->quit && (lo == 0 && hi == 0 ? true : (WM_QUIT >= lo && WM_QUIT <= hi)) && !filter) {
    out = MakeMsg(nullptr, WM_QUIT, static_cast<WPARAM>(task->quitCode), 0);
    if (remove) task->quit = false;
    return true;
  }
  if ((lo == 0 && hi == 0) || (WM_PAINT >= lo && WM_PAINT <= hi)) {
    if (Window* p = FindPaint(s.desktop, task, filter)) {
      out = MakeMsg(p, WM_PAINT, 0, 0);
      return true;
    }
  }
  if ((lo == 0 && hi == 0) || (WM_TIMER >= lo && WM_TIMER <= hi)) {
    const uint32_t now = Now();
    for (auto& t : s.timers) {
      if (t.task != task || static_cast<int32_t>(now - t.due) < 0) continue;
      if (filter && (!t.window || !IsDescendant(filter, t.window))) continue;
      out = MakeMsg(t.window, WM_TIMER, static_cast<WPARAM>(t.id), reinterpret_cast<LPARAM>(t.proc));
      if (remove) t.due = now + t.elapse;
      return true;
    }
  }
  return false;
}

// The activation taken by a click on a menu bar goes back to the owned window that had it, once the task
// waits for input with the menu closed (so after the menu's command): unless the activation has moved on
// since, or that window cannot take it any more. True when the return was settled (made or given up).
bool ReturnActivationAfterMenuClick()
{
  auto& s = S();
  if (!s.menuClickReturn || MenuTracking()) return false;
  Window* owner = W(HWND_FROM_WORD(s.menuClickOwner));
  Window* back = W(HWND_FROM_WORD(s.menuClickReturn));
  if (owner && owner->task && owner->task != CurrentTask()) return false;
  s.menuClickOwner = s.menuClickReturn = 0;
  if (owner && back && s.active == owner && back->owner == owner && Visible(back) && !(back->style & WS_DISABLED))
    ActivateWindow(back, WA_ACTIVE);
  return true;
}

// Waits until the queue may hold something: input from a source, a timer coming due, a clock step. The
// input ends (InputExhausted) only when no task of the session has anything left to do or to wait for.
void WaitForSomething()
{
  auto& s = S();
  Task* task = CurrentTask();
  if (!s.systemQueue.empty() || !task->posted.empty()) return;
  const WaitingMark mark;
  // A task waiting for messages lets the other tasks run first; they may post or send to it.
  ::Yield();
  if (!s.systemQueue.empty() || !task->posted.empty()) return;
  // Another task with work, or one that is busy, gets the baton at the next turn.
  if (AnyTaskHasWork() || !plat::tasks::AllWaiting()) return;
  const auto due = NextTimerDue(nullptr);
  uint32_t wait = 100;
  if (due) {
    const int32_t left = static_cast<int32_t>(*due - Now());
    wait = left > 0 ? static_cast<uint32_t>(left) : 0;
  }
  const auto r = AskSources(std::min<uint32_t>(wait, 100));
  if (r == plat::SourceResult::Queued) return;
  if (due) {
    if (!plat::AdvanceVirtualClockWhenIdle(*due))
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min<uint32_t>(wait, r == plat::SourceResult::Waiting ? 0u : 20u)));
    return;
  }
  if (r == plat::SourceResult::Done) throw plat::InputExhausted{};
}

}  // namespace

LRESULT SendMsg(Window* w, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (!w || !w->proc) return 0;
  Task* task = CurrentTask();
  // A window of another task runs its procedure in that task; the caller waits for the answer.
  if (w->task && w->task != task) return SendToOtherTask(w, message, wParam, lParam);
  Spy(w, message, wParam, lParam, false);
  ++task->sendDepth;
  struct Leave {
    Task* t;
    ~Leave() { --t->sendDepth; }
  } leave{task};
  return w->proc(H(w), message, wParam, lParam);
}

void PostMsg(Window* w, UINT message, WPARAM wParam, LPARAM lParam)
{
  Task* task = w && w->task ? w->task : CurrentTask();
  task->posted.push_back(MakeMsg(w, message, wParam, lParam));
}

void NotifyParent(Window* control, WORD code)
{
  if (!control || !control->parent) return;
  SendMsg(control->parent, WM_COMMAND, control->id, MAKELPARAM(control->handle, code));
}

void ModalLoop(const std::function<bool()>& done, const std::function<bool(MSG&)>& filter)
{
  MSG msg{};
  while (!done()) {
    if (!GetMessage(&msg, nullptr, 0, 0)) {
      // WM_QUIT ends the loop and is posted again for the outer loop.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    if (filter && filter(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

}  // namespace user

namespace plat {

int AddMessageSpy(MessageSpy spy)
{
  const int id = user::g_nextSpy++;
  user::Spies().push_back({id, std::move(spy)});
  return id;
}

void RemoveMessageSpy(int id) { std::erase_if(user::Spies(), [id](const auto& e) { return e.id == id; }); }

}  // namespace plat

using namespace user;

// PostMessage (USER): a null window posts to the current task's queue.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  Window* w = nullptr;
  if (hwnd) {
    w = W(hwnd);
    if (!w) return FALSE;
  }
  PostMsg(w, message, wParam, lParam);
  return TRUE;
}

// PostAppMessage (USER): a message without window to a task's queue (GetWindowTask, GetCurrentTask).
BOOL PostAppMessage(HTASK task, UINT message, WPARAM wParam, LPARAM lParam)
{
  Task* target = FindTask(static_cast<unsigned>(reinterpret_cast<uintptr_t>(task)));
  if (!target) return FALSE;
  target->posted.push_back(MakeMsg(nullptr, message, wParam, lParam));
  return TRUE;
}

// SendMessage (USER): the window procedure runs at once and its answer comes back; a window of another task
// runs it in that task.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  Window* w = W(hwnd);
  if (!w) return 0;
  return SendMsg(w, message, wParam, lParam);
}

// PeekMessage (USER): FALSE at once when nothing matches; input sources are asked without waiting.
BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove)
{
  if (!msg) return FALSE;
  Window* filter = hwnd ? W(hwnd) : nullptr;
  if (hwnd && !filter) return FALSE;
  const bool rm = (remove & PM_REMOVE) != 0;
  Task* task = CurrentTask();
  if (Look(*msg, filter, filterMin, filterMax, rm)) {
    task->last = *msg;
    return TRUE;
  }
  if (AskSources(0) == plat::SourceResult::Queued && Look(*msg, filter, filterMin, filterMax, rm)) {
    task->last = *msg;
    return TRUE;
  }
  if (ReturnActivationAfterMenuClick()) {
    if (Look(*msg, filter, filterMin, filterMax, rm)) {
      task->last = *msg;
      return TRUE;
    }
  }
  // Nothing to do: the task yields, and an idle session's virtual clock moves on.
  const WaitingMark mark;
  ::Yield();
  if (!AnyTaskHasWork() && plat::tasks::AllWaiting()) plat::AdvanceVirtualClockWhenIdle(NextTimerDue(nullptr));
  return FALSE;
}

// GetMessage (USER): waits for a message; FALSE for WM_QUIT.
BOOL GetMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
  if (!msg) return FALSE;
  Window* filter = hwnd ? W(hwnd) : nullptr;
  Task* task = CurrentTask();
  for (;;) {
    if (hwnd && !W(hwnd)) filter = nullptr;
    if (Look(*msg, filter, filterMin, filterMax, true)) {
      task->last = *msg;
      return msg->message == WM_QUIT ? FALSE : TRUE;
    }
    if (ReturnActivationAfterMenuClick()) continue;
    WaitForSomething();
  }
}

void WaitMessage()
{
  MSG m{};
  Task* task = CurrentTask();
  while (!Look(m, nullptr, 0, 0, false)) WaitForSomething();
  (void)task;
}

// DispatchMessage (USER): WM_TIMER with a procedure calls it; WM_PAINT that is not validated is validated
// by DefWindowProc's BeginPaint, so an unhandled WM_PAINT does not come back for ever.
LRESULT DispatchMessage(const MSG* msg)
{
  if (!msg) return 0;
  Window* w = W(msg->hwnd);
  if (msg->message == WM_TIMER && msg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    proc(msg->hwnd, WM_TIMER, msg->wParam, Now());
    return 0;
  }
  if (!w || !w->proc) return 0;
  const WORD h = w->handle;
  Spy(w, msg->message, msg->wParam, msg->lParam, true);
  const LRESULT r = w->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
  if (msg->message == WM_PAINT) {
    if (Window* still = W(HWND_FROM_WORD(h)); still && (!RectEmpty(still->update) || still->frameDirty)) {
      // The procedure did not paint: the area counts as painted anyway (the frame is drawn).
      PaintNonClient(still);
      still->update = RECT{};
      still->erase = false;
    }
  }
  return r;
}

void PostQuitMessage(int exitCode)
{
  Task* task = CurrentTask();
  task->quit = true;
  task->quitCode = exitCode;
}

LONG GetMessageTime() { return static_cast<LONG>(CurrentTask()->last.time); }

DWORD GetMessagePos()
{
  const POINT p = CurrentTask()->last.pt;
  return static_cast<DWORD>(MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
}

// SetTimer (USER): WM_TIMER every `elapse` ms of the session clock; returns the timer's id.
UINT SetTimer(HWND hwnd, UINT idEvent, UINT elapse, TIMERPROC timerFunc)
{
  auto& s = S();
  Window* w = nullptr;
  if (hwnd) {
    w = W(hwnd);
    if (!w) return 0;
  }
  if (!w) idEvent = static_cast<UINT>(s.nextTimerId++);
  for (auto& t : s.timers) {
    if (t.window == w && t.id == idEvent && w) {
      t.elapse = elapse;
      t.proc = timerFunc;
      t.due = Now() + elapse;
      return idEvent ? idEvent : 1;
    }
  }
  Timer t;
  t.window = w;
  t.id = idEvent;
  t.elapse = std::max<UINT>(elapse, 1);
  t.proc = timerFunc;
  t.due = Now() + t.elapse;
  t.task = CurrentTask();
  s.timers.push_back(t);
  return idEvent ? idEvent : 1;
}

BOOL KillTimer(HWND hwnd, UINT idEvent)
{
  auto& s = S();
  Window* w = hwnd ? W(hwnd) : nullptr;
  if (hwnd && !w) return FALSE;
  const auto before = s.timers.size();
  std::erase_if(s.timers, [&](const Timer& t) { return t.window == w && t.id == idEvent; });
  // A WM_TIMER already in the queue of that timer is not delivered any more.
  return before != s.timers.size() ? TRUE : FALSE;
}
