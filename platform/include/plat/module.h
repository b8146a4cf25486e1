// Modules of a session: programs, libraries and test executables, each known by a small HINSTANCE.
//
// Every host shared object or executable that runs Win16 code is a module. A module that embeds resources
// (nvx_add_resources in cmake/Resources.cmake) registers them while it loads, so FindResource, LoadString
// and the other resource functions find them by the module's HINSTANCE. Code inside a module gets its own
// handle with plat::ThisModule().
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "win16/types.h"

namespace plat {

// The module that holds the given address (code or data of a loaded host object), entered in the module
// table on first sight; null for an address outside every loaded object.
HINSTANCE ModuleFromAddress(const void* address);

// Records the DOS path a module is known by ("C:\WINDOWS\SYSTEM\NVXMODED.DLL"); GetModuleFileName then
// reports it and GetModuleHandle also finds the module by that file's name. A module whose host file lies
// inside a mapped drive gets its DOS path without this. False for a stale handle or a path over 255 bytes.
bool SetModuleDosPath(HINSTANCE module, std::string_view dosPath);

// Takes a module out of the table (FreeLibrary of a module that is being unloaded); its handle and its
// resource handles turn stale.
void ForgetModule(HINSTANCE module);

// The bytes of a resource of a module as its standard format lays them out (DIALOG, MENU, BITMAP ...);
// empty when the module or the resource does not exist. Name and type as FindResource takes them.
std::span<const uint8_t> ResourceBytes(HINSTANCE module, LPCSTR name, LPCSTR type);

// Registration of a module's compiled resources; the code that nvx_add_resources generates holds one per
// module as a static object, so registration happens while the module loads and ends when it unloads.
// `anchor` is any address inside the module; `res` is the compiled .res image (DWORD aligned) and must
// stay valid while the module is loaded; `name` is the module name (GetModuleHandle), upper case.
class ResourceRegistration {
public:
  ResourceRegistration(const void* anchor, const unsigned char* res, std::size_t size, const char* name) noexcept;
  ~ResourceRegistration();
  ResourceRegistration(const ResourceRegistration&) = delete;
  ResourceRegistration& operator=(const ResourceRegistration&) = delete;

  HINSTANCE module() const { return m_module; }

private:
  HINSTANCE m_module = nullptr;
  const void* m_base = nullptr;   // load address of the host object that registered
};

}  // namespace plat

namespace {
// One per translation unit that includes this header: its address lies inside the module being compiled.
[[maybe_unused]] constexpr char nvx_this_module_anchor = 0;
}  // namespace

namespace plat {

// The HINSTANCE of the module whose code calls this (the executable, or the library it is compiled into).
[[maybe_unused]] static inline HINSTANCE ThisModule() { return ModuleFromAddress(&nvx_this_module_anchor); }

}  // namespace plat
