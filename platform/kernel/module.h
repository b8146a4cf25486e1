// The module table of the process: every host object that runs Win16 code, by its small HINSTANCE.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "plat/module.h"
#include "resource.h"

namespace plat {

// The resources a live module registered; null for a stale handle or a module without resources.
std::shared_ptr<const ResourceDirectory> ModuleResources(HINSTANCE module);

// The DOS path of a host file (canonical) that lies inside one of the current session's drives
// ("C:\NORVO\NVXMODED.DLL"); none outside every drive or without a session.
std::optional<std::string> DosPathOfHostFile(const std::filesystem::path& host);

// While a private copy of a program module's file (`copy`, canonical) is mapped for another instance of the
// program, the host object loaded from it is entered as `module` itself: its code and data belong to the
// module's handle. An empty path ends the expectation.
void ExpectInstanceCopy(const std::filesystem::path& copy, HINSTANCE module);

// The slot number behind a module handle, and the handle of a slot (handles start at 32, as Win16 instance
// handles are never below 32).
inline constexpr uintptr_t kFirstModuleHandle = 0x20;

}  // namespace plat
