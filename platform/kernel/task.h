// Tasks: programs started with WinExec, each on its own host thread, one running at a time.
//
// The thread that first starts a task (a test, the `win` shell) becomes a task itself. A task holds the
// baton while it runs and gives it up only where Windows 3.1 yields: Yield, and USER's waiting points
// (GetMessage, PeekMessage, WaitMessage and the modal loops built on them).
#pragma once

#include <cstddef>

namespace plat::tasks {

// Tasks started with WinExec whose WinMain has not returned yet.
std::size_t RunningProgramCount();

// Lets the other tasks run until every task started with WinExec has ended (or `maxYields` turns passed).
// Returns true when none is left.
bool WaitForPrograms(std::size_t maxYields = 1000000);

// Thrown inside a program task that has to end because the session ends; the task's thread catches it
// where WinMain was called.
struct TaskEnded {};

// Ends the session's program tasks: each one ends at its next yield (its WinMain is unwound by TaskEnded).
// Called when ExitWindows ends the session; WaitForPrograms then returns once they are gone, and new tasks
// may be started again after that.
void EndAllPrograms();

// True while the calling thread is a program task started with WinExec.
bool InProgramTask();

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
