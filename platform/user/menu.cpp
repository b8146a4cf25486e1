// Menus: the handle table and the menu functions (LoadMenu, AppendMenu, GetSystemMenu and the rest). MENU
// templates are read in menutemplate.cpp, the bar and popups drawn in menudraw.cpp, and the menu loop run
// by keyboard and mouse in menutrack.cpp.
#include <cstring>

#include "menu.h"
#include "user_menu.h"
#include "user_message.h"
#include "user_paint.h"
#include "user_window.h"
#include "plat/module.h"

namespace user {

// Menu handles are 16-bit keys into the menu table; 0, values above 0xFFFF and freed handles give
// null.
Menu* M(HMENU h)
{
  const auto v = reinterpret_cast<uintptr_t>(h);
  if (v == 0 || v > 0xFFFF) return nullptr;
  auto& menus = S().menus;
  auto it = menus.find(static_cast<WORD>(v));
  return it == menus.end() ? nullptr : it->second.get();
}

Menu* NewMenu(bool popup)
{
  auto& s = S();
  while (s.menus.count(s.nextMenu) || s.nextMenu < 0x10) ++s.nextMenu;
  auto m = std::make_unique<Menu>();
  m->handle = s.nextMenu++;
  m->popup = popup;
  Menu* raw = m.get();
  s.menus.emplace(raw->handle, std::move(m));
  return raw;
}

void FreeMenu(Menu* m)
{
  if (!m) return;
  std::vector<WORD> subs;
  // A popup item's id holds its submenu's handle; the handles are collected before the erase
  // destroys the menu and its items.
  for (auto& it : m->items)
    if (it.flags & MF_POPUP) subs.push_back(static_cast<WORD>(it.id));
  const WORD h = m->handle;
  S().menus.erase(h);
  // Each submenu is freed in turn, down the whole tree; one already gone makes M return null and
  // is skipped.
  for (WORD sub : subs) FreeMenu(M(HM(sub)));
}

// The item a command id or position names; searched through the popups for a command id.
MenuItem* FindItem(Menu* m, UINT what, UINT flags, Menu** owner, size_t* index)
{
  if (!m) return nullptr;
  // Positions count every item, separators and popups included.
  if (flags & MF_BYPOSITION) {
    if (what >= m->items.size()) return nullptr;
    if (owner) *owner = m;
    if (index) *index = what;
    return &m->items[what];
  }
  for (size_t i = 0; i < m->items.size(); ++i) {
    MenuItem& it = m->items[i];
    // Depth first: a popup's contents are searched before later items of this menu, and the first
    // match wins. Popup items and separators are never matched by id. owner and index name the
    // menu that actually holds the item, so callers can insert or erase inside a submenu.
    if (it.flags & MF_POPUP) {
      if (MenuItem* found = FindItem(M(HM(static_cast<WORD>(it.id))), what, flags, owner, index)) return found;
    } else if (it.id == what && !(it.flags & MF_SEPARATOR)) {
      if (owner) *owner = m;
      if (index) *index = i;
      return &it;
    }
  }
  return nullptr;
}

void DestroyMenusOf(Window* w)
{
  // Only a top-level window's menu field is freed as a menu; both fields are cleared in every
  // case.
  if (IsTopLevel(w) && w->menu) FreeMenu(M(w->menu));
  if (w->sysMenu) FreeMenu(M(w->sysMenu));
  w->menu = nullptr;
  w->sysMenu = nullptr;
}

}  // namespace user

using namespace user;

// LoadMenu (USER): a MENU resource of the module.
HMENU LoadMenu(HINSTANCE instance, LPCSTR menuName)
{
  auto bytes = plat::ResourceBytes(instance, menuName, RT_MENU);
  // A missing or empty resource gives no menu.
  if (bytes.empty()) return nullptr;
  return MenuFromTemplate(bytes.data(), bytes.size());
}

HMENU LoadMenuIndirect(const void* menuTemplate)
{
  // No size comes with the template, so the reader is bounded at 64 KB.
  return MenuFromTemplate(static_cast<const uint8_t*>(menuTemplate), 0x10000);
}

HMENU CreateMenu() { return HM(NewMenu(false)->handle); }
HMENU CreatePopupMenu() { return HM(NewMenu(true)->handle); }

BOOL DestroyMenu(HMENU menu)
{
  Menu* m = M(menu);
  if (!m) return FALSE;
  // Every window holding the menu lets go of it before it and its submenus are freed.
  for (auto& [h, w] : S().windows) {
    if (w->menu == menu && IsTopLevel(w.get())) w->menu = nullptr;
    if (w->sysMenu == menu) w->sysMenu = nullptr;
  }
  FreeMenu(m);
  return TRUE;
}

