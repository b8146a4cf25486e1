/*
 * Pumps the test task's messages until GetMessage returns zero or playback input runs out; a
 * playback error becomes a non-fatal test failure.
 */
#include "idle_loop.h"

#include <gtest/gtest.h>

#include <plat/input.h>
#include <plat/playback.h>
#include <windows.h>

namespace testsupport {

void RunUntilIdle()
{
  MSG msg{};
  try {
    while (GetMessage(&msg, nullptr, 0, 0)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  } catch (const plat::InputExhausted&) {
    // Nothing more will come.
  } catch (const plat::PlaybackError& e) {
    ADD_FAILURE() << e.what();
  }
}

}  // namespace testsupport
