// The parsers of [display] values and the row text of the mode list, on any text: PARSEBOUNDED with bounds
// taken from the input, PARSEMODETEXT, PARSEASPECT and RowText.
//
// Input: four control bytes (separator, minimum, range, default of PARSEBOUNDED), then the text. The text is
// handed over as read (up to its first NUL), so texts longer than the 255 characters a value can have reach
// the parsers too.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "nvxmoded.h"
#include "select/catalogue.h"

namespace {

constexpr int16_t kBadFormat = 1032;

bool ResultCode(int16_t error) { return error == 0 || error == kBadFormat; }

bool Within(int32_t value, int32_t minimum, int32_t maximum) { return value >= minimum && value <= maximum; }

// A position answered by a parser lies within the text it was given, its terminator included.
bool InsideText(const char* position, const char* text)
{
  return position >= text && position <= text + strlen(text);
}

void CheckBounded(const std::string& text, const uint8_t* control)
{
  static constexpr char kSeparators[] = {'X', ' ', ',', '\0', 'x', '\t'};
  const char separator = kSeparators[control[0] % sizeof kSeparators];
  const int32_t minimum = static_cast<int32_t>(control[1]) * 131 - 16000;
  const int32_t maximum = minimum + static_cast<int32_t>(control[2]) * 257;
  const int32_t defaultValue = static_cast<int32_t>(control[3]) - 128;

  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  int32_t value = INT32_MIN;
  int16_t error = 0;
  char* position = PARSEBOUNDED(buffer.data(), separator, &value, defaultValue, minimum, maximum, &error);
  if (!ResultCode(error)) std::abort();
  // The output is a number of the range or the default; a number out of range always sets the error.
  if (!Within(value, minimum, maximum) && value != defaultValue) std::abort();
  if (!Within(XATOL(buffer.data()), minimum, maximum) && error != kBadFormat) std::abort();
  if (position == nullptr) {
    if (error != kBadFormat) std::abort();
  } else if (!InsideText(position, buffer.data())) {
    std::abort();
  }
  if (separator == '\0' && position != buffer.data()) std::abort();
  // The error is only ever set: a second number after a failure keeps it.
  if (error == kBadFormat) {
    PARSEBOUNDED(buffer.data(), separator, &value, defaultValue, INT32_MIN, INT32_MAX, &error);
    if (error != kBadFormat) std::abort();
  }

  // Without a text there is no number: the default and the error, and no position.
  int16_t noTextError = 0;
  if (PARSEBOUNDED(nullptr, separator, &value, defaultValue, minimum, maximum, &noTextError) != nullptr ||
      value != defaultValue || noTextError != kBadFormat)
    std::abort();
}

void CheckModeText(const std::string& text)
{
  ModeEntry record;
  record.aspect = 11;
  record.logPixelsX = 22;
  record.logPixelsY = 33;
  const int16_t error = PARSEMODETEXT(text.c_str(), &record);
  if (!ResultCode(error)) std::abort();
  // Every number is bounded, failure or not: a failing one takes its default, which is in range.
  if (!Within(record.width, 320, 32000) || !Within(record.height, 240, 32000) ||
      !Within(record.colors, 16, 16777216))
    std::abort();
  // 24 (bits) and 65535 (a way of writing 65536) are never left as counts.
  if (record.colors == 24 || record.colors == 65535) std::abort();
  // The font-resolution fields are not PARSEMODETEXT's.
  if (record.aspect != 11 || record.logPixelsX != 22 || record.logPixelsY != 33) std::abort();
}

void CheckAspect(const std::string& text)
{
  constexpr int16_t kUntouched = -7777;
  int16_t aspect = kUntouched;
  int16_t logPixelsX = kUntouched;
  int16_t logPixelsY = kUntouched;
  const int16_t error = PARSEASPECT(text.c_str(), &aspect, &logPixelsX, &logPixelsY);
  if (!ResultCode(error)) std::abort();
  // The first number is always written; the others are written in order until one fails.
  if (!Within(aspect, 30, 2000)) std::abort();
  if (logPixelsX != kUntouched && !Within(logPixelsX, 30, 2000)) std::abort();
  if (logPixelsY != kUntouched && !Within(logPixelsY, 50, 5000)) std::abort();
  if (logPixelsY != kUntouched && logPixelsX == kUntouched) std::abort();
  if (error == 0 && (logPixelsX == kUntouched || logPixelsY == kUntouched)) std::abort();
}

// RowText rewrites a value as it comes from a 256-byte field: at most 255 characters.
void CheckRowText(const std::string& text)
{
  char buffer[256];
  const size_t length = strnlen(text.c_str(), 255);
  memcpy(buffer, text.c_str(), length);
  buffer[length] = '\0';
  const std::string before(buffer);

  char* row = RowText(buffer);
  if (row != buffer && row != buffer + 1) std::abort();
  if (row == buffer + 1 && before[0] != '"') std::abort();
  const size_t rowLength = strnlen(row, 256);
  if (rowLength > before.size()) std::abort();

  // Apart from its TABs the row is the description with characters left out: nothing is invented, and the
  // order is kept. At most three TABs (after the first word, after the resolution, before the remark) are
  // new.
  size_t from = 0;
  int newTabs = 0;
  int oldTabs = 0;
  for (const char c : before) oldTabs += c == '\t';
  for (size_t i = 0; i < rowLength; ++i) {
    if (row[i] == '\t') {
      ++newTabs;
      continue;
    }
    while (from < before.size() && before[from] != row[i]) ++from;
    if (from == before.size()) std::abort();
    ++from;
  }
  if (newTabs > oldTabs + 3) std::abort();

  // A description without a blank, a TAB or a quote is its own row.
  if (before.find_first_of(" \t\"") == std::string::npos && std::string(row) != before) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  uint8_t control[4] = {};
  for (size_t i = 0; i < 4 && i < size; ++i) control[i] = data[i];
  const size_t skip = size < 4 ? size : 4;
  std::string text(reinterpret_cast<const char*>(data) + skip, size - skip);
  text = text.substr(0, 4000).c_str();   // a text ends at its first NUL

  CheckBounded(text, control);
  CheckModeText(text);
  CheckAspect(text);
  CheckRowText(text);
  return 0;
}
