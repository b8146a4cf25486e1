// Messages between tasks, the end of a task's windows, and the classes of a module that is unloaded.
//
// Only one task runs at a time, so a message sent to a window of another task cannot be handled at once: it
// waits in that task's `incoming` list while the sender yields. Every task that does not run is waiting in
// Yield, and each time a task gets the baton back it first handles what was sent to it; the sender sees the
// answer when the baton comes back to it. A sender waiting this way still handles what is sent to itself,
// so two tasks may send to each other.
#include "kernel/loader.h"
#include "kernel/task.h"
#include "user_message.h"
#include "user_state.h"
#include "user_window.h"

namespace user {

namespace {

// Runs the window procedures of the messages other tasks sent to the calling task.
void ReceiveSentMessages()
{
  if (!HaveState()) return;
  Task* task = FindTask(plat::tasks::CurrentTaskId());
  if (!task || task->incoming.empty()) return;
  // The task is busy while it handles them, whatever it was waiting for.
  const WaitingMark busy(false);
  while (!task->incoming.empty()) {
    SentMessage* m = task->incoming.front();
    task->incoming.pop_front();
    const HWND hwnd = m->hwnd;
    const UINT message = m->message;
    const WPARAM wParam = m->wParam;
    const LPARAM lParam = m->lParam;
    task->handling.push_back(m);
    LRESULT result = 0;
    try {
      if (Window* w = W(hwnd)) result = SendMsg(w, message, wParam, lParam);
    } catch (...) {
      // The receiving task is unwound (its session ends): the sender gets 0.
      if (SentMessage* still = task->handling.back()) still->replied = true;
      task->handling.pop_back();
      throw;
    }
    // ReplyMessage may have answered already, and the sender may have gone on since: then the entry is null.
    if (SentMessage* still = task->handling.back()) {
      still->result = result;
      still->replied = true;
    }
    task->handling.pop_back();
  }
}

// A program task ends: its windows are destroyed (each gets WM_DESTROY in the task, as DestroyWindow gives
// it), its timers stop, messages sent to it are answered 0, and its queue goes.
void EndTaskWindows(unsigned kernelId)
{
  if (!HaveState()) return;
  Task* task = FindTask(kernelId);
  if (!task) return;
  auto& s = S();
  std::vector<WORD> roots;
  for (auto& [handle, w] : s.windows)
    if (w->task == task && (!w->parent || w->parent->task != task)) roots.push_back(handle);
  for (WORD h : roots)
    if (Window* w = W(HWND_FROM_WORD(h))) DestroyWindowTree(w);
  // A window of the task that lives on inside another task's window belongs to no task from now on.
  for (auto& [handle, w] : s.windows)
    if (w->task == task) w->task = nullptr;
  std::erase_if(s.timers, [task](const Timer& t) { return t.task == task; });
  for (SentMessage* m : task->incoming) m->replied = true;
  for (SentMessage* m : task->handling)
    if (m) m->replied = true;
  std::erase_if(s.tasks, [task](const std::unique_ptr<Task>& t) { return t.get() == task; });
}

// A module is unloaded: the window classes it registered go with it (their procedures go with its code).
void ForgetModuleClasses(HINSTANCE module)
{
  if (!HaveState() || !module) return;
  std::erase_if(S().classes, [module](const std::shared_ptr<WndClass>& c) { return c->instance == module; });
}

struct HookInstaller {
  HookInstaller()
  {
    plat::tasks::SetResumeHook(&ReceiveSentMessages);
    plat::tasks::SetTaskEndHook(&EndTaskWindows);
    plat::SetModuleUnloadHook(&ForgetModuleClasses);
  }
} g_hooks;

}  // namespace

LRESULT SendToOtherTask(Window* w, UINT message, WPARAM wParam, LPARAM lParam)
{
  Task* target = w->task;
  Task* self = CurrentTask();
  SentMessage m;
  m.hwnd = H(w);
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  target->incoming.push_back(&m);
  // However the wait ends (the session may end while it lasts), the message leaves the receiver's lists
  // and the sender's record of it.
  struct Withdraw {
    SentMessage& m;
    unsigned targetId;
    Task* self;
    SentMessage* outer;
    ~Withdraw()
    {
      if (!HaveState()) return;
      self->awaiting = outer;
      if (m.replied) return;
      if (Task* t = FindTask(targetId)) {
        std::erase(t->incoming, &m);
        for (SentMessage*& h : t->handling)
          if (h == &m) h = nullptr;
      }
    }
  } withdraw{m, target->kernelId, self, self->awaiting};
  self->awaiting = &m;
  const WaitingMark mark;
  while (!m.replied && plat::tasks::TaskAlive(withdraw.targetId)) ::Yield();
  return m.replied ? m.result : 0;
}

WaitingMark::WaitingMark(bool waiting) : previous(plat::tasks::SetWaiting(waiting)) {}
WaitingMark::~WaitingMark() { plat::tasks::SetWaiting(previous); }

}  // namespace user

using namespace user;

// InSendMessage (USER): TRUE while the caller handles a message that another task sent.
BOOL InSendMessage()
{
  if (!HaveState()) return FALSE;
  Task* task = FindTask(plat::tasks::CurrentTaskId());
  return task && !task->handling.empty() ? TRUE : FALSE;
}

// ReplyMessage (USER): answers the message another task sent before its handling ends, so the sender may
// go on; FALSE when the caller handles no such message (or has answered it already).
BOOL ReplyMessage(LRESULT result)
{
  if (!HaveState()) return FALSE;
  Task* task = FindTask(plat::tasks::CurrentTaskId());
  if (!task || task->handling.empty() || !task->handling.back()) return FALSE;
  task->handling.back()->result = result;
  task->handling.back()->replied = true;
  task->handling.back() = nullptr;
  return TRUE;
}
