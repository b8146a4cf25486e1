// DOHELP: the library's help for a command, and the About box for command 180.
#include <memory>

#include <afxwin.h>

#include "help/help.h"
#include "nvxmoded.h"

namespace {

// The About box: no owner, until OK or Esc.
void ShowAboutBox()
{
  std::unique_ptr<CModalDialog> about;
  try {
    about.reset(new CModalDialog("AboutBox", nullptr));
  } catch (CMemoryException* e) {
    e->Delete();
    return;
  }
  about->DoModal();
}

// Closes the help state on every way out of DOHELP: the body is released and the flag goes back to 0.
class HelpSession {
public:
  HelpSession() { g_helpOpen = 1; }
  ~HelpSession()
  {
    g_helpBody = DELSTR(g_helpBody);
    g_helpOpen = 0;
  }
  HelpSession(const HelpSession&) = delete;
  HelpSession& operator=(const HelpSession&) = delete;
};

}  // namespace

// DOHELP (NVXMODED)
// Commands 168 to 175 (or the slot numbers 0 to 7 themselves) open the topic of that slot; only one help
// dialog at a time, while the About box can always be opened.
void DOHELP(int16_t command, HWND window, int16_t topicSet)
{
  if (command == static_cast<int16_t>(kAboutCommand)) {
    ShowAboutBox();
    return;
  }
  if (g_helpOpen == 1) return;
  const int slot = command >= static_cast<int16_t>(kHelpFirstCommand) ? command - static_cast<int>(kHelpFirstCommand)
                                                                      : command;
  if (slot < 0 || slot >= kHelpSlots) return;
  // Only the two sets exist; any other number names no topics.
  if (topicSet != 0 && topicSet != 1) return;

  g_helpSet = topicSet;
  g_helpBody = DELSTR(g_helpBody);
  HelpSession session;
  nvx::g_helpOutOfMemory = false;
  COPYTOSEP(g_helpTopic, nvx::HelpTopicName(slot), '\0', kHelpNameMax);
  nvx::LoadHelpText();

  std::unique_ptr<HELP> dialog;
  try {
    dialog.reset(new HELP("L", CWnd::FromHandle(window)));
  } catch (CMemoryException* e) {
    // Without its object nothing is shown.
    e->Delete();
    return;
  }
  dialog->DoModal();
  dialog.reset();
  if (nvx::g_helpOutOfMemory) {
    nvx::g_helpOutOfMemory = false;
    AfxThrowMemoryException();
  }
}
