// Messages: texts of the library's string table by MessageNumber, shown in message boxes.

#include "services/messages.h"

#include <algorithm>
#include <cstring>

#include <plat/module.h>

#include "nvxmoded.h"
#include "services/msgnum.h"

namespace {

constexpr char kFallback[] = "??? can't load string resource %s";

}  // namespace

namespace nvx {

void ComposeMessage(int16_t number, const char* argument, char (&message)[kMessageBufSize])
{
  DOLOADSTRING(number, message, static_cast<int16_t>(kMessageBufSize - 1));
  if (!argument) argument = " ";
  const char* place = strstr(message, "%s");
  if (!place) return;
  const size_t room = kMessageBufSize - 1 - (strlen(message) - 2);
  char bounded[kMessageBufSize];
  const size_t length = std::min(strnlen(argument, kMessageBufSize - 1), room);
  memcpy(bounded, argument, length);
  bounded[length] = '\0';
  STRRPL(message, "%s", bounded);
}

}  // namespace nvx

// RESMESSAGEBOX (NVXMODED)
// The restart question never has an owner, so it stays up whatever window is active.
int16_t RESMESSAGEBOX(int16_t number, const char* argument, const char* caption, UINT style)
{
  const HWND owner = number != nvx::MSG_RESTART ? GetActiveWindow() : nullptr;
  char moduleName[256];
  if (!caption) {
    if (GetModuleFileName(plat::ThisModule(), moduleName, sizeof(moduleName)) <= 0) moduleName[0] = '\0';
    caption = moduleName;
  }
  char message[nvx::kMessageBufSize];
  nvx::ComposeMessage(number, argument, message);
  return static_cast<int16_t>(MessageBox(owner, message, caption, style));
}

// DOLOADSTRING (NVXMODED)
// A number without text delivers the fallback text, cut to the buffer like any other text.
int16_t DOLOADSTRING(int16_t number, char* buffer, int16_t size)
{
  if (!buffer || size <= 0) return 0;
  const int length = LoadString(plat::ThisModule(), static_cast<UINT>(number), buffer, size);
  if (length >= 1) return static_cast<int16_t>(length);
  const size_t copied = std::min(sizeof(kFallback) - 1, static_cast<size_t>(size - 1));
  memcpy(buffer, kFallback, copied);
  buffer[copied] = '\0';
  return static_cast<int16_t>(copied);
}

// STRRPL (NVXMODED)
// The caller guarantees room for the longer result.
int16_t STRRPL(char* text, const char* find, const char* replacement)
{
  if (!text || !find) return 0;
  if (!replacement) replacement = "";
  char* place = strstr(text, find);
  if (!place) return 0;
  const size_t findLength = strlen(find);
  const size_t replacementLength = strlen(replacement);
  const size_t restLength = strlen(place + findLength);
  memmove(place + replacementLength, place + findLength, restLength + 1);
  memcpy(place, replacement, replacementLength);
  return 1;
}