BOOL IsMenu(HMENU menu) { return M(menu) ? TRUE : FALSE; }

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT idNewItem, LPCSTR newItem)
{
  Menu* m = M(menu);
  if (!m) return FALSE;
  MenuItem it;
  // The position-mode and operation flags are dropped; text is kept only for string items.
  it.flags = flags & static_cast<UINT>(~(MF_BYPOSITION | MF_APPEND | MF_DELETE | MF_CHANGE | MF_REMOVE));
  it.id = idNewItem;
  if (!(flags & MF_SEPARATOR) && newItem && !(flags & (MF_BITMAP | MF_OWNERDRAW))) it.text = newItem;
  // A popup item's id must be a live menu handle.
  if ((flags & MF_POPUP) && !M(HM(static_cast<WORD>(idNewItem)))) return FALSE;
  size_t index = m->items.size();
  // 0xFFFF appends; a position past the end appends too. By command, the item goes before the
  // found one inside whichever submenu holds it, and an id not found appends to this menu.
  if (position != 0xFFFF) {
    if (flags & MF_BYPOSITION) {
      index = std::min<size_t>(position, m->items.size());
    } else {
      Menu* owner = nullptr;
      size_t at = 0;
      if (FindItem(m, position, MF_BYCOMMAND, &owner, &at)) {
        owner->items.insert(owner->items.begin() + static_cast<std::ptrdiff_t>(at), it);
        return TRUE;
      }
    }
  }
  m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(index), it);
  return TRUE;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT idNewItem, LPCSTR newItem)
{
  return InsertMenu(menu, 0xFFFF, flags | MF_BYPOSITION, idNewItem, newItem);
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags)
{
  Menu* owner = nullptr;
  size_t at = 0;
  // The item leaves the menu that holds it; a submenu it names is not freed.
  if (!FindItem(M(menu), position, flags, &owner, &at)) return FALSE;
  owner->items.erase(owner->items.begin() + static_cast<std::ptrdiff_t>(at));
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags)
{
  Menu* owner = nullptr;
  size_t at = 0;
  MenuItem* it = FindItem(M(menu), position, flags, &owner, &at);
  if (!it) return FALSE;
  // Unlike RemoveMenu, the submenu and its own submenus are freed.
  if (it->flags & MF_POPUP) FreeMenu(M(HM(static_cast<WORD>(it->id))));
  owner->items.erase(owner->items.begin() + static_cast<std::ptrdiff_t>(at));
  return TRUE;
}

HMENU GetMenu(HWND hwnd)
{
  Window* w = W(hwnd);
  // Child windows report no menu.
  return w && IsTopLevel(w) ? w->menu : nullptr;
}

// SetMenu (USER): the client area shrinks or grows by the menu bar.
BOOL SetMenu(HWND hwnd, HMENU menu)
{
  Window* w = W(hwnd);
  if (!w || !IsTopLevel(w) || (menu && !M(menu))) return FALSE;
  // A null menu removes the bar; the menu replaced is not destroyed.
  w->menu = menu;
  InvalidateWindowAll(w, true);
  RECT c{};
  GetClientRect(hwnd, &c);
  // WM_SIZE with the new client size lets the window lay itself out again after the bar appears or
  // goes.
  SendMsg(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(c.right), static_cast<WORD>(c.bottom)));
  return TRUE;
}

HMENU GetSubMenu(HMENU menu, int position)
{
  Menu* m = M(menu);
  if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return nullptr;
  const MenuItem& it = m->items[static_cast<size_t>(position)];
  // Positions only; a command item gives null.
  return (it.flags & MF_POPUP) ? HM(static_cast<WORD>(it.id)) : nullptr;
}

