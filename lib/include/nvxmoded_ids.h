// Command and resource ids of the video mode library: the video-select window's menu commands, the commands
// it exchanges with its mode list dialog and with the program that opened it, and its resource ids. Plain
// defines, read by the resource scripts (the library's and the program's) and by C++ alike.
#pragma once

// Menu "VIDSEL".
#define IDM_EXIT 151
#define IDM_SELECTMODE 161
#define IDM_CHOOSERATE 164
#define IDM_HELP_OVERVIEW 168
#define IDM_HELP_MODES 169
#define IDM_HELP_FONTS 170
#define IDM_HELP_RATES 171
#define IDM_HELP_UNREADABLE 172
#define IDM_HELP_INSTALL 173
#define IDM_HELP_PREVIEW 174
#define IDM_HELP_SPARE 175
#define IDM_ABOUT 180

// Commands between the window and its mode list dialog: the dialog's values and its rate mode.
#define IDC_DIALOGVALUE 158
#define IDC_RATETOGGLE 167
// Commands a program gives DLLVIDSEL for its notifications: how the run ended, and whether the library is
// writing the Windows configuration.
#define IDC_RESULT 159
#define IDC_BUSY 162

// The program's icon (group 2) and the window's icon.
#define IDI_PROGRAM 2

// String table: the window title.
#define IDS_VIDEOSELECT 1061
