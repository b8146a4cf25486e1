/*
 * Records the WM_COMMAND messages sent or posted to an owner window, and sets up and tears down
 * the framework state the selection tests share. RecordingOwner hooks a message spy whose callback
 * captures this, so it must outlive the code under test.
 */
#include "select_fixture.h"

#include <sstream>

namespace selecttest {

std::string Describe(const std::vector<Notice>& notices)
{
  std::ostringstream out;
  for (const Notice& n : notices) {
    out << (n.posted ? "posted " : "sent ") << n.message << " " << n.command << " " << n.value << "\n";
  }
  return out.str();
}

RecordingOwner::RecordingOwner()
{
  m_window.CreateEx(0, AfxRegisterWndClass(0), "Set Video Mode", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                    nullptr);
  const HWND self = m_window.m_hWnd;
  // Only this window's WM_COMMAND is kept, with lParam narrowed to 32 bits as the value.
  m_spy = plat::AddMessageSpy([this, self](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool posted) {
    if (hwnd != self || message != WM_COMMAND) return;
    m_notices.push_back(Notice{message, wParam, static_cast<int32_t>(lParam), posted});
  });
}

RecordingOwner::~RecordingOwner()
{
  // The spy is removed before the window, so messages sent during DestroyWindow are not recorded
  // into an object being torn down.
  plat::RemoveMessageSpy(m_spy);
  if (m_window.m_hWnd != nullptr) m_window.DestroyWindow();
}

bool RecordingOwner::resultArrived() const
{
  for (const Notice& n : m_notices) {
    // Sent notices do not count; only a posted one marks the result as arrived.
    if (n.posted) return true;
  }
  return false;
}

HINSTANCE SelectTest::library() { return GetModuleHandle("NVXMODED"); }

void SelectTest::SetUp()
{
  SessionTest::SetUp();
  // Outside a running program the framework finds the library's templates here.
  AfxSetResourceHandle(library());
}

void SelectTest::TearDown()
{
  CWnd::DeleteTempMap();
  CDC::DeleteTempMap();
  CGdiObject::DeleteTempMap();
  AfxSetResourceHandle(nullptr);
  SessionTest::TearDown();
}

void RunLoop(const std::function<bool()>& done, const std::function<bool(MSG*)>& pretranslate)
{
  MSG msg{};
  try {
    while (!done()) {
      // A zero from GetMessage ends the loop before done holds. Because done is checked before
      // each wait, a condition that is already met waits for nothing.
      if (!GetMessage(&msg, nullptr, 0, 0)) break;
      if (pretranslate && pretranslate(&msg)) continue;
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  } catch (const plat::InputExhausted&) {
    // Nothing more can happen: the caller checks what was reached.
  }
}

}  // namespace selecttest
