// Global memory of the KERNEL: GlobalAlloc and its companions.
//
// Blocks live in a table; an HGLOBAL is a small number that names a slot. New blocks take slots round the
// table rather than the lowest free one, so that a freed handle stays invalid for as long as possible and a
// stale handle fails instead of reaching another block.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "plat/memory.h"
#include "kernel/session.h"
#include "kernel/task.h"
#include "win16/kernel.h"

namespace plat {

namespace {

// The largest block Windows 3.1 in enhanced mode hands out (16 MB less 64 KB).
constexpr DWORD kMaxBlock = 0x00FF0000;
constexpr size_t kSlotCount = 0xFFFF;

struct Block {
  std::unique_ptr<std::byte[]> data;
  DWORD size = 0;
  UINT flags = 0;
  unsigned lockCount = 0;
  unsigned ownerTask = 0;   // the program task that allocated it; 0 for the starting thread or GMEM_SHARE
};

struct GlobalTable {
  std::mutex mutex;
  std::vector<std::unique_ptr<Block>> slots = std::vector<std::unique_ptr<Block>>(kSlotCount + 1);
  std::map<const std::byte*, size_t> byAddress;   // block start -> slot
  size_t next = 1;
  unsigned count = 0;
};

GlobalTable& Table()
{
  static GlobalTable table;
  return table;
}

std::atomic<unsigned> g_faultCountdown = 0;

size_t SlotOf(HGLOBAL mem) { return reinterpret_cast<uintptr_t>(mem); }

Block* BlockOf(GlobalTable& table, HGLOBAL mem)
{
  size_t slot = SlotOf(mem);
  if (slot == 0 || slot > kSlotCount)
    return nullptr;
  return table.slots[slot].get();
}

}  // namespace

void FailNthAllocation(unsigned n) { g_faultCountdown = n; }

bool TakeAllocationFault()
{
  unsigned current = g_faultCountdown.load();
  while (current != 0) {
    if (g_faultCountdown.compare_exchange_weak(current, current - 1))
      return current == 1;
  }
  return false;
}

unsigned GlobalBlockCount()
{
  GlobalTable& table = Table();
  std::lock_guard lock(table.mutex);
  return table.count;
}

void FreeTaskMemory(unsigned task)
{
  if (task == 0)
    return;
  std::vector<std::unique_ptr<Block>> freed;
  GlobalTable& table = Table();
  std::lock_guard lock(table.mutex);
  for (auto& slot : table.slots) {
    if (slot && slot->ownerTask == task) {
      table.byAddress.erase(slot->data.get());
      freed.push_back(std::move(slot));
      --table.count;
    }
  }
}

void FreeAllGlobalMemory()
{
  GlobalTable& table = Table();
  std::lock_guard lock(table.mutex);
  for (auto& slot : table.slots)
    slot.reset();
  table.byAddress.clear();
  table.count = 0;
}

}  // namespace plat

using namespace plat;

extern "C" {

// GlobalAlloc (KERNEL)
HGLOBAL GlobalAlloc(UINT flags, DWORD bytes)
{
  if (TakeAllocationFault() || bytes > kMaxBlock)
    return nullptr;
  auto block = std::make_unique<Block>();
  block->data.reset(new (std::nothrow) std::byte[std::max<DWORD>(bytes, 1)]);
  if (!block->data)
    return nullptr;
  if (flags & GMEM_ZEROINIT)
    std::memset(block->data.get(), 0, std::max<DWORD>(bytes, 1));
  block->size = bytes;
  block->flags = flags;
  block->ownerTask = (flags & GMEM_SHARE) ? 0 : tasks::CurrentProgramTaskId();

  GlobalTable& table = Table();
  std::lock_guard lock(table.mutex);
  for (size_t tried = 0; tried < kSlotCount; ++tried) {
    size_t slot = table.next;
    table.next = slot == kSlotCount ? 1 : slot + 1;
    if (!table.slots[slot]) {
      table.byAddress[block->data.get()] = slot;
      table.slots[slot] = std::move(block);
      ++table.count;
      return reinterpret_cast<HGLOBAL>(slot);
    }
  }
  return nullptr;   // every handle is in use
}

// GlobalLock (KERNEL): the block's address; moveable blocks count their locks.
void* GlobalLock(HGLOBAL mem)
{
  GlobalTable& table = Table();
  std::lock_guard lock(table.mutex);
  Block* block = BlockOf(table, mem);
  if (!block)
    return nullptr;
  if (block->flags & GMEM_MOVEABLE)
    ++block->lockCount;
  return block->data.get();
}

// GlobalUnlock (KERNEL): TRUE while the block stays locked, FALSE when the count reaches 0.
BOOL GlobalUnlock(HGLOBAL mem)
{
  GlobalTable& table = Table();
  std::lock_guard lock(table.mutex);
  Block* block = BlockOf(table, mem);
  if (!block || block->lockCount == 0)
    return FALSE;
  --block->lockCount;
  return block->lockCount > 0 ? TRUE : FALSE;
}

// GlobalFree (KERNEL): null on success, the handle when it names no block.
HGLOBAL GlobalFree(HGLOBAL mem)
{
  GlobalTable& table = Table();
  std::lock_guard lock(table.mutex);
  Block* block = BlockOf(table, mem);
  if (!block)
    return mem;
  table.byAddress.erase(block->data.get());
  table.slots[SlotOf(mem)].reset();
  --table.count;
  return nullptr;
}

// GlobalHandle (KERNEL): the block holding an address (its start or any byte inside it).
HGLOBAL GlobalHandle(const void* address)
{
  if (!address)
    return nullptr;
  GlobalTable& table = Table();
  std::lock_guard lock(table.mutex);
  auto* byte = static_cast<const std::byte*>(address);
  auto it = table.byAddress.upper_bound(byte);
  if (it == table.byAddress.begin())
    return nullptr;
  --it;
  const Block& block = *table.slots[it->second];
  auto offset = reinterpret_cast<uintptr_t>(byte) - reinterpret_cast<uintptr_t>(it->first);
  if (offset >= std::max<DWORD>(block.size, 1))
    return nullptr;
  return reinterpret_cast<HGLOBAL>(it->second);
}

// GlobalSize (KERNEL): the size asked for, 0 for an invalid handle.
DWORD GlobalSize(HGLOBAL mem)
{
  GlobalTable& table = Table();
  std::lock_guard lock(table.mutex);
  Block* block = BlockOf(table, mem);
  return block ? block->size : 0;
}

}  // extern "C"
