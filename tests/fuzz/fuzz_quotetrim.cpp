// QUOTETRIM on any text: the result lies inside the text and is what the rule leaves.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "nvxmoded.h"

// Leading spaces and tabs are counted from the raw input. This matches the buffer only up to the
// first NUL, and length stops there.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::vector<char> buffer(data, data + size);
  buffer.push_back('\0');
  const size_t length = strlen(buffer.data());
  char* result = QUOTETRIM(buffer.data());
  // The result must point into the NUL-terminated text, at most at its terminating NUL.
  if (!result || result < buffer.data() || result > buffer.data() + length) std::abort();
  size_t skipped = 0;
  while (skipped < length && (data[skipped] == ' ' || data[skipped] == '\t')) ++skipped;
  const bool quoted = skipped < length && data[skipped] == '"';
  // The result skips the leading blanks and one opening quote.
  if (result != buffer.data() + skipped + (quoted ? 1 : 0)) std::abort();
  // A quoted text also loses its last character. For `  "ab"`: 6 - 2 - 2 leaves 2. A lone `"`
  // loses only itself, through the min.
  const size_t expectLength = length - skipped - (quoted ? std::min<size_t>(2, length - skipped) : 0);
  if (strlen(result) != expectLength) std::abort();
  return 0;
}
