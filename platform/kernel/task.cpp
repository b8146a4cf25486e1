// WinExec and the cooperative task switch.
//
// Every task runs on its own host thread, but a baton lets only one of them run at a time. A task gives the
// baton to the next ready task in Yield (USER calls it where a task waits for messages); it waits until the
// baton comes back. A program task ends when its WinMain returns.
#include "kernel/task.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <list>
#include <mutex>
#include <string>
#include <thread>

#include "kernel/dosbox_service.h"
#include "kernel/file.h"
#include "kernel/loader.h"
#include "kernel/session.h"
#include "plat/memory.h"
#include "win16/kernel.h"

namespace plat::tasks {

namespace {

using WinMainFn = int (*)(HINSTANCE, HINSTANCE, LPSTR, int);

struct TaskRecord {
  unsigned id = 0;
  std::string programDir;      // DOS directory of the program ("C:\NVX"); empty for the starting thread
  bool program = false;        // started with WinExec
  bool finished = false;
  bool waiting = false;        // SetWaiting: waits for others, would not run on its own
  HINSTANCE instance = nullptr;  // the program's module (its one use of it, given back when the task ends)
  std::thread thread;
};

struct Scheduler {
  std::mutex mutex;
  std::condition_variable changed;
  std::list<TaskRecord> tasks;
  std::deque<unsigned> ready;  // tasks waiting for the baton, in turn
  unsigned holder = 0;         // the task that runs now; 0 none
  unsigned nextId = 1;
  bool ending = false;         // EndAllPrograms: program tasks end at their next yield
};

Scheduler& Sched()
{
  static auto* scheduler = new Scheduler;   // never destroyed: task threads may outlive static destructors
  return *scheduler;
}

thread_local unsigned t_task = 0;
thread_local bool t_program = false;

std::atomic<void (*)()> g_resumeHook = nullptr;
std::atomic<void (*)(unsigned)> g_taskEndHook = nullptr;

TaskRecord* Find(Scheduler& s, unsigned id)
{
  for (TaskRecord& t : s.tasks)
    if (t.id == id)
      return &t;
  return nullptr;
}

// The calling thread as a task; a thread that is none yet (the first caller) becomes one holding the baton.
unsigned Self(Scheduler& s)
{
  if (t_task == 0) {
    t_task = s.nextId++;
    s.tasks.push_back(TaskRecord{t_task, {}, false, false, false, nullptr, {}});
    if (s.holder == 0)
      s.holder = t_task;
  }
  return t_task;
}

// Waits with the scheduler's lock held until `id` holds the baton, then enters its program directory.
void WaitForBaton(Scheduler& s, std::unique_lock<std::mutex>& lock, unsigned id)
{
  s.changed.wait(lock, [&] { return s.holder == id; });
  if (TaskRecord* t = Find(s, id); t && t->program) {
    if (s.ending)
      throw TaskEnded{};
    const std::string dir = t->programDir;
    lock.unlock();
    SetProgramDirectory(dir);
    lock.lock();
  }
}

// Hands the baton to the next ready task (none: nobody runs until a task becomes ready).
void PassBaton(Scheduler& s)
{
  if (s.ready.empty()) {
    s.holder = 0;
  } else {
    s.holder = s.ready.front();
    s.ready.pop_front();
  }
  s.changed.notify_all();
}

void RunProgram(unsigned id, WinMainFn winMain, HINSTANCE instance, HINSTANCE previous, std::string tail, int show)
{
  Scheduler& s = Sched();
  t_task = id;
  t_program = true;
  try {
    {
      std::unique_lock lock(s.mutex);
      WaitForBaton(s, lock, id);
    }
    winMain(instance, previous, tail.data(), show);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "nvx: a task ended by an error: %s\n", e.what());
  } catch (const TaskEnded&) {
    // The session ended while the task waited.
  } catch (...) {
    // The task's input ran out (a played-back script ended) or it failed: the task ends here.
  }
  // What the task leaves behind is released while it still holds the baton: its windows, then its open
  // files and its memory.
  try {
    if (auto hook = g_taskEndHook.load())
      hook(id);
  } catch (...) {
    std::fprintf(stderr, "nvx: the windows of an ending task could not all be destroyed\n");
  }
  plat::CloseTaskFiles(id);
  plat::FreeTaskMemory(id);
  // The task's use of its program module ends: after the last instance the module is unloaded (its window
  // classes go with it), so the program starts afresh next time, and so do the libraries it imports.
  FreeLibrary(instance);
  std::lock_guard lock(s.mutex);
  if (TaskRecord* t = Find(s, id))
    t->finished = true;
  PassBaton(s);
}

}  // namespace

