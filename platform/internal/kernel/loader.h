// Loading program and library files of a drive: ELF shared objects built by this project.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "win16/types.h"

namespace plat {

// A program or library file found on the drive map.
struct ModuleFile {
  std::filesystem::path host;
  std::string dos;                // "C:\NVX\NVXMODE.EXE"
};

// Finds a program or library file the way Windows does: a name with a directory is taken as given; a bare
// name is looked for in the current directory, the Windows directory, the system directory, the running
// program's directory and the directories of PATH. `defaultExtension` (".EXE", ".DLL") is added to a name
// without one. On failure `error` holds the Windows error value: 2 file not found, 3 path not found.
std::optional<ModuleFile> FindModuleFile(std::string_view name, std::string_view defaultExtension, UINT& error);

// True when the file is a host shared object (what this project builds for program and library files).
bool IsHostModuleFile(const std::filesystem::path& host);

// Loads a module file once per session: the first load maps it (dlopen), records its DOS path and returns
// its handle; later loads return the same handle. `hostHandle` receives the dlopen handle. Null on failure,
// `error` then 11 (bad format) or 2.
HINSTANCE MapModuleFile(const ModuleFile& file, void*& hostHandle, UINT& error);

// MapModuleFile once per session: a module already loaded from the same host file is returned again (one
// more use, `first` false). Used by LoadLibrary and WinExec alike; FreeLibrary ends a use. When a module is
// first mapped, the libraries of the session's drives that it imports are entered as loaded libraries
// under their DOS paths and started through their LibMain (a library already loaded counts one more use);
// when one refuses to start, the module is not loaded and `error` is 20.
HINSTANCE LoadModuleOnce(const ModuleFile& file, void*& hostHandle, UINT& error, bool& first);

// Maps a private copy of the file of a loaded program module for one more instance of the program, so that
// the instance's globals are its own; the libraries the program imports stay the module's. The copy lies in
// a private directory of the user (mode 0700, the file 0600) only while it is mapped, and is entered in the
// module table as `module` itself. It stays mapped until the module is unloaded. Returns its dlopen handle,
// or null with `error` 8 (the copy could not be made, or the program file is no longer the mapped one).
void* MapInstanceCopy(HINSTANCE module, UINT& error);

// Called just before a module is unmapped, while its code is still there: USER unregisters the window
// classes it registered. One hook; null removes it.
void SetModuleUnloadHook(void (*hook)(HINSTANCE module));

}  // namespace plat
