// The parts the dialog files share: DIALOG templates as parsed, and the keyboard navigation helpers the
// default dialog procedure and IsDialogMessage both use.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "user_state.h"

namespace user {

struct ItemTemplate {
  DWORD style = 0;
  DWORD exStyle = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  WORD id = 0;
  std::string className;
  std::string text;
  bool textIsOrdinal = false;
  WORD textOrdinal = 0;
  std::vector<uint8_t> data;
};

struct DialogTemplate {
  DWORD style = 0;
  DWORD exStyle = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  std::string menu;
  WORD menuOrdinal = 0;
  std::string className;
  std::string caption;
  int pointSize = 0;
  int weight = 0;
  bool italic = false;
  std::string face;
  std::vector<ItemTemplate> items;
};

// ---- DIALOG templates (dlgtemplate.cpp) ---------------------------------------------------------------------

// A DIALOG or DIALOGEX template; none when it is malformed.
std::optional<DialogTemplate> ParseTemplate(std::span<const uint8_t> bytes);
std::optional<DialogTemplate> TemplateFromResource(HINSTANCE instance, LPCSTR name);

// ---- Keyboard navigation (dlgnav.cpp) -----------------------------------------------------------------------

bool Navigable(const Window* c);              // visible and enabled
Window* FirstTabStop(Window* dlg);
// Moves the focus to a control of the dialog; an edit control selects its whole text.
void SetDlgFocus(Window* dlg, Window* c);
// A mnemonic letter typed in the dialog: clicks, checks or focuses the control it names; false for none.
bool HandleMnemonic(Window* dlg, Window* focus, int ch);

}  // namespace user
