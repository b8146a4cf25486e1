// The platform under the tool: a private scratch directory, and a session started in process on drives the
// tool chooses, with the library's Windows paths made and every message box the library shows answered
// and kept, so that nothing waits for a person.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <plat/session.h>

#include "select/apply.h"

namespace nvxinf {

// A directory of the host's temporary area, private to the user, removed with everything in it at the end.
class ScratchDir {
public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return m_path; }

private:
  std::filesystem::path m_path;
};

// Copies a directory tree (regular files and directories only; nothing else belongs on a DOS drive).
void CopyTree(const std::filesystem::path& from, const std::filesystem::path& to);

struct DriveMap {
  char letter = 'C';
  std::filesystem::path hostDir;
};

class ToolSession {
public:
  // Starts a session with the default Windows and system directories (C:\WINDOWS, C:\WINDOWS\SYSTEM) on the
  // given drives, and makes the library's Windows paths of it.
  explicit ToolSession(const std::vector<DriveMap>& drives);
  ~ToolSession();
  ToolSession(const ToolSession&) = delete;
  ToolSession& operator=(const ToolSession&) = delete;

  // The texts of the message boxes the library showed, in order (each answered with Enter).
  const std::vector<std::string>& boxes() const { return m_boxes; }
  // Forgets the boxes shown so far.
  void clearBoxes() { m_boxes.clear(); }

private:
  std::unique_ptr<plat::Session> m_session;
  int m_source = 0;
  std::vector<std::string> m_boxes;
};

// A message text of the library's string table ("the file {%s} is not in the correct format...").
std::string LibraryText(int number);

}  // namespace nvxinf
