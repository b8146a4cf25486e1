// Test support for every layer: a GoogleTest fixture with a session started on a temporary C: drive.
//
//   TEST_F(SessionTest, ...) { writeFile("C:\\WINDOWS\\SYSTEM.INI", "[boot]\r\n"); ... }
//
// The drive and the session are testsupport::DriveSession's (drive_session.h): C:\WINDOWS, C:\WINDOWS\SYSTEM,
// version 3.10, a virtual clock. Override adjustSettings() to change the settings before the start. The file
// helpers take DOS paths of the running session and create missing directories.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "drive_session.h"

namespace testsupport {

class SessionTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
  virtual void adjustSettings(plat::SessionSettings&) {}

  const std::filesystem::path& root() const { return m_session->root(); }
  std::filesystem::path hostPath(std::string_view dosPath) const { return HostPath(dosPath); }
  void writeFile(std::string_view dosPath, std::string_view content) const { WriteFile(dosPath, content); }
  std::string readFile(std::string_view dosPath) const { return ReadFile(dosPath); }
  bool fileExists(std::string_view dosPath) const { return FileExists(dosPath); }
  void makeDirectory(std::string_view dosPath) const { MakeDirectory(dosPath); }

  std::unique_ptr<DriveSession> m_session;
};

}  // namespace testsupport