std::size_t RunningProgramCount()
{
  Scheduler& s = Sched();
  std::lock_guard lock(s.mutex);
  std::size_t count = 0;
  for (const TaskRecord& t : s.tasks)
    count += (t.program && !t.finished) ? 1 : 0;
  return count;
}

bool WaitForPrograms(std::size_t maxYields)
{
  // The caller waits for the programs: it does not keep the session from being idle.
  const bool wasWaiting = SetWaiting(true);
  struct Restore {
    bool was;
    ~Restore() { SetWaiting(was); }
  } restore{wasWaiting};
  for (std::size_t i = 0; i < maxYields; ++i) {
    if (RunningProgramCount() == 0)
      break;
    ::Yield();
  }
  // Finished threads are joined here, by the thread that started them waiting.
  Scheduler& s = Sched();
  std::list<TaskRecord> done;
  {
    std::lock_guard lock(s.mutex);
    for (auto it = s.tasks.begin(); it != s.tasks.end();) {
      if (it->program && it->finished) {
        auto next = std::next(it);
        done.splice(done.end(), s.tasks, it);
        it = next;
      } else {
        ++it;
      }
    }
  }
  for (TaskRecord& t : done)
    if (t.thread.joinable())
      t.thread.join();
  const bool none = RunningProgramCount() == 0;
  if (none) {
    std::lock_guard lock(s.mutex);
    s.ending = false;
  }
  return none;
}

void EndAllPrograms()
{
  Scheduler& s = Sched();
  std::lock_guard lock(s.mutex);
  s.ending = true;
}

bool InProgramTask()
{
  Scheduler& s = Sched();
  std::lock_guard lock(s.mutex);
  const TaskRecord* t = t_task ? Find(s, t_task) : nullptr;
  return t && t->program;
}

unsigned CurrentTaskId()
{
  if (t_task != 0)
    return t_task;
  Scheduler& s = Sched();
  std::lock_guard lock(s.mutex);
  return Self(s);
}

unsigned CurrentProgramTaskId() { return t_program ? t_task : 0; }

bool TaskAlive(unsigned id)
{
  Scheduler& s = Sched();
  std::lock_guard lock(s.mutex);
  const TaskRecord* t = Find(s, id);
  return t && !t->finished;
}

bool SetWaiting(bool waiting)
{
  Scheduler& s = Sched();
  std::lock_guard lock(s.mutex);
  TaskRecord* t = Find(s, Self(s));
  if (!t)
    return false;
  const bool was = t->waiting;
  t->waiting = waiting;
  return was;
}

bool AllWaiting()
{
  Scheduler& s = Sched();
  std::lock_guard lock(s.mutex);
  auto waiting = [&](unsigned id) {
    const TaskRecord* t = Find(s, id);
    return !t || t->finished || t->waiting;
  };
  if (s.holder != 0 && !waiting(s.holder))
    return false;
  return std::ranges::all_of(s.ready, waiting);
}

void SetResumeHook(void (*hook)()) { g_resumeHook = hook; }
void SetTaskEndHook(void (*hook)(unsigned id)) { g_taskEndHook = hook; }

}  // namespace plat::tasks

// Yield (KERNEL): lets every other ready task run once before the caller goes on.
void Yield()
{
  using namespace plat::tasks;
  Scheduler& s = Sched();
  std::unique_lock lock(s.mutex);
  const unsigned self = Self(s);
  if (s.ready.empty())
    return;
  s.ready.push_back(self);
  PassBaton(s);
  WaitForBaton(s, lock, self);
  lock.unlock();
  if (auto hook = g_resumeHook.load())
    hook();
}

