// Window classes: the application's registered classes and the system classes (BUTTON, STATIC, LISTBOX,
// EDIT, the dialog class #32770 and the desktop #32769).
#include <cstring>
#include <strings.h>

#include "user_controls.h"
#include "user_state.h"
#include "user_window.h"

namespace user {

namespace {

bool SameName(std::string_view a, std::string_view b)
{
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string NameArg(LPCSTR name)
{
  if (!name) return {};
  if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
  return std::string(name);
}

void AddSystem(const char* name, WNDPROC proc, UINT style, int wndExtra, HBRUSH bg)
{
  auto c = std::make_shared<WndClass>();
  c->name = name;
  c->proc = proc;
  c->style = style;
  c->wndExtra = wndExtra;
  c->global = true;
  c->background = bg;
  S().classes.push_back(std::move(c));
}

}  // namespace

void RegisterSystemClasses()
{
  AddSystem("#32769", DesktopProc, 0, 0, nullptr);
  AddSystem("BUTTON", ButtonProc, CS_DBLCLKS | CS_PARENTDC, 0, nullptr);
  AddSystem("STATIC", StaticProc, CS_PARENTDC, 0, nullptr);
  AddSystem("LISTBOX", ListBoxProc, CS_DBLCLKS | CS_PARENTDC, 0, nullptr);
  AddSystem("EDIT", EditProc, CS_DBLCLKS | CS_PARENTDC, 0, nullptr);
  // DLGWINDOWEXTRA: the message result, the dialog procedure and the user value.
  AddSystem("#32770", DialogClassProc, CS_SAVEBITS, 30, nullptr);
  AddSystem("#32768", MenuPopupProc, CS_SAVEBITS, 0, nullptr);
}

std::shared_ptr<WndClass> FindClass(std::string_view name, HINSTANCE instance)
{
  auto& s = S();
  // A class of the application first, then a global or system class of that name.
  for (auto& c : s.classes)
    if (!c->global && c->instance == instance && SameName(c->name, name)) return c;
  for (auto& c : s.classes)
    if (c->global && SameName(c->name, name)) return c;
  for (auto& c : s.classes)
    if (SameName(c->name, name)) return c;
  return nullptr;
}

}  // namespace user

using namespace user;

// RegisterClass (USER)
ATOM RegisterClass(const WNDCLASS* wc)
{
  if (!wc || !wc->lpfnWndProc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName)) return 0;
  if (wc->cbClsExtra < 0 || wc->cbWndExtra < 0 || wc->cbClsExtra > 1024 || wc->cbWndExtra > 1024) return 0;
  auto& s = S();
  const std::string_view name = wc->lpszClassName;
  const bool global = (wc->style & CS_GLOBALCLASS) != 0;
  for (auto& c : s.classes) {
    // A name may be registered once per module (and a global name once).
    if (SameName(c->name, name) && (c->global ? global : c->instance == wc->hInstance)) return 0;
  }
  auto c = std::make_shared<WndClass>();
  c->name = std::string(name);
  c->style = wc->style;
  c->proc = wc->lpfnWndProc;
  c->clsExtra = wc->cbClsExtra;
  c->wndExtra = wc->cbWndExtra;
  c->instance = wc->hInstance;
  c->icon = wc->hIcon;
  c->cursor = wc->hCursor;
  c->background = wc->hbrBackground;
  c->menuName = NameArg(wc->lpszMenuName);
  c->global = global;
  c->extra.assign(static_cast<size_t>(wc->cbClsExtra), 0);
  s.classes.push_back(std::move(c));
  // Atoms of application classes start at 0xC000, as registered atoms do.
  return static_cast<ATOM>(0xC000 + s.classes.size());
}

// UnregisterClass (USER): fails while a window of the class exists.
BOOL UnregisterClass(LPCSTR className, HINSTANCE instance)
{
  if (!className || IS_INTRESOURCE(className)) return FALSE;
  auto& s = S();
  for (auto it = s.classes.begin(); it != s.classes.end(); ++it) {
    auto& c = *it;
    if (c->global && c->instance == nullptr) continue;   // system classes stay
    if (!SameName(c->name, className) || c->instance != instance) continue;
    if (c.use_count() > 1) return FALSE;
    s.classes.erase(it);
    return TRUE;
  }
  return FALSE;
}

// GetClassInfo (USER)
BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, LPWNDCLASS out)
{
  if (!className || IS_INTRESOURCE(className) || !out) return FALSE;
  auto c = FindClass(className, instance);
  if (!c) return FALSE;
  out->style = c->style;
  out->lpfnWndProc = c->proc;
  out->cbClsExtra = c->clsExtra;
  out->cbWndExtra = c->wndExtra;
  out->hInstance = c->instance;
  out->hIcon = c->icon;
  out->hCursor = c->cursor;
  out->hbrBackground = c->background;
  out->lpszMenuName = nullptr;
  out->lpszClassName = className;
  return TRUE;
}

// GetClassName (USER)
int GetClassName(HWND hwnd, LPSTR buffer, int maxCount)
{
  Window* w = W(hwnd);
  if (!w || !buffer || maxCount <= 0) return 0;
  const size_t n = std::min(w->cls->name.size(), static_cast<size_t>(maxCount - 1));
  std::memcpy(buffer, w->cls->name.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

// GetClassWord (USER): GCW_ values and the class's extra bytes.
WORD GetClassWord(HWND hwnd, int index)
{
  Window* w = W(hwnd);
  if (!w) return 0;
  if (index == -26) return static_cast<WORD>(w->cls->style);   // GCW_STYLE
  if (index >= 0 && static_cast<size_t>(index) + 2 <= w->cls->extra.size())
    return static_cast<WORD>(w->cls->extra[static_cast<size_t>(index)] |
                             (w->cls->extra[static_cast<size_t>(index) + 1] << 8));
  return 0;
}

// GetClassLong (USER)
LONG GetClassLong(HWND hwnd, int index)
{
  Window* w = W(hwnd);
  if (!w) return 0;
  if (index == -26) return static_cast<LONG>(w->cls->style);
  if (index >= 0 && static_cast<size_t>(index) + 4 <= w->cls->extra.size()) {
    uint32_t v = 0;
    std::memcpy(&v, &w->cls->extra[static_cast<size_t>(index)], 4);
    return static_cast<LONG>(v);
  }
  return 0;
}
