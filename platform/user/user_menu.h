// The menus as the rest of USER sees them: the menu bar, the menu loop and what playback reads of them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "user_state.h"

namespace user {

// Menus.
void DrawMenuBar(Window* w);
bool MenuKeyboard(Window* w, int vk, int ch);   // Alt, F10, Alt+letter: runs the menu loop
void MenuClickBar(Window* w, POINT screen);
bool MenuTracking();                            // a menu loop runs
int MenuBarHeight(const Window* w);
void DestroyMenusOf(Window* w);
// For playback: where a menu bar item or an item of the dropped popup is on the screen.
std::optional<RECT> MenuBarItemScreenRect(Window* w, std::string_view text);
std::optional<RECT> PopupItemScreenRect(std::string_view text);
std::vector<std::string> OpenMenuItems();
void TrackSystemMenu(Window* w, bool byKeyboard);

}  // namespace user
