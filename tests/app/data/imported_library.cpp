// A library that a test program imports from its own directory, as NVXMODE imports NVXMODED.DLL. Its start
// can be refused: LibMain answers 0 while C:\REFUSE.TXT exists.
#include <cstdio>

#include "plat/module.h"
#include "win16/kernel.h"

namespace {
int g_libMainCalls = 0;
int g_mark = 0;
}  // namespace

extern "C" {

__attribute__((visibility("default"))) int LibMain(HINSTANCE, WORD, WORD, LPSTR)
{
  ++g_libMainCalls;
  OFSTRUCT of{};
  return OpenFile("C:\\REFUSE.TXT", &of, OF_EXIST) == HFILE_ERROR ? 1 : 0;
}

// The exit procedure, run when the library is freed by its last user: it leaves C:\WEP.TXT behind.
__attribute__((visibility("default"))) int WEP(int exitType)
{
  OFSTRUCT of{};
  const HFILE file = OpenFile("C:\\WEP.TXT", &of, OF_CREATE | OF_WRITE);
  if (file != HFILE_ERROR) {
    const char text[] = {static_cast<char>('0' + exitType)};
    _lwrite(file, text, 1);
    _lclose(file);
  }
  return 1;
}

// A value kept in this copy of the library, so a test can tell copies apart.
__attribute__((visibility("default"))) void ImportedSetMark(int mark) { g_mark = mark; }

// "<LibMain calls> <this library's module file name> <mark>".
__attribute__((visibility("default"))) void ImportedReport(char* out, int size)
{
  char name[256] = {};
  GetModuleFileName(plat::ThisModule(), name, sizeof name);
  std::snprintf(out, static_cast<size_t>(size), "%d %s %d", g_libMainCalls, name, g_mark);
}

}  // extern "C"
