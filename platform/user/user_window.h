// The window tree as every file of USER sees it: classes, where a window is on the screen, its place in the
// tree, activation and focus, and the parts of its caption.
#pragma once

#include <memory>
#include <string_view>

#include "user_state.h"

namespace user {

void RegisterSystemClasses();
std::shared_ptr<WndClass> FindClass(std::string_view name, HINSTANCE instance);

// Rectangles of a window: its window rectangle and client rectangle in screen coordinates.
RECT ScreenRect(const Window* w);
RECT ClientScreenRect(const Window* w);
// The client area's offset inside the window rectangle and its size, from the style.
RECT ClientInWindow(const Window* w);
bool IsTopLevel(const Window* w);
bool Visible(const Window* w);           // it and all its ancestors have WS_VISIBLE
Window* TopLevelOf(Window* w);
bool IsDescendant(const Window* ancestor, const Window* w);

// Focus and activation.
void ActivateWindow(Window* w, WORD how);
// The top-level window that takes the activation when `gone` gives it up (hidden, destroyed, minimized).
Window* NextActivation(Window* gone);
void SetFocusTo(Window* w);
void DestroyWindowTree(Window* w);

// The parts of the caption in window coordinates (empty when the window has no such part).
struct CaptionParts {
  RECT caption{};
  RECT sysMenu{};
  RECT minBox{};
  RECT maxBox{};
  RECT menuBar{};
};
CaptionParts CaptionLayout(const Window* w);

WNDPROC ProcFromCookie(LPARAM value);   // what GetWindowLong(GWL_WNDPROC) handed out, as a procedure

}  // namespace user
