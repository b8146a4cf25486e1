// Test support for every layer: a temporary C: drive and a session started on it, in process.
//
//   TEST_F(SessionTest, ...) { writeFile("C:\\WINDOWS\\SYSTEM.INI", "[boot]\r\n"); ... }
//
// TempDrive makes a host directory with WINDOWS and WINDOWS\SYSTEM in it and removes it with everything in it
// at the end (read-only files and directories included). DriveSession maps it as C: and starts a session with
// the default settings (C:\WINDOWS, C:\WINDOWS\SYSTEM, version 3.10) on a virtual clock; a callback may change
// the settings before the start. SessionTest is the same as a GoogleTest fixture; override adjustSettings()
// to change them. The file helpers take DOS paths of the running session and create missing directories.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "plat/session.h"

namespace testsupport {

class TempDrive {
public:
  TempDrive();
  ~TempDrive();
  TempDrive(const TempDrive&) = delete;
  TempDrive& operator=(const TempDrive&) = delete;

  const std::filesystem::path& root() const { return m_root; }

private:
  std::filesystem::path m_root;
};

// Removes a host directory tree, making read-only entries writable first.
void RemoveTree(const std::filesystem::path& root);

class DriveSession {
public:
  explicit DriveSession(const std::function<void(plat::SessionSettings&)>& adjust = {});
  ~DriveSession();
  DriveSession(const DriveSession&) = delete;
  DriveSession& operator=(const DriveSession&) = delete;

  const std::filesystem::path& root() const { return m_drive.root(); }
  plat::Session& session() { return *m_session; }

private:
  TempDrive m_drive;
  std::unique_ptr<plat::Session> m_session;
};

// Host path of a DOS path in the running session (names that exist matched ignoring case, others upper case).
std::filesystem::path HostPath(std::string_view dosPath);
// Writes a whole file by DOS path, creating missing directories; binary, no newline conversion.
void WriteFile(std::string_view dosPath, std::string_view content);
// Reads a whole file by DOS path; empty when it does not exist.
std::string ReadFile(std::string_view dosPath);
bool FileExists(std::string_view dosPath);
void MakeDirectory(std::string_view dosPath);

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
