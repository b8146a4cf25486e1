// The shell of the restart test, started by `win` on every boot as Program Manager would be. Each boot it
// appends the screen it finds, "width height bits-per-pixel planes logical-pixels-per-inch", as one line to
// C:\BOOTS.TXT, and starts the program its command tail names, as the StartUp group would. On a later boot
// it also waits to see the utility open its run window again, and appends "run window" or "no run window".
#include <cstdio>
#include <cstring>

#include "windows.h"

namespace {

constexpr char kBootsFile[] = "C:\\BOOTS.TXT";

// The lines already in the file: the boots before this one.
int EarlierBoots()
{
  OFSTRUCT of{};
  const HFILE file = OpenFile(kBootsFile, &of, OF_READ);
  if (file == HFILE_ERROR) return 0;
  char text[512] = {};
  const UINT got = _lread(file, text, sizeof text - 1);
  _lclose(file);
  int lines = 0;
  for (UINT i = 0; i < got && got != static_cast<UINT>(HFILE_ERROR); ++i) lines += text[i] == '\n';
  return lines;
}

void Append(const char* line)
{
  OFSTRUCT of{};
  HFILE file = OpenFile(kBootsFile, &of, OF_READWRITE);
  if (file == HFILE_ERROR) file = OpenFile(kBootsFile, &of, OF_CREATE | OF_READWRITE);
  if (file == HFILE_ERROR) return;
  _llseek(file, 0, SEEK_END_);
  _lwrite(file, line, static_cast<UINT>(std::strlen(line)));
  _lclose(file);
}

void RecordScreen()
{
  HDC dc = GetDC(nullptr);
  char line[64];
  std::snprintf(line, sizeof line, "%d %d %d %d %d\n", GetSystemMetrics(SM_CXSCREEN),
                GetSystemMetrics(SM_CYSCREEN), GetDeviceCaps(dc, BITSPIXEL), GetDeviceCaps(dc, PLANES),
                GetDeviceCaps(dc, LOGPIXELSX));
  ReleaseDC(nullptr, dc);
  Append(line);
}

// Lets the started program run until its run window is up (or a bound of turns has passed).
bool RunWindowShown()
{
  for (int turn = 0; turn < 20000; ++turn) {
    if (FindWindow(nullptr, "Video Select")) return true;
    Yield();
  }
  return false;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int WinMain(HINSTANCE, HINSTANCE, LPSTR tail, int show)
{
  const bool firstBoot = EarlierBoots() == 0;
  RecordScreen();
  if (!tail || !*tail) return 0;
  if (WinExec(tail, static_cast<UINT>(show)) < 32) return 1;
  if (!firstBoot) Append(RunWindowShown() ? "run window\n" : "no run window\n");
  return 0;
}
