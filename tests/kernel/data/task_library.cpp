// A library the task tests load from a drive: its globals are shared by every task that loads it.
#include <string>
#include <thread>

#include "win16/kernel.h"

namespace {
int g_libMainCalls = 0;
std::string g_log;
int g_inside = 0;        // tasks inside TaskLibRecord at once
int g_mostInside = 0;
}  // namespace

extern "C" {

__attribute__((visibility("default"))) int LibMain(HINSTANCE, WORD, WORD, LPSTR)
{
  ++g_libMainCalls;
  return 1;
}

__attribute__((visibility("default"))) int TaskLibMainCalls() { return g_libMainCalls; }

// Appends an entry to the shared log; while inside, it lets the host scheduler run other threads, so two
// tasks running at once would be seen.
__attribute__((visibility("default"))) void TaskLibRecord(const char* entry)
{
  ++g_inside;
  if (g_inside > g_mostInside)
    g_mostInside = g_inside;
  for (int i = 0; i < 200; ++i)
    std::this_thread::yield();
  if (!g_log.empty())
    g_log += ' ';
  g_log += entry;
  --g_inside;
}

__attribute__((visibility("default"))) const char* TaskLibLog() { return g_log.c_str(); }
__attribute__((visibility("default"))) int TaskLibMostInside() { return g_mostInside; }

}  // extern "C"
