// LoadLibrary, FreeLibrary and GetProcAddress: library files of a drive, loaded once per session.
//
// A library file is an ELF shared object of this project. It is mapped from its host file the first time
// any task loads it; every later LoadLibrary in any task returns the same module, so the library's globals
// are shared by all tasks as on Windows 3.1. A library may export `LibMain`; it runs once, when the library
// is first loaded (a library starts its application object there), and a zero result refuses the load.
//
// A program or library may also import a library implicitly, as a Windows program imports its DLL: the
// module names it as a dependency ("$ORIGIN/NVXMODED.DLL", the file beside it), and the host's dynamic
// loader maps it together with the module. Such a library that lies in a drive is entered here as if
// LoadLibrary had loaded it: known by its DOS path, started through its LibMain once, and the same module
// for a later LoadLibrary of its file.
//
// A program module is loaded once too, but each instance of a program has its own data, as each instance
// has its own data segment on Windows 3.1. The first instance runs on the module's own mapping; a later
// instance that starts while another one runs gets a private copy of the program file mapped for it, so
// its globals are its own, while the libraries it imports stay the ones the module uses (one per session).
// The copy is entered in the module table as the module itself: every instance has the same module handle.
#include "kernel/loader.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <mutex>
#include <vector>

#include "kernel/dospath.h"
#include "module.h"
#include "plat/module.h"
#include "kernel/session.h"
#include "share.h"
#include "win16/kernel.h"