// GetSystemMenu (USER): made on first use; revert = TRUE puts back the standard one.
HMENU GetSystemMenu(HWND hwnd, BOOL revert)
{
  Window* w = W(hwnd);
  // Windows without WS_SYSMENU have no system menu.
  if (!w || !(w->style & WS_SYSMENU)) return nullptr;
  if (revert && w->sysMenu) {
    FreeMenu(M(w->sysMenu));
    w->sysMenu = nullptr;
  }
  if (!w->sysMenu) {
    Menu* m = NewMenu(true);
    m->systemOf = w;
    w->sysMenu = HM(m->handle);
    // A window with no sizing frame and no minimize or maximize box gets only Move and Close.
    const bool dialogLike = !(w->style & WS_THICKFRAME) && !(w->style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    if (!dialogLike) AppendMenu(w->sysMenu, MF_STRING, SC_RESTORE, "&Restore");
    AppendMenu(w->sysMenu, MF_STRING, SC_MOVE, "&Move");
    if (!dialogLike) {
      AppendMenu(w->sysMenu, MF_STRING, SC_SIZE, "&Size");
      AppendMenu(w->sysMenu, MF_STRING, SC_MINIMIZE, "Mi&nimize");
      AppendMenu(w->sysMenu, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
    }
    AppendMenu(w->sysMenu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(w->sysMenu, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
    if (!dialogLike) {
      AppendMenu(w->sysMenu, MF_SEPARATOR, 0, nullptr);
      AppendMenu(w->sysMenu, MF_STRING, SC_TASKLIST, "S&witch To...\tCtrl+Esc");
    }
  }
  // The items follow the window's state.
  const bool iconic = (w->style & WS_MINIMIZE) != 0, zoomed = (w->style & WS_MAXIMIZE) != 0;
  // Refreshed on every call, whether the menu is new or not.
  EnableMenuItem(w->sysMenu, SC_RESTORE, (iconic || zoomed) ? MF_ENABLED : MF_GRAYED);
  EnableMenuItem(w->sysMenu, SC_MINIMIZE, (!iconic && (w->style & WS_MINIMIZEBOX)) ? MF_ENABLED : MF_GRAYED);
  EnableMenuItem(w->sysMenu, SC_MAXIMIZE, (!zoomed && (w->style & WS_MAXIMIZEBOX)) ? MF_ENABLED : MF_GRAYED);
  EnableMenuItem(w->sysMenu, SC_SIZE, (!iconic && !zoomed && (w->style & WS_THICKFRAME)) ? MF_ENABLED : MF_GRAYED);
  EnableMenuItem(w->sysMenu, SC_MOVE, zoomed ? MF_GRAYED : MF_ENABLED);
  return w->sysMenu;
}

int GetMenuItemCount(HMENU menu)
{
  Menu* m = M(menu);
  // -1 for a handle that is not a menu.
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position)
{
  Menu* m = M(menu);
  if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return 0xFFFF;
  const MenuItem& it = m->items[static_cast<size_t>(position)];
  // 0xFFFF for popup items and positions out of range.
  return (it.flags & MF_POPUP) ? 0xFFFF : it.id;
}

UINT GetMenuState(HMENU menu, UINT id, UINT flags)
{
  MenuItem* it = FindItem(M(menu), id, flags);
  if (!it) return 0xFFFF;
  if (it->flags & MF_POPUP) {
    Menu* sub = M(HM(static_cast<WORD>(it->id)));
    // For a popup, the submenu's item count sits above the low byte of flags: 3 items with flags
    // 0x10 give 0x310.
    return static_cast<UINT>(((sub ? sub->items.size() : 0) << 8) | (it->flags & 0xFF));
  }
  return it->flags;
}

int GetMenuString(HMENU menu, UINT id, LPSTR buffer, int maxCount, UINT flags)
{
  MenuItem* it = FindItem(M(menu), id, flags);
  if (!it || !buffer || maxCount <= 0) return 0;
  // Text is cut to maxCount - 1 bytes and always terminated; the result is the bytes copied.
  const size_t n = std::min(it->text.size(), static_cast<size_t>(maxCount - 1));
  std::memcpy(buffer, it->text.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

BOOL EnableMenuItem(HMENU menu, UINT id, UINT enable)
{
  // Only MF_BYPOSITION in the flags changes the lookup; the result is the old gray and disabled
  // bits, or -1 when no item matches.
  MenuItem* it = FindItem(M(menu), id, enable & MF_BYPOSITION);
  if (!it) return -1;
  const BOOL old = static_cast<BOOL>(it->flags & (MF_GRAYED | MF_DISABLED));
  it->flags = (it->flags & static_cast<UINT>(~(MF_GRAYED | MF_DISABLED))) | (enable & (MF_GRAYED | MF_DISABLED));
  return old;
}

BOOL CheckMenuItem(HMENU menu, UINT id, UINT check)
{
  // Returns the old check bit, or -1 when no item matches.
  MenuItem* it = FindItem(M(menu), id, check & MF_BYPOSITION);
  if (!it) return -1;
  const BOOL old = static_cast<BOOL>(it->flags & MF_CHECKED);
  it->flags = (it->flags & static_cast<UINT>(~MF_CHECKED)) | (check & MF_CHECKED);
  return old;
}

void DrawMenuBar(HWND hwnd)
{
  if (Window* w = W(hwnd)) DrawMenuBar(w);
}
