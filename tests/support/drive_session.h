// Test support: a session started on a temporary C: drive, and the files of the running session by their DOS
// paths. Without GoogleTest, so the fuzz targets and the benchmarks start their sessions the way the tests do.
//
//   testsupport::DriveSession drive;   // C:\WINDOWS, C:\WINDOWS\SYSTEM, version 3.10, a virtual clock
//   testsupport::WriteFile("C:\\WINDOWS\\SYSTEM.INI", "[boot]\r\n");
//
// The file helpers take DOS paths of the running session and create missing directories.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "plat/session.h"
#include "temp_drive.h"

namespace testsupport {

// The settings of a session whose C: is the host directory `root`; everything else as a session starts
// by default.
plat::SessionSettings SettingsOnDrive(const std::filesystem::path& root);

// A temporary drive and a session on it with a virtual clock; `adjust` may change the settings before the
// start. The session ends before the drive is removed.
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

// A session on a temporary drive that lasts as long as the process, for fuzz targets: started on the first
// call, never ended (the platform's own statics may already be gone when exit handlers run); only its drive
// is removed when the process ends.
void EnsureProcessSession();

// Host path of a DOS path in the running session (names that exist matched ignoring case, others upper case).
std::filesystem::path HostPath(std::string_view dosPath);
// Writes a whole file by DOS path, creating missing directories; binary, no newline conversion.
void WriteFile(std::string_view dosPath, std::string_view content);
// Writes a whole file by DOS path through the platform's own file functions (_lcreat, _lwrite), so that the
// profile cache sees the change as it sees a program's writes. False when the write failed.
bool WriteFileThroughDos(const char* dosPath, std::string_view content);
// Reads a whole file by DOS path; empty when it does not exist.
std::string ReadFile(std::string_view dosPath);
bool FileExists(std::string_view dosPath);
void MakeDirectory(std::string_view dosPath);

}  // namespace testsupport
