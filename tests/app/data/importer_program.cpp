// A program that imports IMPORTED.DLL from its own directory. When it runs it writes its library's report
// (how often it was started, its module file name, its mark) into C:\RAN.TXT and ends.
#include <cstring>

#include "win16/kernel.h"

extern "C" void ImportedReport(char* out, int size);

extern "C" __attribute__((visibility("default"))) int WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
  char report[300] = {};
  ImportedReport(report, sizeof report);
  OFSTRUCT of{};
  const HFILE file = OpenFile("C:\\RAN.TXT", &of, OF_CREATE | OF_WRITE);
  if (file == HFILE_ERROR) return 1;
  _lwrite(file, report, static_cast<UINT>(std::strlen(report)));
  _lclose(file);
  return 0;
}
