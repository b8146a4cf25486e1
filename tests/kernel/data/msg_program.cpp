// A windowed program the task tests start with WinExec, several times in one session. Its command tail is
// "<library> <role>"; it records what happens in the library's shared log (TaskLibRecord), so the test sees
// the order in which the tasks ran. Roles:
//   server  - a window "Server" that answers sent and posted messages, until WM_USER+5 ends its loop
//             (the window is left for the end of the task to destroy)
//   client  - finds "Server", sends to it, posts to it, has it send back, then ends the server
//   modal   - shows a message box "Modal" and records its answer
//   closer  - finds the box "Modal" and presses its OK button by a message sent from this task
//   leaker  - opens C:\HELD.TXT exclusively and allocates memory, and ends without giving either back
//   timer <ms> - waits for a timer of <ms> milliseconds and records how long it took
// Window procedures record the role of the task they run in (thread-local), so a procedure run by the
// wrong task shows in the log.
#include <cstdlib>
#include <string>

#include "windows.h"

namespace {

using RecordFn = void (*)(const char*);
RecordFn g_record = nullptr;

thread_local std::string t_role;

void Record(const std::string& entry) { g_record(entry.c_str()); }

constexpr UINT kAsk = WM_USER + 1;        // sent: answered wParam * 2
constexpr UINT kNote = WM_USER + 2;       // posted: recorded
constexpr UINT kAskBack = WM_USER + 3;    // sent: the server sends kBack to "Client" and adds 1 to its answer
constexpr UINT kBack = WM_USER + 4;       // sent to the client: answered 7
constexpr UINT kStop = WM_USER + 5;       // posted: the server's loop ends

LRESULT CALLBACK ServerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message) {
  case kAsk:
    Record("ask(" + std::to_string(wParam) + ")@" + t_role + (InSendMessage() ? "+" : "-"));
    return static_cast<LRESULT>(wParam * 2);
  case kNote:
    Record("note(" + std::to_string(wParam) + ")@" + t_role);
    return 0;
  case kAskBack: {
    const HWND client = FindWindow(nullptr, "Client");
    const LRESULT back = SendMessage(client, kBack, 0, 0);
    Record("askback@" + t_role);
    return back + 1;
  }
  case kStop:
    PostQuitMessage(0);
    return 0;
  case WM_DESTROY:
    Record("destroyed@" + t_role);
    return 0;
  default:
    return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

LRESULT CALLBACK ClientProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == kBack) {
    Record("back@" + t_role);
    return 7;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

HWND MakeWindow(HINSTANCE instance, const char* className, WNDPROC proc, const char* title)
{
  WNDCLASS wc{};
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.lpszClassName = className;
  RegisterClass(&wc);
  return CreateWindow(className, title, WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, instance, nullptr);
}

// Yields until a top-level window with that caption exists.
HWND WaitForWindow(const char* title)
{
  for (int i = 0; i < 100000; ++i) {
    if (HWND h = FindWindow(nullptr, title)) return h;
    Yield();
  }
  return nullptr;
}

int Server(HINSTANCE instance)
{
  if (!MakeWindow(instance, "TaskMsgServer", ServerProc, "Server")) return 10;
  Record("server.up");
  MSG msg{};
  while (GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
  Record("server.end");
  return 0;
}

int Client(HINSTANCE instance)
{
  const HWND own = MakeWindow(instance, "TaskMsgClient", ClientProc, "Client");
  const HWND server = WaitForWindow("Server");
  if (!own || !server) return 11;
  Record("sent=" + std::to_string(SendMessage(server, kAsk, 21, 0)) + "@" + t_role);
  PostMessage(server, kNote, 5, 0);
  Record("posted@" + t_role);
  Record("nested=" + std::to_string(SendMessage(server, kAskBack, 0, 0)) + "@" + t_role);
  PostMessage(server, kStop, 0, 0);
  DestroyWindow(own);
  return 0;
}

int Modal()
{
  Record("modal.shown");
  const int answer = MessageBox(nullptr, "Blocked", "Modal", MB_OK);
  Record("modal.closed=" + std::to_string(answer));
  return 0;
}

int Closer()
{
  Record("closer.ran");
  const HWND box = WaitForWindow("Modal");
  if (!box) return 12;
  Record("closer.found");
  SendMessage(box, WM_COMMAND, IDOK, 0);
  Record("closer.done");
  return 0;
}

int Leaker()
{
  OFSTRUCT of{};
  const HFILE file = OpenFile("C:\\HELD.TXT", &of, OF_READWRITE | OF_SHARE_EXCLUSIVE);
  const HGLOBAL own = GlobalAlloc(GMEM_MOVEABLE, 100);
  const HGLOBAL shared = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, 100);
  Record(std::string("leaker.") + (file != HFILE_ERROR ? "open" : "noopen") + (own && shared ? ".alloc" : ".noalloc"));
  return 0;
}

int Timer(const std::string& ms)
{
  const UINT elapse = static_cast<UINT>(std::atoi(ms.c_str()));
  const DWORD start = GetCurrentTime();
  SetTimer(nullptr, 0, elapse, nullptr);
  MSG msg{};
  while (GetMessage(&msg, nullptr, 0, 0))
    if (msg.message == WM_TIMER) break;
  Record("timer" + ms + "=" + std::to_string(GetCurrentTime() - start));
  return 0;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int WinMain(HINSTANCE instance, HINSTANCE, LPSTR tail, int)
{
  const std::string text(tail);
  const auto space = text.find(' ');
  if (space == std::string::npos) return 1;
  const HINSTANCE library = LoadLibrary(text.substr(0, space).c_str());
  if (reinterpret_cast<uintptr_t>(library) < 32) return 2;
  g_record = reinterpret_cast<RecordFn>(GetProcAddress(library, "TaskLibRecord"));
  if (!g_record) return 3;
  std::string role = text.substr(space + 1);
  std::string argument;
  if (const auto blank = role.find(' '); blank != std::string::npos) {
    argument = role.substr(blank + 1);
    role.resize(blank);
  }
  t_role = role;
  int code = 4;
  if (role == "server") code = Server(instance);
  if (role == "client") code = Client(instance);
  if (role == "modal") code = Modal();
  if (role == "closer") code = Closer();
  if (role == "leaker") code = Leaker();
  if (role == "timer") code = Timer(argument);
  FreeLibrary(library);
  return code;
}
