// Test support: another process that holds a DOS file of a drive open, so that share modes and "in use"
// failures are real. The process is the share holder program of share_holder/, given by its host path.
//
//   testsupport::FileHolder holder(NVX_SHARE_HOLDER, root(), "C:\\WINDOWS\\WIN.COM", OF_READ | OF_SHARE_DENY_WRITE);
//   ASSERT_TRUE(holder.holding());
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace testsupport {

class FileHolder {
public:
  // Starts the holder program on the drive and waits until it has tried to open the file with the
  // OpenFile style; the file stays open until the holder is destroyed.
  FileHolder(const std::string& holderProgram, const std::filesystem::path& driveRoot, const std::string& dosPath,
             unsigned style);
  ~FileHolder();
  FileHolder(const FileHolder&) = delete;
  FileHolder& operator=(const FileHolder&) = delete;

  // True when the other process reported the file open.
  bool holding() const { return m_holding; }

private:
  pid_t m_pid = -1;
  int m_toChild = -1;
  bool m_holding = false;
};

}  // namespace testsupport
