// Fixtures of the library's tests: a session on a temporary drive, and a second process that holds a file
// of that drive open.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

#include "support/session_fixture.h"

namespace libtest {

using LibTest = testsupport::SessionTest;

// Another program that opens a DOS file of the drive with an OpenFile style and holds it until destroyed.
class FileHolder {
public:
  FileHolder(const std::filesystem::path& driveRoot, const std::string& dosPath, unsigned style);
  ~FileHolder();
  FileHolder(const FileHolder&) = delete;
  FileHolder& operator=(const FileHolder&) = delete;

  // True when the other program reported the file open.
  bool holding() const { return m_holding; }

private:
  pid_t m_pid = -1;
  int m_toChild = -1;
  bool m_holding = false;
};

}  // namespace libtest
