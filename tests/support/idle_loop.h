// Test support: the test's own task waits as every idle program does, in a message loop, while the
// programs it started run and the playback drives them, until nothing more can happen: the playback has
// handed out its last step and no program has anything left to do. A failing playback step is a test
// failure.
#pragma once

namespace testsupport {

void RunUntilIdle();

}  // namespace testsupport
