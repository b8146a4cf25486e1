// TOKENIZE on any text: it writes only the text and the byte after its NUL, the fields joined by commas
// give back the text, and no field outside quotes holds a comma.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "nvxmoded.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.substr(0, text.find('\0'));
  // The text, its NUL and exactly one byte for the mark: ASan sees any write beyond.
  std::vector<char> buffer(text.size() + 2, 'Z');
  memcpy(buffer.data(), text.c_str(), text.size() + 1);
  TOKENIZE(buffer.data(), '\x01');
  if (buffer[text.size() + 1] != '\x01') std::abort();
  std::string joined;
  const char* p = buffer.data();
  const char* end = buffer.data() + text.size();
  for (;;) {
    joined += p;
    p += strlen(p);
    if (p >= end) break;
    joined += ',';
    ++p;
  }
  if (joined != text) std::abort();
  // A comma is cut exactly when an even number of quotes precede it.
  bool inQuotes = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') inQuotes = !inQuotes;
    if (text[i] == ',' && (buffer[i] == '\0') == inQuotes) std::abort();
  }
  return 0;
}
