// COMMENTTRIM on any text: the result lies inside the text; an unquoted result holds no ';' and has no
// blanks at either end.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "nvxmoded.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::vector<char> buffer(data, data + size);
  buffer.push_back('\0');
  const size_t length = strlen(buffer.data());
  const bool leadsWithQuoteOrSpace = length && (data[0] == ' ' || data[0] == '\t' || data[0] == '"');
  char* result = COMMENTTRIM(buffer.data());
  if (!result || result < buffer.data() || result > buffer.data() + length) std::abort();
  if (!leadsWithQuoteOrSpace) {
    const size_t resultLength = strlen(result);
    if (memchr(result, ';', resultLength)) std::abort();
    if (resultLength) {
      const auto first = static_cast<unsigned char>(result[0]);
      const auto last = static_cast<unsigned char>(result[resultLength - 1]);
      if ((first >= 1 && first <= 32) || (last >= 1 && last <= 32)) std::abort();
    }
  }
  return 0;
}
