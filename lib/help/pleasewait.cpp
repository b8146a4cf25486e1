// PLEASEWAIT: the please-wait indicator, one for the whole library. The first request makes the hourglass
// current and puts up the modeless box "PLEASEWAIT"; the matching last release restores the cursor and
// removes the box. The box handles no messages of its own; it is painted whenever the busy step lets
// messages through.
#include "help/pleasewait.h"

#include <afxwin.h>

#include "nvxmoded.h"

namespace {

struct WaitIndicator {
  int16_t depth = 0;                  // nesting count
  HCURSOR waitCursor = nullptr;       // the hourglass, loaded on the first call and kept
  HCURSOR previousCursor = nullptr;   // the cursor current when the indicator appeared
  bool previousKept = false;
  CDialog* box = nullptr;             // the wait box, or none
};

WaitIndicator g_wait;

// The wait box from its template, as a modeless dialog without owner; none when it cannot be made.
CDialog* CreateWaitBox()
{
  CDialog* box = nullptr;
  try {
    box = new CDialog;
  } catch (CMemoryException* e) {
    e->Delete();
    return nullptr;
  }
  if (!box->Create("PLEASEWAIT", nullptr)) {
    delete box;
    return nullptr;
  }
  return box;
}

}  // namespace

namespace nvx {

int16_t PleaseWaitDepth() { return g_wait.depth; }

HWND PleaseWaitBox() { return g_wait.box != nullptr ? g_wait.box->m_hWnd : nullptr; }

}  // namespace nvx

// PLEASEWAIT (NVXMODED)
void PLEASEWAIT(int16_t show)
{
  if (g_wait.waitCursor == nullptr) {
    g_wait.waitCursor = ::LoadCursor(nullptr, IDC_WAIT);
    // Without an hourglass the indicator is skipped; the next call tries again.
    if (g_wait.waitCursor == nullptr) return;
  }

  if (show != 0) {
    if (g_wait.depth++ > 0) return;
    g_wait.previousCursor = ::SetCursor(g_wait.waitCursor);
    g_wait.previousKept = true;
    g_wait.box = CreateWaitBox();
    return;
  }

  // Releases without a request are ignored, so the count never goes below 0.
  if (g_wait.depth <= 0) return;
  if (--g_wait.depth > 0) return;
  if (g_wait.previousKept) ::SetCursor(g_wait.previousCursor);
  g_wait.previousKept = false;
  CDialog* box = g_wait.box;
  g_wait.box = nullptr;
  delete box;
}
