// ADRVLISTDIALOG: the modeless mode list dialog of a selection run (template DRVLIST). It shows the modes
// the catalogue offers, on request the refresh rates of the chosen mode, and two panes that compare how
// large icons and icon titles look now and in the chosen mode.
//
// The dialog decides nothing itself: every user action is posted to its owner, the AVIDSELWINDOW, as
// WM_COMMAND with the selection command id (158) or the toggle command id (167) and a value in lParam;
// the owner then calls the operations below.
//
// Where the code lives:
//   drvlistdialog.cpp   every member of the dialog: construction, initialisation, notifications, the toggle,
//                       the operations
//   crtpane.cpp         ACRTPANE, the two preview panes
//   ratelist.cpp        the window's side, members of AVIDSELWINDOW: OPENDRVLIST, ONRATETOGGLE,
//                       SELECTMODEROW, FILLRATELIST, SELECTCURRENTRATE
#pragma once

#include <cstdint>

#include <afxwin.h>

#include "select/catalogue_types.h"

class ACRTPANE;
class AVIDSELWINDOW;

// Controls of the template DRVLIST.
inline constexpr int kIdModeList = 106;
inline constexpr int kIdRateList = 107;
inline constexpr int kIdLeftPane = 108;
inline constexpr int kIdRightPane = 109;
inline constexpr int kIdRateLabel = 165;
inline constexpr int kIdRateToggle = 166;
inline constexpr int kIdHelp = 169;
inline constexpr int kIdAbout = 180;

// The values the dialog posts with the selection command id (158) and its owner's ONDIALOGRESULT reads,
// besides row + 1 (1 to 199) for a mode row picked.
enum DialogValue : int32_t {
  kDialogOk = 0,
  kDialogReady = 999,
  kDialogNoMemory = 1002,    // the mode list ran out of space
  kDialogNoControl = 1036,   // the template lacks a control the dialog needs
  kDialogCancel = 32767,
};
// The first and last value that stands for a mode row (row + 1).
inline constexpr int32_t kDialogFirstRow = 1;
inline constexpr int32_t kDialogLastRow = 199;

// The lists, as the operations name them.
inline constexpr int16_t kModeListNumber = 0;
inline constexpr int16_t kRateListNumber = 1;

inline constexpr int kToggleCaptionSize = 100;   // 99 characters and the terminator
inline constexpr int kCaptionSize = 256;         // 255 characters and the terminator

class ADRVLISTDIALOG : public CDialog {
public:
  // Creates both panes, keeps the owner and the ids, makes the dialog window from the template as a
  // modeless child of the owner's window (initialisation runs inside) and shows it.
  ADRVLISTDIALOG(const char* templateName, AVIDSELWINDOW* owner, UINT selectionId, UINT toggleId);
  // Destroys the dialog window and releases the panes that still exist.
  ~ADRVLISTDIALOG() override;

  // Offers every message to IsDialogMessage of this dialog first; the rest go on as usual.
  BOOL PreTranslateMessage(MSG* msg) override;
  // WM_INITDIALOG: empties the lists, sets up the toggle, attaches the panes, posts 999 (or 1036).
  BOOL OnInitDialog() override;

  // ---- Operations for the owner ----------------------------------------------------------------------------

  // Appends a text to the caption (the caption holds at most 255 characters).
  void APPENDCAPTION(const char* text);
  // Empties list 0 (modes) or 1 (rates); the remembered rows stay.
  void CLEARLIST(int16_t list);
  void ADDROW(int16_t list, const char* text);
  // Selects a row of list 0 or 1 and remembers it; a mode row of 0 or more shows the toggle button.
  void SETSELECTION(int16_t list, int16_t row);
  // The remembered row of list 0 (mode row) or of any other list (rate row); the controls are not asked.
  int16_t GETSELECTION(int16_t list);
  // The text of the remembered mode row, or an empty string; the buffer holds 256 characters.
  void GETSELECTEDMODETEXT(char* buffer);
  void SETCURRENTMODE(const ModeEntry* record);
  // The mode picked: the right pane is given its font and resolutions and repaints.
  void SETSELECTEDMODE(const ModeEntry* record);
  // Switches the refresh-rate part on (non-zero) or off when it differs.
  void SETRATEMODE(int16_t on);
  void SETFACENAME(const char* name);
  // The base font height of icon titles in the current mode; both panes make their fonts.
  void SETFONTHEIGHT(int16_t height);
  void SETPANETEXTS(int16_t leftNumber, int16_t rightNumber);

  // The right pane's font height for the base height and the two modes.
  int16_t ScaledFontHeight() const;

  // ---- Fields, in their declaration order ------------------------------------------------------------------

  ModeEntry m_currentMode{};             // the mode Windows runs in now
  ModeEntry m_selectedMode{};            // the mode picked in the list
  int16_t m_baseFontHeight = 0;          // pixels; 0 until set
  int16_t m_rateMode = 0;                // 1 while the refresh-rate part is shown
  int16_t m_modeRow = -1;                // remembered selection of the mode list
  int16_t m_rateRow = -1;                // remembered selection of the rate list
  ACRTPANE* m_leftPane = nullptr;        // either pane may be absent
  ACRTPANE* m_rightPane = nullptr;
  HWND m_modeList = nullptr;             // the controls 106, 107, 165 and 166; each may be absent
  HWND m_rateList = nullptr;
  HWND m_rateLabel = nullptr;
  HWND m_toggleButton = nullptr;
  AVIDSELWINDOW* m_owner = nullptr;      // receives every notification
  UINT m_selectionId = 0;                // 158
  UINT m_toggleId = 0;                   // 167

protected:
  afx_msg void ONOK();
  afx_msg void ONCANCEL();
  afx_msg void OnModeSelChange();
  afx_msg void OnRateSelChange();
  afx_msg void OnModeErrSpace();
  afx_msg void OnToggle();
  afx_msg void ONHELPCOMMAND(UINT id);
  afx_msg void ONCLOSE();

  DECLARE_MESSAGE_MAP()

private:
  // Posts a value to the owner with one of the two command ids.
  void NOTIFY(UINT command, int32_t value);
  // The toggle: flips the rate mode, tells the owner, and shows the rate part as it now is.
  void TOGGLE();
  // The current selection of a list control, -1 when none or no control.
  static int16_t CurrentSelection(HWND list);
  void ReleasePanes();
};
