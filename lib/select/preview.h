// The mode preview's building blocks: EXECWAIT starts a program and waits for its done marker while the
// task's messages keep flowing, and APREVIEWDIALOG asks whether to confirm, reject or preview a chosen
// mode (template "PREVIEW"). RESOURCETOFILE, which writes the sample text for the preview program, is an
// export (nvxmoded.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include <afxwin.h>

#include "nvxmoded.h"
#include "select/catalogue_types.h"

// Results of EXECWAIT.
inline constexpr int16_t kExecDone = 0;          // the done marker appeared
inline constexpr int16_t kExecNoProgram = 2;     // the program file does not exist
inline constexpr int16_t kExecQuitting = 4;      // WM_QUIT arrived during the wait (posted again)
inline constexpr int16_t kExecNotStarted = 8;    // the program failed to start
inline constexpr int16_t kExecBusy = 11;         // another wait is running
inline constexpr int16_t kExecTimedOut = 16;     // the time-out passed without the done marker

// Waits running now, in the whole system (one library instance): 0 when idle, at most 1.
extern int16_t g_execWaitCount;

// Starts `program` with WinExec on the command line "program marker textFile tail " and runs the task's
// messages until the file `marker` exists (0), the time-out of `seconds` passes (16), or WM_QUIT arrives
// (4). A command line that does not fit 255 characters is not started (8).
int16_t EXECWAIT(const char* program, UINT showState, const char* marker, const char* textFile, const char* tail,
                 int16_t seconds);

// Ids of the PREVIEW dialog.
inline constexpr int kPreviewTextId = 101;        // the read-only box with the text of the choice
inline constexpr int kPreviewConfirmId = 5;       // "&Confirm": ends the dialog with 5
inline constexpr int kPreviewHelpId = 174;        // "&Help"
inline constexpr int kPreviewTextMax = 255;       // characters of the text, without the terminator

// The question before a chosen mode is kept: DoModal answers 1 (PREVIEW), 2 (Reject or Esc) or 5
// (Confirm), -1 when the dialog could not be made.
class APREVIEWDIALOG : public CModalDialog {
public:
  // Copies at most 255 characters of `text`, each tab turned into one blank; null is an empty text.
  explicit APREVIEWDIALOG(const char* text);
  ~APREVIEWDIALOG() override = default;

  BOOL OnInitDialog() override;

  const char* text() const { return m_text; }

protected:
  afx_msg void OnConfirm();
  // Commands 168 to 175 and 180: the help topic of the command over the dialog.
  afx_msg void ONHELPN(UINT command);

private:
  char m_text[kPreviewTextMax + 1] = {};

  DECLARE_MESSAGE_MAP()
};

// The key of a mode in [TRYDISPLAYS]: its width and bits per pixel ("1024_8"); 32768 colours count as 16
// bits, so a 32768- and a 65536-colour mode of one width share a key.
void TRYDISPLAYSKEY(const ModeEntry* mode, char* key, size_t size);
