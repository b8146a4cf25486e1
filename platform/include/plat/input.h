// USER's side of the display: input events into the system queue, the wait for input, and the state that
// tests and scripted runs read back (beeps, the current cursor), and the end of the session's windows.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "win16/types.h"

namespace plat {

// Input as the keyboard and mouse deliver it, into the system queue of the current session. Key events
// carry a virtual key; mouse events carry screen coordinates.
void PostKeyEvent(int virtualKey, bool down);
void PostMouseButton(int x, int y, bool down, bool rightButton = false);
void PostMouseMove(int x, int y);
bool SystemQueueEmpty();

// Called when a task waits for input and nothing is queued: a display back end pumps its events (at most
// `maxWaitMs` ms, 0 = do not block) and playback hands out its next event. A source answers Queued when it
// put something into the system queue, Waiting when something may still come (a person at the keyboard),
// Done when it will never deliver again (a script that has ended). Sources run in the order they were
// added; RemoveInputSource takes one away by its id.
enum class SourceResult { Queued, Waiting, Done };
using InputSource = std::function<SourceResult(uint32_t maxWaitMs)>;
int AddInputSource(InputSource source);
void RemoveInputSource(int id);

// Thrown out of a wait for input when no input source can ever deliver anything more (every source said so
// and no timer is pending), so a scripted run that ends too early fails instead of hanging.
struct InputExhausted {
  const char* what() const { return "the program waits for input and no more input will come"; }
};

// Watches every message a window procedure receives: `posted` is true for a message that DispatchMessage
// delivers from the queue, false for one sent (SendMessage, and the messages USER sends itself). Tests
// record message sequences with it.
using MessageSpy = std::function<void(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool posted)>;
int AddMessageSpy(MessageSpy spy);
void RemoveMessageSpy(int id);

// Every MessageBeep of the session, in order (the MB_ value of each).
std::vector<UINT> Beeps();
void ClearBeeps();

// The cursor shown now (what SetCursor last set), and the standard cursors by their IDC_ number, so a test
// can ask whether the hourglass is up: CurrentCursor() == StandardCursor(32514).
HCURSOR CurrentCursor();
HCURSOR StandardCursor(uint16_t idc);

// Called by ExitWindows after every window agreed to end the session (return code as given); the session's
// owner (the `win` shell or a test) decides what ending or restarting means. Null: nothing further happens.
void SetExitWindowsHandler(std::function<void(uint16_t returnCode)> handler);

// Drops every window, class, menu, timer and queue of the current session's USER state. The session calls
// it when it ends; calling it twice is harmless.
void EndUserSession();

}  // namespace plat
