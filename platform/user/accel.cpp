// Accelerator tables: ACCELERATOR resources and TranslateAccelerator.
#include "plat/module.h"
#include "user_state.h"

using namespace user;

namespace {

AccelTable* A(HACCEL h)
{
  const auto v = reinterpret_cast<uintptr_t>(h);
  if (v == 0 || v > 0xFFFF) return nullptr;
  auto& t = S().accels;
  auto it = t.find(static_cast<WORD>(v));
  return it == t.end() ? nullptr : it->second.get();
}

}  // namespace

// LoadAccelerators (USER): entries of eight bytes (flags, key, command, padding); bit 0x80 of the flags
// marks the last one.
HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR tableName)
{
  auto bytes = plat::ResourceBytes(instance, tableName, RT_ACCELERATOR);
  if (bytes.size() < 8) return nullptr;
  auto table = std::make_unique<AccelTable>();
  for (size_t pos = 0; pos + 8 <= bytes.size(); pos += 8) {
    AccelEntry e;
    const WORD flags = static_cast<WORD>(bytes[pos] | (bytes[pos + 1] << 8));
    e.flags = static_cast<BYTE>(flags & 0x7F);
    e.key = static_cast<WORD>(bytes[pos + 2] | (bytes[pos + 3] << 8));
    e.cmd = static_cast<WORD>(bytes[pos + 4] | (bytes[pos + 5] << 8));
    table->entries.push_back(e);
    if (flags & 0x80) break;
  }
  auto& s = S();
  while (s.accels.count(s.nextAccel) || s.nextAccel < 0x10) ++s.nextAccel;
  const WORD h = s.nextAccel++;
  s.accels.emplace(h, std::move(table));
  return reinterpret_cast<HACCEL>(static_cast<uintptr_t>(h));
}

// TranslateAccelerator (USER): a key message matching an entry becomes WM_COMMAND(id, MAKELPARAM(0, 1))
// sent to the window; returns 1 then. Virtual-key entries match WM_KEYDOWN and WM_SYSKEYDOWN with the
// same Shift, Ctrl and Alt state; character entries match WM_CHAR.
int TranslateAccelerator(HWND hwnd, HACCEL accel, LPMSG msg)
{
  AccelTable* t = A(accel);
  Window* w = W(hwnd);
  if (!t || !w || !msg) return 0;
  const bool keyMsg = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
  const bool charMsg = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
  if (!keyMsg && !charMsg) return 0;
  const bool shift = GetKeyState(VK_SHIFT) & 0x8000;
  const bool ctrl = GetKeyState(VK_CONTROL) & 0x8000;
  const bool alt = GetKeyState(VK_MENU) & 0x8000;
  for (const auto& e : t->entries) {
    if (e.flags & FVIRTKEY) {
      if (!keyMsg || e.key != msg->wParam) continue;
      if (static_cast<bool>(e.flags & FSHIFT) != shift || static_cast<bool>(e.flags & FCONTROL) != ctrl ||
          static_cast<bool>(e.flags & FALT) != alt)
        continue;
    } else {
      if (!charMsg || e.key != msg->wParam) continue;
      if (static_cast<bool>(e.flags & FALT) != (msg->message == WM_SYSCHAR)) continue;
    }
    // A command whose menu item is disabled is not sent.
    if (HMENU menu = GetMenu(hwnd)) {
      const UINT state = GetMenuState(menu, e.cmd, MF_BYCOMMAND);
      if (state != 0xFFFF && (state & (MF_GRAYED | MF_DISABLED))) return 1;
    }
    SendMessage(hwnd, WM_COMMAND, e.cmd, MAKELPARAM(0, 1));
    return 1;
  }
  return 0;
}
