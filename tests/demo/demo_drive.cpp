/*
 * Gives the tests ways to read the demo drive's INI and INF files and a fixture that copies the
 * drive into the session's root before each test. Values and key lists come through
 * GetPrivateProfileString, and whole-file sections come from text loaded with the platform's file
 * calls. The text then passes through SplitFields, ReadLineSection, ParseModeText, ParseTriple or
 * ParseRateSets, and the tests compare what comes out with kModes. Every reader works on the
 * copied drive, so DemoDriveTest::SetUp must finish first.
 */
#include "demo_drive.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "windows.h"

namespace fs = std::filesystem;

namespace demo {

std::string Profile(std::string_view file, std::string_view section, std::string_view key, std::string_view missing)
{
  char buffer[256] = {};
  const std::string fileName(file), sectionName(section), keyName(key), fallback(missing);
  int n = GetPrivateProfileString(sectionName.c_str(), keyName.c_str(), fallback.c_str(), buffer,
                                  static_cast<int>(sizeof buffer), fileName.c_str());
  // The clamp holds the length between 0 and 255, so the string never takes more than the buffer
  // holds, whatever count the call returns.
  n = std::clamp(n, 0, static_cast<int>(sizeof buffer) - 1);
  return std::string(buffer, static_cast<size_t>(n));
}

std::vector<std::string> KeyNames(std::string_view file, std::string_view section)
{
  // The utility lists a section into 3000 bytes, of which it offers 2998.
  std::vector<char> buffer(3000, '\0');
  const std::string fileName(file), sectionName(section);
  // A null key asks for every key name, each ending in NUL, with an extra NUL after the last one;
  // a missing section returns kMissing instead. Only 2998 of the 3000 zeroed bytes are offered, so
  // the final double NUL is always there. For example, "a\0b\0\0" gives {"a", "b"}.
  int n = GetPrivateProfileString(sectionName.c_str(), nullptr, kMissing, buffer.data(), 2998, fileName.c_str());
  std::vector<std::string> names;
  if (n <= 0 || (n == 1 && buffer[0] == '~'))
    return names;
  for (size_t at = 0; at < buffer.size() && buffer[at] != '\0';) {
    std::string name(buffer.data() + at);
    at += name.size() + 1;
    names.push_back(std::move(name));
  }
  return names;
}

bool IsBlank(char c)
{
  const auto code = static_cast<unsigned char>(c);
  // Bytes 1 to 32 count as blank, so control characters and space are blank, and NUL is not.
  return code >= 1 && code <= 32;
}

std::string Trim(std::string_view text)
{
  while (!text.empty() && IsBlank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back()))
    text.remove_suffix(1);
  return std::string(text);
}

// Only space and TAB are skipped at the front; trailing blanks stay. For example, "\t\"S3
// 800x600\"" gives S3 800x600.
std::string QuoteTrim(std::string_view text)
{
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  if (!text.empty() && text.front() == '"') {
    text.remove_prefix(1);
    if (!text.empty())
      text.remove_suffix(1);   // the closing quote, whatever it is
  }
  return std::string(text);
}

std::string CommentTrim(std::string_view text)
{
  std::string quoted = QuoteTrim(text);
  // A change in size means QuoteTrim removed a leading space, TAB or quote. That text is returned
  // without any comment cut, so " abc ; x" comes back as "abc ; x".
  if (quoted.size() != text.size())
    return quoted;
  std::string_view rest = text;
  while (!rest.empty() && IsBlank(rest.front()))
    rest.remove_prefix(1);
  rest = rest.substr(0, rest.find(';'));
  while (!rest.empty() && IsBlank(rest.back()))
    rest.remove_suffix(1);
  return std::string(rest);
}

// A double quote switches the quoted state, so commas inside quotes do not split. Empty text still
// gives one empty field. For example, a, "b,c" ,d gives a, "b,c" and d.
std::vector<std::string> SplitFields(std::string_view text)
{
  std::vector<std::string> fields;
  std::string current;
  bool quoted = false;
  for (char c : text) {
    if (c == '"')
      quoted = !quoted;
    if (c == ',' && !quoted) {
      fields.push_back(Trim(current));
      current.clear();
    } else {
      current += c;
    }
  }
  fields.push_back(Trim(current));
  return fields;
}

