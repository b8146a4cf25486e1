#include "module.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "kernel/session.h"
#include "win16/kernel.h"

namespace plat {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxPath = 255;

struct Module {
  const void* base = nullptr;    // load address of the host object
  std::string name;              // module name, upper case
  fs::path hostPath;             // the host object's file
  std::string dosPath;           // the DOS path it was loaded from, when one was recorded
  std::shared_ptr<const ResourceDirectory> resources;
  bool loaded = true;
};

// Slots are never reused, so a handle of an unloaded module stays stale instead of naming another one.
struct ModuleTable {
  std::mutex mutex;
  std::vector<Module> modules;
  // The resources each mapped host object registered when it was mapped, by load address. A module that is
  // unloaded and loaded again while the host kept its object mapped (dlclose need not unmap) does not
  // register again: its new module takes them from here.
  struct HostResources {
    std::shared_ptr<const ResourceDirectory> resources;
    std::string name;
  };
  std::map<const void*, HostResources> hostResources;
  // Host objects mapped from private copies of a program file for later instances of the program, by load
  // address: each belongs to the slot of the module it copies.
  std::map<const void*, std::size_t> instanceCopies;
  // The copy being mapped now (MapInstanceCopy), recognised by its file while its constructors run.
  fs::path expectedCopy;
  std::size_t expectedSlot = 0;
};

// Never destroyed: modules unregister from static destructors that may run after any other object's.
ModuleTable& Table()
{
  static auto* table = new ModuleTable;
  return *table;
}

std::string Upper(std::string_view text)
{
  std::string out(text);
  std::ranges::transform(out, out.begin(), [](char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  });
  return out;
}

// The file name of a DOS or host path without directory and extension, upper case: "NVXMODED".
std::string Stem(std::string_view path)
{
  const auto slash = path.find_last_of("\\/:");
  if (slash != std::string_view::npos)
    path.remove_prefix(slash + 1);
  const auto dot = path.rfind('.');
  if (dot != std::string_view::npos && dot > 0)
    path = path.substr(0, dot);
  return Upper(path);
}

HINSTANCE HandleOfSlot(std::size_t slot) { return reinterpret_cast<HINSTANCE>(kFirstModuleHandle + slot); }

Module* LiveModule(ModuleTable& table, HINSTANCE handle)
{
  const auto value = reinterpret_cast<uintptr_t>(handle);
  if (value < kFirstModuleHandle || value - kFirstModuleHandle >= table.modules.size())
    return nullptr;
  Module& module = table.modules[value - kFirstModuleHandle];
  return module.loaded ? &module : nullptr;
}

struct HostObject {
  const void* base = nullptr;
  fs::path path;
};

// The loaded host object holding an address. Called without the table's lock held: dladdr takes the
// loader's lock, which a loading module already holds when it registers.
std::optional<HostObject> HostObjectOf(const void* address)
{
  Dl_info info{};
  link_map* map = nullptr;
  if (dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 || !info.dli_fbase)
    return std::nullopt;
  std::error_code error;
  fs::path path = (map && map->l_name && map->l_name[0]) ? fs::path(map->l_name)
                                                          : fs::read_symlink("/proc/self/exe", error);
  if (const fs::path canonical = fs::canonical(path, error); !error)
    path = canonical;
  return HostObject{info.dli_fbase, path};
}

// Finds or enters the module of a host object; the table's lock is held. An instance's copy of a program
// file is the module it copies.
std::size_t SlotOf(ModuleTable& table, const HostObject& object)
{
  for (std::size_t slot = 0; slot < table.modules.size(); ++slot) {
    if (table.modules[slot].loaded && table.modules[slot].base == object.base)
      return slot;
  }
  if (auto it = table.instanceCopies.find(object.base);
      it != table.instanceCopies.end() && table.modules[it->second].loaded)
    return it->second;
  if (!table.expectedCopy.empty() && object.path == table.expectedCopy &&
      table.expectedSlot < table.modules.size() && table.modules[table.expectedSlot].loaded) {
    table.instanceCopies[object.base] = table.expectedSlot;
    return table.expectedSlot;
  }
  Module module;
  module.base = object.base;
  module.hostPath = object.path;
  module.name = Stem(object.path.filename().string());
  if (auto it = table.hostResources.find(object.base); it != table.hostResources.end()) {
    module.resources = it->second.resources;
    if (!it->second.name.empty())
      module.name = it->second.name;
  }
  table.modules.push_back(std::move(module));
  return table.modules.size() - 1;
}

}  // namespace

std::optional<std::string> DosPathOfHostFile(const fs::path& host)
{
  const Session* session = CurrentSession();
  if (!session)
    return std::nullopt;
  for (const DriveSettings& drive : session->settings().drives) {
    std::error_code error;
    const fs::path root = fs::canonical(drive.hostDir, error);
    if (error)
      continue;
    const fs::path relative = host.lexically_relative(root);
    if (relative.empty() || *relative.begin() == "..")
      continue;
    std::string dos{static_cast<char>(drive.letter & ~0x20), ':'};
    for (const fs::path& part : relative) {
      dos += '\\';
      dos += Upper(part.string());
    }
    return dos;
  }
  return std::nullopt;
}

