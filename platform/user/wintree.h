// The window tree's helpers that the window files share: whether a handle still names a window, links
// between a window and its parent's list of children, and the geometry that creating, showing and
// destroying a window all use.
#pragma once

#include <vector>

#include "user_state.h"

namespace user {

// True while the window of that handle exists (a window procedure may destroy its own window).
inline bool Alive(WORD handle) { return S().windows.count(handle) != 0; }

// ---- The tree (window.cpp) ----------------------------------------------------------------------------------

// Inserts at a position by appending and rotating (vector::insert trips a false null warning of GCC).
void InsertAt(std::vector<Window*>& v, size_t index, Window* w);
// Puts a window into its parent's children, at the top of the z-order or at the bottom.
void LinkChild(Window* parent, Window* w, bool atTop);
void Unlink(Window* w);

// ---- Position and size (winpos.cpp) -------------------------------------------------------------------------

int FrameSize(const Window* w);   // the width of the window's border from its style
// Where a minimized top-level window stands: slot n from the left along the bottom of the screen.
RECT IconSlotRect(int slot);
int FreeIconSlot(const Window* except);
// The screen area a window covers: its rectangle, and for an icon the title below it (drawn on the desktop).
RECT OccupiedArea(const Window* w);
// WM_SIZE and WM_MOVE with the window's client size and position.
void SendSizeMove(Window* w, WPARAM sizeType);

}  // namespace user
