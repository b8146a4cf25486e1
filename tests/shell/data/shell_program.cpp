// The program the `win` tests start. Its command tail chooses what it does:
//   "window"   shows a window captioned "Shell Test" and runs until Escape is pressed in it;
//   "timer"    the same window, which also closes itself when a timer of half a second comes due;
//   "quit"     ends at once, without a window;
//   "restartwait" restarts Windows as "restart" does, and after the restart shows the window of "window";
//   "restart"  on its first run switches SYSTEM.INI to 800x600 with 256 colours and large fonts and restarts
//              Windows; on the run after the restart it writes the screen metrics into C:\METRICS.TXT.
#include <cstdio>
#include <cstring>

#include "windows.h"

namespace {

LRESULT CALLBACK ShellTestProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  if ((message == WM_KEYDOWN && wParam == VK_ESCAPE) || message == WM_TIMER) {
    DestroyWindow(hwnd);
    return 0;
  }
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

int RunWindow(HINSTANCE instance, int show, bool timer)
{
  WNDCLASS wc{};
  wc.lpfnWndProc = ShellTestProc;
  wc.hInstance = instance;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = "ShellTest";
  RegisterClass(&wc);
  HWND hwnd = CreateWindow("ShellTest", "Shell Test", WS_OVERLAPPEDWINDOW, 20, 20, 300, 200, nullptr, nullptr,
                           instance, nullptr);
  ShowWindow(hwnd, show);
  UpdateWindow(hwnd);
  if (timer)
    SetTimer(hwnd, 1, 500, nullptr);
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return static_cast<int>(msg.wParam);
}

bool Restarted()
{
  OFSTRUCT of{};
  return OpenFile("C:\\RESTARTED.TXT", &of, OF_EXIST) != HFILE_ERROR;
}

int Restart()
{
  if (!Restarted()) {
    HFILE marker = _lcreat("C:\\RESTARTED.TXT", 0);
    _lclose(marker);
    WritePrivateProfileString("boot.description", "display.drv", "Test 800x600 256 colors (Large fonts)",
                              "SYSTEM.INI");
    WritePrivateProfileString("boot.description", "aspect", "100,120,120", "SYSTEM.INI");
    ExitWindows(EW_RESTARTWINDOWS, 0);
    return 1;   // reached only when the restart was refused
  }
  HDC dc = GetDC(nullptr);
  char text[64];
  std::snprintf(text, sizeof text, "%d %d %d", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                GetDeviceCaps(dc, BITSPIXEL));
  ReleaseDC(nullptr, dc);
  HFILE out = _lcreat("C:\\METRICS.TXT", 0);
  _lwrite(out, text, static_cast<UINT>(std::strlen(text)));
  _lclose(out);
  return 0;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int WinMain(HINSTANCE instance, HINSTANCE, LPSTR tail, int show)
{
  if (std::strcmp(tail, "restart") == 0)
    return Restart();
  if (std::strcmp(tail, "quit") == 0)
    return 0;
  if (std::strcmp(tail, "restartwait") == 0 && !Restarted())
    return Restart();
  return RunWindow(instance, show, std::strcmp(tail, "timer") == 0);
}
