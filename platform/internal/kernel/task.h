// The KERNEL's side of tasks that the rest of the platform uses: task numbers, the waiting mark of the idle
// rule, and the hooks USER sets to deliver sent messages and to destroy an ending task's windows. What the
// shell and tests use is in plat/tasks.h.
#pragma once

#include "plat/tasks.h"

namespace plat::tasks {

// The calling thread's task number (never 0); a thread that is no task yet becomes one.
unsigned CurrentTaskId();

// The calling thread's task number when it is a program task started with WinExec, else 0. Cheap: what a
// task opens or allocates is recorded under it, so that it can be released when the task ends.
unsigned CurrentProgramTaskId();

// True while the task exists: a program task until its WinMain has returned, any other task always.
bool TaskAlive(unsigned id);

// Marks the calling task as waiting for what other tasks or the user do (true), or as busy (false);
// returns the previous mark. USER marks a task that waits for messages with nothing to do.
bool SetWaiting(bool waiting);

// True when every task that runs or waits for its turn is marked waiting (a task not started yet is busy):
// the session is idle, so its virtual clock may jump to the next timer, or its input has ended.
bool AllWaiting();

// Called on a task's thread each time it gets the baton back in Yield, before Yield returns: USER delivers
// there the messages other tasks sent to the task's windows. One hook; null removes it.
void SetResumeHook(void (*hook)());

// Called on a program task's thread when its WinMain has returned (or was unwound), while it still holds
// the baton: USER destroys the task's windows there. The KERNEL then closes the files the task left open
// and frees the memory it allocated without GMEM_SHARE. One hook; null removes it.
void SetTaskEndHook(void (*hook)(unsigned id));

}  // namespace plat::tasks
