// The resources of one module: the directory of a compiled .res image and lookups in it.
//
// The image is the 32-bit .res format that the resource compiler writes: a run of DWORD-aligned records,
// each a header (data size, header size, type, name, version, memory flags, language, ...) followed by the
// data. Type and name are an ordinal (0xFFFF then a WORD) or a NUL-ended UTF-16 string.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "win16/types.h"

namespace plat {

// A resource type or name: an ordinal, or a string kept in upper case (names match without regard to case).
struct ResourceId {
  uint16_t ordinal = 0;
  std::string name;   // empty for an ordinal

  bool isOrdinal() const { return name.empty(); }
  bool operator==(const ResourceId&) const = default;

  // The id that FindResource means by an LPCSTR: MAKEINTRESOURCE(n), "#n", or a name (upper-cased).
  // Empty for a null pointer, an empty string or MAKEINTRESOURCE(0).
  static std::optional<ResourceId> FromArgument(LPCSTR argument);
};

struct ResourceEntry {
  ResourceId type;
  ResourceId name;
  uint16_t memoryFlags = 0;
  uint16_t language = 0;
  std::span<const uint8_t> data;
};

class ResourceDirectory {
public:
  // Parses a .res image; empty when the image is malformed (a record running past the end, a bad header).
  // The directory points into `image`, which must outlive it.
  static std::optional<ResourceDirectory> Parse(std::span<const uint8_t> image);

  const std::vector<ResourceEntry>& entries() const { return m_entries; }

  // Index of the first resource of that type and name, if any.
  std::optional<std::size_t> Find(const ResourceId& type, const ResourceId& name) const;

  // The text of string `id` of the string table (blocks of 16), as UTF-16 code units; empty optional when
  // the string is not in the table.
  std::optional<std::u16string> StringTableEntry(uint16_t id) const;

private:
  std::vector<ResourceEntry> m_entries;
};

// UTF-16 text to the ANSI character set of the system (Windows-1252); characters without an ANSI code
// become '?'. At most `limit` characters are converted.
std::string UnicodeToAnsi(std::u16string_view text, std::size_t limit);

}  // namespace plat
