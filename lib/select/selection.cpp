// AVIDSELWINDOW: the selection flow (commands 161 and 164, a restore from the icon) and the values that
// the mode list dialog posts with command 158.
#include <afx.h>

#include "select/avidselwindow.h"
#include "select/drvlistdialog.h"
#include "select/waitrequest.h"

namespace {

inline constexpr int16_t kDriversNotInstalled = 1042;

// The value of the command being handled: the 32-bit value in its lParam.
int32_t CommandValue() { return static_cast<int32_t>(CWnd::GetCurrentMessage()->lParam); }

}  // namespace

void AVIDSELWINDOW::ONSELECTMODE() { STARTSELECTION(0); }

void AVIDSELWINDOW::ONCHOOSERATE() { STARTSELECTION(1); }

void AVIDSELWINDOW::DropModeDialog()
{
  ADRVLISTDIALOG* dialog = m_modeDialog;
  m_modeDialog = nullptr;
  delete dialog;
}

// The selection flow: find the OEMn.INF, load the catalogue, open the mode list dialog and fill it. While
// the dialog is open, a new request only switches its refresh-rate part and brings this window forward.
void AVIDSELWINDOW::STARTSELECTION(int16_t rateSelection)
{
  if (m_modeDialog != nullptr) {
    m_modeDialog->SETRATEMODE(rateSelection);
    ShowWindow(SW_SHOWNORMAL);
    return;
  }

  // Once a run: an apply that did not finish is offered to be undone before the mode list is filled, so
  // that the list then shows the restored configuration.
  CheckLastChange(m_lastGood);

  m_rateSelection = static_cast<uint16_t>(rateSelection);
  // Memory that runs out while the catalogue is read or the list is filled has already been reported
  // (1002); the run then ends and its owner is told 160, as after the confirmation, instead of the
  // exception leaving the window's handler.
  TRY
  {
    OpenSelection();
  }
  CATCH(CMemoryException, e)
  {
    DropModeDialog();
    m_dialogReady = 0;
    m_changed = 0;
    m_resultCode = kRunOutOfMemory;
    PostMessage(WM_CLOSE);
  }
  END_CATCH
}

// The steps of the selection flow up to the filled mode list.
void AVIDSELWINDOW::OpenSelection()
{
  WaitRequest wait;

  int16_t e = FINDINF();
  if (e != 0) {
    wait.release();
    RESMESSAGEBOX(e, m_infPath[0] != '\0' ? m_infPath : "oemX.inf", nullptr, MB_ICONHAND);
    m_changed = 0;
    PostMessage(WM_CLOSE);
    return;
  }

  e = LOADCATALOGUE();
  if (e != 0) {
    wait.release();
    // The catalogue's error ends the run as cancelled, through the dialog values.
    PostMessage(WM_COMMAND, IDC_DIALOGVALUE, static_cast<LPARAM>(e));
    return;
  }

  OPENDRVLIST();
  // Without a dialog object its owner has already been told 1036 and closes the run; there is no list to
  // fill.
  if (m_modeDialog == nullptr) return;

  const int16_t rows = FILLMODELIST();
  wait.release();
  if (rows == 0) {
    m_resultCode = kDriversNotInstalled;
    PostMessage(WM_CLOSE);
  }
}

// Values of the mode list dialog (command 158): 999 ready, 32767 Cancel, a MessageNumber, a row + 1 or
// OK (0).
void AVIDSELWINDOW::ONDIALOGRESULT()
{
  const int32_t v = CommandValue();
  if (v == kDialogReady) {
    m_dialogReady = 1;
    return;
  }
  if (v == kDialogCancel || (v >= 1000 && v <= 8999) || m_resultCode != 0) {
    // Cancel, an error, or any value after an earlier error: the run ends as cancelled.
    m_resultCode = kResultCancelledMark;
    DropModeDialog();
    m_dialogReady = 0;
    PostMessage(WM_CLOSE);
    return;
  }
  if (m_modeDialog == nullptr) return;
  if (v >= kDialogFirstRow && v <= kDialogLastRow) {
    SELECTMODEROW(static_cast<int16_t>(v - 1));
    return;
  }

  // CONFIRMMODE maps the chosen row to its [display] entry, which is what the apply step writes.
  DisplayEntry entry;
  TRY
  {
    char text[kInfPathSize] = {};
    entry = DisplayEntry{CONFIRMMODE(v == kDialogOk ? text : nullptr)};
    if (entry.value >= 0) {
      WaitRequest wait;
      // The apply step records its errors in the result code and sets the changed flag, which ONCLOSE
      // reports to the owner.
      APPLYMODE(entry.value);
    }
  }
  CATCH(CMemoryException, e)
  {
    // The window stays open: Exit reports 160, any further dialog value ends the run as cancelled.
    m_changed = 0;
    m_resultCode = kRunOutOfMemory;
    return;
  }
  END_CATCH
  if (entry.value >= 0) PostMessage(WM_CLOSE);
}
