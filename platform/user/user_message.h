// Messages between USER's files: sending and posting, sending to another task, the waiting mark and the
// modal loop.
#pragma once

#include <cstdint>
#include <functional>

#include "plat/input.h"
#include "user_state.h"

namespace user {

// Messages.
LRESULT SendMsg(Window* w, UINT message, WPARAM wParam, LPARAM lParam);
void PostMsg(Window* w, UINT message, WPARAM wParam, LPARAM lParam);
// SendMsg to a window of another task: the procedure runs in that task while the caller yields.
LRESULT SendToOtherTask(Window* w, UINT message, WPARAM wParam, LPARAM lParam);
// Marks the calling task as waiting (see plat::tasks::SetWaiting) for as long as it lives.
struct WaitingMark {
  WaitingMark(bool waiting = true);
  ~WaitingMark();
  WaitingMark(const WaitingMark&) = delete;
  WaitingMark& operator=(const WaitingMark&) = delete;
  bool previous;
};
void NotifyParent(Window* control, WORD code);     // WM_COMMAND with the Win16 layout
// Runs the modal loop until `done` holds; each message is first offered to `filter` (IsDialogMessage).
void ModalLoop(const std::function<bool()>& done, const std::function<bool(MSG&)>& filter);

// A message for a window as the queue hands it out: the time and the cursor position of now.
MSG MakeMsg(Window* w, UINT message, WPARAM wParam, LPARAM lParam);

// ---- Input (input.cpp) --------------------------------------------------------------------------------------

// Takes the next event of the system queue and turns it into the message it makes; false when it makes none.
bool ConvertInput(MSG& out);
// Asks every input source once; the best answer wins.
plat::SourceResult AskSources(uint32_t maxWaitMs);

}  // namespace user
