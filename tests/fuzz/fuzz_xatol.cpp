// XATOL on any text: it must stay inside the text and agree with a plain reference reading.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "nvxmoded.h"

namespace {

// The reading rule written out once more, in the simplest form: blanks, '-', one '0', then 'x' and hex
// digits or decimal digits, all in 32-bit wrapping arithmetic.
int32_t Reference(const std::string& text)
{
  size_t i = 0;
  if (text.empty() || static_cast<unsigned char>(text[0]) <= 1) return 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) >= 1 && static_cast<unsigned char>(text[i]) <= 32) ++i;
  if (i == text.size()) return 0;
  const bool negative = text[i] == '-';
  if (negative) ++i;
  if (i < text.size() && text[i] == '0') ++i;
  uint32_t value = 0;
  if (i < text.size() && (text[i] == 'x' || text[i] == 'X')) {
    for (++i; i < text.size(); ++i) {
      const char c = text[i];
      const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (digit < 0) break;
      value = value * 16u + static_cast<uint32_t>(digit);
    }
  } else {
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10u + static_cast<uint32_t>(text[i] - '0');
  }
  return static_cast<int32_t>(negative ? 0u - value : value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string terminated = text.substr(0, text.find('\0'));
  if (XATOL(terminated.c_str()) != Reference(terminated)) std::abort();
  return 0;
}
