// Painting: invalidation, the screen areas a window may draw on, the non-client area and the drawing helpers
// of the controls.
#pragma once

#include <vector>

#include "user_state.h"

namespace user {

// Painting: invalidation and the screen areas a window may draw on.
void InvalidateScreenArea(const RECT& screen);  // everything visible in that area gets repainted
void InvalidateWindowAll(Window* w, bool withChildren);
std::vector<RECT> VisibleClientRects(const Window* w, bool clipChildren);   // screen coordinates
std::vector<RECT> VisibleWindowRects(const Window* w);                      // screen coordinates
void PaintNonClient(Window* w);
void PaintDesktop(const RECT& screen);

// Drawing helpers (paint.cpp).
HBRUSH SysBrush(int colorIndex);
HBRUSH BackgroundBrush(HBRUSH classBrush);   // resolves COLOR_xxx + 1
void FillSolid(HDC dc, const RECT& r, COLORREF color);
HFONT SystemFont(bool bold);
// The metrics of a control's font (its WM_SETFONT font, else the system font); zeroes when unknown.
TEXTMETRIC ControlFontMetrics(const Window* w);
void DrawScrollBar(HDC dc, const RECT& r, bool vertical, int minPos, int maxPos, int pos, bool enabled);

}  // namespace user
