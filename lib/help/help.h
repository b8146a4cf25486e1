// HELP: the library's help viewer, a modal dialog (template "L") with the topic's text in a read-only box
// and a column of buttons that jump to the other topics of the same set. DOHELP (nvxmoded.h) opens it.
//
// The help state is one set of library globals shared by every program that loads the library, so only
// one help dialog is on screen at a time in the whole system.
#pragma once

#include <cstdint>

#include <afxwin.h>

#include "nvxmoded.h"

// A topic: its TEXT resource name and the string-table number of its button label.
struct HelpTopic {
  const char* name;
  int16_t label;
};

inline constexpr int kHelpSlots = 8;
inline constexpr int kHelpNameMax = 39;      // topic name and title, without the terminator
inline constexpr UINT kHelpFirstCommand = 168;
inline constexpr UINT kHelpLastCommand = 175;
inline constexpr UINT kAboutCommand = 180;
inline constexpr int kHelpTextId = 157;        // the read-only text box of the dialog

// The two topic sets: set 1 for the utility and its windows, set 0 for the installation program. A null
// name marks an empty slot.
extern const HelpTopic kHelpTopicSets[2][kHelpSlots];

// The help state.
extern int16_t g_helpOpen;                 // 1 while a help dialog is on screen
extern int16_t g_helpSet;                  // topic set of the last DOHELP
extern char g_helpTopic[kHelpNameMax + 1];  // resource name of the current topic
extern char g_helpTitle[kHelpNameMax + 1];  // title of the current topic; empty when it has none
extern char* g_helpBody;                   // memory block with the current body, or null

// The body shown when a topic's text cannot be had.
inline constexpr char kHelpNoText[] = "??? Can't load text";

namespace nvx {

// Title and body of the current topic from a topic text (NUL-terminated, separator in its second
// character). Clears the title and releases the previous body first. The body block comes from INEWSTR,
// which raises the framework's out-of-memory exception when it cannot be had.
void ParseHelpText(const char* text);

// Loads the current topic's TEXT resource from the library and parses it; a missing topic gives the
// warning beep and leaves no title and no body.
void LoadHelpText();

// The topic name in a slot of the current set; an empty slot gives the set's slot 0.
const char* HelpTopicName(int slot);

// Set when the open dialog ran out of memory loading another topic: the dialog ends, and DOHELP raises the
// out-of-memory exception once the help state is closed.
extern bool g_helpOutOfMemory;

}  // namespace nvx

class NVXMODED_API HELP : public CModalDialog {
public:
  HELP(const char* templateName, CWnd* parentWindow);
  ~HELP() override;

  BOOL OnInitDialog() override;

  // Shows the current title and body and takes the selection off the text.
  void LOADHELP();
  // Buttons 168 to 175: the topic of that slot, in the open dialog.
  afx_msg void ONHELPN(UINT command);

protected:
  // Button 1 and Esc end the dialog with 1 and 2.
  void OnOK() override { ONOK(); }
  void OnCancel() override { ONCANCEL(); }
  void ONOK();
  void ONCANCEL();

  DECLARE_MESSAGE_MAP()
};
