/*
 * Parses a compiled 32-bit .res image into a flat list of entries and answers lookups in it. Parse
 * walks the records with a little-endian reader, checks each header's sizes against the image,
 * reads type and name through ReadId and drops the empty format marker. Any bad record, or records
 * that do not end exactly at the image's end, fails the whole image. Find scans entries in image
 * order, and StringTableEntry finds a 16-string block through Find, then walks its length-prefixed
 * strings. String names from the image and from callers are upper-cased over a-z only, so equal
 * names compare equal as ResourceId values.
 */
#include "resource.h"

#include "kernel/lereader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

namespace plat {

namespace {

constexpr uint16_t kOrdinalMark = 0xFFFF;
constexpr uint16_t kStringType = 6;           // RT_STRING
// The sum of 4 + 2 + 2 + 4 + 4 bytes for the fields listed.
constexpr std::size_t kFixedHeaderTail = 16;  // data version, memory flags, language, version, characteristics

// A type or name field: an ordinal, or a NUL-ended UTF-16 string (upper-cased, as names are compared).
std::optional<ResourceId> ReadId(LeReader& reader)
{
  const uint16_t first = reader.word();
  if (!reader.ok())
    return std::nullopt;
  if (first == kOrdinalMark) {
    const uint16_t ordinal = reader.word();
    if (!reader.ok())
      return std::nullopt;
    return ResourceId{ordinal, {}};
  }
  std::u16string text;
  // The first unit is already read; each further word is read only after has(2) succeeds, so a
  // name whose NUL is missing fails instead of reading past the image.
  for (uint16_t unit = first; unit != 0; unit = reader.word()) {
    text.push_back(static_cast<char16_t>(unit));
    if (!reader.has(2))
      return std::nullopt;
  }
  ResourceId result;
  result.name = UnicodeToAnsi(text, text.size());
  std::ranges::transform(result.name, result.name.begin(), [](char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  });
  if (result.name.empty())
    result.name = "#";   // an empty string name still is a name, never an ordinal
  return result;
}

// Windows-1252 codes 0x80-0x9F that stand for characters beyond Latin-1.
constexpr std::array<std::pair<char16_t, uint8_t>, 27> kAnsiExtras{{
    {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
    {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
    {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95},
    {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
    {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F},
}};

char ToAnsi(char16_t unit)
{
  // Units below 0x100 are taken as their own byte.
  if (unit < 0x100)
    return static_cast<char>(static_cast<uint8_t>(unit));
  // Linear search of the 27 pairs: U+20AC gives 0x80.
  for (const auto& [code, ansi] : kAnsiExtras) {
    if (code == unit)
      return static_cast<char>(ansi);
  }
  return '?';
}

}  // namespace

std::string UnicodeToAnsi(std::u16string_view text, std::size_t limit)
{
  std::string out;
  const std::size_t count = std::min(limit, text.size());
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    out.push_back(ToAnsi(text[i]));
  return out;
}

std::optional<ResourceId> ResourceId::FromArgument(LPCSTR argument)
{
  // The low word of an integer resource is the ordinal; MAKEINTRESOURCE(0) names nothing.
  if (IS_INTRESOURCE(argument)) {
    const auto ordinal = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(argument));
    if (ordinal == 0)
      return std::nullopt;
    return ResourceId{ordinal, {}};
  }
  const std::string_view text(argument);
  if (text.empty())
    return std::nullopt;
  // "#123" names the ordinal 123, as FindResource reads it.
  if (text.size() > 1 && text[0] == '#') {
    uint16_t ordinal = 0;
    const auto* end = text.data() + text.size();
    // from_chars into uint16_t rejects values above 65535 and trailing characters, so "#70000",
    // "#12a" and "#0" fall through and become the names "#70000", "#12A" and "#0".
    const auto [ptr, ec] = std::from_chars(text.data() + 1, end, ordinal);
    if (ec == std::errc{} && ptr == end && ordinal != 0)
      return ResourceId{ordinal, {}};
  }
  ResourceId result;
  result.name.assign(text);
  std::ranges::transform(result.name, result.name.begin(), [](char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  });
  return result;
}

std::optional<ResourceDirectory> ResourceDirectory::Parse(std::span<const uint8_t> image)
{
  ResourceDirectory directory;
  LeReader reader(image);
  // Each record needs at least its two size dwords.
  while (reader.has(8)) {
    const std::size_t start = reader.pos();
    const uint32_t dataSize = reader.dword();
    const uint32_t headerSize = reader.dword();
    // The smallest header is 8 size bytes, a 4-byte ordinal type, a 4-byte ordinal name and the
    // 16-byte tail: 32.
    if (headerSize < 8 + 4 + 4 + kFixedHeaderTail)
      return std::nullopt;
    // headerSize is checked first, so the second subtraction cannot wrap.
    if (headerSize > image.size() - start || dataSize > image.size() - start - headerSize)
      return std::nullopt;
    const auto type = ReadId(reader);
    const auto name = type ? ReadId(reader) : std::nullopt;
    if (!name)
      return std::nullopt;
    reader.alignDword();
    // After the variable-length ids and padding, the fixed tail must still fit inside the declared
    // header.
    if (reader.pos() + kFixedHeaderTail > start + headerSize)
      return std::nullopt;
    reader.dword();   // data version
    const uint16_t memoryFlags = reader.word();
    const uint16_t language = reader.word();
    const std::size_t dataStart = start + headerSize;
    // The first record of a 32-bit image is empty (type and name 0); it only marks the format.
    if (!(type->isOrdinal() && type->ordinal == 0)) {
      directory.m_entries.push_back(ResourceEntry{*type, *name, memoryFlags, language,
                                                  image.subspan(dataStart, dataSize)});
    }
    // dataStart comes from headerSize, so the unread version and characteristics fields are
    // skipped; realigning puts the next record on a dword boundary.
    reader.seek(dataStart + dataSize);
    reader.alignDword();
  }
  // Leftover bytes too few for a record make the whole image fail.
  if (reader.pos() != image.size())
    return std::nullopt;
  return directory;
}

std::optional<std::size_t> ResourceDirectory::Find(const ResourceId& type, const ResourceId& name) const
{
  // With duplicate type and name, the first record in the image wins.
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    if (m_entries[i].type == type && m_entries[i].name == name)
      return i;
  }
  return std::nullopt;
}

std::optional<std::u16string> ResourceDirectory::StringTableEntry(uint16_t id) const
{
  // Strings live in blocks of 16: block (id / 16) + 1 holds ids id & ~15 to id | 15, each a length word
  // followed by that many UTF-16 units.
  const auto block = Find(ResourceId{kStringType, {}}, ResourceId{static_cast<uint16_t>((id >> 4) + 1), {}});
  if (!block)
    return std::nullopt;
  LeReader reader(m_entries[*block].data);
  // For id 35: block (35 >> 4) + 1 = 3, index 35 & 15 = 3, so strings 0 to 2 are skipped and the
  // fourth is read.
  for (unsigned index = 0; index <= (id & 15U); ++index) {
    const uint16_t length = reader.word();
    // The length is checked against the remaining bytes before the text is read, so the word reads
    // below stay inside the block.
    if (!reader.ok() || !reader.has(std::size_t{length} * 2))
      return std::nullopt;
    if (index == (id & 15U)) {
      // An empty string counts as absent, so LoadString returns 0 for it.
      if (length == 0)
        return std::nullopt;
      std::u16string text;
      text.reserve(length);
      for (unsigned i = 0; i < length; ++i)
        text.push_back(static_cast<char16_t>(reader.word()));
      return text;
    }
    reader.seek(reader.pos() + std::size_t{length} * 2);
  }
  return std::nullopt;
}

}  // namespace plat
