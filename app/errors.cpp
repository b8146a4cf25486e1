// The program's pending error: recorded where it arises, shown once the start-up gives up.
#include <cstring>

#include "nvxmoded.h"
#include "program.h"

namespace {

// 0 means nothing is pending; a nonzero number makes REPORTERROR ignore its own number and text.
int16_t g_pendingNumber = 0;
char g_pendingText[256] = {};

void CopyPendingText(const char* text)
{
  if (text == nullptr) text = "";
  std::strncpy(g_pendingText, text, sizeof g_pendingText - 1);
  // strncpy leaves no terminator when text has 255 or more characters; this cuts it to 255.
  g_pendingText[sizeof g_pendingText - 1] = '\0';
}

}  // namespace

void ResetPendingError()
{
  g_pendingNumber = 0;
  g_pendingText[0] = '\0';
}

void THROWERROR(int16_t number, const char* text)
{
  g_pendingNumber = number;
  CopyPendingText(text);
  AfxThrowMemoryException();
}

void REPORTERROR(const char* caption, int16_t number, const char* text)
{
  if (g_pendingNumber == 0) {
    g_pendingText[0] = '\0';
    // A negative number, as the -1 callers pass, becomes kMsgOutOfMemory (1002).
    g_pendingNumber = number < 0 ? kMsgOutOfMemory : number;
    if (text != nullptr) CopyPendingText(text);
  }
  RESMESSAGEBOX(g_pendingNumber, g_pendingText, caption, MB_ICONHAND);
}
