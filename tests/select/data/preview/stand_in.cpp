// A stand-in for the preview program, started by EXECWAIT in the preview tests. Its command tail is
// "<marker> <text file> <what> [<number>]" followed by blanks; it first writes the whole tail it received
// into C:\STANDIN.LOG, then:
//   marker      - creates the done marker
//   report <n>  - writes "<n>, error " and a line end into the text file, then creates the done marker
//   hang        - opens a window "Stand-in" with a 100 ms timer and waits in its message loop until the
//                 window is closed; it never creates the marker
#include <cstring>
#include <sstream>
#include <string>

#include "windows.h"

namespace {

bool WriteWhole(const std::string& path, const std::string& content)
{
  OFSTRUCT of{};
  const HFILE file = OpenFile(path.c_str(), &of, OF_CREATE | OF_WRITE);
  if (file == HFILE_ERROR) return false;
  const UINT written = _lwrite(file, content.data(), static_cast<UINT>(content.size()));
  _lclose(file);
  return written == content.size();
}

LRESULT CALLBACK HangProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

int Hang(HINSTANCE instance)
{
  WNDCLASS wc{};
  wc.lpfnWndProc = HangProc;
  wc.hInstance = instance;
  wc.lpszClassName = "PreviewStandIn";
  RegisterClass(&wc);
  const HWND window = CreateWindow("PreviewStandIn", "Stand-in", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                                   nullptr, instance, nullptr);
  if (!window) return 3;
  // A short timer keeps the task waiting for something that will come, as a program busy in the DOS box
  // is: without it the session would see no input ever coming and end the wait. Its ticks are ignored.
  SetTimer(window, 1, 100, nullptr);
  MSG msg{};
  while (GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
  return 0;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int WinMain(HINSTANCE instance, HINSTANCE, LPSTR tail, int)
{
  const std::string received(tail != nullptr ? tail : "");
  if (!WriteWhole("C:\\STANDIN.LOG", received)) return 1;
  std::istringstream words(received);
  std::string marker, textFile, what, number;
  words >> marker >> textFile >> what >> number;
  if (what == "marker") return WriteWhole(marker, "") ? 0 : 2;
  if (what == "report") {
    if (!WriteWhole(textFile, number + ", error \r\n")) return 2;
    return WriteWhole(marker, "") ? 0 : 2;
  }
  if (what == "hang") return Hang(instance);
  return 4;
}
