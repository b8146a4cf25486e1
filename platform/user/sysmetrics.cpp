// System metrics and colours: the VGA-era sizes of the standard frame parts and the default colour scheme.
#include "plat/session.h"
#include "user_state.h"

// GetSystemMetrics (USER): screen size from the session's screen mode; the frame parts at the sizes of
// the standard display drivers.
int GetSystemMetrics(int index)
{
  int w = 640, h = 480;
  if (plat::CurrentSession()) {
    w = plat::CurrentSettings().screen.width;
    h = plat::CurrentSettings().screen.height;
  }
  switch (index) {
  case SM_CXSCREEN: return w;
  case SM_CYSCREEN: return h;
  case SM_CXVSCROLL: return 17;
  case SM_CYHSCROLL: return 17;
  case SM_CYCAPTION: return 20;
  case SM_CXBORDER: return 1;
  case SM_CYBORDER: return 1;
  case SM_CXDLGFRAME: return 4;
  case SM_CYDLGFRAME: return 4;
  case SM_CYVTHUMB: return 17;
  case SM_CXHTHUMB: return 17;
  case SM_CXICON: return 32;
  case SM_CYICON: return 32;
  case SM_CXCURSOR: return 32;
  case SM_CYCURSOR: return 32;
  case SM_CYMENU: return 18;
  case SM_CXFULLSCREEN: return w;
  case SM_CYFULLSCREEN: return h - 19;
  case SM_MOUSEPRESENT: return 1;
  case SM_CYVSCROLL: return 17;
  case SM_CXHSCROLL: return 17;
  case SM_CXMIN: return 100;
  case SM_CYMIN: return 27;
  case SM_CXSIZE: return 18;
  case SM_CYSIZE: return 18;
  case SM_CXFRAME: return 4;
  case SM_CYFRAME: return 4;
  case SM_CXMINTRACK: return 100;
  case SM_CYMINTRACK: return 27;
  case SM_CXDOUBLECLK: return 4;
  case SM_CYDOUBLECLK: return 4;
  case SM_CXICONSPACING: return 75;
  case SM_CYICONSPACING: return 75;
  default: return 0;
  }
}

// GetSysColor (USER): the default colour scheme.
COLORREF GetSysColor(int index)
{
  static constexpr COLORREF kScheme[] = {
      RGB(192, 192, 192),   // COLOR_SCROLLBAR
      RGB(192, 192, 192),   // COLOR_BACKGROUND
      RGB(0, 0, 128),       // COLOR_ACTIVECAPTION
      RGB(255, 255, 255),   // COLOR_INACTIVECAPTION
      RGB(255, 255, 255),   // COLOR_MENU
      RGB(255, 255, 255),   // COLOR_WINDOW
      RGB(0, 0, 0),         // COLOR_WINDOWFRAME
      RGB(0, 0, 0),         // COLOR_MENUTEXT
      RGB(0, 0, 0),         // COLOR_WINDOWTEXT
      RGB(255, 255, 255),   // COLOR_CAPTIONTEXT
      RGB(192, 192, 192),   // COLOR_ACTIVEBORDER
      RGB(192, 192, 192),   // COLOR_INACTIVEBORDER
      RGB(255, 255, 232),   // COLOR_APPWORKSPACE
      RGB(0, 0, 128),       // COLOR_HIGHLIGHT
      RGB(255, 255, 255),   // COLOR_HIGHLIGHTTEXT
      RGB(192, 192, 192),   // COLOR_BTNFACE
      RGB(128, 128, 128),   // COLOR_BTNSHADOW
      RGB(128, 128, 128),   // COLOR_GRAYTEXT
      RGB(0, 0, 0),         // COLOR_BTNTEXT
      RGB(0, 0, 0),         // COLOR_INACTIVECAPTIONTEXT
      RGB(255, 255, 255),   // COLOR_BTNHIGHLIGHT
  };
  if (index < 0 || index > COLOR_BTNHIGHLIGHT) return 0;
  return kScheme[index];
}
