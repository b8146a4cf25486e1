// The Control Panel applet protocol: the messages Control Panel sends to a library's CPLAPPLET entry and the
// structure an applet fills to describe itself.
//
// Widths follow Windows 3.1: the ids of CPLINFO are 16-bit ints, lData a 32-bit LONG. value1 of a message is
// the applet number where the message has one; value2 carries a pointer (CPL_INQUIRE) or the applet's lData
// (CPL_DBLCLK, CPL_STOP), so both travel in LPARAMs.
#pragma once

#include "win16/types.h"

// The messages, in the order Control Panel sends them.
inline constexpr UINT CPL_INIT = 1;        // the library was loaded: answer non-zero to stay loaded
inline constexpr UINT CPL_GETCOUNT = 2;    // how many applets the library offers
inline constexpr UINT CPL_INQUIRE = 3;     // fill the CPLINFO at value2 for applet value1
inline constexpr UINT CPL_SELECT = 4;      // the applet's icon was selected
inline constexpr UINT CPL_DBLCLK = 5;      // the applet's icon was opened (double click or Enter)
inline constexpr UINT CPL_STOP = 6;        // Control Panel closes: once for each applet
inline constexpr UINT CPL_EXIT = 7;        // Control Panel closes: once for the library, before it is freed
inline constexpr UINT CPL_NEWINQUIRE = 8;  // the extended inquiry; applets that know only CPLINFO answer 0

// An idIcon, idName or idInfo of this value asks Control Panel to inquire again each time it shows the applet.
inline constexpr int16_t CPL_DYNAMIC_RES = 0;

// What CPL_INQUIRE asks of one applet: resource ids in the applet's library, and a value of its own that
// Control Panel gives back with CPL_DBLCLK and CPL_STOP.
struct CPLINFO {
  int16_t idIcon;   // icon resource
  int16_t idName;   // string table entry: the applet's name under its icon
  int16_t idInfo;   // string table entry: the description shown for the selected applet
  LONG lData;
};
using LPCPLINFO = CPLINFO*;

// The type of the entry CPLAPPLET that every Control Panel library exports under that name.
using APPLET_PROC = LONG (*)(HWND hwndCPl, UINT message, LPARAM value1, LPARAM value2);