std::string SkipDrive(std::string_view name)
{
  // Any single character followed by ':' is removed, so "1:NVX4.DRV" gives NVX4.DRV.
  if (name.size() >= 2 && name[1] == ':')
    name.remove_prefix(2);
  return std::string(name);
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The casts to unsigned char keep std::tolower away from negative values.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
  return text.size() >= prefix.size() && EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

std::string ReadDosFile(std::string_view dosPath)
{
  const std::string path(dosPath);
  HFILE file = _lopen(path.c_str(), READ | static_cast<int>(OF_SHARE_DENY_WRITE));
  if (file == HFILE_ERROR)
    return {};
  std::string text;
  char chunk[4096];
  for (;;) {
    // The file is read in 4096-byte chunks until a read returns 0 or HFILE_ERROR.
    UINT got = _lread(file, chunk, static_cast<UINT>(sizeof chunk));
    if (got == 0 || got == static_cast<UINT>(HFILE_ERROR))
      break;
    text.append(chunk, got);
  }
  _lclose(file);
  return text;
}

namespace {

// A pattern character matches itself, and a lower-case one also the upper-case letter of the text.
size_t FindCased(std::string_view text, std::string_view pattern, size_t from)
{
  // An empty pattern matches at from, as long as from lies inside the text.
  if (pattern.empty())
    return from < text.size() ? from : std::string_view::npos;
  for (size_t at = from; at + pattern.size() <= text.size(); ++at) {
    bool match = true;
    for (size_t i = 0; i < pattern.size() && match; ++i) {
      const char p = pattern[i], t = text[at + i];
      // p - t == 32 holds when p is the lower-case form of an upper-case t. So 'd' in the pattern
      // matches 'D', but 'D' does not match 'd'.
      match = p == t || (p - t == 32 && t >= 'A' && t <= 'Z');
    }
    if (match)
      return at;
  }
  return std::string_view::npos;
}

// The first occurrence of the pattern that no ';' precedes on its line.
size_t FindHeader(std::string_view text, std::string_view pattern, size_t from)
{
  for (;;) {
    size_t at = FindCased(text, pattern, from);
    if (at == std::string_view::npos)
      return at;
    bool inComment = false;
    // The scan goes back to the start of the line. A ';' found first means the match sits in a
    // comment, and the search resumes after it.
    for (size_t back = at; back > 0; --back) {
      const char c = text[back - 1];
      if (c == '\r' || c == '\n')
        break;
      if (c == ';') {
        inComment = true;
        break;
      }
    }
    if (!inComment)
      return at;
    from = at + pattern.size();
  }
}

}  // namespace

std::optional<LineSection> ReadLineSection(const std::string& fileText, std::string_view section)
{
  std::string_view text = fileText;
  // The text is cut at the first Ctrl-Z or NUL; with neither, both finds give npos and the whole
  // text stays.
  text = text.substr(0, std::min(text.find('\x1a'), text.find('\0')));
  const std::string header = "[" + std::string(section) + "]";
  size_t start = FindHeader(text, header, 0);
  if (start == std::string_view::npos)
    return std::nullopt;
  // Starting at start + 1 skips the header's own '['. Any later '[' outside a comment ends the
  // section, even one in the middle of a line.
  size_t end = FindHeader(text, "[", start + 1);
  if (end == std::string_view::npos)
    end = text.size();
  size_t at = text.find_first_of("\r\n", start);
  // The body starts at the first line break after the header. A header with no following break, or
  // one past end, gives an empty body.
  std::string_view body = at == std::string_view::npos || at >= end ? std::string_view{} : text.substr(at, end - at);

  LineSection result;
  while (!body.empty()) {
    size_t lineEnd = body.find_first_of("\r\n");
    std::string_view line = body.substr(0, lineEnd);
    // The LF of a CR LF pair gives an empty line, which the check below skips.
    body.remove_prefix(lineEnd == std::string_view::npos ? body.size() : lineEnd + 1);
    while (!line.empty() && IsBlank(line.front()))
      line.remove_prefix(1);
    if (line.empty() || line.front() == ';')
      continue;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '"')
        quoted = !quoted;
      if (line[i] == ';' && !quoted) {
        // The whole line, comment included, is kept before the cut. A ';' inside double quotes
        // does not cut.
        result.trailingComments.emplace_back(line);
        line = line.substr(0, i);
        break;
      }
    }
    result.lines.push_back(Trim(line));
  }
  return result;
}

