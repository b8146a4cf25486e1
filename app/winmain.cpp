// NVXMODE's entry: the framework's program body, ended at once when the start-up says so.
#include "program.h"

extern "C" __attribute__((visibility("default"))) int WinMain(HINSTANCE instance, HINSTANCE previous,
                                                               LPSTR commandLine, int showCommand)
{
  try {
    return AfxWinMain(instance, previous, commandLine, showCommand);
  } catch (const ProgramTerminated& terminated) {
    return terminated.exitCode;
  }
}
