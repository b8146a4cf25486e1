// The display: where the session's screen (the GDI framebuffer) is shown and where input comes from.
//
// Headless keeps the framebuffer only; tests and playback read it back as pixels or PNG snapshots. SDL2
// shows it 1:1 in a window, refreshed when it changes, and turns the person's keys and mouse into input
// events for USER.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "win16/types.h"

namespace plat::display {

// ---- Images -----------------------------------------------------------------------------------------------

// An RGB image: pixels row by row from the top, each 0x00RRGGBB.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
  bool operator==(const Image&) const = default;
};

// 0x00RRGGBB <-> COLORREF (0x00BBGGRR).
constexpr uint32_t ToRgb(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
constexpr COLORREF FromRgb(uint32_t rgb) { return ToRgb(rgb); }

// The screen, or the part of it inside `area` (screen coordinates, clipped to the screen).
Image Snapshot(std::optional<RECT> area = std::nullopt);
// One pixel of the screen as COLORREF; (COLORREF)-1 outside the screen.
COLORREF ReadPixel(int x, int y);

bool WritePng(const std::filesystem::path& file, const Image& image);
std::optional<Image> ReadPng(const std::filesystem::path& file);
// Snapshot(area) written as PNG.
bool SavePng(const std::filesystem::path& file, std::optional<RECT> area = std::nullopt);

// ---- Back ends --------------------------------------------------------------------------------------------

enum class Backend { Headless, Sdl };

// Starts showing the current session's screen. SDL needs a display (DISPLAY or a Wayland socket); when SDL
// cannot start, the display stays headless and false is returned.
bool Open(Backend backend, const char* windowTitle = "Windows");
void Close();   // back to headless
Backend Current();

// ---- Input ------------------------------------------------------------------------------------------------

enum class InputKind { KeyDown, KeyUp, Char, MouseMove, ButtonDown, ButtonUp, DoubleClick, Quit };
enum class MouseButton { NoButton, Left, Right, Middle };

struct InputEvent {
  InputKind kind = InputKind::KeyDown;
  uint16_t virtualKey = 0;   // VK_ code of KeyDown and KeyUp
  char character = 0;        // the ANSI character of Char
  bool alt = false;          // Alt held (for WM_SYSKEYDOWN and menu mnemonics)
  bool shift = false;
  bool control = false;
  POINT point{};             // mouse events: screen coordinates
  MouseButton button = MouseButton::NoButton;
};

// Char events carry the text the person typed, as the host's keyboard layout made it (Latin-1 characters
// only; Enter, Esc, Tab and Backspace come as keys alone). They duplicate what TranslateMessage would make
// from the key events: use one or the other. The second press of a double click comes as DoubleClick in
// place of ButtonDown; a window class without CS_DBLCLKS should see it as a ButtonDown.
using InputCallback = std::function<void(const InputEvent&)>;
// USER registers where input goes; events arrive from PumpEvents on the thread that calls it.
void SetInputCallback(InputCallback callback);

// Shows what changed on the screen and hands the waiting input events to the callback. Waits at most
// `timeoutMs` for an event when none is waiting (0: does not wait). Returns the number of events handed.
// Headless: returns 0 at once.
int PumpEvents(int timeoutMs = 0);

// Marks the whole screen changed (the GDI does this itself after drawing).
void Invalidate();

}  // namespace plat::display
