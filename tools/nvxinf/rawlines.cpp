/*
 * Splits the INF's bytes into 1-based lines by recording each line's start offset once, then
 * answers every later question (line of an offset, header name, key and value of a line) by
 * rescanning the stored bytes of that one line. Section lookups walk from a header to the next
 * line that looks like a header, and name comparisons fold ASCII letters only.
 */
#include "nvxinf/rawlines.h"

#include <algorithm>

namespace nvxinf {

namespace {

bool Blank(char c)
{
  // Bytes 1 to 32 count as blanks, so tabs and other control bytes are trimmed, while a NUL byte
  // and bytes above 127 are kept.
  const auto code = static_cast<unsigned char>(c);
  return code >= 1 && code <= 32;
}

}  // namespace

bool SameIgnoringCase(std::string_view a, std::string_view b)
{
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    const char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
    if (x != y) return false;
  }
  return true;
}

std::string_view TrimBlanks(std::string_view text)
{
  while (!text.empty() && Blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && Blank(text.back())) text.remove_suffix(1);
  return text;
}

// A line ends at CR LF, at a lone LF or at a lone CR, as the reader's line breaks do.
RawLines::RawLines(std::string bytes) : m_bytes(std::move(bytes))
{
  m_starts.push_back(0);
  for (size_t i = 0; i < m_bytes.size(); ++i) {
    if (m_bytes[i] == '\r' && i + 1 < m_bytes.size() && m_bytes[i + 1] == '\n') ++i;
    if ((m_bytes[i] == '\r' || m_bytes[i] == '\n') && i + 1 < m_bytes.size()) m_starts.push_back(i + 1);
  }
}

int RawLines::lineOf(size_t offset) const
{
  // The count of starts not above offset is the line: with starts {0, 3}, offset 2 (the LF) gives
  // 1 and offset 3 gives 2; offsets past the end give the last line.
  const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), offset);
  return static_cast<int>(after - m_starts.begin());
}

size_t RawLines::startOf(int line) const
{
  if (line < 1) return 0;
  if (line > lineCount()) return m_bytes.size();
  return m_starts[static_cast<size_t>(line - 1)];
}

std::string_view RawLines::text(int line) const
{
  if (line < 1 || line > lineCount()) return {};
  const size_t start = startOf(line);
  size_t end = start;
  while (end < m_bytes.size() && m_bytes[end] != '\r' && m_bytes[end] != '\n') ++end;
  return std::string_view(m_bytes).substr(start, end - start);
}

bool RawLines::hasContent(int line) const
{
  const std::string_view trimmed = TrimBlanks(text(line));
  return !trimmed.empty() && trimmed.front() != ';';
}

std::optional<std::string> RawLines::headerName(int line) const
{
  const std::string_view trimmed = TrimBlanks(text(line));
  if (trimmed.empty() || trimmed.front() != '[') return std::nullopt;
  const size_t close = trimmed.find(']');
  // With close at 8 in "[Strings]" the name is the 7 bytes after '['; blanks inside the brackets
  // are kept.
  return std::string(trimmed.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
}

int RawLines::sectionEndLine(int headerLine) const
{
  int line = headerLine + 1;
  while (line <= lineCount() && !headerName(line)) ++line;
  // Either the next header line or lineCount() + 1 when the section runs to the end of the text.
  return line;
}

int RawLines::findHeader(std::string_view name) const
{
  for (int line = 1; line <= lineCount(); ++line) {
    const auto header = headerName(line);
    if (header && SameIgnoringCase(*header, name)) return line;
  }
  return 0;
}

std::optional<std::string> RawLines::keyOf(int line) const
{
  if (!hasContent(line) || headerName(line)) return std::nullopt;
  const std::string_view whole = text(line);
  const size_t equals = whole.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return std::string(TrimBlanks(whole.substr(0, equals)));
}

int RawLines::findKey(std::string_view section, std::string_view key) const
{
  const int header = findHeader(section);
  if (!header) return 0;
  for (int line = header + 1; line < sectionEndLine(header); ++line) {
    const auto found = keyOf(line);
    if (found && SameIgnoringCase(*found, key)) return line;
  }
  return 0;
}

std::string_view RawLines::valueOf(int line) const
{
  const std::string_view whole = text(line);
  const size_t equals = whole.find('=');
  if (equals == std::string_view::npos) return {};
  return TrimBlanks(whole.substr(equals + 1));
}

}  // namespace nvxinf
