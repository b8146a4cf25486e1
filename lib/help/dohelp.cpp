// DOHELP: the library's help for a command, and the About box for command 180.
//
// The help viewer is not built yet: DOHELP shows nothing and returns, so that every Help command of the
// program, the video-select window and its dialogs is accepted without effect.
#include "nvxmoded.h"

// DOHELP (NVXMODED)
void DOHELP(int16_t, HWND, int16_t) {}
