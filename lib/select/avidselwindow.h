// AVIDSELWINDOW: the video-select window. One window is one selection run: it reads its command line,
// caches the Windows paths, drives the run through its menu commands and the values its mode list dialog
// posts to it, and finally tells its owner window how the run ended.
//
// Where the members live:
//   avidselwindow.cpp   construction, PARSECOMMANDLINE, VALIDVIDSEL, SETDESTROYCALLBACK, PRETRANSLATEMSG,
//                       the message handlers of the window itself (ONEXIT, ONHELPCOMMAND, ONCTLCOLOR,
//                       ONSIZE, ONSYSCOMMAND, ONQUERYENDSESSION, ONCLOSE), destruction
//   selection.cpp       STARTSELECTION, OpenSelection, DropModeDialog, ONSELECTMODE, ONCHOOSERATE and the
//                       values of the mode list dialog (ONDIALOGRESULT, command 158)
//   catalogue.cpp       FINDINF, MakeRowText
//   catalogue_list.cpp  FILLMODELIST
//   rates.cpp           LOADCATALOGUE
//   confirm.cpp         CONFIRMMODE
//   ratelist.cpp        OPENDRVLIST, ONRATETOGGLE, SELECTMODEROW, FILLRATELIST, SELECTCURRENTRATE
//   trymode.cpp         TRYMODE
//   apply.cpp           APPLYMODE, APPLYFONTS, APPLYWORKSECTION, BindApplyTarget
// The run's part in the last good configuration (m_lastGood) is kept and put back by lastgood.cpp.
#pragma once

#include <cstdint>

#include <afxwin.h>

#include "nvxmoded.h"
#include "select/apply.h"
#include "select/catalogue_types.h"
#include "select/lastgood.h"

class ADRVLISTDIALOG;

// The result code of a cancelled run until ONCLOSE reports it (the run's result values are in nvxmoded.h).
inline constexpr int16_t kResultCancelledMark = 2;

// Show modes.
inline constexpr uint16_t kShowNormal = 1;
inline constexpr uint16_t kShowMinimized = 6;

inline constexpr int kInfPathSize = 256;         // 255 characters and the terminator

class NVXMODED_API AVIDSELWINDOW : public CFrameWnd {
public:
  // Opens a selection run (construction algorithm): commandLine null means no command line. When the
  // command line is refused, the owner is told its MessageNumber and no window is made.
  AVIDSELWINDOW(CWnd* ownerWindow, uint16_t resultMessage, uint16_t resultId, uint16_t busyId,
                int16_t rateSelection, int16_t callerId, const char* commandLine);
  ~AVIDSELWINDOW() override;

  // ---- Exported members ----------------------------------------------------------------------------------

  // 1 when the WindowsPaths exist and the library's window-alive flag is 1, else 0; the same for every
  // object it is asked of.
  int16_t VALIDVIDSEL();
  // The routine called when the run ends, before the owner is told (null: none).
  void SETDESTROYCALLBACK(void (*callback)());

  // ---- Operations of the run -----------------------------------------------------------------------------

  // Offers a message of the owner's loop to the mode list dialog while it is ready; 1 when it took it.
  int16_t PRETRANSLATEMSG(MSG* msg);
  // The selection flow: commands 161 and 164, and a restore from the icon.
  void STARTSELECTION(int16_t rateSelection);
  // STARTSELECTION's steps up to the filled mode list; an out-of-memory exception leaves it.
  void OpenSelection();
  // Reads /M, /F<path> or a bare path into the show mode and the INF path; 0 or 1035.
  int16_t PARSECOMMANDLINE(const char* commandLine);

  // Mode catalogue: finds the OEMn.INF (0, 1032 or 1042); fills the mode list (number of rows); rewrites
  // a [display] description in place into the TAB-separated columns of a mode list row and answers where
  // the row text begins.
  int16_t FINDINF();
  int16_t FILLMODELIST();
  char* MakeRowText(char* description);

  // Refresh rates and confirmation: loads the rate and mode tables once (0 or 1032); lets the user confirm
  // the chosen row (text: a 256-byte buffer or null) and answers it, or -1 when nothing is to be written.
  int16_t LOADCATALOGUE();
  int16_t CONFIRMMODE(char* text);

  // Mode list dialog (owner side).
  void OPENDRVLIST();
  void SELECTMODEROW(int16_t row);
  void FILLRATELIST(int16_t row);
  void SELECTCURRENTRATE(int16_t row);

