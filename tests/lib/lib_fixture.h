// Fixtures of the library's tests: a session on a temporary drive, and a second process that holds a file
// of that drive open.
#pragma once

#include <filesystem>
#include <string>

#include "support/file_holder.h"
#include "support/session_fixture.h"

namespace libtest {

using LibTest = testsupport::SessionTest;

// Another program that opens a DOS file of the drive with an OpenFile style and holds it until destroyed.
class FileHolder : public testsupport::FileHolder {
public:
  FileHolder(const std::filesystem::path& driveRoot, const std::string& dosPath, unsigned style)
      : testsupport::FileHolder(NVX_SHARE_HOLDER, driveRoot, dosPath, style)
  {
  }
};

}  // namespace libtest
