// A module with resources of its own, loaded by the KERNEL tests from a drive.
#include "plat/module.h"
#include "win16/kernel.h"

extern "C" {

__attribute__((visibility("default"))) HINSTANCE TestModuleInstance() { return plat::ThisModule(); }

__attribute__((visibility("default"))) int TestModuleLoadString(UINT id, LPSTR buffer, int size)
{
  return LoadString(plat::ThisModule(), id, buffer, size);
}

}  // extern "C"