  // Preview: 1 when the user accepts the mode, else 0. text is a 256-byte buffer that may be lengthened.
  int16_t TRYMODE(int16_t modeRow, int16_t rateIndex, char* text);

  // Applying a confirmed mode: the entry's position among the [display] keys; sets the result code and
  // the changed flag and answers the MessageNumber (0 for success).
  int16_t APPLYMODE(int16_t entry);
  int16_t APPLYFONTS(int16_t pass, const char* grabberFile, const char* fontTriple);
  int16_t APPLYWORKSECTION(int16_t pass, const char* sectionName);

  // Deletes the mode list dialog when there is one (its window goes with it); mode dialog = none. Every
  // part of the run that drops the dialog calls this.
  void DropModeDialog();

  // ---- Message handlers ----------------------------------------------------------------------------------

  afx_msg void ONSELECTMODE();                    // command 161
  afx_msg void ONCHOOSERATE();                    // command 164
  afx_msg void ONEXIT();                          // command 151 and SC_CLOSE
  afx_msg void ONHELPCOMMAND(UINT id);            // commands 168 to 175 and 180
  afx_msg void ONDIALOGRESULT();                  // command 158; the value is the message's lParam
  afx_msg void ONRATETOGGLE();                    // command 167; the value is the message's lParam
  afx_msg HBRUSH ONCTLCOLOR(CDC* dc, CWnd* control, UINT kind);
  afx_msg void ONSIZE(UINT type, int cx, int cy);
  afx_msg void ONSYSCOMMAND(UINT command, LPARAM lParam);
  afx_msg BOOL ONQUERYENDSESSION();
  afx_msg void ONCLOSE();

  // ---- Fields, in their declaration order ----------------------------------------------------------------

  CWnd* m_ownerWindow = nullptr;           // receives the result and busy notifications
  uint16_t m_resultMessage = 0;            // message of every notification to the owner (273 = WM_COMMAND)
  int16_t m_chosenRateIndex = -1;          // refresh-rate label chosen with the mode; -1 = none
  uint16_t m_resultId = 0;                 // command id of result notifications (159)
  uint16_t m_busyId = 0;                   // command id of busy notifications (162)
  uint16_t m_showMode = kShowNormal;       // 1 = normal window, 6 = minimized (/M)
  ModeEntry m_currentMode{};               // the mode Windows runs in now (filled when the dialog opens)
  uint16_t m_iconTitleSize = 0;            // win.ini [desktop] IconTitleSize (filled when the dialog opens)
  int16_t m_resultCode = 0;                // value reported to the owner when the run ends
  uint16_t m_changed = 0;                  // 1 once a new mode has been written into the configuration
  uint16_t m_minimized = 0;                // 1 after the window was minimized, until a restore
  uint16_t m_rateSelection = 0;            // 1 when the run chooses a refresh rate
  uint16_t m_dialogReady = 0;              // 1 while the mode list dialog is ready for keyboard messages
  uint16_t m_callerId = 0;                 // the caller id given to the constructor
  ADRVLISTDIALOG* m_modeDialog = nullptr;  // the open mode list dialog, owned by this window
  void (*m_destroyCallback)() = nullptr;   // called when the run ends
  char m_infPath[kInfPathSize] = {};       // the OEMn.INF in use; at most 255 characters
  COLORREF m_backgroundColour = 0;         // nearest screen colour to RGB(0,128,128)
  COLORREF m_textColour = 0;               // nearest screen colour to RGB(64,128,255)
  CBrush* m_backgroundBrush = nullptr;     // solid brush of the background colour, owned by the window

  // The owner window's handle, taken at construction. Every notification addresses the owner by it, with
  // SendMessage and PostMessage: an owner of another task is reached in its own task, and an owner that is
  // gone by then (its object deleted with it) is simply not told.
  HWND m_ownerHwnd = nullptr;

  // The run's part in the last good configuration: whether its set was kept, whether the run's start put
  // a set back, and whether the apply must write every file even when the mode looks current.
  LastGoodRun m_lastGood{};

  // The apply step's view of this window: its INF path, chosen rate, result code, changed flag, busy
  // notification and last good configuration (apply.cpp binds it at construction).
  ApplyTarget m_apply = BindApplyTarget();

private:
  ApplyTarget BindApplyTarget();

public:

  DECLARE_MESSAGE_MAP()
};