namespace {

// Decimal, or hexadecimal after "x" or "0x"; whatever follows the digits is ignored.
int32_t ReadNumber(std::string_view text)
{
  // One leading '0' is skipped, so "0x1F" and "x1F" both read as 31, and "012" reads 12. The value
  // wraps modulo 2^32, and "-12abc" gives -12.
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i]))
    ++i;
  bool negative = i < text.size() && text[i] == '-';
  if (negative)
    ++i;
  if (i < text.size() && text[i] == '0')
    ++i;
  uint32_t value = 0;
  if (i < text.size() && (text[i] == 'x' || text[i] == 'X')) {
    for (++i; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i) {
      const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
      value = value * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    }
  } else {
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
      value = value * 10 + static_cast<uint32_t>(text[i] - '0');
  }
  return static_cast<int32_t>(negative ? 0u - value : value);
}

}  // namespace

ParsedMode ParseModeText(std::string_view description)
{
  ParsedMode mode;
  std::string t = QuoteTrim(description);
  for (char& c : t)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  size_t i = 0;
  // The text is upper-cased, and its first word (the chip) is skipped. If nothing follows that
  // word, present is false and every field falls back with ok cleared.
  while (i < t.size() && !IsBlank(t[i]))
    ++i;
  bool present = i < t.size();
  while (i < t.size() && IsBlank(t[i]))
    ++i;

  // Each call reads the number at i, or keeps the fallback and clears ok when the number is out of
  // range. It then moves past the next word (for ' ') or past the separator. A missing 'X' clears
  // present for the later fields.
  auto bounded = [&](char separator, int32_t fallback, int32_t low, int32_t high) {
    int32_t value = fallback;
    if (present) {
      value = ReadNumber(std::string_view(t).substr(i));
      if (value < low || value > high) {
        value = fallback;
        mode.ok = false;
      }
      if (separator == ' ') {
        while (i < t.size() && !IsBlank(t[i]))
          ++i;
        while (i < t.size() && IsBlank(t[i]))
          ++i;
      } else {
        size_t at = t.find(separator, i);
        if (at == std::string::npos) {
          present = false;
          mode.ok = false;
        } else {
          i = at + 1;
        }
      }
    } else {
      mode.ok = false;
    }
    return value;
  };
  mode.width = bounded('X', 640, 320, 32000);
  mode.height = bounded(' ', 480, 240, 32000);
  mode.colors = bounded(' ', 16, 16, 16777216);
  // s is the first letter after the colour count. For example, "NVX 800x600 256 COLORS" gives
  // width 800, height 600, 256 colours and s 'c'.
  const char s = present && i < t.size() ? static_cast<char>(std::tolower(static_cast<unsigned char>(t[i]))) : '\0';
  // A count of 24, or 16 followed by 'm', means 16777216 colours; 16 followed by 'p' or 'b', or
  // 65535, means 65536.
  if (mode.colors == 24)
    mode.colors = 16777216;
  else if (mode.colors == 16 && s == 'm')
    mode.colors = 16777216;
  else if (mode.colors == 16 && (s == 'p' || s == 'b'))
    mode.colors = 65536;
  else if (mode.colors == 65535)
    mode.colors = 65536;
  return mode;
}

