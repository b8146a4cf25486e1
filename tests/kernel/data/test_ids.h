// Ids of the KERNEL tests' resource script (test.rc), shared by the script and the tests.
#pragma once

#define IDS_FIRST 1
#define IDS_NEWLINE 15
#define IDS_NEXT_BLOCK 16
#define IDS_MISSING 17
#define IDS_EMPTY 18
#define IDS_ANSI 19
#define IDS_LONG 1037
#define IDS_HIGH 65535

#define IDD_TEST 200
#define IDR_DATA 42
#define IDM_OPEN 101
#define IDM_EXIT 102
#define IDC_LABEL 100
