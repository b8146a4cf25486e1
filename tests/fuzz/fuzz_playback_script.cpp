// The script reader of the platform's playback (`win --play`, plat::Playback::Script): any text either
// loads or is refused with plat::PlaybackError, never anything else. Steps are only loaded, never played:
// the Playback is destroyed before any program waits for input.
//
// Input: the script text as it is.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <plat/playback.h>

#include "support/drive_session.h"

namespace {

// Loads a script into a fresh Playback: the number of steps, or -1 when the script was refused.
long Load(std::string_view script)
{
  plat::Playback play;
  try {
    play.Script(script, "fuzz");
  } catch (const plat::PlaybackError& error) {
    // A refusal names the script's origin and the line.
    if (std::string_view(error.what()).substr(0, 5) != "fuzz:") std::abort();
    return -1;
  }
  return static_cast<long>(play.Remaining());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  testsupport::EnsureProcessSession();
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  const long steps = Load(script);

  // Loading is the same every time, and steps only come from lines: at most a step per line, except that a
  // menu step has one per word.
  if (Load(script) != steps) std::abort();
  if (steps > static_cast<long>(size)) std::abort();

  if (steps >= 0) {
    // A loaded script can be followed by more: one more line is one more step, and a comment is none.
    plat::Playback play;
    play.Script(script, "fuzz");
    if (static_cast<long>(play.Remaining()) != steps) std::abort();
    play.Script("key ENTER\n# done", "more");
    if (static_cast<long>(play.Remaining()) != steps + 1) std::abort();
  }
  return 0;
}
