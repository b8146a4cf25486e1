// Test helpers of USER: a session on a temporary drive, a recorder of the messages window procedures
// receive, and a window class whose procedure answers from a table of handlers.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plat/input.h"
#include "plat/module.h"
#include "plat/playback.h"
#include "plat/screen.h"
#include "support/session_fixture.h"
#include "windows.h"

namespace usertest {

// One message as a window procedure received it.
struct Msg {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool posted;
  bool operator==(const Msg&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Msg& m)
{
  return os << "{hwnd " << reinterpret_cast<uintptr_t>(m.hwnd) << ", msg 0x" << std::hex << m.message << ", w 0x"
            << m.wParam << ", l 0x" << m.lParam << std::dec << (m.posted ? ", posted}" : ", sent}");
}

// Records the messages of chosen windows (or of every window) while it exists.
class Recorder {
public:
  Recorder()
  {
    m_id = plat::AddMessageSpy([this](HWND h, UINT m, WPARAM w, LPARAM l, bool posted) {
      if (m_only.empty() || m_only.count(h)) m_log.push_back(Msg{h, m, w, l, posted});
    });
  }
  ~Recorder() { plat::RemoveMessageSpy(m_id); }
  void Watch(HWND h) { m_only[h] = true; }
  void Clear() { m_log.clear(); }
  const std::vector<Msg>& Log() const { return m_log; }
  // The messages of the log that are in `of`, in order.
  std::vector<Msg> Only(std::initializer_list<UINT> of) const
  {
    std::vector<Msg> out;
    for (const auto& m : m_log)
      for (UINT u : of)
        if (m.message == u) out.push_back(m);
    return out;
  }
  std::vector<UINT> Messages() const
  {
    std::vector<UINT> out;
    for (const auto& m : m_log) out.push_back(m.message);
    return out;
  }

private:
  int m_id = 0;
  std::map<HWND, bool> m_only;
  std::vector<Msg> m_log;
};

// A window class whose procedure calls the handler set for a message, else DefWindowProc.
using Handler = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

inline std::map<UINT, Handler>& Handlers()
{
  static std::map<UINT, Handler> handlers;
  return handlers;
}

inline LRESULT TableProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
  auto it = Handlers().find(m);
  if (it != Handlers().end()) return it->second(h, m, w, l);
  return DefWindowProc(h, m, w, l);
}

class UserTest : public testsupport::SessionTest {
protected:
  void SetUp() override
  {
    SessionTest::SetUp();
    Handlers().clear();
    WNDCLASS wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = TableProc;
    wc.hInstance = Instance();
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
    wc.lpszClassName = "UserTestWindow";
    ASSERT_NE(RegisterClass(&wc), 0);
  }
  void TearDown() override
  {
    Handlers().clear();
    plat::EndUserSession();
    SessionTest::TearDown();
  }
  static HINSTANCE Instance() { return plat::ThisModule(); }

  HWND MakeWindow(const char* caption, DWORD style = WS_OVERLAPPEDWINDOW, HWND parent = nullptr, int id = 0)
  {
    return CreateWindow("UserTestWindow", caption, style, 20, 20, 300, 200, parent,
                        reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), Instance(), nullptr);
  }

public:
  // Runs the message loop until the window is gone or WM_QUIT comes.
  static void Loop(HWND until = nullptr)
  {
    MSG msg{};
    while ((!until || IsWindow(until)) && GetMessage(&msg, nullptr, 0, 0)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
};

}  // namespace usertest
