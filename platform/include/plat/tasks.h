// Tasks as the shell and tests see them: programs started with WinExec, each on its own host thread, one
// running at a time.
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

}  // namespace plat::tasks
