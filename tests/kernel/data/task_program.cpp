// A program the task tests start with WinExec. Its command tail is "<library> <name> [<name>...]": it
// loads the library, records "<name>.1" in the library's shared log, yields, records "<name>.2", frees the
// library and ends. A tail of "quit <code>" returns that code at once.
#include <cstdlib>
#include <cstring>
#include <string>

#include "win16/kernel.h"

extern "C" __attribute__((visibility("default"))) int WinMain(HINSTANCE, HINSTANCE previous, LPSTR tail, int show)
{
  std::string text(tail);
  const auto space = text.find(' ');
  if (space == std::string::npos)
    return 1;
  const std::string library = text.substr(0, space);
  const std::string name = text.substr(space + 1);
  const HINSTANCE module = LoadLibrary(library.c_str());
  if (reinterpret_cast<uintptr_t>(module) < 32)
    return 2;
  auto record = reinterpret_cast<void (*)(const char*)>(GetProcAddress(module, "TaskLibRecord"));
  if (!record)
    return 3;
  record((name + ".1" + (previous ? "p" : "") + (show == 7 ? "m" : "")).c_str());
  Yield();
  record((name + ".2").c_str());
  FreeLibrary(module);
  return 0;
}
