// The help viewer: the topic sets, the help state, loading a topic text and the dialog HELP.
#include "help/help.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <plat/module.h>

#include "nvxmoded.h"

// Set 0 is the installation program's, set 1 every caller's inside this system. Slot n belongs to button
// and command 168 + n; both sets leave slot 7 empty.
const HelpTopic kHelpTopicSets[2][kHelpSlots] = {
    {
        {"overview", 1644},   // &Overview
        {"seldir", 1646},     // &Enter a directory
        {"modes", 1640},      // &Video modes
        {"nvxmode", 1642},    // &Video Utility
        {"files", 1650},      // &Problem with files
        {"deinstal", 1645},   // &Deinstall
        {"utlicon", 1652},    // &Install the utility
        {nullptr, 0},
    },
    {
        {"nvxmode", 1641},    // &Overview
        {"modes", 1640},      // &Video modes
        {"fonts", 1648},      // &Fonts large and small
        {"rates", 1649},      // &Refresh rates
        {"unread", 1643},     // &Can't read screen?
        {"install", 1653},    // &Hand install the utility
        {"preview", 1654},    // &Preview mode
        {nullptr, 0},
    },
};

int16_t g_helpOpen = 0;
int16_t g_helpSet = 1;
char g_helpTopic[kHelpNameMax + 1] = "";
char g_helpTitle[kHelpNameMax + 1] = "";
char* g_helpBody = nullptr;

namespace nvx {

bool g_helpOutOfMemory = false;

const char* HelpTopicName(int slot)
{
  const HelpTopic* set = kHelpTopicSets[g_helpSet == 0 ? 0 : 1];
  if (slot < 0 || slot >= kHelpSlots || set[slot].name == nullptr) slot = 0;
  return set[slot].name;
}

// The text is: a letter, the separator, the title up to the separator, the body up to the next separator
// or the end. What follows the body (the topic links) is not read.
void ParseHelpText(const char* text)
{
  g_helpTitle[0] = '\0';
  g_helpBody = DELSTR(g_helpBody);
  if (text == nullptr || text[0] == '\0' || text[1] == '\0') return;

  const char separator = text[1];
  const char* end = COPYTOSEP(g_helpTitle, text + 2, separator, kHelpNameMax);
  // A text that ends at its title has no body.
  if (*end == '\0') return;

  const char* body = end + 1;
  const char* bodyEnd = body;
  while (*bodyEnd != '\0' && *bodyEnd != separator) ++bodyEnd;
  // COPYTOSEP counts in 16 bits; a longer body is cut there.
  const auto length = static_cast<int16_t>(std::min<ptrdiff_t>(bodyEnd - body, INT16_MAX - 1));
  g_helpBody = INEWSTR(length + 1);
  COPYTOSEP(g_helpBody, body, separator, length);
}

void LoadHelpText()
{
  g_helpTitle[0] = '\0';
  g_helpBody = DELSTR(g_helpBody);

  const HINSTANCE library = plat::ThisModule();
  const HRSRC found = FindResource(library, g_helpTopic, "TEXT");
  const HGLOBAL loaded = found != nullptr ? LoadResource(library, found) : nullptr;
  const auto* bytes = loaded != nullptr ? static_cast<const char*>(LockResource(loaded)) : nullptr;
  const DWORD size = found != nullptr ? SizeofResource(library, found) : 0;
  if (bytes == nullptr || size == 0) {
    if (loaded != nullptr) FreeResource(loaded);
    MessageBeep(MB_ICONQUESTION);
    return;
  }

  // The library's resources cannot be written, so the text is read from a copy whose last byte, padding
  // in every shipped text, becomes the terminator.
  std::vector<char> text(bytes, bytes + size);
  text.back() = '\0';
  FreeResource(loaded);
  ParseHelpText(text.data());
}

}  // namespace nvx

// ---- HELP ------------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(HELP, CModalDialog)
  ON_COMMAND_RANGE(kHelpFirstCommand, kHelpLastCommand, ONHELPN)
END_MESSAGE_MAP()

HELP::HELP(const char* templateName, CWnd* parentWindow) : CModalDialog(templateName, parentWindow) {}

HELP::~HELP() = default;

// Each button of the set shows its topic's label; buttons of empty slots are hidden.
BOOL HELP::OnInitDialog()
{
  LOADHELP();
  const HelpTopic* set = kHelpTopicSets[g_helpSet == 0 ? 0 : 1];
  for (int slot = 0; slot < kHelpSlots; ++slot) {
    CWnd* button = GetDlgItem(static_cast<int>(kHelpFirstCommand) + slot);
    if (button == nullptr) continue;
    if (set[slot].name != nullptr) {
      char label[256];
      DOLOADSTRING(set[slot].label, label, 255);
      button->SetWindowText(label);
    } else {
      button->ShowWindow(SW_HIDE);
    }
  }
  return TRUE;
}

// HELP::LOADHELP (NVXMODED)
// A topic without title keeps the caption it has. The double click at the text box's start is there to
// take away the whole-text selection the dialog manager makes when it gives the box the focus.
void HELP::LOADHELP()
{
  if (g_helpTitle[0] != '\0') SetWindowText(g_helpTitle);
  SetDlgItemText(kHelpTextId, g_helpBody != nullptr ? g_helpBody : kHelpNoText);
  if (CWnd* text = GetDlgItem(kHelpTextId)) text->PostMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(0, 0));
}

// HELP::ONHELPN (NVXMODED)
void HELP::ONHELPN(UINT command)
{
  const int slot = static_cast<int>(command) - static_cast<int>(kHelpFirstCommand);
  if (slot < 0 || slot >= kHelpSlots) {
    g_helpTopic[0] = '\0';
    return;
  }
  COPYTOSEP(g_helpTopic, nvx::HelpTopicName(slot), '\0', kHelpNameMax);
  try {
    nvx::LoadHelpText();
  } catch (CMemoryException* e) {
    // 1002 is on screen already; the dialog ends and DOHELP passes the lack of memory on.
    e->Delete();
    nvx::g_helpOutOfMemory = true;
    EndDialog(IDCANCEL);
    return;
  }
  LOADHELP();
}

// HELP::ONOK (NVXMODED)
void HELP::ONOK()
{
  g_helpTopic[0] = '\0';
  EndDialog(IDOK);
}

// HELP::ONCANCEL (NVXMODED)
void HELP::ONCANCEL()
{
  g_helpTopic[0] = '\0';
  EndDialog(IDCANCEL);
}