HINSTANCE ModuleFromAddress(const void* address)
{
  const auto object = HostObjectOf(address);
  if (!object)
    return nullptr;
  ModuleTable& table = Table();
  std::lock_guard lock(table.mutex);
  return HandleOfSlot(SlotOf(table, *object));
}

bool SetModuleDosPath(HINSTANCE handle, std::string_view dosPath)
{
  if (dosPath.size() > kMaxPath)
    return false;
  ModuleTable& table = Table();
  std::lock_guard lock(table.mutex);
  Module* module = LiveModule(table, handle);
  if (!module)
    return false;
  module->dosPath = Upper(dosPath);
  return true;
}

void ExpectInstanceCopy(const fs::path& copy, HINSTANCE module)
{
  ModuleTable& table = Table();
  std::lock_guard lock(table.mutex);
  table.expectedCopy = copy;
  const auto value = reinterpret_cast<uintptr_t>(module);
  table.expectedSlot = value >= kFirstModuleHandle ? value - kFirstModuleHandle : table.modules.size();
}

void ForgetModule(HINSTANCE handle)
{
  ModuleTable& table = Table();
  std::lock_guard lock(table.mutex);
  if (Module* module = LiveModule(table, handle)) {
    module->loaded = false;
    module->resources.reset();
    // Its instances' copies go with it; their addresses may later hold other objects.
    const auto slot = reinterpret_cast<uintptr_t>(handle) - kFirstModuleHandle;
    std::erase_if(table.instanceCopies, [&](const auto& copy) { return copy.second == slot; });
  }
}

std::shared_ptr<const ResourceDirectory> ModuleResources(HINSTANCE handle)
{
  ModuleTable& table = Table();
  std::lock_guard lock(table.mutex);
  const Module* module = LiveModule(table, handle);
  return module ? module->resources : nullptr;
}

ResourceRegistration::ResourceRegistration(const void* anchor, const unsigned char* res, std::size_t size,
                                           const char* name) noexcept
{
  try {
    auto directory = ResourceDirectory::Parse(std::span<const uint8_t>(res, size));
    if (!directory) {
      std::fprintf(stderr, "nvx: the resources of module %s are malformed and are ignored\n", name);
      return;
    }
    const auto object = HostObjectOf(anchor);
    if (!object)
      return;
    ModuleTable& table = Table();
    std::lock_guard lock(table.mutex);
    const std::size_t slot = SlotOf(table, *object);
    Module& module = table.modules[slot];
    // An instance's copy of a program file brings the same resources again: the module keeps its own.
    const bool copy = module.base != object->base;
    if (!copy || !module.resources)
      module.resources = std::make_shared<const ResourceDirectory>(std::move(*directory));
    if (name && *name)
      module.name = Upper(name);
    table.hostResources[object->base] = {module.resources, (name && *name) ? module.name : std::string()};
    m_module = HandleOfSlot(slot);
    m_base = object->base;
  } catch (...) {
    // Out of memory while a module loads: it runs without its resources, and FindResource fails cleanly.
    m_module = nullptr;
  }
}

ResourceRegistration::~ResourceRegistration()
{
  // The host object is being unmapped now.
  if (m_base) {
    ModuleTable& table = Table();
    std::lock_guard lock(table.mutex);
    table.hostResources.erase(m_base);
    // An instance's copy of a program file that goes leaves the module to the object it copies.
    if (table.instanceCopies.erase(m_base) > 0)
      return;
  }
  if (m_module)
    ForgetModule(m_module);
}

}  // namespace plat

using plat::Table;

// GetModuleHandle (KERNEL): by module name ("NVXMODED") or by file name, with or without directory and
// extension ("NVXMODED.DLL", "C:\WINDOWS\SYSTEM\NVXMODED.DLL"), without regard to case.
HMODULE GetModuleHandle(LPCSTR moduleName)
{
  if (!moduleName || IS_INTRESOURCE(moduleName))
    return nullptr;
  const std::string wanted = plat::Stem(moduleName);
  if (wanted.empty())
    return nullptr;
  plat::ModuleTable& table = Table();
  std::lock_guard lock(table.mutex);
  for (std::size_t slot = 0; slot < table.modules.size(); ++slot) {
    const plat::Module& module = table.modules[slot];
    if (!module.loaded)
      continue;
    if (module.name == wanted || (!module.dosPath.empty() && plat::Stem(module.dosPath) == wanted))
      return plat::HandleOfSlot(slot);
  }
  return nullptr;
}

// GetModuleFileName (KERNEL): the module's DOS path when it lives in a drive, else its host path; at most
// size - 1 characters and a NUL. Returns the number of characters copied.
int GetModuleFileName(HINSTANCE handle, LPSTR fileName, int size)
{
  if (!fileName || size <= 0)
    return 0;
  std::string path;
  {
    plat::ModuleTable& table = Table();
    std::lock_guard lock(table.mutex);
    const plat::Module* module = plat::LiveModule(table, handle);
    if (!module) {
      fileName[0] = '\0';
      return 0;
    }
    path = !module->dosPath.empty() ? module->dosPath
                                    : plat::DosPathOfHostFile(module->hostPath).value_or(module->hostPath.string());
  }
  const std::size_t count = std::min(path.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(fileName, path.data(), count);
  fileName[count] = '\0';
  return static_cast<int>(count);
}
