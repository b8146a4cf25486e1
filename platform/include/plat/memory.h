// Global memory of the platform as tests and other platform code see it: the allocation fault injector.
#pragma once

namespace plat {

// Makes the n-th allocation from now fail (1 = the next one); 0 disarms. One failure, then allocations
// succeed again. GlobalAlloc counts, and so does every platform allocation that calls TakeAllocationFault.
void FailNthAllocation(unsigned n);

// Counts one allocation; true when it is the one that must fail.
bool TakeAllocationFault();

// Number of global memory blocks currently allocated (for leak checks in tests).
unsigned GlobalBlockCount();

// Frees the blocks a program task allocated without GMEM_SHARE; called when the task ends.
void FreeTaskMemory(unsigned task);

}  // namespace plat
