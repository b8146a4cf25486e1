// Cursors, icons and sounds: the standard cursors, the current cursor (recorded so that the hourglass can
// be seen), icons through the GDI, and MessageBeep (recorded in order).
#include "plat/gdi.h"
#include "plat/input.h"
#include "user_state.h"

using namespace user;

// LoadCursor (USER): the standard cursors by IDC_ number; a module's own cursors are not kept.
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR cursorName)
{
  if (!instance && cursorName && IS_INTRESOURCE(cursorName)) {
    const auto id = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(cursorName));
    switch (id) {
    case 32512: case 32513: case 32514: case 32515: case 32516:
    case 32640: case 32641: case 32642: case 32643: case 32644: case 32645:
      return plat::StandardCursor(id);
    default: return nullptr;
    }
  }
  return nullptr;
}

// SetCursor (USER): returns the previous cursor.
HCURSOR SetCursor(HCURSOR cursor)
{
  auto& s = S();
  HCURSOR old = s.cursor;
  s.cursor = cursor;
  return old;
}

HCURSOR GetCursor() { return S().cursor; }

int ShowCursor(BOOL show)
{
  auto& s = S();
  s.cursorShow += show ? 1 : -1;
  return s.cursorShow;
}

void GetCursorPos(LPPOINT point)
{
  if (point) *point = S().cursorPos;
}

void SetCursorPos(int x, int y)
{
  S().cursorPos = POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)};
}

// LoadIcon (USER): IDI_ icons of the system, or a GROUP_ICON resource of the module.
HICON LoadIcon(HINSTANCE instance, LPCSTR iconName)
{
  if (!iconName) return nullptr;
  if (!instance) {
    if (!IS_INTRESOURCE(iconName)) return nullptr;
    return plat::gdi::StockIcon(static_cast<uint16_t>(reinterpret_cast<uintptr_t>(iconName)));
  }
  return plat::gdi::LoadIconResource(instance, iconName);
}

// MessageBeep (USER): no sound on the host; every beep is recorded.
void MessageBeep(UINT type) { S().beeps.push_back(type); }

namespace plat {

std::vector<UINT> Beeps() { return user::S().beeps; }
void ClearBeeps() { user::S().beeps.clear(); }
HCURSOR CurrentCursor() { return user::S().cursor; }
// The standard cursors are known by their IDC_ number, which is never a handle of anything else.
HCURSOR StandardCursor(uint16_t idc) { return reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(idc)); }

}  // namespace plat
