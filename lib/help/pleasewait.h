// The please-wait indicator: the hourglass cursor and the small box "Preparing data, Please wait..." while
// the library works on a step that takes a noticeable time. Requests nest: the first PLEASEWAIT(1) shows
// the indicator, the matching last PLEASEWAIT(0) removes it. PLEASEWAIT itself is declared in nvxmoded.h.
#pragma once

#include <cstdint>

#include <windows.h>

namespace nvx {

// The indicator's state, for the library's tests.
int16_t PleaseWaitDepth();     // the nesting count
HWND PleaseWaitBox();          // the wait box's window, or null

}  // namespace nvx
