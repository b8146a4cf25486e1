// The other process that holds a file: it opens the file, answers one line ("open <handle>" or "failed
// <error>") and keeps the file open until its standard input closes.
#include "file_holder.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

extern char** environ;

namespace testsupport {

FileHolder::FileHolder(const std::string& holderProgram, const std::filesystem::path& driveRoot,
                       const std::string& dosPath, unsigned style)
{
  int toChild[2];
  int fromChild[2];
  if (pipe(toChild) != 0) return;
  if (pipe(fromChild) != 0) {
    close(toChild[0]);
    close(toChild[1]);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
  posix_spawn_file_actions_addclose(&actions, toChild[1]);
  posix_spawn_file_actions_addclose(&actions, fromChild[0]);
  char styleText[16];
  std::snprintf(styleText, sizeof styleText, "%x", style);
  std::string program = holderProgram;
  std::string root = driveRoot.string();
  std::string path = dosPath;
  char* argv[] = {program.data(), root.data(), path.data(), styleText, nullptr};
  const bool started = posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(toChild[0]);
  close(fromChild[1]);
  m_toChild = toChild[1];
  if (!started) m_pid = -1;

  // The holder answers one line once it has tried the open.
  std::string line;
  char c = 0;
  while (started && read(fromChild[0], &c, 1) == 1 && c != '\n') line += c;
  close(fromChild[0]);
  m_holding = line.rfind("open ", 0) == 0;
}

FileHolder::~FileHolder()
{
  if (m_toChild >= 0) close(m_toChild);
  if (m_pid > 0) {
    int status = 0;
    waitpid(m_pid, &status, 0);
  }
}

}  // namespace testsupport
