// The input of the section reader's fuzz targets: a control byte, a section name up to the first line feed,
// then the text of the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "nvxmoded.h"

namespace nvxfuzz {

struct SectionInput {
  uint8_t control = 0;
  std::string section;
  std::string_view fileText;
};

inline SectionInput SplitSectionInput(const uint8_t* data, size_t size)
{
  SectionInput input;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  if (!rest.empty()) {
    input.control = static_cast<uint8_t>(rest[0]);
    rest.remove_prefix(1);
  }
  const size_t lineEnd = rest.find('\n');
  const std::string_view name = rest.substr(0, lineEnd == std::string_view::npos ? rest.size() : lineEnd);
  input.section.assign(name.substr(0, std::min<size_t>(name.size(), 100)));
  input.section = input.section.c_str();   // a name ends at its first NUL
  rest.remove_prefix(lineEnd == std::string_view::npos ? rest.size() : lineEnd + 1);
  // Files above 64,000 bytes are refused with a message box; the fuzz targets stay below.
  input.fileText = rest.substr(0, 64000);
  return input;
}

// Walks the fields of the current value or line: one skip taken from the control byte, then field by field
// to the end. Every field is a text of at most 255 characters.
inline void WalkFields(AINISECT& reader, uint8_t control)
{
  const char* field = reader.NEXTFIELD(static_cast<int16_t>(control % 4));
  for (int i = 0; field && i < 300; ++i) {
    if (strlen(field) > 255) std::abort();
    field = reader.NEXTFIELD(0);
  }
  if (field) std::abort();   // 256 bytes cannot hold more than 129 fields
}

}  // namespace nvxfuzz
