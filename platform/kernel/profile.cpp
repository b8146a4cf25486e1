// The parsed form of a private-profile file and the text edits of a write.
#include "profile.h"

#include <cstring>
#include <limits>

namespace plat {

namespace {

// Codes 1 to 32 are blanks in INI text (space, tab, the CR of a CR LF line break ...).
bool IsBlank(char c)
{
  const auto code = static_cast<unsigned char>(c);
  return code >= 1 && code <= 32;
}

constexpr char kEndOfFile = 0x1A;   // ^Z: the text of a file ends at the first one

}  // namespace

namespace {

// ASCII letters, and the Latin-1 capitals (0xC0-0xDE but the multiplication sign 0xD7), to lower case.
unsigned char Fold(char c)
{
  const auto code = static_cast<unsigned char>(c);
  if ((code >= 'A' && code <= 'Z') || (code >= 0xC0 && code <= 0xDE && code != 0xD7))
    return static_cast<unsigned char>(code + 0x20);
  return code;
}

}  // namespace

std::string FoldProfileName(std::string_view name)
{
  std::string folded(name);
  for (char& c : folded)
    c = static_cast<char>(Fold(c));
  return folded;
}

std::size_t FoldedNameHash::operator()(std::string_view name) const
{
  uint64_t hash = 14695981039346656037ULL;   // FNV-1a over the folded bytes
  for (const char c : name)
    hash = (hash ^ Fold(c)) * 1099511628211ULL;
  return static_cast<std::size_t>(hash);
}

bool FoldedNameEqual::operator()(std::string_view a, std::string_view b) const
{
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Fold(a[i]) != Fold(b[i]))
      return false;
  }
  return true;
}

ProfileFile::ProfileFile(std::string content) : m_content(std::move(content))
{
  // The cache never holds a file this large; cut rather than overflow the 32-bit offsets.
  if (m_content.size() >= std::numeric_limits<uint32_t>::max())
    m_content.resize(std::numeric_limits<uint32_t>::max() - 1);
  const char* data = m_content.data();
  const auto size = static_cast<uint32_t>(m_content.size());
  const void* eof = std::memchr(data, kEndOfFile, size);
  m_textEnd = eof ? static_cast<uint32_t>(static_cast<const char*>(eof) - data) : size;

  constexpr auto kNone = std::numeric_limits<std::size_t>::max();
  std::size_t current = kNone;
  uint32_t pos = 0;
  while (pos < m_textEnd) {
    const void* lf = std::memchr(data + pos, '\n', m_textEnd - pos);
    const uint32_t lineEnd = lf ? static_cast<uint32_t>(static_cast<const char*>(lf) - data) : m_textEnd;
    const uint32_t next = lf ? lineEnd + 1 : lineEnd;
    uint32_t first = pos;
    while (first < lineEnd && IsBlank(data[first]))
      ++first;
    if (first < lineEnd && data[first] == '[') {
      if (current != kNone)
        m_sections[current].end = pos;
      Section section;
      section.headerStart = pos;
      section.nameStart = first + 1;
      const void* close = std::memchr(data + section.nameStart, ']', lineEnd - section.nameStart);
      section.nameEnd = close ? static_cast<uint32_t>(static_cast<const char*>(close) - data) : lineEnd;
      while (section.nameStart < section.nameEnd && IsBlank(data[section.nameStart]))
        ++section.nameStart;
      while (section.nameEnd > section.nameStart && IsBlank(data[section.nameEnd - 1]))
        --section.nameEnd;
      section.bodyStart = next;
      section.end = m_textEnd;
      current = m_sections.size();
      m_firstSection.try_emplace(std::string(text(section.nameStart, section.nameEnd)),
                                 static_cast<uint32_t>(current));
      m_sections.push_back(std::move(section));
    } else if (first < lineEnd && data[first] != ';' && current != kNone) {
      const void* equals = std::memchr(data + first, '=', lineEnd - first);
      if (equals) {
        Key key;
        key.lineStart = pos;
        key.lineEnd = lineEnd;
        key.nameStart = first;
        key.nameEnd = static_cast<uint32_t>(static_cast<const char*>(equals) - data);
        key.valueStart = key.nameEnd + 1;
        key.valueEnd = lineEnd;
        while (key.nameEnd > key.nameStart && IsBlank(data[key.nameEnd - 1]))
          --key.nameEnd;
        while (key.valueStart < key.valueEnd && IsBlank(data[key.valueStart]))
          ++key.valueStart;
        while (key.valueEnd > key.valueStart && IsBlank(data[key.valueEnd - 1]))
          --key.valueEnd;
        if (key.nameEnd > key.nameStart) {
          Section& section = m_sections[current];
          section.firstKey.try_emplace(std::string(KeyName(key)), static_cast<uint32_t>(section.keys.size()));
          section.keys.push_back(key);
        }
      }
    }
    pos = next;
  }
}

