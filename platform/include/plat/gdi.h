// The GDI's interface to the rest of the platform: screen device contexts for USER, icons, the 3-D frame
// painter of the controls, and the colour rules of the screen mode.
//
// USER owns windows, so it computes where a window's context draws (its origin on the screen) and what
// it may touch (the visible parts of the window, as a list of screen rectangles); GetDC, BeginPaint and
// their companions call these functions. Memory contexts and everything else are plain Win16 GDI calls
// (win16/gdi.h).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "plat/session.h"
#include "win16/types.h"

namespace plat::gdi {

// ---- Screen device contexts -------------------------------------------------------------------------------

// A context that draws on the screen: logical (0, 0) is `origin` in screen coordinates; drawing is limited
// to the union of `clip` (screen coordinates, non-overlapping rectangles; empty: nothing is drawn). It starts
// with the default attributes: white background, black text, opaque, the system font, a black pen, a white
// brush. Freed with DeleteDC or ReleaseScreenDC.
HDC CreateScreenDC(POINT origin, std::span<const RECT> clip);
// Moves an existing screen context and replaces its clip; its attributes and objects stay.
bool SetScreenDCArea(HDC dc, POINT origin, std::span<const RECT> clip);
// Puts the attributes and selected objects of a context back to the defaults (for a reused cached DC).
bool ResetDC(HDC dc);
bool ReleaseScreenDC(HDC dc);
bool IsScreenDC(HDC dc);

// ---- Icons ------------------------------------------------------------------------------------------------

inline constexpr int kIconSize = 32;

// The standard icons of LoadIcon(NULL, IDI_...): 32512 application, 32513 hand, 32514 question,
// 32515 exclamation, 32516 asterisk. They live as long as the session; DestroyIcon ignores them.
HICON StockIcon(uint16_t idi);
// An icon from a module's GROUP_ICON resource: the ICON image of the group that best fits the screen
// (32 x 32, the most colours the screen shows). Null when it is missing or malformed.
HICON LoadIconResource(HINSTANCE instance, LPCSTR name);
// An icon from the bytes of one ICON resource: a BITMAPINFOHEADER whose height counts both images, the
// colour table, the XOR image, then the 1-bit AND mask.
HICON CreateIconFromBits(std::span<const uint8_t> bits);
bool DestroyIconHandle(HICON icon);
SIZE IconSize(HICON icon);   // {0, 0} for an invalid handle

// ---- 3-D frames of the controls ---------------------------------------------------------------------------

enum class Frame {
  Button,          // raised push button: black border with cut corners, white light, grey shadow
  ButtonPressed,   // the same button held down: shadow along the top and left, no light
  DefaultButton,   // the default push button: like Button inside a two-pixel black border
  DefaultPressed,  // the default push button held down
  SunkenField,     // a sunken field: grey and black outside on the top and left, white on the bottom/right
};
// Draws the frame inside `rect` (logical coordinates) and fills the face with the button-face colour
// when `fillFace` is set. Returns the rectangle left inside the frame for the caption or contents.
RECT DrawFrame(HDC dc, RECT rect, Frame frame, bool fillFace = true);

// ---- Colours of the screen mode ---------------------------------------------------------------------------

// The colour the mode shows for `color`: the nearest of the 16 VGA colours (4 bits), the nearest of the
// 20 static colours of the 256-colour palette (8 bits), 5 bits per channel (15), 5-6-5 bits (16) with the
// low bits cleared, or the colour itself (24 and 32).
COLORREF NearestColor(int bitsPerPixel, COLORREF color);

// ---- Session state ----------------------------------------------------------------------------------------

// Drops every GDI object, context and font and remakes the screen for the current session's screen mode
// (all black). Called when a session starts and when Windows boots again; the GDI also does it by itself
// when it notices that the current session or its screen mode changed.
void ResetForSession();

// The face the substitution table gives a requested face name ("Arial" -> "Liberation Sans").
std::string_view SubstituteFace(std::string_view faceName);

}  // namespace plat::gdi
