// A session with a temporary C: drive for fuzz targets that read files: started once per process, removed
// when the process ends.
#pragma once

#include <string_view>

namespace nvxfuzz {

// Starts the session on first use.
void EnsureDriveSession();

// Writes `content` as the file C:\<name> through the platform's own file functions, so that the profile
// cache sees the change. False when the write failed.
bool WriteDriveFile(const char* dosPath, std::string_view content);

}  // namespace nvxfuzz