namespace plat {

namespace fs = std::filesystem;

namespace {

struct LoadedLibrary {
  HINSTANCE module = nullptr;
  void* host = nullptr;     // dlopen handle
  fs::path file;            // canonical host file
  int uses = 0;             // LoadLibrary calls (and importing modules) not yet matched by FreeLibrary
  std::vector<HINSTANCE> imports;   // libraries of a drive this module imports: it holds one use of each
  dev_t device = 0;         // the file that was mapped, so that a copy is made of that file only
  ino_t inode = 0;
  std::vector<void*> copies;   // dlopen handles of the private copies mapped for later instances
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

// An export of the module itself. dlsym with a module's handle also searches the libraries it imports,
// whose exports (their LibMain included) are not the module's.
void* OwnExport(void* host, const char* name)
{
  void* address = dlsym(host, name);
  if (!address)
    return nullptr;
  link_map* module = nullptr;
  link_map* holder = nullptr;
  Dl_info info{};
  if (dlinfo(host, RTLD_DI_LINKMAP, &module) != 0 ||
      dladdr1(address, &info, reinterpret_cast<void**>(&holder), RTLD_DL_LINKMAP) == 0 || holder != module)
    return nullptr;
  return address;
}

// Runs a library's LibMain when it exports one; false when it refuses to start.
bool StartLibrary(HINSTANCE module, void* host)
{
  using LibMainFn = int (*)(HINSTANCE, WORD, WORD, LPSTR);
  auto libMain = reinterpret_cast<LibMainFn>(OwnExport(host, "LibMain"));
  if (!libMain)
    return true;
  char empty[1] = {'\0'};
  return libMain(module, 0, 0, empty) != 0;
}

void Release(Loader& loader, HINSTANCE module);

std::atomic<void (*)(HINSTANCE)> g_unloadHook = nullptr;

// Takes a module out of the loader and the module table, and lets go of the libraries it imports.
void Unload(Loader& loader, HINSTANCE module, void* host)
{
  std::vector<HINSTANCE> imports;
  std::vector<void*> copies;
  if (auto it = std::ranges::find_if(loader.libraries, [&](const LoadedLibrary& l) { return l.module == module; });
      it != loader.libraries.end()) {
    imports = std::move(it->imports);
    copies = std::move(it->copies);
    loader.libraries.erase(it);
  }
  // A library's exit procedure runs while it is still known by its handle; host objects the dynamic
  // loader keeps mapped after dlclose keep their globals, so this is where a library lets go of its start.
  using WepFn = int (*)(int);
  if (auto wep = reinterpret_cast<WepFn>(OwnExport(host, "WEP")))
    wep(0 /* WEP_FREE_DLL */);
  if (auto hook = g_unloadHook.load())
    hook(module);
  ForgetModule(module);
  dlclose(host);
  // The copies of later instances stay mapped until the module goes: a window class that one instance
  // registered may be used by the windows of any other.
  for (void* copy : copies)
    dlclose(copy);
  for (HINSTANCE imported : imports)
    Release(loader, imported);
}

// Ends one use of a module; the last one unloads it, so a library no program imports any more starts
// afresh (its LibMain again) when it is loaded next.
void Release(Loader& loader, HINSTANCE module)
{
  auto it = std::ranges::find_if(loader.libraries, [&](const LoadedLibrary& l) { return l.module == module; });
  if (it == loader.libraries.end() || --it->uses > 0)
    return;
  Unload(loader, module, it->host);
}

// The names of the libraries a loaded module needs (its DT_NEEDED entries), as its file writes them.
std::vector<std::string> NeededNames(const link_map& map)
{
  std::vector<std::string> names;
  const ElfW(Dyn)* dynamic = map.l_ld;
  if (!dynamic)
    return names;
  uintptr_t strings = 0;
  for (const ElfW(Dyn)* d = dynamic; d->d_tag != DT_NULL; ++d) {
    if (d->d_tag == DT_STRTAB)
      strings = d->d_un.d_ptr;
  }
  if (strings == 0)
    return names;
  // The dynamic loader turns the table's address into a run-time one where the dynamic section is writable;
  // where it is not, the address is still relative to the load address.
  if (strings < map.l_addr)
    strings += map.l_addr;
  for (const ElfW(Dyn)* d = dynamic; d->d_tag != DT_NULL; ++d) {
    if (d->d_tag == DT_NEEDED)
      names.emplace_back(reinterpret_cast<const char*>(strings + d->d_un.d_val));
  }
  return names;
}

// The loaded library a module needs under `name`: "$ORIGIN/FILE" is the file in the module's own
// directory, a name with a directory is that file, a bare name the library already loaded under it. Each
// is looked up without loading anything (the dynamic loader mapped the module's dependencies already); the
// handle holds one more reference. Null when it is not loaded.
void* LoadedDependency(const std::string& name, const fs::path& moduleDirectory)
{
  constexpr std::string_view kOrigin = "$ORIGIN/";
  std::string file = name;
  if (name.starts_with(kOrigin))
    file = (moduleDirectory / name.substr(kOrigin.size())).string();
  else if (name.find('$') != std::string::npos)
    return nullptr;
  return dlopen(file.c_str(), RTLD_LAZY | RTLD_NOLOAD);
}

bool RegisterDriveImports(Loader& loader, HINSTANCE module, void* host);

// Enters one implicitly loaded library of a drive (its handle holds a reference of its own) and starts it;
// a library already known only counts one more use. Either way it joins `imports`. False when its LibMain
// refuses to start.
bool RegisterDriveLibrary(Loader& loader, void* library, std::vector<HINSTANCE>& imports)
{
  link_map* map = nullptr;
  if (dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_ld || !map->l_name || !map->l_name[0]) {
    dlclose(library);
    return true;
  }
  std::error_code ec;
  const fs::path canonical = fs::canonical(map->l_name, ec);
  const std::optional<std::string> dos = ec ? std::nullopt : DosPathOfHostFile(canonical);
  if (!dos) {
    // Not a file of the session's drives (the platform itself, the host's own libraries).
    dlclose(library);
    return true;
  }
  for (LoadedLibrary& known : loader.libraries) {
    if (known.file == canonical) {
      ++known.uses;
      imports.push_back(known.module);
      dlclose(library);
      return true;
    }
  }
  const HINSTANCE module = ModuleFromAddress(map->l_ld);
  if (!module) {
    dlclose(library);
    return true;
  }
  SetModuleDosPath(module, *dos);
  loader.libraries.push_back(LoadedLibrary{module, library, canonical, 1, {}, 0, 0, {}});
  // Its own imports start first, as a library's dependencies are ready before its LibMain runs.
  if (!RegisterDriveImports(loader, module, library) || !StartLibrary(module, library)) {
    Unload(loader, module, library);
    return false;
  }
  imports.push_back(module);
  return true;
}

// Registers the libraries of the session's drives that a newly mapped module imports, into `imports`.
// False when one of them refuses to start.
bool RegisterDriveDependencies(Loader& loader, void* host, std::vector<HINSTANCE>& imports)
{
  link_map* map = nullptr;
  if (dlinfo(host, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name)
    return true;
  const fs::path directory = fs::path(map->l_name).parent_path();
  for (const std::string& name : NeededNames(*map)) {
    void* library = LoadedDependency(name, directory);
    if (library && !RegisterDriveLibrary(loader, library, imports))
      return false;
  }
  return true;
}

// The same for a module entered in the loader: it keeps the uses it took. On a refusal the uses taken
// so far are given back, and the module itself is left to its caller.
bool RegisterDriveImports(Loader& loader, HINSTANCE module, void* host)
{
  std::vector<HINSTANCE> imports;
  const bool started = RegisterDriveDependencies(loader, host, imports);
  if (!started) {
    for (HINSTANCE imported : imports)
      Release(loader, imported);
    return false;
  }
  if (auto it = std::ranges::find_if(loader.libraries, [&](const LoadedLibrary& l) { return l.module == module; });
      it != loader.libraries.end())
    it->imports = std::move(imports);
  return true;
}

// A private directory of the user for one instance's copy of a program file; it and what it holds are
// removed when the object goes. Empty path when none could be made.
class InstanceDirectory {
public:
  InstanceDirectory()
  {
    const auto base = ShareLockDirectory();
    if (!base)
      return;
    // The process id in the name lets a run check that it left nothing behind.
    std::string name = (*base / ("nvx-instance-" + std::to_string(::getpid()) + "-XXXXXX")).string();
    if (::mkdtemp(name.data()))   // mode 0700
      m_path = name;
  }
  ~InstanceDirectory()
  {
    if (m_path.empty())
      return;
    std::error_code ec;
    fs::remove_all(m_path, ec);
  }
  InstanceDirectory(const InstanceDirectory&) = delete;
  InstanceDirectory& operator=(const InstanceDirectory&) = delete;

  const fs::path& path() const { return m_path; }

private:
  fs::path m_path;
};

// Copies the file that was mapped for `library` into `to` (created, mode 0600). False when the program file
// is no longer the one the module was mapped from, or the copy cannot be written.
bool CopyMappedFile(const LoadedLibrary& library, const fs::path& to)
{
  const int in = ::open(library.file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (in < 0)
    return false;
  struct stat st {};
  bool ok = ::fstat(in, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == library.device && st.st_ino == library.inode;
  const int out = ok ? ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600) : -1;
  ok = ok && out >= 0;
  char buffer[1 << 16];
  while (ok) {
    const ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got == 0)
      break;
    if (got < 0) {
      ok = errno == EINTR;
      continue;
    }
    for (ssize_t done = 0; ok && done < got;) {
      const ssize_t put = ::write(out, buffer + done, static_cast<std::size_t>(got - done));
      if (put < 0)
        ok = errno == EINTR;
      else
        done += put;
    }
  }
  if (out >= 0 && ::close(out) != 0)
    ok = false;
  ::close(in);
  return ok;
}

}  // namespace

void* MapInstanceCopy(HINSTANCE module, UINT& error)
{
  error = 8;   // no memory for the instance's data
  Loader& loader = TheLoader();
  std::lock_guard lock(loader.mutex);
  auto it = std::ranges::find_if(loader.libraries, [&](const LoadedLibrary& l) { return l.module == module; });
  if (it == loader.libraries.end())
    return nullptr;
  link_map* map = nullptr;
  if (dlinfo(it->host, RTLD_DI_LINKMAP, &map) != 0 || !map)
    return nullptr;

  const InstanceDirectory directory;
  if (directory.path().empty())
    return nullptr;
  std::error_code ec;
  const fs::path copy = fs::canonical(directory.path(), ec) / it->file.filename();
  if (ec || !CopyMappedFile(*it, copy))
    return nullptr;
  // The libraries the program imports from its own directory ("$ORIGIN/NVXMODED.DLL") are found beside the
  // copy as links to the files beside the program, which the dynamic loader knows as the libraries it has
  // loaded already: the instance shares them.
  constexpr std::string_view kOrigin = "$ORIGIN/";
  for (const std::string& name : NeededNames(*map)) {
    if (!name.starts_with(kOrigin))
      continue;
    const std::string file = name.substr(kOrigin.size());
    if (file.empty() || file.find('/') != std::string::npos || file == "." || file == "..")
      continue;
    fs::create_symlink(it->file.parent_path() / file, copy.parent_path() / file, ec);
    if (ec)
      return nullptr;
  }

  // The copy is known as the module from its first constructor on, and at the latest from here.
  ExpectInstanceCopy(copy, module);
  void* host = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
  link_map* copied = nullptr;
  const bool known = host && dlinfo(host, RTLD_DI_LINKMAP, &copied) == 0 && copied && copied->l_ld &&
                     ModuleFromAddress(copied->l_ld) == module;
  ExpectInstanceCopy({}, nullptr);
  if (!host)
    return nullptr;
  if (!known) {
    dlclose(host);
    return nullptr;
  }
  it->copies.push_back(host);
  error = 0;
  return host;
}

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
  struct stat mapped {};
  if (::stat(canonical.c_str(), &mapped) != 0)
    mapped = {};
  loader.libraries.push_back(LoadedLibrary{module, hostHandle, canonical, 1, {}, mapped.st_dev, mapped.st_ino, {}});
  if (!RegisterDriveImports(loader, module, hostHandle)) {
    // An imported library refused to start: the module cannot run without it.
    Unload(loader, module, hostHandle);
    hostHandle = nullptr;
    error = 20;
    return nullptr;
  }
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
  if (!plat::StartLibrary(module, host)) {
    plat::Unload(loader, module, host);
    return failure(20);
  }
  return module;
}

// FreeLibrary (KERNEL): the last FreeLibrary of a library unloads it; its handle turns stale.
namespace plat {
void SetModuleUnloadHook(void (*hook)(HINSTANCE module)) { g_unloadHook = hook; }
}  // namespace plat

void FreeLibrary(HINSTANCE module)
{
  plat::Loader& loader = TheLoader();
  std::lock_guard lock(loader.mutex);
  plat::Release(loader, module);
}

// GetProcAddress (KERNEL): an exported function of a loaded library or program, by name; null when the
// module or the name is unknown (a library's export is not one of the modules that import it). Ordinals
// are not supported.
FARPROC GetProcAddress(HINSTANCE module, LPCSTR procName)
{
  if (!procName || IS_INTRESOURCE(procName))
    return nullptr;
  plat::Loader& loader = TheLoader();
  std::lock_guard lock(loader.mutex);
  for (const plat::LoadedLibrary& library : loader.libraries) {
    if (library.module == module)
      return reinterpret_cast<FARPROC>(plat::OwnExport(library.host, procName));
  }
  return nullptr;
}
