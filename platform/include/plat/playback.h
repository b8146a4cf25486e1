// Playback: input played into the system queue when the running programs wait for input, like a journal
// playback hook. Steps come from a small line-based script (see platform/user/PLAYBACK.md) or from calls;
// each step is resolved (windows found by caption, controls by text or id) only when its turn comes, so a
// script reads like a person driving the program.
//
//   plat::Playback play;
//   play.Script("click \"Mode\" #106 row 2\nkey ENTER");
//   play.Then([] { EXPECT_TRUE(plat::screen::CurrentMessageBox()); });
//   play.Script("key Y");
//   RunTheProgram();
//   EXPECT_TRUE(play.Finished());
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace plat {

// A step that cannot be carried out (no window with that caption, a failed expectation, a bad line).
struct PlaybackError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Playback {
public:
  // Installs itself as an input source of the current session's queue; removed when destroyed.
  Playback();
  ~Playback();
  Playback(const Playback&) = delete;
  Playback& operator=(const Playback&) = delete;

  // Appends the steps of a script; a malformed line throws PlaybackError naming it.
  Playback& Script(std::string_view script, std::string_view origin = "script");
  Playback& ScriptFile(const std::filesystem::path& file);
  // Appends a step that runs a function when its turn comes (the programs wait for input, all painting
  // done): the place for read-back checks in the middle of a run.
  Playback& Then(std::function<void()> step);

  bool Finished() const;            // every step has been handed out
  std::size_t Remaining() const;
  // The line of the step last handed out ("script:3: key ENTER"), for failure messages.
  std::string LastStep() const;

private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

// Plays `script` while `body` runs (the body runs the program or its message loop and returns when the
// program is done). Throws PlaybackError when a step fails, or when the body returns with steps left.
void PlayAndRun(std::string_view script, const std::function<void()>& body);

}  // namespace plat
