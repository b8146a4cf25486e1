// The resource functions of KERNEL over the module table.
//
// An HRSRC names one resource of one module: the module handle in the high bits, the resource's index in
// the module's directory + 1 in the low 16 bits. LoadResource hands out the same value tagged as resource
// memory, so LockResource can find the bytes again; the bytes are the module's own read-only image.
#include <cstring>

#include "module.h"
#include "resource.h"
#include "win16/kernel.h"

namespace plat {

namespace {

constexpr uintptr_t kResourceMemoryTag = uintptr_t{1} << 40;
constexpr uintptr_t kIndexMask = 0xFFFF;

struct ResolvedResource {
  std::shared_ptr<const ResourceDirectory> directory;
  const ResourceEntry* entry = nullptr;
};

HRSRC MakeResourceHandle(HINSTANCE module, std::size_t index)
{
  if (index + 1 > kIndexMask)
    return nullptr;
  return reinterpret_cast<HRSRC>((reinterpret_cast<uintptr_t>(module) << 16) | (index + 1));
}

std::optional<ResolvedResource> Resolve(uintptr_t value)
{
  const uintptr_t index = value & kIndexMask;
  if (index == 0)
    return std::nullopt;
  auto directory = ModuleResources(reinterpret_cast<HINSTANCE>(value >> 16));
  if (!directory || index > directory->entries().size())
    return std::nullopt;
  const ResourceEntry* entry = &directory->entries()[index - 1];
  return ResolvedResource{std::move(directory), entry};
}

std::optional<ResolvedResource> ResolveHandle(HRSRC resource)
{
  const auto value = reinterpret_cast<uintptr_t>(resource);
  if (value & kResourceMemoryTag)
    return std::nullopt;
  return Resolve(value);
}

std::optional<ResolvedResource> ResolveMemory(HGLOBAL memory)
{
  const auto value = reinterpret_cast<uintptr_t>(memory);
  if (!(value & kResourceMemoryTag))
    return std::nullopt;
  return Resolve(value & ~kResourceMemoryTag);
}

}  // namespace

std::span<const uint8_t> ResourceBytes(HINSTANCE module, LPCSTR name, LPCSTR type)
{
  const auto resolved = ResolveHandle(FindResource(module, name, type));
  return resolved ? resolved->entry->data : std::span<const uint8_t>{};
}

}  // namespace plat

// FindResource (KERNEL): names and types are ordinals (MAKEINTRESOURCE, or "#n") or strings compared
// without regard to case. Null when the module or the resource does not exist.
HRSRC FindResource(HINSTANCE instance, LPCSTR name, LPCSTR type)
{
  if (!name || !type)
    return nullptr;
  const auto nameId = plat::ResourceId::FromArgument(name);
  const auto typeId = plat::ResourceId::FromArgument(type);
  const auto directory = plat::ModuleResources(instance);
  if (!nameId || !typeId || !directory)
    return nullptr;
  const auto index = directory->Find(*typeId, *nameId);
  return index ? plat::MakeResourceHandle(instance, *index) : nullptr;
}

// LoadResource (KERNEL): a handle for LockResource; null for a stale or unknown resource handle.
HGLOBAL LoadResource(HINSTANCE /*instance: the HRSRC names its module*/, HRSRC resource)
{
  if (!plat::ResolveHandle(resource))
    return nullptr;
  return reinterpret_cast<HGLOBAL>(reinterpret_cast<uintptr_t>(resource) | plat::kResourceMemoryTag);
}

// LockResource (KERNEL): the resource's bytes, which stay valid while its module is loaded. They are the
// module's own image and must not be written.
void* LockResource(HGLOBAL resource)
{
  const auto resolved = plat::ResolveMemory(resource);
  if (!resolved)
    return nullptr;
  return const_cast<uint8_t*>(resolved->entry->data.data());
}

// FreeResource (KERNEL): zero when the handle was a loaded resource, non-zero otherwise.
BOOL FreeResource(HGLOBAL resource) { return plat::ResolveMemory(resource) ? FALSE : TRUE; }

// SizeofResource (KERNEL): the size of the resource's data in bytes, 0 for a bad handle.
DWORD SizeofResource(HINSTANCE /*instance*/, HRSRC resource)
{
  const auto resolved = plat::ResolveHandle(resource);
  return resolved ? static_cast<DWORD>(resolved->entry->data.size()) : 0;
}

// LoadString (KERNEL): copies string `id` of the module's string table, converted to ANSI, cut to
// bufferMax - 1 characters and ended by a NUL. Returns the number of characters copied; 0 (and an empty
// buffer) when the string does not exist or is empty.
int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax)
{
  if (!buffer || bufferMax <= 0)
    return 0;
  buffer[0] = '\0';
  const auto directory = plat::ModuleResources(instance);
  if (!directory)
    return 0;
  const auto text = directory->StringTableEntry(id);
  if (!text)
    return 0;
  const std::string ansi = plat::UnicodeToAnsi(*text, static_cast<std::size_t>(bufferMax - 1));
  std::memcpy(buffer, ansi.data(), ansi.size());
  buffer[ansi.size()] = '\0';
  return static_cast<int>(ansi.size());
}