const ProfileFile::Section* ProfileFile::FindSection(std::string_view name) const
{
  const auto found = m_firstSection.find(name);
  return found == m_firstSection.end() ? nullptr : &m_sections[found->second];
}

const ProfileFile::Key* ProfileFile::FindKey(const Section& section, std::string_view name) const
{
  const auto found = section.firstKey.find(name);
  return found == section.firstKey.end() ? nullptr : &section.keys[found->second];
}

std::string_view ProfileFile::LineBreak() const
{
  // New lines follow the file's own line breaks; DOS's CR LF for a file that has none yet.
  const auto lf = m_content.find('\n');
  if (lf != std::string::npos && (lf == 0 || m_content[lf - 1] != '\r'))
    return "\n";
  return "\r\n";
}

std::string ProfileFile::Splice(uint32_t start, uint32_t end, std::string_view replacement) const
{
  std::string out;
  out.reserve(m_content.size() - (end - start) + replacement.size());
  out.append(m_content, 0, start);
  out.append(replacement);
  out.append(m_content, end, std::string::npos);
  return out;
}

std::optional<std::string> ProfileFile::SetValue(std::string_view sectionName, std::string_view keyName,
                                                 std::string_view value) const
{
  const std::string_view lineBreak = LineBreak();
  std::string line;
  line.reserve(keyName.size() + 1 + value.size() + 2);
  line.append(keyName).append("=").append(value);

  const Section* section = FindSection(sectionName);
  if (section) {
    if (const Key* key = FindKey(*section, keyName)) {
      // Rewrite the line itself; its line break (and the CR of a CR LF) stays as it was.
      uint32_t end = key->lineEnd;
      if (end > key->lineStart && m_content[end - 1] == '\r')
        --end;
      if (text(key->lineStart, end) == line)
        return std::nullopt;
      return Splice(key->lineStart, end, line);
    }
    // A new key goes after the section's last key (or right after its header), before any blank lines
    // and comments that end the section.
    uint32_t at = section->keys.empty() ? section->bodyStart : section->keys.back().lineEnd;
    if (!section->keys.empty() && at < m_textEnd)
      ++at;   // past the LF
    std::string insert;
    if (at > 0 && m_content[at - 1] != '\n')
      insert.append(lineBreak);   // the line before has no line break of its own (end of the text)
    insert.append(line).append(lineBreak);
    return Splice(at, at, insert);
  }

  // A new section goes at the end of the text (before a ^Z), after a blank line.
  std::string insert;
  bool anyText = false;
  for (uint32_t i = 0; i < m_textEnd && !anyText; ++i)
    anyText = !IsBlank(m_content[i]);
  uint32_t lastLineEnd = m_textEnd;
  if (lastLineEnd > 0 && m_content[lastLineEnd - 1] == '\n')
    --lastLineEnd;
  else if (lastLineEnd > 0)
    insert.append(lineBreak);   // the last line has no line break of its own
  uint32_t lastLineStart = lastLineEnd;
  while (lastLineStart > 0 && m_content[lastLineStart - 1] != '\n')
    --lastLineStart;
  bool lastLineBlank = true;
  for (uint32_t i = lastLineStart; i < lastLineEnd; ++i)
    lastLineBlank = lastLineBlank && IsBlank(m_content[i]);
  if (anyText && !lastLineBlank)
    insert.append(lineBreak);
  insert.append("[").append(sectionName).append("]").append(lineBreak);
  insert.append(line).append(lineBreak);
  return Splice(m_textEnd, m_textEnd, insert);
}

std::optional<std::string> ProfileFile::RemoveKey(std::string_view sectionName, std::string_view keyName) const
{
  const Section* section = FindSection(sectionName);
  const Key* key = section ? FindKey(*section, keyName) : nullptr;
  if (!key)
    return std::nullopt;
  // Only the first line of the key goes; a later line of the same name becomes the one that counts.
  const uint32_t end = key->lineEnd < m_textEnd ? key->lineEnd + 1 : key->lineEnd;
  return Splice(key->lineStart, end, {});
}

std::optional<std::string> ProfileFile::RemoveSection(std::string_view sectionName) const
{
  std::string out;
  uint32_t kept = 0;
  bool removed = false;
  for (const Section& section : m_sections) {
    if (!FoldedNameEqual()(text(section.nameStart, section.nameEnd), sectionName))
      continue;
    out.append(m_content, kept, section.headerStart - kept);
    kept = section.end;
    removed = true;
  }
  if (!removed)
    return std::nullopt;
  out.append(m_content, kept, std::string::npos);
  return out;
}

}  // namespace plat