// WinExec (KERNEL): starts a program of ours as a new task and returns at once with its instance handle
// (>= 32); the task runs when the caller yields. Every instance of a program has the same module handle and
// data of its own (a later instance runs on a private copy of the program, see loader.cpp). Errors: 2 file
// not found, 3 path not found, 11 not a program (no WinMain), 8 out of memory (also: no copy of the program
// could be made for another instance).
UINT WinExec(LPCSTR cmdLine, UINT cmdShow)
{
  using namespace plat::tasks;
  if (!cmdLine)
    return 2;
  std::string_view line(cmdLine);
  while (!line.empty() && line.front() == ' ')
    line.remove_prefix(1);
  const auto space = line.find(' ');
  const std::string_view program = line.substr(0, space);
  // The command tail is passed as given, without the one blank that separates it from the program.
  const std::string tail = space == std::string_view::npos ? std::string() : std::string(line.substr(space + 1));
  UINT error = 2;
  const auto file = plat::FindModuleFile(program, ".EXE", error);
  if (!file)
    return error;
  if (!plat::IsHostModuleFile(file->host)) {
    // Not one of ours: a DOS program (.COM, .EXE) runs in the DOS box, which the loader there starts with
    // DOS's EXEC call and the tail exactly as given; anything else, and a tail longer than DOS passes, is no
    // program to start.
    const std::string& dos = file->dos;
    const bool dosProgram = dos.ends_with(".COM") || dos.ends_with(".EXE");
    if (!dosProgram || dos.substr(0, 2) != "C:" || tail.size() > plat::kMaxCommandTail)
      return 11;
    plat::Session* session = plat::CurrentSession();
    const plat::Drive* c = session ? session->drive('C') : nullptr;
    if (!c)
      return 8;
    switch (plat::StartDosBox(c->root, dos, tail, session->settings().board, session->settings().display)) {
    case plat::DosBoxStart::Started:
      return 33;   // the DOS box's instance: DOS programs are not tasks of the session
    case plat::DosBoxStart::BadProgram:
      return 11;
    case plat::DosBoxStart::Failed:
      break;
    }
    return 8;
  }
  void* host = nullptr;
  bool first = false;   // a program's previous instance is a running task of it, not an earlier load
  const HINSTANCE instance = plat::LoadModuleOnce(*file, host, error, first);
  if (!instance)
    return error;
  Scheduler& s = Sched();
  bool running = false;
  {
    std::lock_guard lock(s.mutex);
    Self(s);
    // The previous instance: another task of the same program that is still running.
    running = std::ranges::any_of(
        s.tasks, [&](const TaskRecord& t) { return t.program && !t.finished && t.instance == instance; });
  }
  if (running && dlsym(host, "WinMain")) {
    // Each instance has its own data: this one runs on a copy of the program of its own.
    host = plat::MapInstanceCopy(instance, error);
    if (!host) {
      FreeLibrary(instance);
      return error;
    }
  }
  auto winMain = reinterpret_cast<WinMainFn>(dlsym(host, "WinMain"));
  if (!winMain) {
    FreeLibrary(instance);
    return 11;
  }
  const auto slash = file->dos.find_last_of('\\');
  std::string dir = file->dos.substr(0, slash);
  if (dir.size() == 2)
    dir += '\\';

  {
    std::lock_guard lock(s.mutex);
    const HINSTANCE previous = running ? instance : nullptr;
    const unsigned id = s.nextId++;
    try {
      TaskRecord& record = s.tasks.emplace_back(TaskRecord{id, dir, true, false, false, instance, {}});
      record.thread = std::thread(RunProgram, id, winMain, instance, previous, tail, static_cast<int>(cmdShow));
      s.ready.push_back(id);
      return static_cast<UINT>(reinterpret_cast<uintptr_t>(instance));
    } catch (...) {
      std::erase_if(s.tasks, [&](const TaskRecord& t) { return t.id == id; });
    }
  }
  FreeLibrary(instance);   // no thread for the task: its use of the module ends here
  return 8;
}
