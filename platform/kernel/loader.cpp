// LoadLibrary, FreeLibrary and GetProcAddress: library files of a drive, loaded once per session.
//
// A library file is an ELF shared object of this project. It is mapped from its host file the first time
// any task loads it; every later LoadLibrary in any task returns the same module, so the library's globals
// are shared by all tasks as on Windows 3.1. A library may export `LibMain`; it runs once, when the library
// is first loaded (a library starts its application object there), and a zero result refuses the load.
#include "loader.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <mutex>
#include <vector>

#include "dospath.h"
#include "plat/module.h"
#include "session.h"
#include "win16/kernel.h"

namespace plat {

namespace fs = std::filesystem;

namespace {

struct LoadedLibrary {
  HINSTANCE module = nullptr;
  void* host = nullptr;     // dlopen handle
  fs::path file;            // canonical host file
  int uses = 0;             // LoadLibrary calls not yet matched by FreeLibrary
};

struct Loader {
  std::recursive_mutex mutex;
  std::vector<LoadedLibrary> libraries;
};

Loader& TheLoader()
{
  static auto* loader = new Loader;   // never destroyed: libraries may outlive static destructors
  return *loader;
}

bool HasExtension(std::string_view name)
{
  const auto slash = name.find_last_of("\\/:");
  const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
  return last.find('.') != std::string_view::npos;
}

std::optional<ModuleFile> Existing(const std::string& dos, UINT& error)
{
  uint16_t dosError = 0;
  auto resolved = ResolveDosPath(dos, dosError);
  if (!resolved) {
    error = dosError == 3 ? 3 : 2;
    return std::nullopt;
  }
  std::error_code ec;
  if (!fs::is_regular_file(resolved->host, ec)) {
    error = fs::is_directory(resolved->host.parent_path(), ec) ? 2 : 3;
    return std::nullopt;
  }
  return ModuleFile{resolved->host, resolved->dos};
}

}  // namespace

std::optional<ModuleFile> FindModuleFile(std::string_view name, std::string_view defaultExtension, UINT& error)
{
  error = 2;
  if (name.empty() || name.size() > kMaxDosPath)
    return std::nullopt;
  std::string file(name);
  if (!HasExtension(file))
    file += defaultExtension;
  if (file.size() > kMaxDosPath)
    return std::nullopt;
  if (file.find_first_of("\\/:") != std::string::npos)
    return Existing(file, error);

  std::vector<std::string> directories{"."};
  if (Session* session = CurrentSession()) {
    directories.push_back(session->settings().windowsDir);
    directories.push_back(session->settings().systemDir);
    if (!session->programDir().empty())
      directories.push_back(session->programDir());
    std::string_view path = session->settings().searchPath;
    while (!path.empty()) {
      const auto semicolon = path.find(';');
      const std::string_view entry = path.substr(0, semicolon);
      if (!entry.empty())
        directories.emplace_back(entry);
      path = semicolon == std::string_view::npos ? std::string_view() : path.substr(semicolon + 1);
    }
  }
  for (const std::string& directory : directories) {
    UINT ignored = 0;
    const std::string candidate = directory == "." ? file : directory + "\\" + file;
    if (candidate.size() > kMaxDosPath)
      continue;
    if (auto found = Existing(candidate, ignored))
      return found;
  }
  error = 2;
  return std::nullopt;
}

bool IsHostModuleFile(const fs::path& host)
{
  std::ifstream in(host, std::ios::binary);
  char magic[4] = {};
  return in.read(magic, sizeof magic) && std::memcmp(magic, "\x7f" "ELF", 4) == 0;
}

HINSTANCE MapModuleFile(const ModuleFile& file, void*& hostHandle, UINT& error)
{
  error = 11;
  hostHandle = nullptr;
  if (!IsHostModuleFile(file.host))
    return nullptr;
  void* host = dlopen(file.host.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!host)
    return nullptr;
  link_map* map = nullptr;
  if (dlinfo(host, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_ld) {
    dlclose(host);
    return nullptr;
  }
  const HINSTANCE module = ModuleFromAddress(map->l_ld);
  if (!module) {
    dlclose(host);
    return nullptr;
  }
  SetModuleDosPath(module, file.dos);
  hostHandle = host;
  error = 0;
  return module;
}

HINSTANCE LoadModuleOnce(const ModuleFile& file, void*& hostHandle, UINT& error, bool& first)
{
  first = false;
  std::error_code ec;
  const fs::path canonical = fs::canonical(file.host, ec);
  if (ec) {
    error = 2;
    return nullptr;
  }
  Loader& loader = TheLoader();
  std::lock_guard lock(loader.mutex);
  for (LoadedLibrary& library : loader.libraries) {
    if (library.file == canonical) {
      ++library.uses;
      hostHandle = library.host;
      return library.module;
    }
  }
  const HINSTANCE module = MapModuleFile(file, hostHandle, error);
  if (!module)
    return nullptr;
  loader.libraries.push_back(LoadedLibrary{module, hostHandle, canonical, 1});
  first = true;
  return module;
}

}  // namespace plat

using plat::TheLoader;

// LoadLibrary (KERNEL): ".DLL" is added to a name without extension. Returns the module, or a value below 32:
// 2 file not found, 3 path not found, 11 not a library of ours, 20 refused by its LibMain.
HINSTANCE LoadLibrary(LPCSTR libFileName)
{
  auto failure = [](UINT code) { return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(code)); };
  if (!libFileName)
    return failure(2);
  UINT error = 2;
  const auto file = plat::FindModuleFile(libFileName, ".DLL", error);
  if (!file)
    return failure(error);
  void* host = nullptr;
  bool first = false;
  const HINSTANCE module = plat::LoadModuleOnce(*file, host, error, first);
  if (!module)
    return failure(error);
  if (!first)
    return module;
  plat::Loader& loader = TheLoader();
  std::lock_guard lock(loader.mutex);
  using LibMainFn = int (*)(HINSTANCE, WORD, WORD, LPSTR);
  if (auto libMain = reinterpret_cast<LibMainFn>(dlsym(host, "LibMain"))) {
    char empty[1] = {'\0'};
    if (libMain(module, 0, 0, empty) == 0) {
      std::erase_if(loader.libraries, [&](const plat::LoadedLibrary& l) { return l.module == module; });
      plat::ForgetModule(module);
      dlclose(host);
      return failure(20);
    }
  }
  return module;
}

// FreeLibrary (KERNEL): the last FreeLibrary of a library unloads it; its handle turns stale.
void FreeLibrary(HINSTANCE module)
{
  plat::Loader& loader = TheLoader();
  std::lock_guard lock(loader.mutex);
  auto it = std::ranges::find_if(loader.libraries, [&](const plat::LoadedLibrary& l) { return l.module == module; });
  if (it == loader.libraries.end() || --it->uses > 0)
    return;
  void* host = it->host;
  loader.libraries.erase(it);
  plat::ForgetModule(module);
  dlclose(host);
}

// GetProcAddress (KERNEL): an exported function of a loaded library or program, by name; null when the
// module or the name is unknown. Ordinals are not supported.
FARPROC GetProcAddress(HINSTANCE module, LPCSTR procName)
{
  if (!procName || IS_INTRESOURCE(procName))
    return nullptr;
  plat::Loader& loader = TheLoader();
  std::lock_guard lock(loader.mutex);
  for (const plat::LoadedLibrary& library : loader.libraries) {
    if (library.module == module)
      return reinterpret_cast<FARPROC>(dlsym(library.host, procName));
  }
  return nullptr;
}
