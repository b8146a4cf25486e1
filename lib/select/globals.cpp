/*
 * Holds the single definition of each selection-run global, starting null or zero.
 */
#include "select/globals.h"

WindowsPathSet WindowsPaths;
AVIDSELWINDOW* g_currentWindow = nullptr;
int16_t g_windowAlive = 0;