Triple ParseTriple(std::string_view text)
{
  Triple triple;
  std::vector<std::string> parts;
  std::string rest = QuoteTrim(text);
  for (size_t at = 0;;) {
    size_t comma = rest.find(',', at);
    parts.push_back(Trim(std::string_view(rest).substr(at, comma == std::string::npos ? std::string::npos : comma - at)));
    if (comma == std::string::npos)
      break;
    at = comma + 1;
  }
  // Anything but three all-digit fields leaves ok false. For example, "100,96,96" passes the range
  // test, while "100, 9a,96" does not.
  if (parts.size() != 3)
    return triple;
  for (const std::string& part : parts)
    if (part.empty() || !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return triple;
  triple.aspect = ReadNumber(parts[0]);
  triple.logPixelsX = ReadNumber(parts[1]);
  triple.logPixelsY = ReadNumber(parts[2]);
  triple.ok = triple.aspect >= 30 && triple.aspect <= 2000 && triple.logPixelsX >= 30 && triple.logPixelsX <= 2000 &&
              triple.logPixelsY >= 50 && triple.logPixelsY <= 5000;
  return triple;
}

bool TriplesMatch(std::string_view a, std::string_view b)
{
  // Only leading blanks and one opening quote are skipped. Spaces and TABs are ignored during the
  // comparison. It is a match when one side runs out while the other is empty or at a quote. For
  // example, "\"100, 96, 96\"" matches "100,96,96".
  auto start = [](std::string_view t) {
    while (!t.empty() && IsBlank(t.front()))
      t.remove_prefix(1);
    if (!t.empty() && t.front() == '"')
      t.remove_prefix(1);
    return t;
  };
  a = start(a);
  b = start(b);
  auto skipSpaces = [](std::string_view& t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t'))
      t.remove_prefix(1);
  };
  while (!a.empty() && !b.empty()) {
    skipSpaces(a);
    skipSpaces(b);
    if (a.empty() || b.empty() || a.front() != b.front())
      break;
    a.remove_prefix(1);
    b.remove_prefix(1);
  }
  return (a.empty() && (b.empty() || b.front() == '"')) || (b.empty() && (a.empty() || a.front() == '"'));
}

bool IsCommonFontLine(std::string_view triple)
{
  return triple.size() >= 2 && (triple[1] == 'c' || triple[1] == 'C');
}

int Log2(uint32_t value)
{
  int bits = 0;
  // This is the floor of the base-2 logarithm, so 65536 gives 16, 32768 gives 15, and 0 gives 0.
  while (value >>= 1)
    ++bits;
  return bits;
}

std::vector<DisplayEntry> ReadDisplayEntries(std::string_view inf)
{
  std::vector<DisplayEntry> entries;
  for (const std::string& key : KeyNames(inf, "display")) {
    DisplayEntry entry;
    entry.key = key;
    // The "\x01" fallback is not kMissing, so a key with no value can be told apart from a real
    // "~".
    entry.value = Profile(inf, "display", key, "\x01");
    entry.fields = SplitFields(entry.value);
    entries.push_back(std::move(entry));
  }
  return entries;
}

bool ExistsInSystemDir(std::string_view name)
{
  return !name.empty() && testsupport::FileExists(std::string(kSystemDir) + "\\" + std::string(name));
}

std::vector<RateSet> ParseRateSets(const std::vector<std::string>& lines)
{
  std::vector<RateSet> sets;
  for (const std::string& line : lines) {
    std::vector<std::string> fields = SplitFields(line);
    // SplitFields always returns at least one field, so fields[0] exists.
    if (fields[0].empty())
      break;
    RateSet set;
    set.width = ReadNumber(fields[0]);
    const int32_t bits = fields.size() > 1 ? ReadNumber(fields[1]) : 0;
    // The bits field is taken modulo 256 as the power. Powers of 0, below 0 or from 32 up give 0,
    // meaning every colour count. For example, 16 gives 65536 and 24 gives 16777216.
    const int32_t power = bits % 256;
    set.colors = bits == 0 || power >= 32 || power < 0 ? 0 : static_cast<int32_t>(1u << power);
    // Rates come from the third to the tenth field, so there are at most eight, and they stop at
    // the first empty field.
    for (size_t i = 2; i < fields.size() && i < 10 && !fields[i].empty(); ++i)
      set.rates.push_back(ReadNumber(fields[i]));
    sets.push_back(std::move(set));
  }
  return sets;
}

const RateSet* FindRateSet(const std::vector<RateSet>& sets, int32_t width, int32_t colors)
{
  // The first match wins, so a set for one colour count must come before that width's set for
  // every colour count.
  for (const RateSet& set : sets)
    if (set.width == width && (set.colors == 0 || set.colors == colors))
      return &set;
  return nullptr;
}

void DemoDriveTest::SetUp()
{
  // The base SetUp runs first so that root() exists. A failed ASSERT here stops the test before
  // its body runs.
  testsupport::SessionTest::SetUp();
  // NVX_DEMO_DRIVE in the environment checks another copy of the drive (an installed one, say).
  const char* override = std::getenv("NVX_DEMO_DRIVE");
  const fs::path source = override && *override ? fs::path(override) : fs::path(NVX_DEMO_DRIVE);
  ASSERT_TRUE(fs::is_directory(source)) << source;
  std::error_code ec;
  fs::copy(source, root(), fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  ASSERT_FALSE(ec) << "cannot copy the demo drive " << source << ": " << ec.message();
}

}  // namespace demo
