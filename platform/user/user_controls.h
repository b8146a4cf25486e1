// Controls and dialogs as the rest of USER sees them: the procedures of the system classes, the helpers the
// controls share, dialog units and the dialog data, and what playback reads back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "user_state.h"

namespace user {

// Procedures of the system classes.
LRESULT ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ListBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT DesktopProc(HWND, UINT, WPARAM, LPARAM);
LRESULT DialogClassProc(HWND, UINT, WPARAM, LPARAM);
LRESULT MenuPopupProc(HWND, UINT, WPARAM, LPARAM);

// Control helpers.
HBRUSH ControlColor(Window* control, HDC dc, WORD kind);   // WM_CTLCOLOR to the parent
WORD GetDialogCode(Window* w, const MSG* msg);
int MnemonicOf(std::string_view text);                   // upper-cased letter after '&', or 0
std::string StripMnemonic(std::string_view text);

// Dialog units of a dialog (its font's average character width and height).
struct BaseUnits {
  int x = 6;
  int y = 13;
};
BaseUnits DialogUnits(Window* dialog);
int DialogCharWidth(HDC dc);   // the font's average width as dialog units count it

// Dialogs (dialog.cpp).
struct DialogData : ControlData {
  HFONT font = nullptr;
  bool ownFont = false;
  BaseUnits units;
  bool ended = false;
  int result = 0;
  bool modal = false;
  bool messageBox = false;
  WORD savedFocus = 0;
  WORD defId = 0;          // the default push button's id (0: none set by DM_SETDEFID)
};
DialogData* Dialog(Window* w);
// The focus moved to `control` inside a dialog: the default push button follows it.
void DialogFocusChanged(Window* control);
// Clicks a button as the keyboard does (BN_CLICKED, checking check boxes and radio buttons).
void ClickButton(Window* button);
bool IsPushButton(Window* w);

// Message boxes and dialogs read back by playback.
bool IsMessageBox(const Window* w);
bool IsDialog(const Window* w);

// The list box's rows for read-back.
std::vector<std::string> ListBoxRows(Window* w);
int ListBoxSelection(Window* w);

}  // namespace user
