// The INF's bytes as numbered lines, only to give findings their line numbers: which line a byte offset of
// the library's reader lies on, where the section headers stand, and the line of a key. What the file
// means is always taken from the library's readers, never from here.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nvxinf {

class RawLines {
public:
  explicit RawLines(std::string bytes);

  const std::string& bytes() const { return m_bytes; }
  int lineCount() const { return static_cast<int>(m_starts.size()); }
  // The 1-based line that holds a byte offset (the last line for the end of the text).
  int lineOf(size_t offset) const;
  size_t startOf(int line) const;
  // A line's text without its line break.
  std::string_view text(int line) const;
  // A line that holds something other than blanks and a comment.
  bool hasContent(int line) const;

  // A line that looks like a section header: '[' as its first character that is not blank. Its name is
  // the text up to ']' (or to the end of the line).
  std::optional<std::string> headerName(int line) const;
  // The lines of the section whose header stands on headerLine: from the line after it up to the next
  // header line (exclusive).
  int sectionEndLine(int headerLine) const;
  // The first header line whose name equals `name` ignoring case; 0 when there is none.
  int findHeader(std::string_view name) const;
  // The first line of a section (found as findHeader does) whose key, the text before '=' without its
  // blanks, equals `key` ignoring case; 0 when there is none.
  int findKey(std::string_view section, std::string_view key) const;
  // The value of a key line: the text after its '=', without blanks around it.
  std::string_view valueOf(int line) const;
  // The key of a line with '=' (blanks around it removed), or nothing.
  std::optional<std::string> keyOf(int line) const;

private:
  std::string m_bytes;
  std::vector<size_t> m_starts;   // offset of each line's first byte
};

bool SameIgnoringCase(std::string_view a, std::string_view b);
std::string_view TrimBlanks(std::string_view text);

}  // namespace nvxinf
