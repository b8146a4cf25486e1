// What a window holds: its text, its window words and long values, and its procedure, which GetWindowLong
// hands out as a 32-bit cookie.
#include <cstring>

#include "wintree.h"
#include "user_message.h"
#include "user_paint.h"
#include "user_window.h"

namespace user {

namespace {

// Window procedures handed out as 32-bit values by GetWindowLong(GWL_WNDPROC): a LONG cannot hold a host
// pointer, so the procedure travels as a cookie that SetWindowLong and CallWindowProc turn back.
constexpr uint32_t kProcCookieBase = 0x7FFE0000;
std::vector<WNDPROC>& ProcTable()
{
  static std::vector<WNDPROC> table;
  return table;
}

}  // namespace

WNDPROC ProcFromCookie(LPARAM value)
{
  const auto v = static_cast<uint32_t>(value);
  if (v >= kProcCookieBase && v < kProcCookieBase + ProcTable().size()) return ProcTable()[v - kProcCookieBase];
  return reinterpret_cast<WNDPROC>(value);
}

LONG CookieFromProc(WNDPROC proc)
{
  if (!proc) return 0;
  auto& t = ProcTable();
  auto it = std::find(t.begin(), t.end(), proc);
  if (it == t.end()) {
    t.push_back(proc);
    it = t.end() - 1;
  }
  return static_cast<LONG>(kProcCookieBase + static_cast<uint32_t>(it - t.begin()));
}

}  // namespace user

using namespace user;

// SetWindowText (USER): WM_SETTEXT to the window.
void SetWindowText(HWND hwnd, LPCSTR text)
{
  if (Window* w = W(hwnd)) SendMsg(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

// GetWindowText (USER): WM_GETTEXT; at most maxCount - 1 characters and the terminator.
int GetWindowText(HWND hwnd, LPSTR buffer, int maxCount)
{
  Window* w = W(hwnd);
  if (!buffer || maxCount <= 0) return 0;
  buffer[0] = '\0';
  if (!w) return 0;
  return static_cast<int>(SendMsg(w, WM_GETTEXT, static_cast<WPARAM>(std::min(maxCount, 0xFFFF)),
                                  reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd)
{
  Window* w = W(hwnd);
  return w ? static_cast<int>(SendMsg(w, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

// GetWindowLong (USER)
LONG GetWindowLong(HWND hwnd, int index)
{
  Window* w = W(hwnd);
  if (!w) return 0;
  switch (index) {
  case GWL_STYLE: return static_cast<LONG>(w->style);
  case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
  case GWL_WNDPROC: return CookieFromProc(w->proc);
  default: break;
  }
  if (index >= 0 && static_cast<size_t>(index) + 4 <= w->extra.size()) {
    auto pit = w->ptrExtra.find(index);
    if (pit != w->ptrExtra.end()) return static_cast<LONG>(pit->second);
    uint32_t v = 0;
    std::memcpy(&v, &w->extra[static_cast<size_t>(index)], 4);
    return static_cast<LONG>(v);
  }
  return 0;
}

// SetWindowLong (USER): GWL_WNDPROC takes what GetWindowLong gave (subclassing) or a procedure pointer.
LONG SetWindowLong(HWND hwnd, int index, LONG value)
{
  Window* w = W(hwnd);
  if (!w) return 0;
  const LONG old = GetWindowLong(hwnd, index);
  switch (index) {
  case GWL_STYLE: w->style = static_cast<DWORD>(value); InvalidateWindowAll(w, false); return old;
  case GWL_EXSTYLE: w->exStyle = static_cast<DWORD>(value); return old;
  case GWL_WNDPROC: w->proc = ProcFromCookie(value); return old;
  default: break;
  }
  if (index >= 0 && static_cast<size_t>(index) + 4 <= w->extra.size()) {
    w->ptrExtra.erase(index);
    const auto v = static_cast<uint32_t>(value);
    std::memcpy(&w->extra[static_cast<size_t>(index)], &v, 4);
  }
  return old;
}

LPARAM GetWindowLongPtr(HWND hwnd, int index)
{
  Window* w = W(hwnd);
  if (!w) return 0;
  if (index == GWL_WNDPROC) return reinterpret_cast<LPARAM>(w->proc);
  if (index >= 0) {
    auto it = w->ptrExtra.find(index);
    if (it != w->ptrExtra.end()) return it->second;
  }
  return GetWindowLong(hwnd, index);
}

LPARAM SetWindowLongPtr(HWND hwnd, int index, LPARAM value)
{
  Window* w = W(hwnd);
  if (!w) return 0;
  const LPARAM old = GetWindowLongPtr(hwnd, index);
  if (index == GWL_WNDPROC) {
    w->proc = ProcFromCookie(value);
    return old;
  }
  if (index >= 0 && static_cast<size_t>(index) + 4 <= w->extra.size()) {
    w->ptrExtra[index] = value;
    return old;
  }
  SetWindowLong(hwnd, index, static_cast<LONG>(value));
  return old;
}

// GetWindowWord (USER): GWW_ID, GWW_HWNDPARENT, GWW_HINSTANCE and the extra bytes.
WORD GetWindowWord(HWND hwnd, int index)
{
  Window* w = W(hwnd);
  if (!w) return 0;
  switch (index) {
  case GWW_ID: return w->id;
  case GWW_HWNDPARENT: return WORD_FROM_HWND(GetParent(hwnd));
  case GWW_HINSTANCE: return static_cast<WORD>(reinterpret_cast<uintptr_t>(w->instance));
  default: break;
  }
  if (index >= 0 && static_cast<size_t>(index) + 2 <= w->extra.size())
    return static_cast<WORD>(w->extra[static_cast<size_t>(index)] | (w->extra[static_cast<size_t>(index) + 1] << 8));
  return 0;
}

WORD SetWindowWord(HWND hwnd, int index, WORD value)
{
  Window* w = W(hwnd);
  if (!w) return 0;
  const WORD old = GetWindowWord(hwnd, index);
  if (index == GWW_ID) {
    w->id = value;
  } else if (index >= 0 && static_cast<size_t>(index) + 2 <= w->extra.size()) {
    w->extra[static_cast<size_t>(index)] = LOBYTE(value);
    w->extra[static_cast<size_t>(index) + 1] = HIBYTE(value);
  }
  return old;
}

HINSTANCE GetWindowInstance(HWND hwnd)
{
  Window* w = W(hwnd);
  return w ? w->instance : nullptr;
}

HTASK GetWindowTask(HWND hwnd)
{
  Window* w = W(hwnd);
  if (!w) return nullptr;
  return w->task ? reinterpret_cast<HTASK>(static_cast<uintptr_t>(w->task->kernelId)) : nullptr;
}

// CallWindowProc (USER): also takes the 32-bit values GetWindowLong(GWL_WNDPROC) hands out.
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  WNDPROC real = ProcFromCookie(reinterpret_cast<LPARAM>(proc));
  if (!real) return 0;
  return real(hwnd, message, wParam, lParam);
}
