// Reading the screen back: the top-level windows with their captions and states, the controls of a
// window with their texts, ids, list rows and selection, the message box on screen, the focus, and
// snapshots. Tests and scripted runs use it to see what a person would see.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plat/display.h"
#include "win16/types.h"

namespace plat::screen {

struct ControlInfo {
  HWND hwnd = nullptr;
  int id = 0;
  std::string className;          // "BUTTON", "STATIC", "LISTBOX", "EDIT" or the registered name
  std::string text;               // as set, with any '&'
  uint32_t style = 0;
  bool visible = false;
  bool enabled = false;
  bool focused = false;
  RECT rect{};                    // screen coordinates
  std::vector<std::string> rows;  // list box rows
  int selection = -1;             // list box selection
};

struct WindowInfo {
  HWND hwnd = nullptr;
  std::string caption;
  std::string className;
  bool visible = false;
  bool iconic = false;
  bool active = false;
  bool enabled = false;
  bool dialog = false;
  bool messageBox = false;
  RECT rect{};                    // screen coordinates
  std::vector<ControlInfo> controls;   // the direct children, in tab (z) order
};

struct MessageBoxInfo {
  HWND hwnd = nullptr;
  std::string caption;
  std::string text;
  std::vector<std::string> buttons;   // their texts, '&' removed
};

// Every top-level window, topmost first (hidden ones included).
std::vector<WindowInfo> TopLevelWindows();
// The topmost window whose caption is `caption` (visible windows before hidden ones).
std::optional<WindowInfo> FindWindow(std::string_view caption);
// A control of `window` named by "#id" or by its text (compared without '&' and case); null if none.
HWND FindControl(HWND window, std::string_view nameOrId);
std::optional<ControlInfo> Control(HWND control);
std::optional<ControlInfo> Focused();
// The message box on screen (the topmost visible one).
std::optional<MessageBoxInfo> CurrentMessageBox();
// A readable dump of the top-level windows and their controls, for failure messages and scripted runs.
std::string Describe();

// The screen or a window's rectangle of it.
display::Image Snapshot(HWND window = nullptr);
bool SavePng(const std::filesystem::path& file, HWND window = nullptr);

}  // namespace plat::screen
