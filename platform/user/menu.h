// The parts the menu files share: the handle table, the layout of the bar and of popups, and the state of
// the menu loop, which belongs to the session (State::menuTracker).
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "user_state.h"

namespace user {

inline constexpr int kBarPad = 7;        // space left and right of a menu bar item's text
inline constexpr int kPopupLeft = 16;    // room for the check mark
inline constexpr int kPopupRight = 16;
inline constexpr int kSeparatorHeight = 8;

inline HMENU HM(WORD h) { return reinterpret_cast<HMENU>(static_cast<uintptr_t>(h)); }

// ---- The handle table (menu.cpp) -----------------------------------------------------------------------------

Menu* M(HMENU h);   // null for null, stale or foreign handles
Menu* NewMenu(bool popup);
void FreeMenu(Menu* m);   // the menu and its popups
// The item a command id or position names; searched through the popups for a command id.
MenuItem* FindItem(Menu* m, UINT what, UINT flags, Menu** owner = nullptr, size_t* index = nullptr);

// ---- MENU templates (menutemplate.cpp) -----------------------------------------------------------------------

// A menu from the bytes of a MENU template; null when the template is malformed.
HMENU MenuFromTemplate(const uint8_t* p, size_t size);

// ---- Layout and drawing (menudraw.cpp) -----------------------------------------------------------------------

HFONT MenuFont();
int MenuTextWidth(HDC dc, std::string_view text);

struct BarItem {
  RECT rect;     // window coordinates
  size_t index;
};
std::vector<BarItem> BarLayout(Window* w);

struct PopupLayout {
  std::vector<RECT> items;   // client coordinates
  int width = 0;
  int height = 0;
};
PopupLayout LayoutPopup(Menu* m);

bool Selectable(const MenuItem& it);
void DrawItemText(HDC dc, const MenuItem& it, RECT r, bool hilite, bool bar);

// ---- The menu loop (menutrack.cpp) ---------------------------------------------------------------------------

// The state of the menu loop.
struct MenuTracker {
  Window* owner = nullptr;
  WORD ownerHandle = 0;
  Menu* bar = nullptr;           // the menu bar, or null when only a popup (the system menu) is tracked
  int barHilite = -1;
  Menu* popup = nullptr;         // the dropped popup
  WORD popupWindow = 0;
  int popupHilite = -1;
  bool systemMenu = false;
  POINT systemAt{};
  bool done = false;
  UINT chosen = 0;
  bool chosenSystem = false;
  bool initSent = false;         // WM_INITMENU went out already
};

// The session's running menu loop, or null.
MenuTracker* CurrentTracker();
void SetCurrentTracker(MenuTracker* t);

}  // namespace user
