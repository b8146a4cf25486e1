// Ids shared by the foundation-class tests and their resource script.
#pragma once

#define IDC_LIST 106
#define IDC_PANE 108
#define IDC_CONFIRM 5
#define IDM_EXIT 151
#define IDM_HELP 168
